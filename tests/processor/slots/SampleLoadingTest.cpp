// Loading the user's audio files into the slots: every format from files written here, the
// 20-second and two-channel limits, bad files that must leave the slot as it was, and the
// recent list the loads keep. HOME points at a temporary folder.

#include "SampleFiles.h"
#include "support/JuceEnvironment.h"
#include "support/TempHome.h"

#include "processor/PluginProcessor.h"
#include "state/SettingsFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using Edition = QuillonAudioProcessor::Edition;
using samplefiles::WavHeader;

// Each test gets a fresh temporary HOME, a one-shots folder inside it and a new instrument-edition
// processor. Members are built in declaration order, so folder can be taken from home.
struct SampleLoading : ::testing::Test
{
    testaudio::TempHome home;
    juce::File folder = home.home().getChildFile ("one-shots");
    QuillonAudioProcessor p { Edition::instrument };

    // A fatal failure in SetUp stops gtest from running the test body, so no test writes into a
    // folder that is not there.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }

    // Writes the raw bytes that samplefiles::wavBytes builds from the header and returns the file,
    // so a call can go straight into loadSample. poison is handed on to wavBytes; the not-a-number
    // test passes NaN and the two infinities through it.
    juce::File wav (const juce::String& name, const WavHeader& header, float poison = 0.0f) const
    {
        const auto file = folder.getChildFile (name);
        samplefiles::writeBytes (file, samplefiles::wavBytes (header, poison));
        return file;
    }
};

// Each case writes a file with a JUCE writer and loads it into slot 1. Every load replaces the one
// before, so the checks show the newest file taking over the slot.
TEST_F (SampleLoading, EveryFormatLoadsWithinTheSlotLimits)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    // Each row gives what to write and what the slot must hold afterwards. Six and eight channels
    // come back as two. The 30-second file has 240000 frames at 8000 Hz and keeps 160000 of them,
    // which is 20 s. LOUD.WAV shows that an upper-case extension loads too.
    const struct
    {
        const char* name;
        juce::AudioFormat& format;
        int channels, bits;
        double rate;
        int frames;
        int expectedChannels, expectedFrames; // -1: about the written length (lossy)
    } cases[] {
        { "mono.wav", wav, 1, 16, 44100.0, 4410, 1, 4410 },
        { "stereo 24.aiff", aiff, 2, 24, 48000.0, 4800, 2, 4800 },
        { "six channels.wav", wav, 6, 16, 48000.0, 2000, 2, 2000 },
        { "stereo.flac", flac, 2, 16, 96000.0, 9600, 2, 9600 },
        { "eight channels.flac", flac, 8, 24, 44100.0, 3000, 2, 3000 },
        { "mono.ogg", ogg, 1, 16, 44100.0, 22050, 1, -1 },
        { "stereo.ogg", ogg, 2, 16, 48000.0, 24000, 2, -1 },
        { "thirty seconds.wav", wav, 1, 16, 8000.0, 240000, 1, 160000 }, // the first 20 s
        { "LOUD.WAV", wav, 1, 16, 22050.0, 1000, 1, 1000 },
    };

    for (const auto& c : cases)
    {
        // All the cases share slot 1, so the trace names the file behind any failure.
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        samplefiles::write (file, c.format, c.channels, c.frames, c.rate, c.bits);

        // These are ASSERTs because the lines below dereference the slot's sample.
        ASSERT_TRUE (p.loadSample (1, file));
        const auto& sample = p.slotSamples[1];
        ASSERT_NE (sample, nullptr);
        // The slot remembers its sound as "file:" followed by the absolute path.
        EXPECT_EQ (p.slotSources[1], "file:" + file.getFullPathName());
        EXPECT_EQ (sample->name, file.getFileNameWithoutExtension());
        EXPECT_EQ (sample->sampleRate, c.rate);
        EXPECT_EQ (sample->audio.getNumChannels(), c.expectedChannels);
        // The used count is the highest filled slot plus one, so filling slot 1 gives 2.
        EXPECT_EQ (p.usedSlots, 2);
        // The newest load sits at the front of the recent list.
        EXPECT_EQ (ql::recentSamples()[0], file.getFullPathName());

        const int length = sample->audio.getNumSamples();
        // Lossy Ogg decoding does not reproduce the written frames. The length only has to be
        // within 5%, for example 22050 / 20 = 1102 frames either way, and the waveform check is
        // skipped.
        if (c.expectedFrames < 0)
        {
            EXPECT_NEAR (length, c.frames, c.frames / 20);
            continue;
        }
        EXPECT_EQ (length, c.expectedFrames);

        // The first two channels of the file, in order, levelled together.
        const auto& audio = sample->audio;
        // The loader scales the audio, so the factor is taken as the loaded first sample over the
        // written one. Every checked point must then equal that factor times the written square
        // wave, with one factor for both channels.
        const float gain = audio.getSample (0, 0) / samplefiles::squareAt (0, 0);
        // A positive factor rules out audio that was inverted or silenced.
        EXPECT_GT (gain, 0.0f);
        // The first, tenth, middle and last frames are checked. For the 30-second file the last
        // index is 159999, and it must match the written frame at the same index, so the part kept
        // is the start.
        for (int i : { 0, 9, length / 2, length - 1 })
            for (int ch = 0; ch < c.expectedChannels; ++ch)
                EXPECT_NEAR (audio.getSample (ch, i), gain * samplefiles::squareAt (ch, i), 0.001f) << ch << " " << i;
    }
}

// A missing MP3 reader is a hard failure. A missing encoder only skips the test, because the test
// file has to be made by the lame program.
TEST_F (SampleLoading, Mp3LoadsWhenAnEncoderIsAtHand)
{
    bool knowsMp3 = false;
    for (int i = 0; i < p.getFormatManager().getNumKnownFormats(); ++i)
        knowsMp3 = knowsMp3 || p.getFormatManager().getKnownFormat (i)->getFormatName() == "MP3 file";
    ASSERT_TRUE (knowsMp3) << "the MP3 reader is registered";

    // A default juce::File is the "not found" answer, as the next comparison shows.
    const auto lame = samplefiles::findProgram ("lame");
    if (lame == juce::File())
        GTEST_SKIP() << "no MP3 encoder (Debian package lame) to make a test file with";

    juce::WavAudioFormat wav;
    const auto source = folder.getChildFile ("source.wav");
    const int frames = 22050;
    samplefiles::write (source, wav, 2, frames, 44100.0, 16);

    const auto mp3 = folder.getChildFile ("encoded.mp3");
    juce::ChildProcess encoder;
    // The encoder runs as a child process. start returns false if it cannot be launched.
    ASSERT_TRUE (encoder.start (juce::StringArray { lame.getFullPathName(), "--quiet", source.getFullPathName(),
                                                    mp3.getFullPathName() }));
    // This waits at most 20000 ms for the encoder to finish.
    ASSERT_TRUE (encoder.waitForProcessToFinish (20000));
    ASSERT_TRUE (mp3.existsAsFile());

    ASSERT_TRUE (p.loadSample (2, mp3));
    const auto& sample = p.slotSamples[2];
    EXPECT_EQ (sample->name, "encoded");
    EXPECT_EQ (sample->audio.getNumChannels(), 2);
    EXPECT_EQ (sample->sampleRate, 44100.0);
    // The encoder pads both ends; what is left after trimming is close to the original.
    EXPECT_GT (sample->audio.getNumSamples(), frames * 9 / 10);
    // With 22050 frames the window is more than 19845 and fewer than 26460 frames.
    EXPECT_LT (sample->audio.getNumSamples(), frames * 12 / 10);
}

// Slot 1 first holds built-in sound 3. Every bad file must then fail and leave the pointer, the
// source, the slots counter, the used count and the recent list just as they were.
TEST_F (SampleLoading, BadFilesLeaveTheSlotAsItWas)
{
    p.loadBuiltin (1, 3);
    const auto before = p.slotSamples[1];
    const auto source = p.slotSources[1];
    const int counter = p.slotsCounter.load();

    juce::WavAudioFormat wavFormat;
    const auto valid = folder.getChildFile ("valid.wav");
    // A valid one-second WAV whose bytes are cut below into a truncated header and a half-length
    // file.
    samplefiles::write (valid, wavFormat, 1, 44100, 44100.0, 16);
    juce::MemoryBlock validBytes;
    valid.loadFileAsData (validBytes);

    const auto write = [this] (const char* name, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    };

    // 4096 bytes of seeded noise, so every run writes the same bytes.
    juce::MemoryBlock noise (4096);
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // Text under audio extensions: the name promises a sound that the bytes do not hold.
    const juce::String text = juce::String::repeatedString ("These are notes, not a sound. ", 200);

    // missing.wav is never written. "a folder.wav" only becomes a directory at the createDirectory
    // call just after this list, because getChildFile only names a path.
    const juce::File bad[] {
        write ("not audio.wav", text.toRawUTF8(), text.getNumBytesAsUTF8()),
        write ("not audio.mp3", text.toRawUTF8(), text.getNumBytesAsUTF8()),
        write ("noise.flac", noise.getData(), noise.getSize()),
        write ("noise.aiff", noise.getData(), noise.getSize()),
        write ("empty.wav", "", 0),
        write ("truncated header.wav", validBytes.getData(), 30),
        write ("cut short.wav", validBytes.getData(), validBytes.getSize() / 2), // declares twice what it holds
        wav ("huge declared size.wav", { 1, 1, 44100, 16, 100, 0x7ffffff0 }),
        wav ("zero channels.wav", { 1, 0, 44100, 16, 100 }),
        wav ("thousands of channels.wav", { 1, 4000, 44100, 16, 10 }), // past the decoder's frame buffer
        wav ("zero rate.wav", { 1, 1, 0, 16, 100 }),
        wav ("absurd rate.wav", { 1, 2, 2000000000u, 16, 100 }),
        wav ("one sample.wav", { 1, 1, 44100, 16, 1 }),
        folder.getChildFile ("missing.wav"),
        folder.getChildFile ("a folder.wav"),
    };
    folder.getChildFile ("a folder.wav").createDirectory();

    for (const auto& file : bad)
    {
        EXPECT_FALSE (p.loadSample (1, file)) << file.getFileName();
        EXPECT_EQ (p.slotSamples[1], before) << file.getFileName();
    }

    EXPECT_EQ (p.slotSources[1], source);
    // An unchanged counter means that no failed load counted as a change to the slots.
    EXPECT_EQ (p.slotsCounter.load(), counter);
    EXPECT_EQ (p.usedSlots, 2);
    // HOME is a fresh folder, so the list started empty and failed loads add nothing to it.
    EXPECT_TRUE (ql::recentSamples().isEmpty());

    // Slots out of range refuse even a good file.
    for (int slot : { -1, 5 })
        EXPECT_FALSE (p.loadSample (slot, valid));
    // Slots 0 to 4 exist. A refused slot number records the good file in the list no more than a
    // bad file does.
    EXPECT_TRUE (ql::recentSamples().isEmpty());
}

// A two-channel file of 1000 frames with a 32-bit header is loaded once with each bad value, each
// time under the same name and into slot 0. The test expects frame 150 of channel 0 to read as
// zero while frame 151 is still scaled as usual.
TEST_F (SampleLoading, SamplesThatAreNotNumbersReadAsSilence)
{
    for (float poison : { std::nanf (""), INFINITY, -INFINITY })
    {
        SCOPED_TRACE (poison);
        ASSERT_TRUE (p.loadSample (0, wav ("float.wav", { 3, 2, 48000, 32, 1000 }, poison)));
        const auto& audio = p.slotSamples[0]->audio;
        // This is an ASSERT because the loops below index up to this length.
        ASSERT_EQ (audio.getNumSamples(), 1000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << ch << " " << i;
        EXPECT_EQ (audio.getSample (0, 150), 0.0f);
        EXPECT_GT (std::abs (audio.getSample (0, 151)), 0.1f) << "the rest is levelled as usual";
    }
}

// The list keeps the newest load first and has no duplicates. Loading a, then b, then a again
// gives [a, b], not [a, b, a].
TEST_F (SampleLoading, LoadsKeepTheRecentList)
{
    const auto a = wav ("a.wav", { 1, 1, 44100, 16, 500 });
    const auto b = wav ("b.wav", { 1, 1, 44100, 16, 500 });
    // Per the check below, the '|' in this name is the list's separator.
    const auto odd = wav ("odd|name.wav", { 1, 1, 44100, 16, 500 });

    ASSERT_TRUE (p.loadSample (0, a));
    ASSERT_TRUE (p.loadSample (1, b));
    ASSERT_TRUE (p.loadSample (2, a));
    EXPECT_EQ (ql::recentSamples(), juce::StringArray (a.getFullPathName(), b.getFullPathName()));

    // A name holding the list's separator loads, but stays out of the list.
    ASSERT_TRUE (p.loadSample (3, odd));
    EXPECT_EQ (p.slotSources[3], "file:" + odd.getFullPathName());
    EXPECT_EQ (ql::recentSamples(), juce::StringArray (a.getFullPathName(), b.getFullPathName()));

    // Another instance, here of the other edition, writes the same file in turn.
    QuillonAudioProcessor other (Edition::effect);
    ASSERT_TRUE (other.loadSample (0, b));
    EXPECT_EQ (ql::recentSamples(), juce::StringArray (b.getFullPathName(), a.getFullPathName()));
    // This is the same path as a, reached through the sibling of odd. Loading it puts a back in
    // front of b.
    ASSERT_TRUE (p.loadSample (4, odd.getSiblingFile ("a.wav")));
    EXPECT_EQ (ql::recentSamples(), juce::StringArray (a.getFullPathName(), b.getFullPathName()));
}

// The load runs on a thread other than the message thread. The slot takes the sound at once, but
// the settings file only appears once the message thread has run.
TEST_F (SampleLoading, RecentListOfAStateThreadLoadIsWrittenOnTheMessageThread)
{
    const auto a = wav ("a.wav", { 1, 1, 44100, 16, 500 });
    const auto settings = ql::settingsFile ("Vellicor");

    bool loaded = false;
    // Joining before the checks makes the thread's write to loaded visible here.
    std::thread host ([&] { loaded = p.loadSample (1, a); });
    host.join();

    ASSERT_TRUE (loaded);
    EXPECT_EQ (p.slotSources[1], "file:" + a.getFullPathName()) << "the sound is in at once";
    // Straight after the load the settings file does not exist yet, because writing the list waits
    // for the message thread.
    EXPECT_FALSE (settings.exists());

    // testaudio::pumpUntil is used to wait until the settings file exists, and then the list holds
    // the one path.
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return settings.exists(); }));
    EXPECT_EQ (ql::recentSamples(), juce::StringArray (a.getFullPathName()));
}
} // namespace
