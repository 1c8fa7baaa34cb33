// The rules that end a bounce's file, each against numbers typed here: the tail is cut in
// 256-sample steps where it stays below -70 dBFS, fades out over 50 ms, and the file takes a free
// name without ever replacing one that appeared meanwhile.

#include "processor/BounceRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace rules = ql::bounceRules;

float dbfs (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}

TEST (BounceRules, TheTailIsCutInStepsOf256WhereItStaysBelowMinus70Dbfs)
{
    // A timeline whose build ends at 10 000 with an 8-step tail; the buffer holds it from one
    // step before the build's end. One sample rings in the tail's fourth step.
    constexpr juce::int64 buildEnd = 10000, end = buildEnd + 8 * 256, start = buildEnd - 256;
    const int ringsAt = (int) (buildEnd + 3 * 256 + 17 - start);

    const struct
    {
        float level;
        int channel;
        juce::int64 expectedEnd;
    } cases[] {
        { dbfs (-69.9), 0, buildEnd + 4 * 256 }, // heard: the step holding it stays
        { -dbfs (-69.9), 1, buildEnd + 4 * 256 }, // the other channel and polarity count too
        { dbfs (-70.1), 0, buildEnd },            // silence: cut back to the build
        { 0.0f, 0, buildEnd },
        { 1.0f, 1, buildEnd + 4 * 256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.level) + " on channel " + juce::String (c.channel));
        juce::AudioBuffer<float> audio (2, (int) (end - start));
        audio.clear();
        audio.setSample (c.channel, ringsAt, c.level);
        audio.setSample (0, 100, 1.0f); // the build itself is loud; it is never cut

        EXPECT_EQ (rules::trimmedEnd (audio, start, buildEnd, end), c.expectedEnd);
    }

    // The grid counts from the tail's end: an end off the build's grid keeps its offset.
    juce::AudioBuffer<float> audio (2, (int) (end + 100 - start));
    audio.clear();
    audio.setSample (0, ringsAt, 0.5f);
    EXPECT_EQ (rules::trimmedEnd (audio, start, buildEnd, end + 100), buildEnd + 3 * 256 + 100);
}

TEST (BounceRules, TheKeptTailFadesOutLinearlyOverItsLast50Ms)
{
    const struct
    {
        double sampleRate;
        juce::int64 tail;
        int expectedFade;
    } cases[] {
        { 44100.0, 100000, 2205 },
        { 48000.0, 100000, 2400 },
        { 192000.0, 100000, 9600 },
        { 44100.0, 1000, 1000 }, // a shorter tail fades over all of it
        { 44100.0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, tail " + juce::String (c.tail));
        constexpr int length = 12000;
        juce::AudioBuffer<float> audio (2, length);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 1.0f, length);

        rules::fadeOutTail (audio, length, c.tail, c.sampleRate);

        const int fadeStart = length - c.expectedFade;
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (audio.getSample (ch, fadeStart - 1), 1.0f);
            if (c.expectedFade == 0)
                continue;
            EXPECT_EQ (audio.getSample (ch, fadeStart), 1.0f);
            EXPECT_LT (audio.getSample (ch, fadeStart + 1), 1.0f);
            // The ramp steps in floats: over thousands of steps it drifts by a few parts in 10^4.
            EXPECT_NEAR (audio.getSample (ch, fadeStart + c.expectedFade / 2), 0.5f, 1.0e-3f);
            EXPECT_GE (audio.getSample (ch, length - 1), 0.0f);
            EXPECT_LT (audio.getSample (ch, length - 1), 2.0f / (float) c.expectedFade);
        }
    }
}

TEST (BounceRules, AFinishedFileNeverReplacesOneThatTookItsNameMeanwhile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vellicor-bounce-rules-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const juce::String base ("~Kick - Init - 128.0 BPM - 1 bar");

    EXPECT_EQ (rules::numberedFile (folder, base, 1).getFileName(), base + ".wav");
    EXPECT_EQ (rules::numberedFile (folder, base, 2).getFileName(), base + "(2).wav");
    EXPECT_EQ (rules::numberedFile (folder, base, 1).getParentDirectory(), folder);

    // The render chose the first name while it was free; two files took it and the next one
    // before the render finished.
    SafeFileWrite write (rules::numberedFile (folder, base, 1));
    auto stream = write.openStream();
    ASSERT_NE (stream, nullptr);
    ASSERT_TRUE (stream->writeText ("new", false, false, nullptr) && SafeFileWrite::reachedDisk (*stream));
    stream.reset();

    ASSERT_TRUE (rules::numberedFile (folder, base, 1).replaceWithText ("first"));
    ASSERT_TRUE (rules::numberedFile (folder, base, 2).replaceWithText ("second"));

    int number = 1;
    ASSERT_TRUE (rules::commitUnderFreeName (write, folder, base, number));
    EXPECT_EQ (number, 3);
    EXPECT_EQ (rules::numberedFile (folder, base, 1).loadFileAsString(), "first");
    EXPECT_EQ (rules::numberedFile (folder, base, 2).loadFileAsString(), "second");
    EXPECT_EQ (rules::numberedFile (folder, base, 3).loadFileAsString(), "new");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);

    folder.deleteRecursively();
}
} // namespace
