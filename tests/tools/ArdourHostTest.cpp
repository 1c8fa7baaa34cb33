// The real-host runner's robustness, without Ardour: a stand-in host script
// crashes before or after its export, or hangs, and the runner must trust the
// export marker and the file, not the exit status, retry a crashed run once,
// and give up on a hung host for good.

#include "tools/hosttest/ArdourHost.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr juce::int64 frames = 4800;

class ArdourHostRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("hosttest");
        folder.createDirectory();

        // A complete stereo export of `frames` frames for the stand-in to hand over.
        juce::AudioBuffer<float> audio (2, (int) frames);
        audio.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (fixture.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** A stand-in for ardour7-lua running `body` in sh, with $attempt set to its attempt number. */
    hosttest::HostSetup standIn (const juce::String& body)
    {
        const auto script = folder.getChildFile ("fake-ardour");
        script.replaceWithText ("#!/bin/sh\n"
                                "case \"$VELLICOR_HT_SESSION\" in *attempt1*) attempt=1 ;; *attempt2*) attempt=2 ;; *) attempt=3 ;; esac\n"
                                "fixture='" + fixture.getFullPathName() + "'\n"
                                + body + "\n", false, false, "\n");
        script.setExecutePermission (true);

        hosttest::HostSetup setup;
        setup.ardourLua = script;
        setup.script = folder.getChildFile ("unused.lua");
        setup.exportPresets = folder.getChildFile ("presets");
        return setup;
    }

    hosttest::HostResult run (const hosttest::HostSetup& setup, const juce::StringPairArray& parameters = {})
    {
        hosttest::HostRun hostRun;
        hostRun.lengthSamples = frames;
        hostRun.parameters = parameters;
        return hosttest::runInArdour (setup, hostRun, folder.getChildFile ("work"));
    }

    juce::File folder;
    juce::File fixture = juce::File::createTempFile (".wav");
};

const char* exportThenCrash = "cp \"$fixture\" \"$VELLICOR_HT_EXPORT/render.wav\"\n"
                              "echo 'vellicor-hosttest: exported'\n"
                              "kill -SEGV $$\n";
} // namespace

TEST_F (ArdourHostRunner, ACrashAfterTheExportIsNoFailure)
{
    const auto result = run (standIn (exportThenCrash));
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.attempts, 1);
    EXPECT_EQ (result.render.getFileName(), "render.wav");
}

TEST_F (ArdourHostRunner, ACrashBeforeTheExportIsTriedUpToThreeTimes)
{
    const auto result = run (standIn (juce::String ("if [ $attempt -lt 3 ]; then kill -SEGV $$; fi\n") + exportThenCrash));
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.attempts, 3);

    const auto always = run (standIn ("echo \"vellicor-hosttest: session $attempt\"\nkill -SEGV $$"));
    EXPECT_FALSE (always.ok);
    EXPECT_EQ (always.attempts, 3);
    EXPECT_TRUE (always.error.contains ("before it finished the export")) << always.error;
    for (const auto* words : { "session 1", "session 2", "session 3" })
        EXPECT_TRUE (always.error.contains (words)) << "every attempt's last words: " << always.error;
}

TEST_F (ArdourHostRunner, AnIncompleteOrMissingExportFails)
{
    // Marker without a file, a file cut short, and the script's own error.
    EXPECT_FALSE (run (standIn ("echo 'vellicor-hosttest: exported'")).ok);

    const auto cut = run (standIn ("head -c 2000 \"$fixture\" > \"$VELLICOR_HT_EXPORT/render.wav\"\necho 'vellicor-hosttest: exported'"));
    EXPECT_FALSE (cut.ok);

    const auto stopped = run (standIn ("echo 'vellicor-hosttest: error no dummy audio backend'\nexit 2"));
    EXPECT_FALSE (stopped.ok);
    EXPECT_TRUE (stopped.error.contains ("no dummy audio backend")) << stopped.error;
}

TEST_F (ArdourHostRunner, AHangIsTriedOnceMoreAndASecondOneIsNotWaitedForAgain)
{
    auto setup = standIn ("echo \"vellicor-hosttest: session $attempt\"\nsleep 60");
    setup.timeLimitSeconds = 1;
    setup.hangMarker = folder.getChildFile ("hung.txt");

    const auto started = juce::Time::getMillisecondCounter();
    const auto hung = run (setup);
    EXPECT_FALSE (hung.ok);
    EXPECT_TRUE (hung.hung);
    EXPECT_EQ (hung.attempts, 2) << "a second hang is not tried again";
    EXPECT_TRUE (hung.error.contains ("hung")) << hung.error;
    EXPECT_TRUE (hung.error.contains ("session 1") && hung.error.contains ("session 2")) << hung.error;
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
    EXPECT_TRUE (setup.hangMarker.existsAsFile());

    // One hang, then a host that works: the run counts and marks nothing.
    auto once = standIn (juce::String ("if [ $attempt = 1 ]; then sleep 60; fi\n") + exportThenCrash);
    once.timeLimitSeconds = 1;
    once.hangMarker = folder.getChildFile ("hung-once.txt");
    const auto recovered = run (once);
    EXPECT_TRUE (recovered.ok) << recovered.error;
    EXPECT_EQ (recovered.attempts, 2);
    EXPECT_FALSE (once.hangMarker.existsAsFile());

    // The next run, even of a host that would work, fails at once until the marker goes.
    const auto working = standIn (exportThenCrash);
    auto marked = working;
    marked.hangMarker = setup.hangMarker;
    const auto after = run (marked);
    EXPECT_FALSE (after.ok);
    EXPECT_EQ (after.attempts, 0);
    EXPECT_TRUE (after.error.contains (setup.hangMarker.getFullPathName())) << after.error;

    setup.hangMarker.deleteFile();
    EXPECT_TRUE (run (marked).ok);
}

TEST_F (ArdourHostRunner, ParametersMustAllBeReportedSet)
{
    juce::StringPairArray parameters;
    parameters.set ("Pattern", "1");
    parameters.set ("Length", "0.2");

    // The script hears them as one list, and each must come back as set.
    const auto both = run (standIn ("[ \"$VELLICOR_HT_SET\" = 'Pattern=1;Length=0.2' ] || exit 3\n"
                                    "echo 'vellicor-hosttest: set Length 0.2'\necho 'vellicor-hosttest: set Pattern 1'\n"
                                    + juce::String (exportThenCrash)),
                           parameters);
    EXPECT_TRUE (both.ok) << both.error;

    const auto one = run (standIn (juce::String ("echo 'vellicor-hosttest: set Pattern 1'\n") + exportThenCrash), parameters);
    EXPECT_FALSE (one.ok);
    EXPECT_TRUE (one.error.contains ("parameters")) << one.error;
}
