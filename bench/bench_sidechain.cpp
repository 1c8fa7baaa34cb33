// The SIDECHAIN page on the message thread: one paint of the curve editor while playing (with
// the point editor's handles, and with the shape grid open), of the shape list and of the whole
// page, at the sizes the largest window gives them.

#include "editor/ShaperEditor.h"
#include "editor/ShaperList.h"
#include "editor/SidechainPage.h"
#include "processor/PluginProcessor.h"
#include "support/TempHome.h"
#include "ui/Look.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
/** A playing multiband shaper with a classic shape in its curves. */
struct Shaper
{
    Shaper()
    {
        processor.applyShaperPreset (11);
        processor.isPlaying = true;
        processor.hostPpq = 37.3;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    testaudio::TempHome home;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::Look look { 0 };
};

template <typename View, typename Setup>
void paintView (benchmark::State& state, int width, int height, Setup setup)
{
    Shaper s;
    View view (s.processor);
    view.setLookAndFeel (&s.look);
    view.setSize (width, height);
    setup (view);
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }
    view.setLookAndFeel (nullptr);
}

// In the largest window, 1920 x 1300: the page is 1888 x 1216.
void shaperEditorPaint (benchmark::State& state)
{
    paintView<ShaperEditor> (state, 1558, 980, [] (ShaperEditor&) {});
}
BENCHMARK (shaperEditorPaint)->Unit (benchmark::kMicrosecond);

void shaperEditorShapeGridPaint (benchmark::State& state)
{
    paintView<ShaperEditor> (state, 1558, 980, [] (ShaperEditor& e) { e.shapesOpen = true; });
}
BENCHMARK (shaperEditorShapeGridPaint)->Unit (benchmark::kMicrosecond);

void shaperListPaint (benchmark::State& state)
{
    paintView<ShaperList> (state, 280, 1154, [] (ShaperList&) {});
}
BENCHMARK (shaperListPaint)->Unit (benchmark::kMicrosecond);

void sidechainPagePaint (benchmark::State& state)
{
    paintView<SidechainPage> (state, 1888, 1216, [] (SidechainPage&) {});
}
BENCHMARK (sidechainPagePaint)->Unit (benchmark::kMicrosecond);
} // namespace
