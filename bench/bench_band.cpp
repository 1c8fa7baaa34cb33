// The BUILD page's upper band on the message thread: a paint of the one-shot strip (redrawn
// while its bars are dragged), one frame of the energy animation (repainted at every 33 ms tick)
// and the strip's refresh, which measures the peaks of the longest sample a slot takes.

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/DjAnimation.h"
#include "ui/Look.h"
#include "ui/SampleSlots.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
/** 20 s of stereo at 48 kHz: the most a slot holds. */
std::shared_ptr<const ql::SampleData> longestSample()
{
    auto sample = std::make_shared<ql::SampleData>();
    const int n = 20 * 48000;
    sample->audio.setSize (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            sample->audio.setSample (c, i, std::sin (0.01f * (float) i) * (1.0f - (float) i / (float) n));
    sample->name = "Long Take";
    return sample;
}

struct Strip
{
    Strip()
    {
        processor.setSlotSample (0, longestSample(), "file:/tmp/long.wav");
        strip.setLookAndFeel (&look);
        strip.setSize (330, 190);
        strip.refresh();
    }
    ~Strip() { strip.setLookAndFeel (nullptr); }

    const juce::ScopedJuceInitialiser_GUI juce;
    ui::Look look;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::SampleSlots strip { processor };
};

void stripPaint (benchmark::State& state)
{
    Strip s;
    juce::Image image (juce::Image::ARGB, 330, 190, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        s.strip.paintEntireComponent (g, false);
    }
}
BENCHMARK (stripPaint)->Unit (benchmark::kMicrosecond);

void stripRefreshLongestSample (benchmark::State& state)
{
    Strip s;
    for (auto _ : state)
        s.strip.refresh();
}
BENCHMARK (stripRefreshLongestSample)->Unit (benchmark::kMillisecond);

void energyFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ui::Look look;
    ui::DjAnimation animation;
    animation.setLookAndFeel (&look);
    animation.setSize (220, 118);
    animation.energy = 0.8f;
    animation.running = true;
    juce::Image image (juce::Image::ARGB, 220, 118, true);
    for (auto _ : state)
    {
        animation.clock += 0.033;
        animation.beatPhase = std::fmod (animation.clock * 2.1, 1.0);
        juce::Graphics g (image);
        animation.paintEntireComponent (g, false);
    }
    animation.setLookAndFeel (nullptr);
}
BENCHMARK (energyFrame)->Unit (benchmark::kMicrosecond);
} // namespace
