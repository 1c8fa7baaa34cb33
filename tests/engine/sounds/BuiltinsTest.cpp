// The built-in library as a whole (every id: format, level, length, determinism), its
// catalogue and names, the shared synthesis helpers, and the character of the snare, clap
// and drum recipes.

#include "engine/sounds/Builtins.h"
#include "engine/sounds/SoundFamilies.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{

// Recipe length in seconds and channel count of every id, typed from the sound tables.
struct Shape
{
    // Length of the recipe's buffer in seconds. The test turns it into a sample cap at 48 kHz, so
    // 0.25 allows at most 12000 samples.
    double seconds;
    int channels;
};

// Indexed by id. The parameterised test reads shapes[id] for every id in Range(0, numBuiltins), so
// the rows must stay in id order.
const Shape shapes[ql::numBuiltins] = {
    { 0.25, 1 }, { 0.4, 1 }, { 0.32, 1 }, { 0.3, 1 }, { 0.45, 2 },                   // 0-4
    { 0.09, 1 }, { 0.08, 2 }, { 0.5, 2 }, { 0.16, 2 }, { 0.12, 1 },                  // 5-9
    { 0.35, 1 }, { 0.5, 1 }, { 0.45, 2 }, { 0.6, 1 }, { 0.7, 2 },                    // 10-14
    { 0.75, 1 }, { 0.75, 1 }, { 0.5, 1 }, { 1.2, 2 }, { 0.2, 1 },                    // 15-19
    { 1.6, 2 }, { 2.0, 2 }, { 1.8, 2 }, { 1.8, 2 }, { 1.8, 2 },                      // 20-24
    { 1.4, 2 }, { 0.6, 1 }, { 2.2, 1 }, { 0.6, 1 }, { 1.2, 1 },                      // 25-29
    { 0.35, 2 }, { 0.7, 2 }, { 0.35, 2 }, { 0.5, 2 }, { 0.9, 2 },                    // 30-34
    { 0.8, 2 }, { 0.6, 2 }, { 1.2, 2 }, { 0.25, 2 }, { 0.9, 2 },                     // 35-39
    { 0.7, 1 }, { 0.7, 1 }, { 0.55, 1 }, { 0.9, 1 }, { 0.8, 1 },                     // 40-44
    { 0.35, 1 }, { 0.35, 1 }, { 0.35, 1 }, { 0.35, 1 }, { 0.3, 2 },                  // 45-49
    { 0.12, 1 }, { 0.2, 1 }, { 0.22, 1 }, { 0.07, 2 }, { 1.4, 2 },                   // 50-54
    { 0.45, 1 }, { 0.8, 1 }, { 1.1, 2 }, { 0.25, 1 }, { 1.8, 2 },                    // 55-59
    { 1.0, 2 }, { 1.2, 2 }, { 0.35, 2 }, { 0.08, 1 }, { 0.05, 1 },                   // 60-64
    { 0.28, 1 }, { 0.9, 2 }, { 0.35, 1 }, { 0.3, 1 }, { 0.38, 1 },                   // 65-69
    { 0.32, 1 }, { 0.22, 1 }, { 0.45, 2 }, { 1.4, 2 }, { 0.3, 1 },                   // 70-74
    { 0.25, 1 }, { 0.4, 2 }, { 0.3, 1 }, { 0.2, 1 }, { 0.6, 2 },                     // 75-79
    { 0.3, 1 }, { 0.6, 2 }, { 0.9, 2 }, { 0.2, 1 }, { 0.4, 1 },                      // 80-84
    { 0.45, 1 }, { 0.5, 2 }, { 0.3, 1 }, { 0.35, 1 }, { 1.3, 2 },                    // 85-89
    { 0.14, 1 }, { 0.7, 2 }, { 0.35, 2 }, { 0.55, 2 }, { 0.7, 1 },                   // 90-94
    { 0.9, 1 }, { 0.8, 2 }, { 0.6, 1 }, { 0.8, 2 }, { 0.55, 1 },                     // 95-99
    { 0.45, 1 }, { 0.5, 1 }, { 0.3, 2 }, { 1.4, 2 }, { 1.4, 2 },                     // 100-104
    { 0.5, 2 }, { 0.6, 1 },                                                          // 105-106
};

// The RMS target for the opening of each levelled sound. Levelling meets either this or
// peakCeiling exactly and stays within the other.
constexpr float targetRms = 0.15848932f;
constexpr float peakCeiling = 0.4f;

/** RMS the way the library levels it: per channel over the first 0.3 s, then over channels. */
double openingRms (const juce::AudioBuffer<float>& audio)
{
    // 14400 samples is 0.3 s at 48 kHz. A shorter buffer is measured over its whole length.
    const int n = std::min (14400, audio.getNumSamples());
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        double e = 0.0;
        for (int i = 0; i < n; ++i)
            e += (double) audio.getSample (c, i) * audio.getSample (c, i);
        // Each channel's mean square counts equally before the channels are averaged and rooted. A
        // quiet channel therefore lowers the result: mono RMS r becomes r/√2 when paired with
        // silence.
        sum += e / n;
    }
    return std::sqrt (sum / audio.getNumChannels());
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // A difference in shape alone makes the buffers unequal, before any sample is compared.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

/** Share of a sound's energy (all channels) between loHz and hiHz, from one FFT over its start. */
double bandShare (const juce::AudioBuffer<float>& audio, double loHz, double hiHz)
{
    // One 16384-point FFT covers about 0.34 s at 48 kHz. Later samples are ignored, and shorter
    // sounds are zero-padded.
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    double inBand = 0.0, total = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // JUCE's frequency-only transform works in place on a buffer of twice the FFT size.
        std::vector<float> data ((size_t) size * 2, 0.0f);
        for (int i = 0; i < std::min (size, audio.getNumSamples()); ++i)
            data[(size_t) i] = audio.getSample (c, i);
        fft.performFrequencyOnlyForwardTransform (data.data());
        // Starting at bin 1 leaves out DC, and stopping before size/2 leaves out Nyquist. Bins are
        // 48000/16384 ≈ 2.93 Hz apart, so k = 205 is about 600.6 Hz.
        for (int k = 1; k < size / 2; ++k)
        {
            // Assumes a 48 kHz sound, which is the rate every built-in reports.
            const double hz = k * 48000.0 / size;
            const double e = (double) data[(size_t) k] * data[(size_t) k];
            total += e;
            if (hz >= loHz && hz < hiHz)
                inBand += e;
        }
    }
    // A silent input gives 0 instead of dividing by zero.
    return total > 0.0 ? inBand / total : 0.0;
}

/** The raw recipe output of an id (before levelling), plus the frame's generator after it. */
struct Raw
{
    ql::SampleData sample;
    // Read after the recipe has run. Comparing it with drawAfter shows how many values the recipe
    // consumed.
    int nextDraw = 0; // the draw the sound's generator would give next
};

// Calls the recipe directly, with no trimming or levelling, so timing and sample values are as
// generated. The three id ranges go to makeDrum and every other id goes to makeSnareClap. That
// includes id 50, which the catalogue files under Drums.
Raw renderRaw (int id)
{
    Raw raw;
    ql::synth::Frame frame (raw.sample, id);
    if ((id >= 5 && id <= 11) || (id >= 45 && id <= 49) || (id >= 53 && id <= 57))
        ql::synth::makeDrum (id, frame);
    else
        ql::synth::makeSnareClap (id, frame);
    // The value drawn here is the first one the recipe left unused.
    raw.nextDraw = frame.rng.nextInt();
    return raw;
}

int drawAfter (int id, int draws)
{
    // Seeds like Frame does (id plus 1000, as the generator test checks for id 7). drawAfter(0,
    // 12000) discards 12000 values and returns the 12001st.
    juce::Random reference (id + 1000);
    for (int i = 0; i < draws; ++i)
        reference.nextInt();
    return reference.nextInt();
}

//==============================================================================
class EveryBuiltin : public ::testing::TestWithParam<int>
{
};

TEST_P (EveryBuiltin, IsALevelledFiniteDeterministicSampleOfItsShape)
{
    const int id = GetParam();
    const auto sound = ql::makeBuiltin (id);
    ASSERT_NE (sound, nullptr);
    const auto& audio = sound->audio;

    EXPECT_EQ (sound->sampleRate, 48000.0);
    EXPECT_EQ (sound->name, ql::builtinDisplayName (id));
    EXPECT_EQ (audio.getNumChannels(), shapes[id].channels);

    // Trimming only ever shortens, and no recipe is mostly silence.
    const int recipeLength = (int) (shapes[id].seconds * 48000.0);
    EXPECT_LE (audio.getNumSamples(), recipeLength);
    EXPECT_GE (audio.getNumSamples(), (int) (0.4 * recipeLength));

    float peak = 0.0f;
    bool finite = true;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float x = audio.getSample (c, i);
            finite = finite && std::isfinite (x);
            peak = std::max (peak, std::abs (x));
        }
    // A NaN or infinity would make the level checks below meaningless, so the test stops here.
    ASSERT_TRUE (finite);

    // Levelled: neither target exceeded, and the binding one reached.
    const double rms = openingRms (audio);
    EXPECT_LE (peak, peakCeiling * 1.000001f);
    EXPECT_LE (rms, targetRms * 1.0001);
    // Levelling scales by one gain until the larger of the two ratios reaches 1. The other ratio
    // then stays below 1.
    EXPECT_NEAR (std::max ((double) (peak / peakCeiling), rms / targetRms), 1.0, 1e-3);

    // 480 is the default period the normaliser gives at 48 kHz when it finds no pitch. Otherwise
    // the measured lag must lie between 49 and 959 samples, roughly 980 Hz down to 50 Hz.
    EXPECT_TRUE (sound->period == 480.0 || (sound->period >= 49.0 && sound->period <= 959.0)) << sound->period;

    // Presets store only the id: a second call, whatever rate is asked for, is bit-identical.
    const auto again = ql::makeBuiltin (id, 44100.0);
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (identical (audio, again->audio));
    EXPECT_EQ (again->period, sound->period);
    EXPECT_EQ (again->sampleRate, 48000.0);
}

// Range is half-open, so this covers ids 0 to numBuiltins - 1.
INSTANTIATE_TEST_SUITE_P (AllIds, EveryBuiltin, ::testing::Range (0, ql::numBuiltins));

//==============================================================================
TEST (BuiltinCatalogue, IdsOutsideTheLibraryGiveNothing)
{
    // 107 is one past the last id the catalogue tests name (106). The negative and very large
    // values probe both ends of the range check.
    for (int id : { -1, 107, -1000, 1 << 30 })
    {
        EXPECT_EQ (ql::makeBuiltin (id), nullptr) << id;
        EXPECT_TRUE (ql::builtinDisplayName (id).isEmpty()) << id;
        EXPECT_TRUE (ql::builtinNote (id).isEmpty()) << id;
    }
}

TEST (BuiltinCatalogue, CategoriesHoldTheirSounds)
{
    std::map<juce::String, int> counts;
    // The map comparison below fails on any extra or missing category. Its counts sum to 107
    // entries.
    for (const auto& def : ql::defs)
    {
        ++counts[def.category];
        EXPECT_GT (std::strlen (def.name), 0u);
    }
    const std::map<juce::String, int> expected { { "Snares", 20 }, { "Claps", 15 }, { "Drums", 18 }, { "Synth", 13 },
                                                 { "Vox", 22 },    { "FX", 9 },     { "Keys", 10 } };
    EXPECT_EQ (counts, expected);

    // Spot checks that fix the id ordering of defs at category boundaries.
    const std::pair<int, const char*> spots[] = { { 0, "Snare Tight" }, { 50, "Finger Snap" }, { 52, "Snare Rimshot" },
                                                  { 64, "Vinyl Tick" }, { 80, "Snare Rim Layer" }, { 81, "Clap Big" },
                                                  { 92, "Clap Trap" },  { 106, "Vox Breath" } };
    for (const auto& [id, name] : spots)
        EXPECT_STREQ (ql::defs[(size_t) id].name, name);
    EXPECT_STREQ (ql::defs[50].category, "Drums");
    EXPECT_STREQ (ql::defs[51].category, "Claps");
}

TEST (BuiltinCatalogue, DisplayNamesCarryTheNoteTag)
{
    // Tuned ids get a note tag after their name. Ids 0, 45 and 106 have no note, so their display
    // name is the bare catalogue name.
    const std::pair<int, const char*> names[] = {
        { 0, "Snare Tight" },   { 12, "Synth Stab Am" },       { 18, "Noise Sweep" },      { 19, "Zap" },
        { 23, "Piano Chord Maj7 Fmaj7" }, { 24, "Piano Chord Sus2 Gsus2" }, { 35, "Dub Chord Am7" },
        { 43, "Vox Oh-Ah G#" }, { 44, "Vox Hum F" },           { 45, "Conga High" },       { 93, "Vox Hey Shout C#" },
        { 94, "Vox Yeah Up A#" }, { 95, "Vox Oh Low C" },      { 98, "Vox Woo F#" },       { 100, "Vox Na B" },
        { 105, "Vox Hey Chop D" }, { 106, "Vox Breath" },
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ (ql::builtinDisplayName (id), juce::String (name)) << id;

    // Every tuned id between 12 and 44 has a tag except the two noise FX.
    for (int id = 12; id <= 44; ++id)
        EXPECT_EQ (ql::builtinNote (id).isEmpty(), id == 18 || id == 19) << id;
    for (int id : { 0, 11, 45, 92, 106 })
        EXPECT_TRUE (ql::builtinNote (id).isEmpty()) << id;
}

TEST (BuiltinCatalogue, NoteNamesRoundToTheNearestSemitone)
{
    // 261.63 Hz rounds to C, and 880 Hz raised by one semitone must read A# rather than A. 27.5 Hz
    // is the lowest piano A.
    EXPECT_EQ (ql::noteName (440.0), "A");
    EXPECT_EQ (ql::noteName (261.63), "C");
    EXPECT_EQ (ql::noteName (880.0 * std::pow (2.0, 1.0 / 12.0)), "A#");
    EXPECT_EQ (ql::noteName (27.5), "A");
    // Far below MIDI note 0 the pitch class still wraps into C..B.
    EXPECT_EQ (ql::noteName (8.1757989156 / 2.0), "C");
    EXPECT_EQ (ql::noteName (8.1757989156 * std::pow (2.0, -1.0 / 12.0)), "B");
    // Zero frequency has no pitch, so the name is empty.
    EXPECT_TRUE (ql::noteName (0.0).isEmpty());
}

//==============================================================================
TEST (SynthKit, RoomLinesFollowTheChannel)
{
    const ql::Room left (0), right (1);
    // Each array holds four comb lengths followed by two allpass lengths. The right channel's
    // combs are 53 samples longer, and its allpasses 14 and 15 samples longer.
    const int leftLengths[6] = { 1425, 1780, 1972, 2097, 240, 81 };
    const int rightLengths[6] = { 1478, 1833, 2025, 2150, 254, 96 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (left.combLength (i), leftLengths[i]);
        EXPECT_EQ (right.combLength (i), rightLengths[i]);
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (left.allpassLength (i), leftLengths[4 + i]);
        EXPECT_EQ (right.allpassLength (i), rightLengths[4 + i]);
    }
}

TEST (SynthKit, RoomIsSilentUntilItsShortestCombComesRound)
{
    ql::Room room (0);
    // -1 marks "not yet seen". The loop ends at the first non-zero output or after 4000 samples,
    // which is past the longest comb (2097).
    double firstWet = -1.0;
    for (int n = 0; n < 4000 && firstWet < 0.0; ++n)
        if (room.process (n == 0 ? 1.0 : 0.0, 0.8, 0.65) != 0.0)
            firstWet = n;
    // The allpasses pass part of their input straight through, so the shortest comb decides.
    EXPECT_EQ (firstWet, 1425.0);
}

TEST (SynthKit, FilterOutputsHaveTheirTextbookGains)
{
    // Low-pass passes DC, high-pass blocks it; band-pass peaks at Q at its centre.
    ql::synth::Svf dc (1000.0, 0.7);
    // One second of constant input lets the filter settle before its DC outputs are read.
    for (int i = 0; i < 48000; ++i)
        dc.step (1.0);
    EXPECT_NEAR (dc.lp, 1.0, 1e-9);
    EXPECT_NEAR (dc.hp, 0.0, 1e-9);

    ql::synth::Svf band (2000.0, 0.5);
    double peak = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const double y = band.bandPass (std::sin (ql::synth::twoPi * 2000.0 * i / 48000.0));
        // Only the second half is measured, so the start-up transient cannot set the peak.
        if (i > 24000)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, 2.0, 0.01);

    // Cutoffs beyond the ceiling are clamped, so a 30 kHz request equals a 21.6 kHz one.
    ql::synth::Svf over (30000.0, 1.0), ceiling (21600.0, 1.0);
    // An exact match of the coefficient shows that both requests produce the same clamped filter.
    EXPECT_EQ (over.a1, ceiling.a1);
    // Cutoffs are clamped to the range 10 to 21600 Hz.
    EXPECT_EQ (ql::synth::limitCutoff (3.0), 10.0);
    EXPECT_EQ (ql::synth::limitCutoff (50000.0), 21600.0);
}

TEST (SynthKit, GeneratorDrawsFollowTheSeededSequence)
{
    ql::SampleData sample;
    // A Frame for id 7 seeds its generator with 1007. The order of the draws matters: white()
    // consumes one draw, and then uniform() uses the next.
    ql::synth::Frame frame (sample, 7);
    juce::Random reference (1007);
    // white() maps nextFloat into [-1, 1), and uniform() divides the unsigned nextInt by 2^32 into
    // [0, 1).
    const float expectedWhite = 2.0f * reference.nextFloat() - 1.0f;
    const double expectedUniform = (double) (juce::uint32) reference.nextInt() / 4294967296.0;
    EXPECT_EQ (frame.white(), expectedWhite);
    EXPECT_EQ (frame.uniform(), expectedUniform);

    // 0.35 s × 48000 = 16800 samples. The call also resizes the frame's sample to two channels,
    // and every sample in it is zero.
    EXPECT_EQ (frame.makeBuffer (0.35, 2), 16800);
    EXPECT_EQ (sample.audio.getNumChannels(), 2);
    EXPECT_EQ (sample.audio.getMagnitude (0, sample.audio.getNumSamples()), 0.0f);

    // Sub-generator seeds wrap like a 32-bit sum.
    EXPECT_EQ (ql::synth::wrappedSeed (2147483647, 1), (juce::int64) -2147483648LL);
    EXPECT_EQ (ql::synth::wrappedSeed (-5, 977), 972);
}

//==============================================================================
// Snares, claps and drums.

TEST (SnareClapSounds, EachRecipeDrawsFromTheSoundGeneratorAsMuchAsItShould)
{
    struct Case { int id; int draws; };
    // Per-sample recipes draw once per sample (twice for the rimshot); models once per channel
    // (snares) or per channel and layer (claps); the early claps use fixed seeds of their own.
    const Case cases[] = {
        { 0, 12000 }, { 1, 19200 }, { 2, 15360 }, { 3, 0 }, { 4, 0 }, { 50, 5760 }, { 51, 9600 }, { 52, 2 * 10560 },
        { 65, 1 }, { 66, 2 }, { 70, 1 }, { 79, 2 },
        { 81, 6 }, { 82, 2 }, { 83, 1 }, { 86, 4 }, { 91, 12 }, { 92, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (renderRaw (c.id).nextDraw, drawAfter (c.id, c.draws)) << c.id;
}

TEST (DrumSounds, EachRecipeDrawsFromTheSoundGeneratorAsMuchAsItShould)
{
    struct Case { int id; int draws; };
    const Case cases[] = {
        { 5, 4320 },  { 6, 0 },      { 7, 0 },      { 8, 0 },      { 9, 0 },      { 10, 16800 }, { 11, 24000 },
        { 45, 16800 }, { 46, 16800 }, { 47, 16800 }, { 48, 0 },     { 49, 0 },     { 53, 0 },     { 54, 0 },
        { 55, 21600 }, { 56, 38400 }, { 57, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (renderRaw (c.id).nextDraw, drawAfter (c.id, c.draws)) << c.id;
}

TEST (SnareClapSounds, CrushedSoundsHoldQuantisedSteps)
{
    struct Case { int id; int hold; double step; };
    // hold is how many samples each value repeats, and step is the quantisation grid. With step
    // 1/96, every value is a whole multiple of 1/96.
    const Case cases[] = { { 74, 6, 1.0 / 96.0 }, { 67, 4, 1.0 / 96.0 }, { 88, 6, 1.0 / 64.0 } };
    for (const auto& c : cases)
    {
        const auto raw = renderRaw (c.id);
        const float* x = raw.sample.audio.getReadPointer (0);
        // The last 960 samples (20 ms) are skipped because the fade-out scales values off the
        // grid.
        const int beforeFade = raw.sample.audio.getNumSamples() - 960;
        for (int i = 0; i < beforeFade; ++i)
        {
            const double steps = x[i] / c.step;
            ASSERT_NEAR (steps, std::round (steps), 1e-3) << c.id << " at " << i;
            ASSERT_LE (std::abs (x[i]), 1.0f);
            // Index 0 is never compared with a previous sample, since 0 % hold is 0. Each held run
            // starts at a multiple of hold.
            if (i % c.hold != 0)
                ASSERT_EQ (x[i], x[i - 1]) << c.id << " at " << i;
        }
    }
}

TEST (SnareClapSounds, ModelSoundsFadeOutOverTheirLastTwentyMilliseconds)
{
    for (int id = 65; id <= 92; ++id)
    {
        const auto raw = renderRaw (id);
        const auto& audio = raw.sample.audio;
        const int n = audio.getNumSamples();
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const float* x = audio.getReadPointer (c);
            // The reference window runs from 1400 to 1000 samples before the end, just before the
            // 960-sample fade. The 1e-3 floor keeps a silent window from demanding an exact zero.
            const float before = audio.getMagnitude (c, n - 1400, 400);
            EXPECT_LT (std::abs (x[n - 1]), 0.01f * std::max (before, 1e-3f)) << id;
        }
    }
}

TEST (SnareClapSounds, StereoSoundsHaveDistinctChannels)
{
    for (int id : { 4, 66, 72, 73, 76, 79, 81, 82, 86, 89, 91, 92 })
    {
        const auto sound = ql::makeBuiltin (id);
        ASSERT_EQ (sound->audio.getNumChannels(), 2);
        double difference = 0.0, energy = 0.0;
        for (int i = 0; i < sound->audio.getNumSamples(); ++i)
        {
            const double l = sound->audio.getSample (0, i), r = sound->audio.getSample (1, i);
            difference += (l - r) * (l - r);
            energy += l * l + r * r;
        }
        // Identical channels give zero difference. Uncorrelated channels of equal power give a
        // difference about equal to the total energy, so requiring 10% rules out near-copies.
        EXPECT_GT (difference, 0.1 * energy) << id;
    }
}

TEST (SnareClapSounds, GatedSnareCutsItsRoomAtTheGateTime)
{
    // "Snare Gated" (gate at 0.22 s) loses its room within a few ms of the gate, while
    // "Snare Big Verb", a room snare of similar mix and feedback, rings on.
    const auto gated = renderRaw (79), open = renderRaw (73);
    const auto rms = [] (const juce::AudioBuffer<float>& a, double from, double to)
    { return (double) a.getRMSLevel (0, (int) (from * 48000), (int) ((to - from) * 48000)); };
    const auto drop = [&] (const juce::AudioBuffer<float>& a) { return rms (a, 0.25, 0.3) / rms (a, 0.15, 0.2); };
    EXPECT_LT (drop (gated.sample.audio), 0.3);
    EXPECT_GT (drop (open.sample.audio), 0.6);
}

TEST (SnareClapSounds, SpectraSitWhereTheRecipesPutThem)
{
    // The 808 snare is mostly body (160 Hz tone at full level); the thin snare mostly hiss.
    EXPECT_GT (bandShare (ql::makeBuiltin (70)->audio, 0.0, 600.0), 0.5);
    EXPECT_GT (bandShare (ql::makeBuiltin (78)->audio, 2000.0, 24000.0), 0.7);
    // The model claps are band-passed noise around 1-2 kHz; the early ones are brighter
    // (differenced noise), with little below 500 Hz.
    for (int id : { 51, 83, 84, 85 })
        EXPECT_GT (bandShare (ql::makeBuiltin (id)->audio, 500.0, 4000.0), 0.6) << id;
    EXPECT_GT (bandShare (ql::makeBuiltin (3)->audio, 4000.0, 24000.0), 0.6);
}

TEST (DrumSounds, KicksAreLowAndHatsAreHigh)
{
    for (int id : { 11, 55, 56 })
        EXPECT_GT (bandShare (ql::makeBuiltin (id)->audio, 0.0, 150.0), 0.6) << id;
    for (int id : { 6, 7, 8, 53 })
        EXPECT_GT (bandShare (ql::makeBuiltin (id)->audio, 5000.0, 24000.0), 0.6) << id;
}

TEST (DrumSounds, TunedDrumsReportTheirPeriod)
{
    struct Case { int id; double hz; };
    const Case cases[] = { { 9, 880.0 }, { 45, 330.0 }, { 46, 215.0 }, { 47, 470.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (ql::makeBuiltin (c.id)->period, 48000.0 / c.hz, 0.05 * 48000.0 / c.hz) << c.id;
}

TEST (DrumSounds, EnvelopesStartAndEndAsShaped)
{
    // Shaker and crash open from silence; every metal sound fades to near 0 at its end.
    for (int id : { 8, 57 })
    {
        const auto raw = renderRaw (id);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (raw.sample.audio.getSample (c, 0), 0.0f) << id;
    }
    for (int id : { 49, 53, 54, 57 })
    {
        const auto& audio = renderRaw (id).sample.audio;
        const int n = audio.getNumSamples();
        for (int c = 0; c < 2; ++c)
            EXPECT_LT (std::abs (audio.getSample (c, n - 1)), 1e-3f * std::max (1e-3f, audio.getMagnitude (c, 0, n)))
                << id;
    }
}

TEST (DrumSounds, HatChannelsDifferInNoiseAndTuning)
{
    for (int id : { 6, 7, 49, 54 })
    {
        const auto& audio = renderRaw (id).sample.audio;
        int same = 0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            same += audio.getSample (0, i) == audio.getSample (1, i) ? 1 : 0;
        EXPECT_LT (same, audio.getNumSamples() / 100) << id;
    }
}

} // namespace
