// The LFO page's scope, repainted on every timer tick while the build plays: its paint at the
// scope sizes of the starting and the largest window (two lfoAmountAt calls per pixel column),
// with a calm global LFO and with the stretch preset (rate lane and both lane LFOs read, the
// curve a zigzag at fast rates); the whole LFO page's paint; and one lfoAmountAt call.

#include "editor/LfoPage.h"
#include "engine/Lfo.h"
#include "processor/PluginProcessor.h"
#include "ui/LfoAmount.h"
#include "ui/Look.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr int stretchPreset = 17;

struct BusyLfoPage
{
    explicit BusyLfoPage (int preset = stretchPreset)
    {
        processor.applyLfoPreset (-1, preset);
        ql::LaneLfo lfo;
        lfo.on = true;
        lfo.sync = false;
        lfo.depth = 0.6f;
        processor.setLaneLfo (ql::laneBuild, lfo);
        processor.setLaneLfo (ql::laneLfoRate, lfo);
        processor.isPlaying = true;
        processor.playPosition = 13.0;
        page.setLookAndFeel (&look);
    }

    ~BusyLfoPage() { page.setLookAndFeel (nullptr); }

    const juce::ScopedJuceInitialiser_GUI juce;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::Look look;
    LfoPage page { processor };
};

/** Arguments: the page's width and height (the window's upper band), and the global LFO's preset
    (0 "Sine 1/4": a calm curve; 17 the stretch preset: up to 2 kHz, a zigzag at every point). */
void lfoScopePaint (benchmark::State& state)
{
    BusyLfoPage b ((int) state.range (2));
    b.page.setSize ((int) state.range (0), (int) state.range (1));
    auto& scope = b.page.getScope();
    for (auto _ : state)
    {
        auto image = scope.createComponentSnapshot (scope.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
    state.counters["scopeWidth"] = scope.getWidth();
}
BENCHMARK (lfoScopePaint)
    ->Args ({ 1248, 190, 0 })
    ->Args ({ 1888, 190, 0 })
    ->Args ({ 1248, 190, stretchPreset })
    ->Args ({ 1888, 190, stretchPreset })
    ->Unit (benchmark::kMicrosecond);

void lfoPagePaint (benchmark::State& state)
{
    BusyLfoPage b;
    b.page.setSize ((int) state.range (0), (int) state.range (1));
    for (auto _ : state)
    {
        auto image = b.page.createComponentSnapshot (b.page.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (lfoPagePaint)->Args ({ 1248, 190 })->Args ({ 1888, 190 })->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
void lfoAmountAtCall (benchmark::State& state)
{
    BusyLfoPage b;
    const auto s = b.processor.makeSettings();
    auto lanes = std::make_unique<ql::Lanes>();
    b.processor.copyLanes (*lanes);
    double beat = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (ui::lfoAmountAt (s, *lanes, beat, 128.0));
        beat += 0.01;
        if (beat > 32.0)
            beat = 0.0;
    }
}
BENCHMARK (lfoAmountAtCall)->Unit (benchmark::kNanosecond);
} // namespace
