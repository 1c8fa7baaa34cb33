// Runs the vellicor-render binary the way a user or script would and checks
// its exit codes, messages and the WAV files it writes.

#include "processor/PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace
{
// exitCode stays -1 when the tool cannot be started or does not end within the wait, apart from
// the 0, 1 and 2 the tests expect.
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

// Runs the binary named by VELLICOR_RENDER_PATH with the given arguments. Standard output and
// error are captured together, so a message is found whichever stream it went to.
// readAllProcessOutput reads until the tool closes its output, and the exit code is taken only if
// the process then ends within 60 seconds.
RunResult runRender (const juce::StringArray& args)
{
    juce::StringArray command { VELLICOR_RENDER_PATH };
    command.addArray (args);

    juce::ChildProcess process;
    RunResult result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    result.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (60000))
        result.exitCode = (int) process.getExitCode();
    return result;
}

struct WavInfo
{
    bool ok = false;
    int channels = 0;
    int bits = 0;
    double sampleRate = 0.0;
    juce::int64 length = 0;
};

// Opens the file with the WAV reader only, so a missing file, a text file or any other format
// gives ok = false. The stream is handed to the reader, which deletes it if opening fails.
WavInfo readWavInfo (const juce::File& file)
{
    juce::WavAudioFormat wav;
    WavInfo info;
    if (auto stream = file.createInputStream())
    {
        if (std::unique_ptr<juce::AudioFormatReader> reader { wav.createReaderFor (stream.release(), true) })
        {
            info.ok = true;
            info.channels = (int) reader->numChannels;
            info.bits = (int) reader->bitsPerSample;
            info.sampleRate = reader->sampleRate;
            info.length = reader->lengthInSamples;
        }
    }
    return info;
}

// A 440 Hz sine at half scale, the same in every channel, written as 16-bit PCM at the given rate;
// returns false if the file or writer cannot be made, and once the writer exists it owns the
// stream.
bool writeSineWav (const juce::File& file, double sampleRate, int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));

    juce::WavAudioFormat wav;
    auto stream = std::unique_ptr<juce::OutputStream> (file.createOutputStream());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, length);
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs the cases as parallel processes: each gets its own folder.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("vellicor-render-test-" + juce::Uuid().toString());
        ASSERT_TRUE (dir.createDirectory().wasOk());
    }

    void TearDown() override { dir.deleteRecursively(); }

    // Full path as a string, ready to pass as an argument.
    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    juce::File dir;
};
} // namespace

// Every usage error must exit with 2 and a message starting with the tool name, and none may
// create anything: the final count covers the whole test folder, so out.mp3, out and out.flac must
// not appear either. The mp3 refusal has to name the extension it wants.
TEST_F (RenderTool, BadArgumentsExitWithUsageError)
{
    const auto out = path ("out.wav");
    const std::vector<juce::StringArray> cases {
        {},                                              // no output
        { "--bogus", "--out", out },                     // unknown option
        { "--out" },                                     // missing value
        { "--bars", "3", "--out", out },                 // not a build length
        { "--bpm", "fast", "--out", out },               // not a number
        { "--bpm", "1e9", "--out", out },                // out of range
        { "--rate", "44,1", "--out", out },              // comma is not a decimal point
        { "--block", "0", "--out", out },                // empty blocks
        { "--edition", "synth", "--out", out },          // unknown edition
        { "--edition", "fx", "--out", out },             // fx without input
        { "--out", out, "--out", out },                  // repeated option
        { "stray", "--out", out },                       // positional argument
        { "--out", path ("out.mp3") },                   // only WAV is written
        { "--out", path ("out") },
        { "--preset", "1", "--out", path ("out.flac") },
    };

    for (const auto& args : cases)
    {
        const auto result = runRender (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains ("vellicor-render:")) << result.output;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << args.joinIntoString (" ");
    }
    // Counts directories as well as files, so a parent folder made before a refusal would also
    // fail the test.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (runRender ({ "--out", path ("x.mp3") }).output.contains (".wav"));
}

// Help is not an error: exit code 0 and the option list, checked through one option name.
TEST_F (RenderTool, HelpExitsCleanly)
{
    const auto result = runRender ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("--edition"));
}

TEST_F (RenderTool, UnreadableInputFailsAndLeavesOutputAlone)
{
    const auto out = dir.getChildFile ("out.wav");
    ASSERT_TRUE (out.replaceWithText ("previous render"));
    ASSERT_TRUE (dir.getChildFile ("garbage.wav").replaceWithText ("not audio at all"));

    for (const auto* input : { "missing.wav", "garbage.wav" })
    {
        const auto result = runRender ({ "--edition", "fx", "--in", path (input), "--out", out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << input;
        EXPECT_TRUE (result.output.contains ("cannot read input")) << result.output;
        EXPECT_EQ (out.loadFileAsString(), "previous render");
    }
}

// At 480 ticks per beat the good file has a note on beat 0, its note-off on beat 1 and a second
// note on beat 2. The bad file starts with the MIDI header tag but nothing valid after it, so a
// reader must check more than the first four bytes.
TEST_F (RenderTool, MidiFileIsReadOrRefused)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 960.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    {
        juce::FileOutputStream stream (dir.getChildFile ("notes.mid"));
        ASSERT_TRUE (stream.openedOk() && midi.writeTo (stream));
    }
    ASSERT_TRUE (dir.getChildFile ("garbage.mid").replaceWithText ("MThd but not really"));

    // One bar without tail keeps the run short.
    const auto good = runRender ({ "--bars", "1", "--tail", "0", "--midi", path ("notes.mid"), "--out", path ("out.wav") });
    EXPECT_EQ (good.exitCode, 0) << good.output;
    EXPECT_TRUE (readWavInfo (dir.getChildFile ("out.wav")).ok);

    for (const auto* file : { "garbage.mid", "missing.mid" })
    {
        const auto bad = runRender ({ "--bars", "1", "--midi", path (file), "--out", path ("bad.wav") });
        EXPECT_EQ (bad.exitCode, 1) << file;
        EXPECT_TRUE (bad.output.contains ("cannot read MIDI file")) << bad.output;
        // A refused MIDI file leaves no output behind.
        EXPECT_FALSE (dir.getChildFile ("bad.wav").exists());
    }
}

// folder.wav is a directory, and blocker is a file, so blocker/out.wav needs a parent that cannot
// be made. Both runs fail with exit 1, and blocker keeps its text, so the tool does not replace a
// file to make room for a folder.
TEST_F (RenderTool, UnwritableOutputFails)
{
    ASSERT_TRUE (dir.getChildFile ("blocker").replaceWithText ("a file where a folder should be"));
    ASSERT_TRUE (dir.getChildFile ("folder.wav").createDirectory());

    for (const auto& out : { path ("folder.wav"), path ("blocker/out.wav") })
    {
        const auto result = runRender ({ "--bars", "1", "--tail", "0", "--out", out });
        EXPECT_EQ (result.exitCode, 1) << out;
        EXPECT_TRUE (result.output.contains ("cannot")) << result.output;
    }
    EXPECT_EQ (dir.getChildFile ("blocker").loadFileAsString(), "a file where a folder should be");
}

// The input is 44.1 kHz while 48000 is asked for: the run fails with exit 1 and writes nothing,
// with no resampling.
TEST_F (RenderTool, InputRateMustMatchRequestedRate)
{
    ASSERT_TRUE (writeSineWav (dir.getChildFile ("in.wav"), 44100.0, 2, 4410));
    const auto result = runRender ({ "--edition", "fx", "--in", path ("in.wav"), "--rate", "48000", "--out", path ("out.wav") });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
}

// 88200 samples for the bar at 44.1 kHz plus 22050 for the 0.5 s tail. sub/dir does not exist yet,
// so the tool has to create the parent folders; 333-sample blocks do not divide the length.
TEST_F (RenderTool, InstrumentWritesBuildPlusTailAs24BitStereo)
{
    // One bar at 120 BPM is 2 s; plus 0.5 s of tail.
    const auto result = runRender ({ "--bars", "1", "--bpm", "120", "--rate", "44100", "--tail", "0.5",
                                     "--block", "333", "--out", path ("sub/dir/out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto info = readWavInfo (dir.getChildFile ("sub/dir/out.wav"));
    ASSERT_TRUE (info.ok);
    EXPECT_EQ (info.channels, 2);
    EXPECT_EQ (info.bits, 24);
    EXPECT_EQ (info.sampleRate, 44100.0);
    EXPECT_EQ (info.length, 88200 + 22050);
}

// Without --rate the rate comes from the input, and mono input still gives stereo output. The
// length follows the bars, not the 0.1 s input: 8 beats at 140.5 BPM is 480/140.5 ≈ 3.4164 s,
// which at 96 kHz rounds to 327972 samples.
TEST_F (RenderTool, EffectTakesRateFromMonoInput)
{
    ASSERT_TRUE (writeSineWav (dir.getChildFile ("in.wav"), 96000.0, 1, 9600));
    const auto result = runRender ({ "--edition", "fx", "--in", path ("in.wav"), "--bars", "2", "--bpm", "140.5",
                                     "--tail", "0", "--block", "1024", "--out", path ("fx.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto info = readWavInfo (dir.getChildFile ("fx.wav"));
    ASSERT_TRUE (info.ok);
    EXPECT_EQ (info.channels, 2);
    EXPECT_EQ (info.bits, 24);
    EXPECT_EQ (info.sampleRate, 96000.0);
    EXPECT_EQ (info.length, std::llround (8.0 * 60.0 / 140.5 * 96000.0));
}

namespace
{
/** A 44-byte PCM WAV header declaring `dataBytes` of 16-bit mono data, then `actualBytes` of it. */
juce::MemoryBlock wavWithDeclaredData (juce::uint32 dataBytes, int actualBytes, int sampleRate = 48000,
                                       int bitsPerSample = 16)
{
    // Writes the 44-byte header little-endian: the RIFF size counts everything after its own 8
    // bytes, hence 36 + dataBytes; the fmt chunk is 16 bytes; for mono, block align is the bytes
    // per sample and the byte rate is the rate times that. The data chunk declares dataBytes while
    // only actualBytes follow.
    juce::MemoryOutputStream out;
    const int blockAlign = bitsPerSample / 8;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);             // PCM
    out.writeShort (1);             // mono
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    // Filler in a repeating byte pattern, so the data is not all zero.
    for (int i = 0; i < actualBytes; ++i)
        out.writeByte ((char) (i * 7));
    return out.getMemoryBlock();
}
} // namespace

// Each file declares more data than it holds and must be refused with exit 1 and "cut short" while
// the earlier out.wav keeps its text. The huge case declares 384000 × 3000 bytes, 3000 s of 8-bit
// mono at 384 kHz, in a file of the 44-byte header plus 40 bytes.
TEST_F (RenderTool, InputThatIsCutShortOrNotAFileIsRefused)
{
    const auto out = dir.getChildFile ("out.wav");
    ASSERT_TRUE (out.replaceWithText ("previous render"));

    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
    };
    const Case cases[] {
        { "header-only.wav", wavWithDeclaredData (9600, 0) },
        { "cut-short.wav", wavWithDeclaredData (9600, 9000) },
        // 84 bytes that declare nearly an hour at 384 kHz: refused before anything is sized.
        { "huge.wav", wavWithDeclaredData (384000u * 3000u, 40, 384000, 8) },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (dir.getChildFile (c.name).replaceWithData (c.content.getData(), c.content.getSize()));
        const auto result = runRender ({ "--edition", "fx", "--in", path (c.name), "--out", out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << c.name;
        EXPECT_TRUE (result.output.contains ("cut short")) << c.name << ": " << result.output;
        EXPECT_EQ (out.loadFileAsString(), "previous render");
    }

    // The same header with all its data is fine.
    const auto whole = wavWithDeclaredData (9600, 9600);
    // 9600 bytes of 16-bit mono at 48 kHz is 4800 samples, 0.1 s, and must render with exit 0.
    ASSERT_TRUE (dir.getChildFile ("whole.wav").replaceWithData (whole.getData(), whole.getSize()));
    EXPECT_EQ (runRender ({ "--edition", "fx", "--in", path ("whole.wav"), "--tail", "0", "--bars", "1", "--out", path ("ok.wav") }).exitCode, 0);

    // A FIFO would block the render for ever; a folder is no input either.
    ASSERT_EQ (::mkfifo (path ("fifo.wav").toRawUTF8(), 0600), 0);
    for (const auto* input : { "fifo.wav", "." })
    {
        const auto result = runRender ({ "--edition", "fx", "--in", path (input), "--out", out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1) << input;
        EXPECT_TRUE (result.output.contains ("not a regular file")) << result.output;
    }
    // The same check applies to --midi; only the message is checked here.
    const auto midi = runRender ({ "--midi", path ("fifo.wav"), "--out", out.getFullPathName() });
    EXPECT_TRUE (midi.output.contains ("not a regular file")) << midi.output;
}

// An --out that is a symbolic link or a FIFO fails with exit 1; the link stays a link and the file
// it points at keeps its text. The count of 4 afterwards shows that replacing old.wav left no
// extra file.
TEST_F (RenderTool, OutputReplacesRegularFilesOnlyNeverALinkOrDevice)
{
    const auto target = dir.getChildFile ("precious.txt");
    ASSERT_TRUE (target.replaceWithText ("keep me"));
    const auto link = dir.getChildFile ("link.wav");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    const auto fifo = dir.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& out : { link.getFullPathName(), fifo.getFullPathName() })
    {
        const auto result = runRender ({ "--bars", "1", "--tail", "0", "--out", out });
        EXPECT_EQ (result.exitCode, 1) << out;
        EXPECT_TRUE (result.output.contains ("not a regular file")) << result.output;
    }
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "keep me");

    // A regular file is replaced whole, and no temporary file is left beside it.
    const auto regular = dir.getChildFile ("old.wav");
    ASSERT_TRUE (regular.replaceWithText ("old"));
    ASSERT_EQ (runRender ({ "--bars", "1", "--tail", "0", "--out", regular.getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (readWavInfo (regular).ok);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 4); // precious.txt, link.wav, fifo.wav, old.wav
}

namespace
{
/** The preset bounce writes into the user library: HOME points at a temporary folder, which the
    tool inherits. */
class PresetBounceTool : public RenderTool
{
protected:
    // The Bounces folder under the temporary home, where a bounce lands when no --out is given.
    juce::File bounces() const { return home.home().getChildFile ("Music/Vellicor/Bounces"); }

    // A member, so the temporary HOME is set before any test body runs the tool.
    testaudio::TempHome home;
};
} // namespace

// Row 0 is Init, then one row per factory preset in order, with columns separated by two spaces:
// row number, category, name. The row number may be padded on the left, hence trimStart.
TEST_F (PresetBounceTool, ListsInitAndEveryFactoryPresetByRow)
{
    const auto result = runRender ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    const auto& factory = ql::presets();
    ASSERT_EQ (lines.size(), (int) factory.size() + 1);

    EXPECT_TRUE (lines[0].trimStart().startsWith ("0  Init  ") && lines[0].endsWith ("  INIT")) << lines[0];
    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto& line = lines[(int) i + 1];
        EXPECT_EQ (line.trimStart().upToFirstOccurrenceOf (" ", false, false), juce::String ((int) i + 1)) << line;
        EXPECT_TRUE (line.endsWith ("  " + juce::String (factory[i].name))) << line;
        EXPECT_TRUE (line.contains ("  " + juce::String (factory[i].category) + "  ")) << line;
    }
}

// No --rate gives 48 kHz here; one bar at 200 BPM is 4 × 0.3 s, 57600 samples, and the tail makes
// the file at least that long. The tool must print the path, a dBFS level and the exact sample
// count.
TEST_F (PresetBounceTool, BouncesAPresetByRowOrNameAndPrintsWhereAndHowLoud)
{
    // Into the library's Bounces folder, named after sound, preset, tempo and length.
    const auto library = runRender ({ "--preset", "2", "--bars", "1", "--bpm", "200" });
    ASSERT_EQ (library.exitCode, 0) << library.output;
    const auto inLibrary = bounces().findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (inLibrary.size(), 1);
    EXPECT_TRUE (inLibrary[0].getFileName().endsWith (" - Tight Club Roll - 200.0 BPM - 1 bar.wav"))
        << inLibrary[0].getFileName();
    EXPECT_TRUE (library.output.contains (inLibrary[0].getFullPathName())) << library.output;
    EXPECT_TRUE (library.output.contains (" dBFS")) << library.output;

    const auto info = readWavInfo (inLibrary[0]);
    ASSERT_TRUE (info.ok);
    EXPECT_EQ (info.channels, 2);
    EXPECT_EQ (info.bits, 24);
    EXPECT_EQ (info.sampleRate, 48000.0);
    EXPECT_GE (info.length, 57600); // one bar at 200 BPM, then the tail
    EXPECT_TRUE (library.output.contains (juce::String (info.length) + " samples")) << library.output;

    // A name (in any case) and its row give the same file; --out takes it out of the library.
    const auto byName = runRender ({ "--preset", "3-3-2 octave HOOK rise", "--bars", "1", "--bpm", "200", "--rate", "44100",
                                     "--out", path ("by-name.wav") });
    // Name lookup ignores case, and row 117 is taken to be the same preset: the two files must be
    // byte-identical, so a render is repeatable.
    const auto byRow = runRender ({ "--preset", "117", "--bars", "1", "--bpm", "200", "--rate", "44100",
                                    "--out", path ("by-row.wav") });
    ASSERT_EQ (byName.exitCode, 0) << byName.output;
    ASSERT_EQ (byRow.exitCode, 0) << byRow.output;
    EXPECT_TRUE (byName.output.contains ("\"3-3-2 Octave Hook Rise\" (Melodic)")) << byName.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (dir.getChildFile ("by-name.wav").loadFileAsData (a) && dir.getChildFile ("by-row.wav").loadFileAsData (b));
    EXPECT_TRUE (a == b);
    EXPECT_EQ (readWavInfo (dir.getChildFile ("by-row.wav")).sampleRate, 44100.0);
    // Two files in the test folder and still one in Bounces: --out bypasses the library and leaves
    // nothing temporary.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 2); // nothing left on the way
    EXPECT_EQ (bounces().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (PresetBounceTool, ListsAndBouncesTheUsersPresetFiles)
{
    {
        // The preset is saved in process under the temporary HOME; the initialiser lives for the
        // scope, and the processor is destroyed before it.
        const juce::ScopedJuceInitialiser_GUI juce;
        QuillonAudioProcessor maker (QuillonAudioProcessor::Edition::instrument);
        maker.applyFactoryPreset (7);
        ASSERT_TRUE (maker.savePreset ("My Rise", "Mine").file.existsAsFile());
    }

    const auto list = runRender ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    const auto lines = juce::StringArray::fromLines (list.output.trimEnd());
    // User presets follow the factory rows: one more line, numbered 139 with category Mine.
    ASSERT_EQ (lines.size(), (int) ql::presets().size() + 2);
    EXPECT_TRUE (lines[lines.size() - 1].trimStart().startsWith ("139  Mine ")) << lines[lines.size() - 1];
    EXPECT_TRUE (lines[lines.size() - 1].endsWith ("  My Rise")) << lines[lines.size() - 1];

    // Lower case still finds the user preset by name.
    const auto bounce = runRender ({ "--preset", "my rise", "--bars", "1", "--bpm", "200", "--out", path ("mine.wav") });
    ASSERT_EQ (bounce.exitCode, 0) << bounce.output;
    EXPECT_TRUE (bounce.output.contains ("\"My Rise\" (Mine)")) << bounce.output;
    EXPECT_TRUE (readWavInfo (dir.getChildFile ("mine.wav")).ok);

    // A user file that no longer parses is a failure, not a bounce of whatever was current.
    const auto file = home.home().getChildFile ("Music/Vellicor/Presets/Mine/My Rise.vlpreset");
    ASSERT_TRUE (file.replaceWithText ("<Quillon"));
    // Any non-zero exit is accepted, as long as no file is written.
    const auto broken = runRender ({ "--preset", "139", "--bars", "1", "--out", path ("broken.wav") });
    EXPECT_NE (broken.exitCode, 0) << broken.output;
    EXPECT_FALSE (dir.getChildFile ("broken.wav").exists());
}

namespace
{
// Reads a WAV into a buffer; a file that cannot be opened as WAV gives an empty buffer, which then
// fails the channel and length checks.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> audio;
    if (auto stream = file.createInputStream())
        if (std::unique_ptr<juce::AudioFormatReader> reader { wav.createReaderFor (stream.release(), true) })
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }
    return audio;
}
} // namespace

TEST_F (PresetBounceTool, TheEffectPlaysAPresetOverTheWholeTrack)
{
    // A 20 s track: longer than the preset's 8-bar build at its 126 BPM (15.2 s).
    constexpr double rate = 48000.0;
    // 960000 samples; written at 16 bits, so out is compared with the track as read back, not with
    // the sine.
    const int length = (int) (20.0 * rate);
    ASSERT_TRUE (writeSineWav (dir.getChildFile ("track.wav"), rate, 2, length));

    const auto result = runRender ({ "--edition", "fx", "--in", path ("track.wav"), "--preset", "121", "--out", path ("fx.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("preset 121 \"")) << result.output;
    EXPECT_TRUE (result.output.contains (path ("fx.wav"))) << result.output;

    // The whole track, then the plug-in's tail.
    const auto out = readWav (dir.getChildFile ("fx.wav"));
    const auto in = readWav (dir.getChildFile ("track.wav"));
    ASSERT_EQ (out.getNumChannels(), 2);
    // Without --tail the output is the track plus 4 s, 192000 samples at 48 kHz, and the printed
    // count must match the file.
    EXPECT_EQ (out.getNumSamples(), length + (int) (4.0 * rate));
    EXPECT_TRUE (result.output.contains (juce::String (out.getNumSamples()) + " samples")) << result.output;

    // The preset is heard over the track: the output is not the track passed through.
    double difference = 0.0, level = 0.0;
    bool finite = true;
    // Over the track part only, the difference energy must exceed 1% of the input energy, since
    // sqrt (difference / level) > 0.1; any non-finite sample fails on its own.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const double d = out.getSample (ch, i) - in.getSample (ch, i);
            difference += d * d;
            level += (double) in.getSample (ch, i) * in.getSample (ch, i);
            finite = finite && std::isfinite (out.getSample (ch, i));
        }
    EXPECT_TRUE (finite);
    EXPECT_GT (std::sqrt (difference / level), 0.1);

    // Without --out: a new file in the library's Bounces folder, named after the track and preset.
    const auto library = runRender ({ "--edition", "fx", "--in", path ("track.wav"), "--preset", "121", "--tail", "0" });
    // With --tail 0 the library file is exactly the track length.
    ASSERT_EQ (library.exitCode, 0) << library.output;
    const auto files = bounces().findChildFiles (juce::File::findFiles, false, "track - *.wav");
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (library.output.contains (files[0].getFullPathName())) << library.output;
    EXPECT_EQ (readWavInfo (files[0]).length, length);
}

// Tab-separated rows of number, category and name, Init first. --tsv without --list-presets, or a
// listing mixed with a render option, is a usage error.
TEST_F (PresetBounceTool, ListsThePresetsTabSeparatedForScripts)
{
    const auto result = runRender ({ "--list-presets", "--tsv" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    const auto& factory = ql::presets();
    ASSERT_EQ (lines.size(), (int) factory.size() + 1);
    EXPECT_EQ (lines[0], "0\tInit\tINIT");
    for (size_t i = 0; i < factory.size(); ++i)
        EXPECT_EQ (lines[(int) i + 1], juce::String ((int) i + 1) + "\t" + factory[i].category + "\t" + factory[i].name);

    EXPECT_EQ (runRender ({ "--tsv" }).exitCode, 2);
    EXPECT_EQ (runRender ({ "--list-presets", "--bars", "2" }).exitCode, 2);
}

// Each case must exit with 2: row 139 is past the end with no user presets, a blank name matches
// nothing, --tail and --stopped are refused with --preset, and --list-presets takes no value. The
// Bounces folder must not even be created.
TEST_F (PresetBounceTool, UnknownPresetsAndHostOnlyOptionsAreUsageErrors)
{
    const std::vector<juce::StringArray> cases {
        { "--preset", "139" },                   // past the last row
        { "--preset", "No Such Preset" },
        { "--preset", " " },
        { "--preset", "1", "--tail", "2" },      // the bounce has its own tail
        { "--preset", "1", "--stopped" },
        { "--list-presets=all" },
    };

    for (const auto& args : cases)
    {
        const auto result = runRender (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains ("vellicor-render:")) << result.output;
    }
    EXPECT_FALSE (bounces().exists());
}

// The effect edition with a preset but no --in is a usage error that names the missing option. A
// symbolic link as --out fails with exit 1; only precious.txt and the link remain afterwards, so
// neither fx.wav nor a temporary file was made.
TEST_F (PresetBounceTool, FailedBouncesLeaveNoFile)
{
    // The effect edition plays a preset over a track only; a link is never written through.
    const auto fx = runRender ({ "--preset", "1", "--edition", "fx", "--bars", "1", "--bpm", "200", "--out", path ("fx.wav") });
    EXPECT_EQ (fx.exitCode, 2);
    EXPECT_TRUE (fx.output.contains ("--in FILE")) << fx.output;

    const auto target = dir.getChildFile ("precious.txt");
    ASSERT_TRUE (target.replaceWithText ("keep me"));
    ASSERT_TRUE (target.createSymbolicLink (dir.getChildFile ("link.wav"), true));
    const auto link = runRender ({ "--preset", "1", "--bars", "1", "--bpm", "200", "--out", path ("link.wav") });
    EXPECT_EQ (link.exitCode, 1);
    EXPECT_TRUE (link.output.contains ("not a regular file")) << link.output;

    EXPECT_EQ (target.loadFileAsString(), "keep me");
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 2); // precious.txt, link.wav
}
