#pragma once

#include "editor/HitGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    The PATTERN page: the build's hits, the hit tools and the step sequencer. For now a titled
    panel holding its hit grid.
*/
class PatternPage : public juce::Component
{
public:
    explicit PatternPage (QuillonAudioProcessor& processor);
    ~PatternPage() override;

    /** Called when the user asks to edit the Hit Rate lane in the lane editor. */
    std::function<void()> onEditRateLane;

    /** Re-reads the page's controls from the processor and repaints. */
    void refresh();

    /** Opens the hit menu for the page's hit grid. */
    void showPatternMenu();

    /** The grid the editor repaints when only the hits or the drop gap changed. */
    HitGrid& getHitGrid() noexcept { return grid; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    HitGrid grid;
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPage)
};
