#pragma once

// A lane editor or chip row on its own, at a size, in a look of one theme, over a processor of
// either edition (under a temporary HOME, with its editor window open as in a host).

#include "support/EditorKit.h"
#include "support/Pixels.h"

#include "ui/Look.h"

#include <memory>

namespace laneviews
{
template <typename View>
struct Standalone
{
    explicit Standalone (int width, int height, int theme = 0, editorkit::Edition edition = editorkit::Edition::instrument)
        : window (edition), look (theme), view (window.processor())
    {
        view.setLookAndFeel (&look);
        view.setSize (width, height);
    }

    ~Standalone() { view.setLookAndFeel (nullptr); }

    QuillonAudioProcessor& processor() { return window.processor(); }
    juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }
    const ui::Theme& theme() const { return look.theme(); }

    void selectLane (int lane)
    {
        const auto lock = processor().lockState();
        processor().setSelectedLane (lane);
    }

    editorkit::EditorFixture window;
    ui::Look look;
    View view;
};

} // namespace laneviews
