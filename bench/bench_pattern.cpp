// The PATTERN page's views on the message thread: one paint of the hit grid (a page of eight
// bars full of sixteenths) and of the Hit Rate lane (laneAt per pixel column) while playing, at
// the sizes the largest window gives them.

#include "editor/HitGrid.h"
#include "editor/RateLane.h"
#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
/** A playing 32-bar instrument build; `ratePattern` plays pattern 24 from a drawn lane. */
struct Build
{
    explicit Build (bool ratePattern)
    {
        set ("length", 5.0f); // 32 bars
        if (ratePattern)
        {
            set ("pattern", (float) ql::ratePatternIndex);
            processor.setPoints (ql::laneHitRate, { { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.6f, -0.5f }, { 1.0f, 0.9f, 0.0f } });
        }
        else
        {
            processor.paintHits (0.0, 127.9, 0.25, true);
        }
        processor.isPlaying = true;
        processor.playPosition = 21.5;
    }

    void set (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::Look look { 0 };
};

/** Paints a view of a playing build, as the timer's repaint does, at a size. */
template <typename View>
void paintView (benchmark::State& state, bool ratePattern, int width, int height)
{
    Build b (ratePattern);
    View view (b.processor);
    view.setLookAndFeel (&b.look);
    view.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }
    view.setLookAndFeel (nullptr);
}

// The sizes the views get in the largest window, 1920 x 1300.
void hitGridPaint (benchmark::State& state) { paintView<HitGrid> (state, false, 1608, 646); }
BENCHMARK (hitGridPaint)->Unit (benchmark::kMicrosecond);

void rateLanePaint (benchmark::State& state) { paintView<RateLane> (state, true, 505, 492); }
BENCHMARK (rateLanePaint)->Unit (benchmark::kMicrosecond);
} // namespace
