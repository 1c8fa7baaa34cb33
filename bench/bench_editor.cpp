// The editor's cost on the message thread: one 33 ms timer tick while the build plays (every
// twelfth tick takes an undo checkpoint, which builds the whole comparison key: the ticks
// between checkpoints and the checkpoint are also measured alone), and a full paint of the window with the software renderer at the
// starting size and at the largest.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/ScriptedPlayHead.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double rate = 48000.0, bpm = 128.0;
constexpr int block = 512;

/** A playing instrument with its editor at a size, its own timer stopped. */
struct PlayingEditor
{
    explicit PlayingEditor (int width = 1280, int height = 800)
    {
        head.next = testaudio::ScriptedPlayHead::at (8.0, bpm);
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int i = 0; i < 4; ++i)
            processor.processBlock (buffer, midi);

        editor = std::make_unique<QuillonAudioProcessorEditor> (processor);
        editor->stopTimer();
        editor->clock = [this] { return nowMs += 33.0; };
        editor->mouseButtonDown = [] { return false; };
        editor->setSize (width, height);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    testaudio::ScriptedPlayHead head;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    std::unique_ptr<QuillonAudioProcessorEditor> editor;
    double nowMs = 0.0;
};

/** Argument 1: a mouse button held, so no tick takes a checkpoint (the ticks between them). */
void timerTickWhilePlaying (benchmark::State& state)
{
    PlayingEditor e;
    const bool held = state.range (0) == 1;
    e.editor->mouseButtonDown = [held] { return held; };
    double beat = 8.0;
    for (auto _ : state)
    {
        // The audio side moves on between ticks, so playheads and live arcs move too.
        beat += 0.07;
        e.processor.playPosition = beat;
        e.editor->timerCallback();
    }
    if (! e.processor.isPlaying.load())
        state.SkipWithError ("the build was not playing");
}
BENCHMARK (timerTickWhilePlaying)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void checkpointAlone (benchmark::State& state)
{
    PlayingEditor e;
    auto* reverb = e.processor.apvts.getParameter ("reverb");
    float value = 0.0f;
    for (auto _ : state)
    {
        // A change each time, so every checkpoint records a step as an edit would.
        value = value > 0.5f ? 0.1f : value + 0.01f;
        reverb->setValueNotifyingHost (value);
        e.processor.checkpoint();
    }
}
BENCHMARK (checkpointAlone)->Unit (benchmark::kMicrosecond);

void fullPaint (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));
    e.editor->timerCallback();
    for (auto _ : state)
    {
        auto image = e.editor->createComponentSnapshot (e.editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (fullPaint)->Args ({ 1280, 800 })->Args ({ 1920, 1300 })->Unit (benchmark::kMillisecond);
} // namespace
