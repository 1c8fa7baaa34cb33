// The offline render of the build to a WAV file in the library's "Bounces" folder: its format,
// length, tail trimming and fade, its name, and every way it can fail without leaving a file.

#include "support/ProcessorTestAccess.h"
#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/TempHome.h"

#include "engine/sounds/Builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <signal.h>
#include <sys/resource.h>

namespace
{
using Edition = QuillonAudioProcessor::Edition;
using Failure = QuillonAudioProcessor::BounceResult::Failure;

constexpr double tailSamplesAt44k = 8.0 * 44100.0;

void setParam (QuillonAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

/** A one-bar build at a tempo, rendered at 44.1 kHz as a host prepared it. */
void setUp (QuillonAudioProcessor& p, double bpm, int lengthIndex = 0)
{
    setParam (p, "length", (float) lengthIndex);
    p.setRateAndBufferSizeDetails (44100.0, 512);
    p.hostBpm = bpm;
}

struct Wav
{
    bool ok = false;
    int bits = 0;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> audio;
};

Wav readWav (const juce::File& file)
{
    Wav wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return wav;

    wav.bits = (int) reader->bitsPerSample;
    wav.sampleRate = reader->sampleRate;
    wav.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    wav.ok = reader->read (&wav.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return wav;
}

double rmsOf (const juce::AudioBuffer<float>& b, int from, int n)
{
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < from + n; ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return std::sqrt (sum / (b.getNumChannels() * (double) n));
}

juce::int64 buildSamples (double bars, double bpm, double rate = 44100.0)
{
    return std::llround (bars * 4.0 / (bpm / 60.0 / rate));
}

/** A 1 ms click: heard at once, silent right after. */
std::shared_ptr<const ql::SampleData> click()
{
    auto s = std::make_shared<ql::SampleData>();
    s->audio.setSize (2, 64);
    s->audio.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 44; ++i)
            s->audio.setSample (ch, i, 0.5f);
    s->sampleRate = 44100.0;
    s->name = "Click";
    return s;
}

/** A neutral one-bar build whose only sound is a click on its first beat. */
void clickOnFirstBeat (QuillonAudioProcessor& p, double bpm)
{
    p.applyInit();
    p.setSlotSample (0, click(), "test:click");
    setUp (p, bpm);
    p.setHits ({ ql::Hit {} });
}

/** A file in a folder by its name, whatever the name starts with. */
juce::File inFolder (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

std::vector<juce::File> bounces (const testaudio::TempHome& home)
{
    auto files = home.home().getChildFile ("Music/Vellicor/Bounces").findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    return { files.begin(), files.end() };
}

TEST (BuildBounce, WritesThe24BitStereoBuildWithItsTailIntoBounces)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    setUp (p, 120.0);
    setParam (p, "dropGap", 0.0f); // a drop gap would keep the end silent

    const auto result = p.renderBuild();
    ASSERT_TRUE (result) << result.reason;
    EXPECT_EQ (result.file.getParentDirectory(), home.home().getChildFile ("Music/Vellicor/Bounces"));
    EXPECT_EQ (result.file.getFileName(),
               ql::builtinDisplayName (0) + " - Classic Snare Roll - 120.0 BPM - 1 bar.wav");

    const auto wav = readWav (result.file);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.audio.getNumChannels(), 2);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.sampleRate, 44100.0);

    // The reverb rings past the build until it falls below -70 dBFS: that point lies on the
    // 256-sample grid counted back from the end of the 8-second tail, and the 50 ms fade-out
    // follows it, over what is already below -70 dBFS.
    const auto build = buildSamples (1, 120.0);
    const int n = wav.audio.getNumSamples(), fade = 2205;
    const auto tail = n - build, audible = tail - fade;
    EXPECT_GT (audible, 4410);
    EXPECT_LT (tail, (juce::int64) tailSamplesAt44k);
    EXPECT_EQ (((juce::int64) tailSamplesAt44k - audible) % 256, 0);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT (wav.audio.getMagnitude (ch, n - fade, fade), 0.00031622776f);
        EXPECT_GE (wav.audio.getMagnitude (ch, n - fade - 256, 256), 0.00031622776f * 0.5f);
    }

    // The fade-out takes it down to 1/2205 of its level on the last sample.
    EXPECT_LT (rmsOf (wav.audio, n - 220, 220), 0.25 * rmsOf (wav.audio, n - fade - 220, 220));
    EXPECT_LT (std::abs (wav.audio.getSample (0, n - 1)), 1.0e-5f);
    EXPECT_LT (std::abs (wav.audio.getSample (1, n - 1)), 1.0e-5f);
}

TEST (BuildBounce, ASilentTailIsCutAtTheBuildsRoundedLengthAndTheFileStartsOnItsFirstHit)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    clickOnFirstBeat (p, 123.0); // one bar is 86048.78 samples, which rounds up

    const auto result = p.renderBuild();
    ASSERT_TRUE (result) << result.reason;
    const auto wav = readWav (result.file);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.audio.getNumSamples(), 86049);

    // The click at beat 0 is the file's first sound: the engine's look-ahead is taken off.
    float first = 0.0f;
    for (int i = 0; i < 8; ++i)
        first = std::max (first, std::abs (wav.audio.getSample (0, i)));
    EXPECT_GT (first, 0.01f);
    EXPECT_LT (rmsOf (wav.audio, 44100, 40000), 1.0e-6); // nothing after it: no fade needed
}

TEST (BuildBounce, AHostTempoThatIsNoTempoFallsBackToTheTempoParameter)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    setParam (p, "tempo", 150.0f);

    for (const double hostTempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        setUp (p, hostTempo, 1);
        const auto result = p.renderBuild();
        ASSERT_TRUE (result) << hostTempo;
        EXPECT_TRUE (result.file.getFileName().contains (" - 150.0 BPM - 2 bar")) << result.file.getFileName();
        EXPECT_GE (readWav (result.file).audio.getNumSamples(), buildSamples (2, 150.0));
        result.file.deleteFile();
    }
}

TEST (BuildBounce, FailsWithAReasonAndLeavesNothingBehind)
{
    struct Case
    {
        const char* name;
        std::function<void (QuillonAudioProcessor&)> arrange;
        Failure failure;
    };
    const Case cases[] {
        { "no slot holds a sound", [] (auto& p) { p.setSlotSample (0, nullptr, {}); }, Failure::noSound },
        { "the only sound is at level 0", [] (auto& p) { setParam (p, QuillonAudioProcessor::slotParamId (0, "Level").toRawUTF8(), 0.0f); }, Failure::noSound },
        { "MIDI-only without notes", [] (auto& p) { setParam (p, "midiOnly", 1.0f); }, Failure::midiOnly },
        { "Bounces is a file", [] (auto&) {
              juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Music/Vellicor").createDirectory();
              juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Music/Vellicor/Bounces").replaceWithText ("x");
          }, Failure::cannotWrite },
    };

    for (const auto& c : cases)
    {
        testaudio::TempHome home;
        QuillonAudioProcessor p (Edition::instrument);
        setUp (p, 174.0);
        c.arrange (p);

        const auto result = p.renderBuild();
        EXPECT_FALSE (result) << c.name;
        EXPECT_EQ (result.failure, c.failure) << c.name;
        EXPECT_TRUE (result.reason.isNotEmpty()) << c.name;
        EXPECT_EQ (result.file, juce::File()) << c.name;

        // Failures found before rendering make no folder at all.
        if (c.failure != Failure::cannotWrite)
            EXPECT_FALSE (home.home().getChildFile ("Music").exists()) << c.name;
    }

    // The effect edition has no sounds to bounce.
    testaudio::TempHome home;
    EXPECT_EQ (QuillonAudioProcessor (Edition::effect).renderBuild().failure, Failure::noSound);
}

/** Renders with the process's file size limit set, as a full disk would stop the writes. */
QuillonAudioProcessor::BounceResult renderWithFileSizeLimit (const QuillonAudioProcessor& p, rlim_t bytes)
{
    rlimit saved {};
    if (::getrlimit (RLIMIT_FSIZE, &saved) != 0)
        return {};
    const auto savedSignal = ::signal (SIGXFSZ, SIG_IGN); // a failed write, not a killed process
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    ::setrlimit (RLIMIT_FSIZE, &limited);

    auto result = p.renderBuild();

    ::setrlimit (RLIMIT_FSIZE, &saved);
    ::signal (SIGXFSZ, savedSignal);
    return result;
}

TEST (BuildBounce, AWriteThatFailsRemovesItsPartialFile)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    clickOnFirstBeat (p, 120.0);

    const auto whole = p.renderBuild();
    ASSERT_TRUE (whole);
    const auto size = whole.file.getSize();
    ASSERT_TRUE (whole.file.deleteFile());

    // Stopped halfway, or only where the last buffered bytes go out as the file is closed.
    for (const auto limit : { size / 2, size - 1000 })
    {
        const auto result = renderWithFileSizeLimit (p, (rlim_t) limit);
        EXPECT_EQ (result.failure, Failure::cannotWrite) << limit;
        EXPECT_TRUE (result.reason.contains ("cannot write")) << result.reason;
        EXPECT_TRUE (bounces (home).empty()) << limit; // neither the file nor its temporary remains
    }

    // With room again the same render succeeds.
    EXPECT_TRUE (p.renderBuild());
}

TEST (BuildBounce, NamesAreLegalAndNeverReplaceAnything)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    setUp (p, 128.0);

    auto named = std::make_shared<ql::SampleData> (*p.slotSamples[0]);
    named->name = "~Kick: Punch/2";
    p.setSlotSample (0, named, "test:named");
    ProcessorTestAccess::model (p).presetIndex = 4000; // no row: the preset reads "Init"

    const auto folder = home.home().getChildFile ("Music/Vellicor/Bounces");
    ASSERT_TRUE (folder.createDirectory());

    // Something already under the first name, even a link to elsewhere, is left as it is.
    const auto precious = home.home().getChildFile ("precious.txt");
    ASSERT_TRUE (precious.replaceWithText ("keep me"));
    const auto base = juce::String ("~Kick Punch2 - Init - 128.0 BPM - 1 bar");
    ASSERT_TRUE (precious.createSymbolicLink (inFolder (folder, base + ".wav"), true));

    const auto second = p.renderBuild();
    const auto third = p.renderBuild();
    ASSERT_TRUE (second && third);
    EXPECT_EQ (second.file.getFullPathName(), inFolder (folder, base + "(2).wav").getFullPathName());
    EXPECT_EQ (third.file.getFullPathName(), inFolder (folder, base + "(3).wav").getFullPathName());
    EXPECT_TRUE (inFolder (folder, base + ".wav").isSymbolicLink());
    EXPECT_EQ (precious.loadFileAsString(), "keep me");
    EXPECT_EQ (bounces (home).size(), 3u);
}

TEST (BuildBounce, RendersAtTheHostRateOrAt44kHzBeforeTheHostGaveOne)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    setParam (p, "length", 0.0f);

    auto result = p.renderBuild(); // never prepared: no rate yet
    ASSERT_TRUE (result);
    EXPECT_EQ (readWav (result.file).sampleRate, 44100.0);

    p.setRateAndBufferSizeDetails (96000.0, 64);
    result = p.renderBuild();
    ASSERT_TRUE (result);
    const auto wav = readWav (result.file);
    EXPECT_EQ (wav.sampleRate, 96000.0);
    EXPECT_GE (wav.audio.getNumSamples(), buildSamples (1, 126.0, 96000.0));
}

TEST (BuildBounce, FollowsTheDrawnDryWetLineEvenUnderHostAutomation)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    setUp (p, 140.0);
    setParam (p, "masterOn", 1.0f); // the lanes ride along the build amount

    const auto drawn = readWav (p.renderBuild().file);
    setParam (p, "macroMode", 1.0f); // "Host Automation"
    setParam (p, "build", 0.0f);
    const auto automated = readWav (p.renderBuild().file);

    ASSERT_TRUE (drawn.ok && automated.ok);
    ASSERT_EQ (drawn.audio.getNumSamples(), automated.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < drawn.audio.getNumSamples(); ++i)
            ASSERT_EQ (drawn.audio.getSample (ch, i), automated.audio.getSample (ch, i)) << i;
}

TEST (BuildBounce, PlaysTheSequencersMidiNotesAsTheLiveEnginesDo)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    setUp (p, 120.0);
    setParam (p, "reverb", 0.0f);
    setParam (p, "delay", 0.0f);

    // One short note on the first beat: in the MIDI mode only the hits inside it play.
    ql::NotePattern notes;
    notes.bars = 1;
    notes.notes.push_back ({ 0.0, 0.5, 0 });
    p.setNotes (notes);

    const auto allHits = readWav (p.renderBuild().file);
    setParam (p, "seqOn", 1.0f);
    setParam (p, "seqMode", 1.0f); // "MIDI"
    const auto inNotes = readWav (p.renderBuild().file);
    ASSERT_TRUE (allHits.ok && inNotes.ok);

    // Beats 2 to 4 of the bar: hits without the notes, next to nothing with them.
    const int from = (int) buildSamples (0.5, 120.0), n = (int) buildSamples (0.25, 120.0);
    EXPECT_GT (rmsOf (allHits.audio, from, n), 0.01);
    EXPECT_LT (rmsOf (inNotes.audio, from, n), 0.2 * rmsOf (allHits.audio, from, n));
}
} // namespace
