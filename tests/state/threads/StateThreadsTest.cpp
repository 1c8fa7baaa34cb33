// The host's state calls on a thread of their own, against the editor's edits, checkpoints and
// undo on this thread and the audio callback on a third. Built with ThreadSanitizer, any access
// to the model that the state lock does not serialise is reported as a race; in every build the
// run must end without a crash or a hang, with a state that reads back as itself.

#include "processor/model/ModelTestKit.h"
#include "support/TempHome.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

/** One editor action of a fixed cycle: every kind of model edit, and the undo history. */
void editStep (QuillonAudioProcessor& p, int i)
{
    switch (i % 10)
    {
        case 0: p.setHits ({ modelkit::hitAt (0.25 * (i % 7)), modelkit::hitAt (2.0, 1.0) }); break;
        case 1: p.paintChops (i % 16, i % 16 + 3, 1 + i % 12, -1); break;
        case 2:
        {
            ql::LaneLfo lfo;
            lfo.on = (i & 1) != 0;
            lfo.rate = (float) (i % 9) / 9.0f;
            p.setLaneLfo (i % ql::laneGlitch, lfo); // the lanes that have an LFO of their own
            break;
        }
        case 3: p.applyLaneShape (i % ql::numLanes, i % 29); break;
        case 4: p.loadBuiltin (i % 3, i % 107); break;
        case 5:
        {
            ql::NotePattern notes;
            notes.bars = 1 + i % 2;
            notes.notes = { { 0.0, 0.5, i % 12 }, { 1.0, 0.25, -(i % 5) } };
            p.setNotes (notes);
            break;
        }
        case 6: p.applySeqPattern (i % 33); break;
        case 7: p.checkpoint(); break;
        case 8: p.undo(); break;
        default: p.redo(); break;
    }
}

/** The text around the first place two keys differ: a whole key is far too long to print. */
std::string around (const juce::String& a, const juce::String& b)
{
    int i = 0;
    while (i < a.length() && i < b.length() && a[i] == b[i])
        ++i;
    return (a.substring (i - 80, i + 40) + "\n  vs\n" + b.substring (i - 80, i + 40)).toStdString();
}
} // namespace

TEST (StateThreads, HostStateCallsRaceEditsUndoAndTheAudioCallback)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    p.prepareToPlay (48000.0, 256);
    p.checkpoint();

    constexpr int hostRounds = 40;
    std::atomic<int> roundsDone { 0 };
    std::atomic<bool> stopAudio { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stopAudio.load())
        {
            p.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (500)); // a block's time, roughly
        }
    });

    std::thread host ([&]
    {
        for (int round = 0; round < hostRounds; ++round)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            p.setStateInformation (block.getData(), (int) block.getSize());
            ++roundsDone;
        }
    });

    // The editor keeps editing until the host is through; at least one full cycle either way.
    for (int i = 0; i < 10 || roundsDone.load() < hostRounds; ++i)
    {
        editStep (p, i);
        std::this_thread::sleep_for (std::chrono::milliseconds (1)); // an editor acts on events
    }

    host.join();
    stopAudio = true;
    audio.join();

    // What is left is one consistent state: it reads back as itself.
    QuillonAudioProcessor copy (Edition::instrument);
    copy.loadStateXml (*p.stateXml (false), false);
    const auto expected = p.compareKey(), actual = copy.compareKey();
    EXPECT_TRUE (actual == expected) << "first difference: " << around (actual, expected);
}
