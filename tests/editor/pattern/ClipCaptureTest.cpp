// Clip capture: the conversion of recorded events into a note pattern, and the whole handshake
// driven by processBlock with a scripted play head and note events: armed, recording, finished,
// converted by the page's watch; cancelled; and picked up by a page built while it ran.

#include "PageRig.h"

#include "editor/ClipCapture.h"
#include "support/ProcessorTestAccess.h"
#include "support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

namespace
{
using namespace patternrig;
using Event = ql::CaptureEvent;
constexpr double rate = 48000.0, bpm = 120.0;
constexpr int block = 4800; // a fifth of a beat at 120 BPM
constexpr double beatsPerBlock = block * bpm / 60.0 / rate;

std::shared_ptr<const ql::NotePattern> notesOf (QuillonAudioProcessor& p)
{
    const auto lock = p.lockState();
    return p.notePattern;
}

/** The processor prepared, played block by block with note events at song positions. */
struct Host
{
    explicit Host (QuillonAudioProcessor& processor) : p (processor)
    {
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
        p.setPlayHead (&head);
    }
    ~Host() { p.setPlayHead (nullptr); }

    /** One block from song beat `ppq`; each note (beat, key, on) falls on its sample. */
    void play (double ppq, std::initializer_list<std::tuple<double, int, bool>> notes = {}, bool playing = true)
    {
        juce::MidiBuffer midi;
        for (auto [beat, key, on] : notes)
        {
            const int pos = juce::jlimit (0, block - 1, (int) std::lround ((beat - ppq) / beatsPerBlock * block));
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, key), pos);
        }
        head.next = testaudio::ScriptedPlayHead::at (ppq, bpm, playing);
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    QuillonAudioProcessor& p;
    testaudio::ScriptedPlayHead head;
    juce::AudioBuffer<float> buffer { 2, block };
};

TEST (ClipCaptureConversion, EventsBecomeNotes)
{
    struct Case
    {
        const char* what;
        int bars;
        std::vector<Event> events;
        std::vector<ql::Note> expected; // start, length, pitch
    };
    const Case cases[] {
        { "lowest 45 is pitch 9, 62 clamps to 24", 1, { { 0.0, 45, true }, { 0.5, 45, false }, { 1.0, 62, true }, { 2.0, 62, false } },
          { { 0.0, 0.5, 9 }, { 1.0, 1.0, 24 } } },
        { "a second note-on of the key ends the first", 1, { { 0.0, 60, true }, { 0.75, 60, true }, { 1.0, 60, false } },
          { { 0.0, 0.75, 0 }, { 0.75, 0.25, 0 } } },
        { "no later event: a quarter beat, cut at the end", 1, { { 1.0, 60, true }, { 3.9, 62, true } },
          { { 1.0, 0.25, 0 }, { 3.875, 0.1, 2 } } },
        { "0.01 beat becomes 1/32", 1, { { 2.0, 60, true }, { 2.01, 60, false } }, { { 2.0, 1.0 / 32.0, 0 } } },
        { "starts on the nearest 1/16 beat", 1, { { 0.04, 60, true }, { 0.5, 60, false }, { 1.03, 64, true }, { 1.5, 64, false } },
          { { 0.0625, 0.46, 0 }, { 1.0, 0.47, 4 } } },
        { "7.99 in two bars starts at 7.96875", 2, { { 7.99, 60, true } }, { { 7.96875, 0.01, 0 } } },
        { "note-ons at or after the end are left out", 1, { { 4.0, 50, true }, { 3.0, 60, true } }, { { 3.0, 0.25, 0 } } },
    };
    for (const auto& c : cases)
    {
        const auto p = ClipCapture::convert (c.events.data(), (int) c.events.size(), c.bars);
        ASSERT_TRUE (p.has_value()) << c.what;
        EXPECT_EQ (p->bars, c.bars) << c.what;
        ASSERT_EQ (p->notes.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_NEAR (p->notes[i].start, c.expected[i].start, 1.0e-9) << c.what;
            EXPECT_NEAR (p->notes[i].length, c.expected[i].length, 1.0e-9) << c.what;
            EXPECT_EQ (p->notes[i].note, c.expected[i].note) << c.what;
        }
    }

    // Nothing usable: no pattern. A count past the array or below zero reads what exists.
    const Event offsOnly[] { { 0.0, 60, false }, { 4.5, 61, true }, { NAN, 62, true } };
    EXPECT_FALSE (ClipCapture::convert (offsOnly, 3, 1).has_value());
    EXPECT_FALSE (ClipCapture::convert (offsOnly, -5, 1).has_value());
    EXPECT_FALSE (ClipCapture::convert (nullptr, 3, 1).has_value());
}

TEST (ClipCapturePage, RecordsAClipTheHostPlaysAndTakesIt)
{
    PageRig rig;
    auto& p = rig.processor;
    auto& page = rig.page;
    Host host (p);
    rig.set ("seqMode", 0.0f);
    rig.set ("seqOn", 0.0f);
    p.setNotes ({ 2, { { 0.0, 1.0, 0 } } });

    // Arming: the capture's length from the note pattern, the watch running.
    page.captureClicked();
    EXPECT_EQ (p.captureState.load(), 1);
    EXPECT_EQ (p.captureBars.load(), 2);
    EXPECT_EQ (page.captureButton.getButtonText(), "PLAY CLIP...");
    EXPECT_TRUE (page.captureButton.getToggleState());
    EXPECT_TRUE (page.isCaptureWatchRunning());

    // The first note at song beat 10 records from beat 8.
    host.play (9.8, { { 10.0, 57, true } });
    EXPECT_EQ (p.captureState.load(), 2);
    EXPECT_DOUBLE_EQ (p.captureStart, 8.0);
    page.captureTick();
    EXPECT_EQ (page.captureButton.getButtonText(), "RECORDING...");

    // More notes, then blocks up to beat 16: finished at the block that ends there.
    host.play (10.6, { { 10.75, 57, false } });
    host.play (11.0, { { 11.0, 64, true } });
    host.play (12.0, { { 12.0, 64, false } });
    host.play (16.0 - 2 * beatsPerBlock);
    EXPECT_EQ (p.captureState.load(), 2);
    host.play (16.0 - beatsPerBlock);
    EXPECT_EQ (p.captureState.load(), 3);

    page.captureTick();
    EXPECT_EQ (p.captureState.load(), 0);
    EXPECT_FALSE (page.isCaptureWatchRunning());
    EXPECT_EQ (page.captureButton.getButtonText(), "CAPTURE");
    EXPECT_FALSE (page.captureButton.getToggleState());
    EXPECT_EQ ((int) rig.get ("seqMode"), 1);
    EXPECT_GT (rig.get ("seqOn"), 0.5f);
    EXPECT_TRUE (page.midiButton.getToggleState());

    const auto notes = notesOf (p);
    ASSERT_EQ (notes->notes.size(), 2u);
    EXPECT_EQ (notes->bars, 2);
    EXPECT_NEAR (notes->notes[0].start, 2.0, 1.0e-9);
    EXPECT_NEAR (notes->notes[0].length, 0.75, 0.01);
    EXPECT_EQ (notes->notes[0].note, 9); // A below middle C, counted from its C
    EXPECT_NEAR (notes->notes[1].start, 3.0, 1.0e-9);
    EXPECT_EQ (notes->notes[1].note, 16);
}

TEST (ClipCapturePage, CancelStoppedHostAndEmptyRecordings)
{
    PageRig rig;
    auto& p = rig.processor;
    auto& page = rig.page;
    Host host (p);
    p.setNotes ({ 1, { { 0.0, 1.0, 0 } } });
    const auto before = notesOf (p);

    // A click while recording cancels: the pattern stays.
    page.captureClicked();
    host.play (4.0, { { 4.2, 60, true } });
    ASSERT_EQ (p.captureState.load(), 2);
    page.captureClicked();
    EXPECT_EQ (p.captureState.load(), 0);
    EXPECT_FALSE (page.isCaptureWatchRunning());
    EXPECT_EQ (page.captureButton.getButtonText(), "CAPTURE");
    host.play (4.4, { { 4.5, 60, false } });
    EXPECT_EQ (notesOf (p), before);

    // The host stops while recording: finished with what was recorded.
    page.captureClicked();
    host.play (0.0, { { 0.5, 62, true } });
    host.play (0.2, {}, false);
    EXPECT_EQ (p.captureState.load(), 3);
    page.captureTick();
    ASSERT_NE (notesOf (p), before);
    EXPECT_EQ (notesOf (p)->notes.size(), 1u);

    // A recording without a usable note-on (here only note-offs of the same key, beyond the
    // length): the pattern stays and the page goes idle one tick later.
    const auto kept = notesOf (p);
    page.captureClicked();
    host.play (8.0, { { 8.0, 60, true } });
    host.play (12.0);
    host.play (12.2);
    ASSERT_EQ (p.captureState.load(), 3);
    ProcessorTestAccess::model (p).captureEvents[0].beat = 4.5; // moved past the one-bar length
    page.captureTick();
    EXPECT_EQ (p.captureState.load(), 0);
    EXPECT_TRUE (page.isCaptureWatchRunning());
    page.captureTick();
    EXPECT_FALSE (page.isCaptureWatchRunning());
    EXPECT_EQ (page.captureButton.getButtonText(), "CAPTURE");
    EXPECT_EQ (notesOf (p), kept);
}

TEST (ClipCapturePage, ANewPagePicksUpACaptureThatRanWithoutIt)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    Host host (p);
    p.setNotes ({ 1, { { 0.0, 1.0, 0 } } });

    struct Case
    {
        int state;
        const char* text;
    };
    for (const auto& c : { Case { 1, "PLAY CLIP..." }, Case { 2, "RECORDING..." } })
    {
        p.captureCount = 0;
        p.captureState = 1;
        if (c.state == 2)
            host.play (0.0, { { 0.25, 60, true } });
        PatternPage page (p);
        EXPECT_EQ (page.captureButton.getButtonText(), c.text);
        EXPECT_TRUE (page.captureButton.getToggleState());
        EXPECT_TRUE (page.isCaptureWatchRunning());
        page.captureClicked(); // still cancels
        EXPECT_EQ (p.captureState.load(), 0);
    }

    // Finished while no page existed: the first tick converts it.
    p.captureState = 1;
    host.play (0.2, { { 0.25, 60, true }, { 0.5, 60, false } });
    host.play (4.0);
    ASSERT_EQ (p.captureState.load(), 3);
    PatternPage page (p);
    EXPECT_TRUE (page.isCaptureWatchRunning());
    page.captureTick();
    EXPECT_EQ (p.captureState.load(), 0);
    EXPECT_FALSE (page.isCaptureWatchRunning());
    ASSERT_EQ (notesOf (p)->notes.size(), 1u);
    EXPECT_NEAR (notesOf (p)->notes[0].start, 0.25, 1.0e-9);
    EXPECT_EQ ((int) p.apvts.getRawParameterValue ("seqMode")->load(), 1);
}
} // namespace
