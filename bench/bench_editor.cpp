// The editor's cost on the message thread: one 33 ms timer tick while the build plays (every
// twelfth tick takes an undo checkpoint, which builds the whole comparison key: the ticks
// between checkpoints and the checkpoint are also measured alone); a tick on each page together
// with the paint of what it asks to repaint, the build stopped or playing, with the pixels
// repainted per tick; a full paint of the window with the software renderer at the starting
// size and at the largest (also on the FX page, the top strip alone and the PATTERN page alone);
// the lane editor's paint on its own at the size the starting window gives it and at the
// largest window's width, on a plain lane and on the LFO Depth lane with the global LFO and the
// lane's own LFO drawn (each a few thousand laneAt calls); and the lane editor with its rows at
// their busiest: a 32-bar build whose five chop rows change action on every step, each step
// weighed against the chop amount at its middle, under 512 hits; and a lane LFO's trace alone,
// stroked by the renderer and by columns.

#include "editor/CurveEditor.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/RepaintRecorder.h"
#include "support/ScriptedPlayHead.h"
#include "ui/ColumnStroke.h"
#include "ui/Look.h"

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
        editor->windowShowing = [] { return true; };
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

/** One tick on a page (argument 0, in tab order) and the paint of what it asked to repaint, as a
    screen paints it over the last picture, at 1920 x 1300; the build playing (argument 1 is 1),
    or stopped with nothing changing. */
void tickAndPaint (benchmark::State& state)
{
    PlayingEditor e (1920, 1300);
    const int page = (int) state.range (0);
    const bool playing = state.range (1) != 0;
    if (! e.editor->hasPage (page))
    {
        state.SkipWithError ("the page is not in this edition");
        return;
    }
    e.editor->showPage (page);

    if (! playing)
    {
        // The build stops; the ticks after that find nothing to follow.
        e.head.next = testaudio::ScriptedPlayHead::at (8.0, bpm, false);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        e.processor.processBlock (buffer, midi);
    }
    for (int i = 0; i < 60; ++i)
        e.editor->timerCallback();

    auto& log = repaintkit::record (*e.editor);
    auto frame = e.editor->createComponentSnapshot (e.editor->getLocalBounds(), true, 1.0f);
    log.clear();
    double beat = 8.0;
    std::int64_t pixels = 0;
    for (auto _ : state)
    {
        if (playing)
        {
            beat += bpm / 60.0 * QuillonAudioProcessorEditor::timerPeriodMs / 1000.0;
            e.processor.playPosition = beat;
        }
        e.editor->timerCallback();
        pixels += log.pixels();
        repaintkit::paintAreas (*e.editor, frame, log.areas);
        log.clear();
    }
    if (e.processor.isPlaying.load() != playing)
        state.SkipWithError ("the build did not play as asked");
    state.counters["px"] = benchmark::Counter ((double) pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK (tickAndPaint)
    ->ArgNames ({ "page", "playing" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, QuillonAudioProcessorEditor::numPages - 1, 1), { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

/** The whole window on the FX page, with both meters reducing. */
void fxPagePaint (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));
    e.editor->showPage (QuillonAudioProcessorEditor::pageFx);
    e.processor.compReduction = 5.0f;
    e.processor.limiterReduction = 4.0f;
    e.editor->timerCallback();
    for (auto _ : state)
    {
        auto image = e.editor->createComponentSnapshot (e.editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (fxPagePaint)->Args ({ 1280, 800 })->Args ({ 1920, 1300 })->Unit (benchmark::kMillisecond);

/** The PATTERN page alone, as a change of the pattern repaints it: the hit grid, the Hit Rate
    lane, the envelope panel and the sequencer's roll (MIDI mode, with a melody). */
void patternPagePaint (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));
    auto* mode = e.processor.apvts.getParameter ("seqMode");
    mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f));
    e.processor.applyMelody (3);
    e.editor->showPage (QuillonAudioProcessorEditor::pagePattern);
    e.editor->timerCallback();
    PatternPage* page = nullptr;
    for (auto* child : e.editor->getChildren())
        if (auto* found = dynamic_cast<PatternPage*> (child))
            page = found;
    if (page == nullptr || ! page->isVisible())
    {
        state.SkipWithError ("no PATTERN page shown");
        return;
    }
    for (auto _ : state)
    {
        auto image = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (patternPagePaint)->Args ({ 1280, 800 })->Args ({ 1920, 1300 })->Unit (benchmark::kMillisecond);

/** The top strip: name, logo, tempo, preset bar, meters and tabs. */
void topStripPaint (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));
    e.processor.limiterReduction = 4.0f;
    e.editor->timerCallback();
    for (auto _ : state)
    {
        auto image = e.editor->createComponentSnapshot ({ 0, 0, e.editor->getWidth(), 58 }, true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (topStripPaint)->Args ({ 1280, 800 })->Args ({ 1920, 1300 })->Unit (benchmark::kMicrosecond);

/** Paints a lane editor of the processor's at the benchmark's size, once per iteration, as the
    editor window does: its still picture drawn again over the window's colour, then shown. */
template <typename Setup>
void paintLaneEditor (benchmark::State& state, PlayingEditor& e, Setup&& setup)
{
    CurveEditor lanes (e.processor);
    setup (lanes);
    lanes.setLookAndFeel (&e.editor->getLookAndFeel());
    lanes.layer.setBackdrop ([&lanes] { return ui::themeOf (lanes).windowColour(); });
    lanes.setVisible (true);
    lanes.setSize ((int) state.range (0), (int) state.range (1));

    // Into one picture, as a window paints into the one it keeps.
    juce::Image window (juce::Image::ARGB, lanes.getWidth(), lanes.getHeight(), true);
    for (auto _ : state)
    {
        lanes.repaint();
        juce::Graphics g (window);
        lanes.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (window.getPixelAt (0, 0));
    }
    lanes.setLookAndFeel (nullptr);
}

/** The lane editor as it opens (0); on the LFO Depth lane with its own LFO on and the global
    LFO at 0.8 (1); on that lane as it opens (2); with only the global LFO at 0.8 (3). */
void laneEditorPaint (benchmark::State& state)
{
    PlayingEditor e;
    auto& p = e.processor;
    const auto setup = state.range (2);
    if (setup == 1 || setup == 3)
        p.apvts.getParameter ("lfoDepth")->setValueNotifyingHost (0.8f);
    if (setup == 1)
    {
        ql::LaneLfo lfo;
        lfo.on = true;
        lfo.depth = 0.6f;
        p.setLaneLfo (ql::laneLfoDepth, lfo);
        p.setLaneOn (ql::laneLfoDepth, true);
    }
    if (setup != 0)
    {
        const auto lock = p.lockState();
        p.setSelectedLane (ql::laneLfoDepth);
    }

    paintLaneEditor (state, e, [] (CurveEditor&) {});
}
BENCHMARK (laneEditorPaint)
    ->Args ({ 1248, 320, 0 })
    ->Args ({ 1248, 320, 1 })
    ->Args ({ 1888, 820, 0 })
    ->Args ({ 1888, 820, 1 })
    ->Args ({ 1888, 820, 2 })
    ->Args ({ 1888, 820, 3 })
    ->Unit (benchmark::kMillisecond);

void laneEditorRowsPaint (benchmark::State& state)
{
    PlayingEditor e;
    auto& p = e.processor;
    auto* length = p.apvts.getParameter ("length");
    length->setValueNotifyingHost (length->convertTo0to1 (5.0f)); // "32 Bars"

    auto chops = std::make_shared<ql::ChopPattern>();
    chops->bars = 32;
    chops->steps.resize (512);
    const int kinds[5][2] { { 1, 2 }, { 5, 6 }, { 7, 0 }, { 9, 11 }, { 10, 0 } };
    for (size_t i = 0; i < chops->steps.size(); ++i)
    {
        for (size_t r = 0; r < 5; ++r)
            chops->steps[i].rows[r] = (std::uint8_t) kinds[r][i % 2];
        chops->steps[i].threshold = 0.5f;
    }
    p.setChopPattern (chops);

    std::vector<ql::Hit> hits (512);
    for (size_t i = 0; i < hits.size(); ++i)
    {
        hits[i].time = 0.25 * (double) i;
        hits[i].velocity = (float) (i % 4) / 3.0f;
    }
    p.setHits (hits);

    paintLaneEditor (state, e, [&p] (CurveEditor& lanes)
    {
        lanes.buildBeats = 128.0;
        lanes.hits = p.getHits();
    });
}
BENCHMARK (laneEditorRowsPaint)->Args ({ 1248, 320 })->Args ({ 1888, 820 })->Unit (benchmark::kMillisecond);

/** A lane LFO's trace alone at the largest plot: a wave of 64 cycles, 400 px high, a point per
    pixel, stroked 6 px in a translucent glow and 2 px over it; by the renderer (argument 0) or
    by columns (argument 1). */
void plotStroke (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, 1888, 820, true);
    std::vector<juce::Point<float>> wave;
    for (int i = 0; i <= 1800; ++i)
        wave.push_back ({ 88.0f + (float) i, 440.0f - 200.0f * std::sin ((float) i / 1800.0f * 64.0f * juce::MathConstants<float>::twoPi) });
    const std::vector<ui::ColumnStroke> strokes { { wave, 6.0f, juce::Colour (0x4034D399) }, { wave, 2.0f, juce::Colour (0xFF34D399) } };
    const bool byColumns = state.range (0) != 0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF181B21));
        if (byColumns)
        {
            ui::strokeByColumns (g, strokes);
            continue;
        }
        juce::Path path;
        path.startNewSubPath (wave.front());
        for (const auto& p : wave)
            path.lineTo (p);
        for (const auto& s : strokes)
        {
            g.setColour (s.colour);
            g.strokePath (path, juce::PathStrokeType (s.width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
    }
}
BENCHMARK (plotStroke)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
