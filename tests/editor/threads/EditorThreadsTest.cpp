// The open editor, ticked and painted page after page on the message thread, while the host
// restores states and switches presets on a thread of its own and the audio thread renders.
// Built with ThreadSanitizer, any access that neither the state lock nor an atomic serialises is
// reported as a race; in every build the run ends without a crash or a hang.

#include "support/EditorKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Editor = QuillonAudioProcessorEditor;
using editorkit::Edition;

/** States for the host to restore: factory presets, one with a shaper row and a saved shape. */
std::vector<juce::MemoryBlock> hostStates (Edition edition)
{
    testaudio::TempHome home;
    QuillonAudioProcessor source (edition);
    std::vector<juce::MemoryBlock> states;
    for (const int row : { 1, 9, 23, 60, 121 })
    {
        source.applyPreset (row);
        source.applyShaperPreset (row % 22);
        states.emplace_back();
        source.getStateInformation (states.back());
    }
    return states;
}
} // namespace

TEST (EditorThreads, TheEditorTicksAndPaintsEveryPageWhileTheHostRestoresAndTheAudioRenders)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        SCOPED_TRACE (edition == Edition::instrument ? "instrument" : "effect");
        const auto states = hostStates (edition);

        editorkit::EditorFixture f (edition);
        auto& p = f.processor();
        constexpr double rate = 48000.0, bpm = 128.0;
        constexpr int block = 256;
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
        testaudio::ScriptedPlayHead head;
        p.setPlayHead (&head);

        std::atomic<int> roundsDone { 0 };
        std::atomic<bool> stopAudio { false }, stopHost { false };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            for (juce::int64 sample = 0; ! stopAudio.load(); sample += block)
            {
                head.next = testaudio::ScriptedPlayHead::at ((double) sample / rate * bpm / 60.0, bpm);
                buffer.clear();
                for (int i = 0; i < block; ++i)
                    buffer.setSample (0, i, 0.2f * (float) std::sin (0.05 * (double) (sample + i))); // a track for the effect
                p.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (500)); // about a block's time
            }
        });

        std::thread host ([&]
        {
            for (int round = 0; ! stopHost.load(); ++round)
            {
                const auto& state = states[(size_t) round % states.size()];
                p.setStateInformation (state.getData(), (int) state.getSize());
                p.applyPreset (1 + (round * 37) % 138);
                ++roundsDone;
            }
        });

        // Each page painted a few times over while the host restores and switches.
        constexpr int passes = 3, hostRounds = 6;
        int painted = 0;
        for (int i = 0; i < passes * Editor::numPages || roundsDone.load() < hostRounds; ++i)
        {
            f.editor().showPage (i % Editor::numPages);
            for (int k = 0; k < 2; ++k)
            {
                f.tick();
                painted += f.snapshot().isValid() ? 1 : 0;
            }
        }

        stopHost = true;
        host.join();
        stopAudio = true;
        audio.join();
        p.setPlayHead (nullptr);

        EXPECT_GE (painted, 2 * passes * Editor::numPages);
    }
}
