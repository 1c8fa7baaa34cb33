// Every reader of an outside file, one table each, over the hostile files of OutsideKit.h and the
// ones only its kind can have (lying audio headers, NaN, cut MIDI): each ends in a failure result
// within a second, with the state as it was.

#include "outside/OutsideKit.h"
#include "support/CountingAllocator.h"

#include "processor/SafeFileWrite.h"
#include "state/SettingsFile.h"
#include "state/UserFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace outsidekit;

using Readers = std::vector<std::pair<const char*, std::function<bool (QuillonAudioProcessor&, const juce::File&)>>>;

// The fixture is shared by every test below; each hostile case is checked through expectRefused,
// which compares the state text before and after the read.
struct OutsideReaders : Fixture
{
    /** Tries every reader on every hostile thing put at `file`. */
    void tryAll (const juce::File& file, ql::OutsideKind kind, const Readers& readers,
                 const std::function<void (const juce::File&)>& good)
    {
        // For each hostile kind, the thing is made, every reader is tried on it, and the path is
        // cleared before the next kind, because a leftover folder or link would get in the way of
        // make writing the next one.
        for (const auto h : everyHostile)
        {
            make (h, file, kind, good);
            for (const auto& reader : readers)
                expectRefused (file, [&] (const juce::File& f) { return reader.second (p, f); },
                               juce::String (reader.first) + ", " + nameOf (h));
            clear (file);
        }
    }
};

//==============================================================================
TEST_F (OutsideReaders, SavedParts)
{
    p.paintChops (2, 5, 3, -1);
    p.applyShaperPreset (4);

    // Each row holds a part folder, its reader and a save that writes "good.xml" into that folder;
    // that file is then copied in to build the cut-short case.
    const struct
    {
        const char* folder;
        Readers readers;
        std::function<bool (QuillonAudioProcessor&)> save;
    } kinds[] {
        { "Lines", { { "line", [] (auto& q, auto& f) { return q.loadLinePart (3, f); } } }, [] (auto& q) { return q.saveLine (3, "good"); } },
        { "Patterns", { { "pattern", [] (auto& q, auto& f) { return q.loadPatternPart (f); } } }, [] (auto& q) { return q.savePattern ("good"); } },
        { "Chops", { { "chops", [] (auto& q, auto& f) { return q.loadChopPart (f); } } }, [] (auto& q) { return q.saveChops ("good"); } },
        { "Sidechain", { { "shape", [] (auto& q, auto& f) { return q.loadShapePart (f); } } }, [] (auto& q) { return q.saveShaper ("good"); } },
    };

    for (const auto& k : kinds)
    {
        ASSERT_TRUE (k.save (p)) << k.folder;
        const auto good = QuillonAudioProcessor::userFolder (k.folder).getChildFile ("good.xml");
        ASSERT_TRUE (good.existsAsFile());

        // The hostile file sits beside the good one in the same user folder, so the reader meets
        // it where it would normally look.
        tryAll (QuillonAudioProcessor::userFolder (k.folder).getChildFile ("x.xml"), ql::OutsideKind::part, k.readers,
                [&good] (const juce::File& f) { good.copyFileTo (f); });
    }
}

TEST_F (OutsideReaders, PresetFiles)
{
    const auto folder = library().getChildFile ("Presets");
    ASSERT_TRUE (p.savePreset ("good", "User"));
    const auto good = folder.getChildFile ("good.vlpreset");
    ASSERT_TRUE (good.existsAsFile());
    // The current row is moved to 1 first, so a refused preset load must leave that row and its
    // state exactly as they were.
    p.applyPreset (1);

    const auto file = folder.getChildFile ("x.vlpreset");
    for (const auto h : everyHostile)
    {
        make (h, file, ql::OutsideKind::document, [&good] (const juce::File& f) { good.copyFileTo (f); });
        // A preset file can only be applied through a row of presetList, so the list is rescanned
        // after each make to give the new file a row.
        p.rescanUserPresets();

        int row = -1;
        for (size_t r = 0; r < p.presetList.size(); ++r)
            if (p.presetList[r].file == file)
                row = (int) r;

        // A folder never gets a row, so row stays -1; every other kind is listed and applying it
        // must fail.
        if (h == Hostile::folder)
            EXPECT_EQ (row, -1); // a folder is not a preset file
        else
            expectRefused (file, [&] (const juce::File&) { return p.applyPreset (row); }, nameOf (h));
        clear (file);
    }
}

//==============================================================================
TEST_F (OutsideReaders, SettingsFile)
{
    const auto config = home.home().getChildFile (".config");
    const auto current = config.getChildFile ("Vellicor").getChildFile ("settings.xml");
    // The settings are read from both the current and the older location, but only the current one
    // is ever written.
    const auto older = config.getChildFile ("Quillon").getChildFile ("settings.xml");
    const auto samples = home.home().getChildFile ("My Samples");
    ASSERT_TRUE (samples.createDirectory());

    const auto goodSettings = [] (const juce::File& f)
    {
        juce::XmlElement settings ("QuillonSettings");
        settings.setAttribute ("recent", "/a.wav|/b.wav");
        EXPECT_TRUE (settings.writeTo (f));
    };

    for (const auto& file : { current, older })
        for (const auto h : everyHostile)
        {
            SCOPED_TRACE (file.getFullPathName() + ", " + nameOf (h));
            make (h, file, ql::OutsideKind::settings, goodSettings);

            // Read as no settings at all.
            juce::StringArray recent { "unread" };
            // Whatever is put at either path, the read must give no recent samples and no sample
            // folder, as if there were no settings.
            EXPECT_TRUE (hostile::withinASecond ([&] { recent = ql::recentSamples(); }, { file }));
            EXPECT_TRUE (recent.isEmpty());
            EXPECT_EQ (ql::sampleFolder(), juce::File());

            // The next write keeps what was there aside and writes a regular file; what a link led
            // to is never touched, and the older file is never written.
            EXPECT_TRUE (hostile::withinASecond ([&] { ql::rememberSampleFolder (samples.getFullPathName()); }, { file }));
            // When the current path is a real folder nothing can be written there, so the sample
            // folder stays empty; when the hostile file is at the older path, the current path is
            // still free and the write succeeds.
            const bool folderInTheWay = file == current && h == Hostile::folder; // nothing can be written there
            EXPECT_EQ (ql::sampleFolder(), folderInTheWay ? juce::File() : samples);
            // /dev/zero must still exist as a character device, which shows the devZero link was
            // moved aside rather than written through.
            EXPECT_TRUE (juce::File ("/dev/zero").exists());
            struct stat info {};
            ASSERT_EQ (::stat ("/dev/zero", &info), 0);
            EXPECT_TRUE (S_ISCHR (info.st_mode));

            if (file == current && h != Hostile::folder)
            {
                const auto aside = juce::File (current.getFullPathName() + ".bad");
                // isSymbolicLink is checked as well because a link kept aside may lead to
                // something that does not exist.
                EXPECT_TRUE (aside.exists() || aside.isSymbolicLink());
                EXPECT_EQ (SafeFileWrite::kindOf (current, false), SafeFileWrite::PathKind::regular);
                clear (aside);
            }
            clear (file);
            // The current file is cleared too, since the write above created it even when the
            // hostile file was at the older path; otherwise the next case would start with
            // settings already present.
            clear (current);
        }
}

TEST_F (OutsideReaders, UserDirsFile)
{
    const auto file = home.home().getChildFile (".config").getChildFile ("user-dirs.dirs");
    for (const auto h : everyHostile)
    {
        SCOPED_TRACE (nameOf (h));
        // The good file puts XDG_MUSIC_DIR on its first line, followed by 100 comment lines, so
        // cutting the file in half still leaves that line whole.
        make (h, file, ql::OutsideKind::userDirs,
              [] (const juce::File& f) { f.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n" + juce::String::repeatedString ("# x\n", 100)); });

        juce::File music;
        // In every case other than the cut one, reading falls back to Music under the home folder.
        EXPECT_TRUE (hostile::withinASecond ([&] { music = ql::musicFolder(); }, { file }));
        if (h != Hostile::cutShort) // the first line survives the cut
            EXPECT_EQ (music, home.home().getChildFile ("Music"));
        clear (file);
    }
}

//==============================================================================
/** A float WAV of the given samples, channel-interleaved, by hand. */
juce::MemoryBlock floatWav (const std::vector<float>& interleaved, int channels, int rate)
{
    // Taking 4410 mono samples as an example: dataBytes is 17640 and the RIFF size is 17676, where
    // 36 covers "WAVE", the 8-byte fmt chunk header, its 16 bytes and the 8-byte data chunk
    // header.
    const auto dataBytes = (int) (interleaved.size() * sizeof (float));
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (dataBytes + 36);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 3 is IEEE float in the WAV standard; the byte rate and block align both use 4
    // bytes per sample per channel.
    out.writeShort (3);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * channels * 4);
    out.writeShort ((short) (channels * 4));
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (float x : interleaved)
        out.writeFloat (x);
    return out.getMemoryBlock();
}

/** A FLAC stream that is only its header: rate, channels, 16 bits, `declaredFrames` frames, no audio. */
juce::MemoryBlock flacHeaderOnly (std::uint32_t rate, int channels, std::uint64_t declaredFrames)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    const std::uint8_t blockHeader[] { 0x80, 0, 0, 34 }; // the last metadata block: STREAMINFO, 34 bytes
    out.write (blockHeader, sizeof (blockHeader));
    const std::uint8_t blockSizes[] { 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0 }; // 4096-frame blocks, frame sizes unknown
    out.write (blockSizes, sizeof (blockSizes));

    // rate (20 bits), channels - 1 (3), bits - 1 (5), frames (36)
    const std::uint64_t packed = ((std::uint64_t) rate << 44) | ((std::uint64_t) (channels - 1) << 41)
                                 | ((std::uint64_t) 15 << 36) | (declaredFrames & 0xfffffffffull);
    // The packed value is written most significant byte first, as eight bytes.
    for (int shift = 56; shift >= 0; shift -= 8)
        out.writeByte ((char) (packed >> shift));

    const std::uint8_t md5[16] {};
    out.write (md5, sizeof (md5));
    return out.getMemoryBlock();
}

/** A 16-bit square wave WAV through the framework's writer. */
void goodWav (const juce::File& file, int frames = 44100)
{
    juce::AudioBuffer<float> audio (1, frames);
    // The square wave flips between 0.5 and -0.5 every 20 samples, so one period is 40 samples.
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (i / 20) % 2 == 0 ? 0.5f : -0.5f);

    file.deleteFile();
    juce::WavAudioFormat wav;
    auto out = file.createOutputStream();
    ASSERT_NE (out, nullptr);
    // The stream is released to the writer; the writer is destroyed when the function ends, which
    // finishes the file before the caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.release(), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, frames));
}

TEST_F (OutsideReaders, SampleFiles)
{
    // Slot 1 is given a built-in sound first, so each refused load must leave that slot's source
    // and sample as they were.
    p.loadBuiltin (1, 3);
    const auto folder = home.home().getChildFile ("samples");
    const Readers load { { "loadSample", [] (auto& q, auto& f) { return q.loadSample (1, f); } } };

    tryAll (folder.getChildFile ("x.wav"), ql::OutsideKind::sample, load, [] (const juce::File& f) { goodWav (f); });
    // The .flac path also gets a WAV from goodWav; only the cut-short case uses it, and the half
    // file must still be refused.
    tryAll (folder.getChildFile ("x.flac"), ql::OutsideKind::sample, load, [] (const juce::File& f) { goodWav (f); });

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto wavBytesCutBy = [] (int bytes)
    {
        // Using the earlier arithmetic, 4410 floats make 17640 data bytes; cutting 2 bytes leaves
        // the data chunk declaring more than is present, with the last float only half there.
        std::vector<float> audio (4410);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = (i / 10) % 2 == 0 ? 0.5f : -0.5f;
        auto block = floatWav (audio, 1, 44100);
        block.setSize (block.getSize() - (size_t) bytes);
        return block;
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } lying[] {
        { "2^36 frames declared.flac", flacHeaderOnly (655350, 2, 1ull << 36) },
        { "10 s declared, no audio.flac", flacHeaderOnly (44100, 2, 441000) },
        { "all NaN.wav", floatWav (std::vector<float> (8820, nan), 2, 44100) },
        { "NaN and infinities.wav", floatWav ({ nan, INFINITY, -INFINITY, nan, 0.0f, nan }, 1, 44100) },
        { "digital silence.wav", floatWav (std::vector<float> (44100, 0.0f), 1, 44100) },
        { "below -120 dB.wav", floatWav (std::vector<float> (44100, 1.0e-7f), 1, 44100) },
        { "cut 2 bytes short.wav", wavBytesCutBy (2) },
    };

    for (const auto& c : lying)
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        expectRefused (file, [this] (const juce::File& f) { return p.loadSample (1, f); }, c.name);
    }
    // No refused load may be added to the recent samples list.
    EXPECT_TRUE (ql::recentSamples().isEmpty());

    // Stepping through a folder of them skips each, within a second, and comes back to the good one.
    const auto walk = home.home().getChildFile ("walk");
    hostile::makePipe (walk.getChildFile ("a.wav"));
    hostile::linkToDevZero (walk.getChildFile ("b.wav"));
    hostile::makeSparse (walk.getChildFile ("c.wav"), ql::maxOutsideBytes (ql::OutsideKind::sample) + 1, "RIFF");
    goodWav (walk.getChildFile ("d.wav"));
    ASSERT_TRUE (p.loadSample (1, walk.getChildFile ("d.wav")));
    const auto before = p.slotSamples[1];
    // Stepping slot 1 forward by one from d.wav must pass over the FIFO, the /dev/zero link and
    // the oversized file within a second, and end on d.wav again.
    EXPECT_TRUE (hostile::withinASecond ([&] { p.stepSlotSound (1, 1); }, { walk.getChildFile ("a.wav") }));
    EXPECT_EQ (p.slotSources[1], "file:" + walk.getChildFile ("d.wav").getFullPathName());
    // The sample pointer changes, so d.wav was read again rather than left in place.
    EXPECT_NE (p.slotSamples[1], before); // loaded again
}

TEST_F (OutsideReaders, AHeaderThatLiesCostsNoMoreMemoryThanTheFilesAudio)
{
    if (! testalloc::countingWorks)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    // 20 seconds of what this header declares would take 105 MB.
    const auto file = home.home().getChildFile ("lying.flac");
    const auto bytes = flacHeaderOnly (655350, 2, 1ull << 36);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    // The largest-allocation record is reset first, so only allocations made during this one load
    // are counted.
    testalloc::largestAllocation = 0;
    testalloc::counting = true;
    const bool loaded = p.loadSample (1, file);
    testalloc::counting = false;

    EXPECT_FALSE (loaded);
    // (size_t) 4 << 20 is 4,194,304 bytes, so memory sized from the declared frame count would go
    // past this.
    EXPECT_LT (testalloc::largestAllocation.load(), (size_t) 4 << 20);
}

TEST_F (OutsideReaders, AnyFiniteLevelLoadsNormalised)
{
    const auto folder = home.home().getChildFile ("levels");
    // The peaks run from near the largest float (about 3.4e38) down to 1.0e-4; in every case
    // loading must scale the audio to a peak between 0.1 and 0.4 with no value that is not finite.
    for (const float peak : { 1.0e30f, 3.0e38f, 1.0e10f, 0.5f, 1.0e-4f })
    {
        SCOPED_TRACE (peak);
        std::vector<float> audio (8820);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = (i / 10) % 2 == 0 ? peak : -peak;
        audio[100] = std::numeric_limits<float>::quiet_NaN(); // silenced, not spread

        const auto file = folder.getChildFile ("level.wav");
        const auto bytes = floatWav (audio, 1, 44100);
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (p.loadSample (2, file));

        const auto& loaded = p.slotSamples[2]->audio;
        const float loudest = loaded.getMagnitude (0, 0, loaded.getNumSamples());
        EXPECT_LE (loudest, 0.4f + 1.0e-6f);
        EXPECT_GT (loudest, 0.1f);
        for (int i = 0; i < loaded.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (loaded.getSample (0, i)));
    }
}

//==============================================================================
/** A type 0 MIDI file at 480 ticks a beat with a few notes. */
juce::MemoryBlock goodMidi()
{
    juce::MidiMessageSequence track;
    // Eight notes, one every 480 ticks, each 240 ticks long, on pitches 60, 61 and 62 in turn.
    for (int i = 0; i < 8; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 3, (juce::uint8) 100), 480.0 * i);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + i % 3), 480.0 * i + 240.0);
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    // Writing with format 0 gives the type 0 file the comment names.
    file.writeTo (out, 0);
    return out.getMemoryBlock();
}

TEST_F (OutsideReaders, MidiFiles)
{
    // Both readers' results are turned into bool, so a refusal is whatever converts to false.
    const Readers readers {
        { "importMidi", [] (auto& q, auto& f) { return (bool) q.importMidi (f); } },
        { "patternFromMidiFile", [] (auto& q, auto& f) { return (bool) q.patternFromMidiFile (f); } },
    };
    const auto folder = home.home().getChildFile ("midi");
    tryAll (folder.getChildFile ("x.mid"), ql::OutsideKind::midi, readers, [] (const juce::File& f)
    {
        const auto bytes = goodMidi();
        f.replaceWithData (bytes.getData(), bytes.getSize());
    });

    // A header that declares a track far longer than the file.
    auto lying = goodMidi();
    const auto* data = static_cast<std::uint8_t*> (lying.getData());
    // The MIDI header chunk takes 14 bytes (tag, length, 6 bytes), so the first track chunk starts
    // at 14 and its length fills bytes 18 to 21.
    ASSERT_EQ (std::memcmp (data + 14, "MTrk", 4), 0);
    // Setting all four length bytes to 0x7f declares a track of 0x7f7f7f7f bytes, about 2.1
    // billion, in a file of only a few hundred.
    for (int i = 18; i < 22; ++i)
        static_cast<std::uint8_t*> (lying.getData())[i] = 0x7f;
    const auto file = folder.getChildFile ("lying.mid");
    ASSERT_TRUE (file.replaceWithData (lying.getData(), lying.getSize()));
    // Both readers must refuse the lying track within a second, leaving the state as it was.
    for (const auto& reader : readers)
        expectRefused (file, [&] (const juce::File& f) { return reader.second (p, f); }, reader.first);
}
} // namespace
