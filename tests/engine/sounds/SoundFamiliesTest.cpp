// Character checks of the keys, synth, vox and FX recipes, measured on the raw recipe output
// (before levelling): pitch by the lowest strong spectral peak, formants and sweeps by band energy.

#include "engine/sounds/SoundFamilies.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{

using Family = void (*) (int, ql::synth::Frame&);

ql::SampleData render (Family family, int id)
{
    ql::SampleData sample;
    ql::synth::Frame frame (sample, id);
    family (id, frame);
    return sample;
}

/** `length` samples of one channel from `startSeconds` on (zeros past the end). Spectral checks
    look at a single channel: the detuned channels of a stereo sound beat against each other. */
std::vector<double> slice (const ql::SampleData& s, double startSeconds, int length, int channel = 0)
{
    const int start = (int) (startSeconds * ql::synth::rate);
    std::vector<double> out ((size_t) length, 0.0);
    for (int i = 0; i < length && start + i < s.audio.getNumSamples(); ++i)
        out[(size_t) i] = s.audio.getSample (channel, start + i);
    return out;
}

/** Magnitude spectrum of a Hann-windowed slice, zero-padded to 2^16 points (0.73 Hz bins). */
struct Spectrum
{
    static constexpr int order = 16, size = 1 << order;
    std::vector<float> magnitude;

    explicit Spectrum (const std::vector<double>& x) : magnitude (2 * size, 0.0f)
    {
        const auto n = (int) x.size();
        for (int i = 0; i < n && i < size; ++i)
            magnitude[(size_t) i] = (float) (x[(size_t) i] * (0.5 - 0.5 * std::cos (2.0 * M_PI * i / (n - 1))));
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (magnitude.data());
    }

    static double hzOf (double bin) { return bin * ql::synth::rate / size; }
    static int binOf (double hz) { return (int) (hz * size / ql::synth::rate); }

    double energy (double loHz, double hiHz) const
    {
        double e = 0.0;
        for (int bin = std::max (1, binOf (loHz)); bin < std::min (size / 2, binOf (hiHz)); ++bin)
            e += (double) magnitude[(size_t) bin] * magnitude[(size_t) bin];
        return e;
    }

    /** Peak position refined by a parabola through the log magnitudes around `bin`. */
    double refinedHz (int bin) const
    {
        const double a = std::log (magnitude[(size_t) bin - 1] + 1e-30), b = std::log (magnitude[(size_t) bin] + 1e-30),
                     c = std::log (magnitude[(size_t) bin + 1] + 1e-30);
        return hzOf (bin + 0.5 * (a - c) / (a - 2.0 * b + c));
    }

    bool isPeak (int bin) const
    {
        return magnitude[(size_t) bin] >= magnitude[(size_t) bin - 1] && magnitude[(size_t) bin] > magnitude[(size_t) bin + 1];
    }

    /** The lowest peak above 40 Hz reaching `fraction` of the strongest one: the fundamental. */
    double fundamentalHz (double fraction) const
    {
        float strongest = 0.0f;
        for (int bin = binOf (40.0); bin < binOf (12000.0); ++bin)
            strongest = std::max (strongest, magnitude[(size_t) bin]);
        for (int bin = binOf (40.0); bin < binOf (12000.0); ++bin)
            if (magnitude[(size_t) bin] >= fraction * strongest && isPeak (bin))
                return refinedHz (bin);
        return 0.0;
    }

    /** The strongest peak between two frequencies. */
    double strongestHz (double loHz, double hiHz) const
    {
        int best = binOf (loHz);
        for (int bin = binOf (loHz); bin < binOf (hiHz); ++bin)
            if (magnitude[(size_t) bin] > magnitude[(size_t) best])
                best = bin;
        return refinedHz (best);
    }
};

double cents (double hz, double reference)
{
    return 1200.0 * std::log2 (hz / reference);
}

/** Share of a slice's energy above `hz`. */
double shareAbove (const std::vector<double>& x, double hz)
{
    const Spectrum s (x);
    return s.energy (hz, 24000.0) / s.energy (0.0, 24000.0);
}

struct PitchCase
{
    const char* name;
    Family family;
    int id;
    double startSeconds;
    double expectedHz;
    double toleranceCents;
    double peakFraction; // how strong the fundamental is against the loudest partial
};

class TunedSounds : public testing::TestWithParam<PitchCase> {};

TEST_P (TunedSounds, SoundAtTheirNote)
{
    const auto& c = GetParam();
    const double hz = Spectrum (slice (render (c.family, c.id), c.startSeconds, 8192)).fundamentalHz (c.peakFraction);
    EXPECT_NEAR (cents (hz, c.expectedHz), 0.0, c.toleranceCents) << hz << " Hz";
}

// Channel 0 of a stereo voice plays half the spread flat; piano partials are stretched by
// sqrt(1.0004) (+0.35 cents on the fundamental). A falling cutoff near the fundamental bends its
// phase (a few cents flat), so the low voices are measured after their sweep has settled.
INSTANTIATE_TEST_SUITE_P (
    Families, TunedSounds,
    testing::Values (
        PitchCase { "PianoC", ql::synth::makeKey, 20, 0.0, 261.6256, 2, 0.1 },
        PitchCase { "PianoLowC", ql::synth::makeKey, 21, 0.0, 130.8128, 2, 0.1 },
        PitchCase { "EPiano", ql::synth::makeKey, 25, 0.0, 261.6256, 2, 0.1 },
        PitchCase { "OrganStab", ql::synth::makeKey, 26, 0.0, 130.8128, 2, 0.1 }, // the sub drawbar
        PitchCase { "Bell", ql::synth::makeKey, 27, 0.0, 523.2511, 2, 0.1 },
        PitchCase { "Marimba", ql::synth::makeKey, 28, 0.0, 329.6276, 2, 0.1 },
        PitchCase { "Kalimba", ql::synth::makeKey, 29, 0.0, 440.0, 2, 0.1 },
        PitchCase { "SynthPluck", ql::synth::makeSynth, 13, 0.0, 523.2511, 2, 0.1 },
        PitchCase { "PluckThin", ql::synth::makeSynth, 30, 0.0, 440.0 * std::pow (2.0, -0.04 / 12.0), 2, 0.1 },
        PitchCase { "AcidBlip", ql::synth::makeSynth, 32, 0.15, 110.0, 4, 0.1 }, // drive bends its phase as it decays
        PitchCase { "BassStab", ql::synth::makeSynth, 33, 0.2, 65.4064, 2, 0.1 },
        PitchCase { "SquareArp", ql::synth::makeSynth, 38, 0.0, 523.2511, 2, 0.1 },
        PitchCase { "VoxAh", ql::synth::makeVox, 15, 0.03, 220.0, 10, 0.05 }, // vibrato still shallow
        PitchCase { "VoxHum", ql::synth::makeVox, 44, 0.0, 175.0, 10, 0.05 }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (KeySounds, ChordNotesSpreadFromLeftToRightInListOrder)
{
    // "Piano Chord Minor" is A3 C4 E4 A4: A3 sits at gains 0.70 / 0.40, E4 at 0.50 / 0.60.
    const auto chord = render (ql::synth::makeKey, 22);
    const Spectrum left (slice (chord, 0.0, 8192, 0)), right (slice (chord, 0.0, 8192, 1));
    const double a3 = left.energy (215, 225) / right.energy (215, 225);
    const double e4 = left.energy (325, 335) / right.energy (325, 335);
    EXPECT_NEAR (a3, (0.7 / 0.4) * (0.7 / 0.4), 0.05 * (0.7 / 0.4) * (0.7 / 0.4));
    EXPECT_NEAR (e4, (0.5 / 0.6) * (0.5 / 0.6), 0.05 * (0.5 / 0.6) * (0.5 / 0.6));
}

TEST (KeySounds, BellKeepsItsFourthModeAndPianoCIsCentred)
{
    const Spectrum bell (slice (render (ql::synth::makeKey, 27), 0.0, 8192));
    EXPECT_NEAR (bell.strongestHz (3000.0, 8000.0), 523.2511 * 8.93, 3.0);

    const auto piano = render (ql::synth::makeKey, 20);
    ASSERT_EQ (piano.audio.getNumChannels(), 2);
    for (int i = 0; i < piano.audio.getNumSamples(); ++i)
        ASSERT_EQ (piano.audio.getSample (0, i), piano.audio.getSample (1, i)) << i;
}

TEST (SynthSounds, BrassOpensWhileOtherVoicesClose)
{
    auto lateOverEarly = [] (int id)
    {
        const auto s = render (ql::synth::makeSynth, id);
        return shareAbove (slice (s, 0.25, 4096), 1500.0) / shareAbove (slice (s, 0.0, 1024), 1500.0);
    };
    EXPECT_GT (lateOverEarly (36), 2.0); // "Brass Stab"
    EXPECT_LT (lateOverEarly (35), 0.5); // "Dub Chord"
    EXPECT_LT (lateOverEarly (30), 0.5); // "Pluck Thin"
}

TEST (SynthSounds, VoiceEndsInSilence)
{
    for (int id = 30; id <= 39; ++id)
    {
        const auto s = render (ql::synth::makeSynth, id);
        ASSERT_EQ (s.audio.getNumChannels(), 2);
        const int last = s.audio.getNumSamples() - 1;
        EXPECT_LT (std::abs (s.audio.getSample (0, last)), 1.0e-3) << id;
        EXPECT_NE (s.audio.getSample (0, last / 2), s.audio.getSample (1, last / 2)) << id;
    }
}

TEST (SynthSounds, HooverRisesHalfAnOctaveIntoItsNote)
{
    const auto s = render (ql::synth::makeSynth, 39);
    const double early = Spectrum (slice (s, 0.0, 1024)).fundamentalHz (0.3);
    const double late = Spectrum (slice (s, 0.4, 8192)).fundamentalHz (0.3);
    const double channel0 = 110.0 * std::pow (2.0, -0.15 / 12.0);
    EXPECT_NEAR (cents (late, channel0), 0.0, 5.0);
    EXPECT_LT (cents (early, channel0), -200.0);
}

TEST (VoxSounds, VowelsPutEnergyAtTheirFormants)
{
    // At 220 Hz the 4th harmonic (880 Hz) sits on the "ah" F1 of 800 Hz and the 2nd (440 Hz)
    // on the "oh" F1 of 450 Hz.
    const Spectrum ah (slice (render (ql::synth::makeVox, 15), 0.2, 8192));
    const Spectrum oh (slice (render (ql::synth::makeVox, 16), 0.2, 8192));
    EXPECT_GT (ah.energy (800, 960), ah.energy (380, 500));
    EXPECT_GT (oh.energy (380, 500), 3.0 * oh.energy (800, 960));

    // Second formants: "ee" at 2290 Hz, "uh" at 1190 Hz.
    const Spectrum ee (slice (render (ql::synth::makeVox, 40), 0.2, 8192));
    const Spectrum uh (slice (render (ql::synth::makeVox, 41), 0.2, 8192));
    EXPECT_GT (ee.energy (2100, 2500), 2.0 * ee.energy (1000, 1400));
    EXPECT_LT (uh.energy (2100, 2500), 0.1 * uh.energy (1000, 1400));
    EXPECT_NEAR (ee.strongestHz (1500, 2600), 2290.0, 40.0);
}

TEST (VoxSounds, BreathIsNoisierThanSungVowels)
{
    const double breath = shareAbove (slice (render (ql::synth::makeVox, 106), 0.2, 8192), 4000.0);
    EXPECT_GT (breath, 10.0 * shareAbove (slice (render (ql::synth::makeVox, 15), 0.2, 8192), 4000.0));
    EXPECT_GT (breath, 10.0 * shareAbove (slice (render (ql::synth::makeVox, 104), 0.5, 8192), 4000.0));
}

TEST (VoxSounds, ChopsAreSilentInTheLastThirtyPercentOfEachPeriod)
{
    const auto s = render (ql::synth::makeVox, 97); // "Vox Uh Chop": four periods of 0.15 s
    ASSERT_EQ (s.audio.getNumChannels(), 1);
    for (int chop = 0; chop < 4; ++chop)
    {
        const int gapStart = (int) ((chop * 0.15 + 0.106) * 48000.0);
        const int gapEnd = (int) ((chop * 0.15 + 0.149) * 48000.0);
        for (int i = gapStart; i < gapEnd; ++i)
            ASSERT_EQ (s.audio.getSample (0, i), 0.0f) << i;
        const auto open = slice (s, chop * 0.15 + 0.03, 2000);
        EXPECT_GT (*std::max_element (open.begin(), open.end()), 0.01) << chop;
    }
}

TEST (VoxSounds, ChoirVoicesSpreadAcrossTheStereoField)
{
    const auto s = render (ql::synth::makeVox, 103);
    ASSERT_EQ (s.audio.getNumChannels(), 2);
    double diff = 0.0, sum = 0.0;
    for (int i = 0; i < s.audio.getNumSamples(); ++i)
    {
        diff += std::abs (s.audio.getSample (0, i) - s.audio.getSample (1, i));
        sum += std::abs (s.audio.getSample (0, i) + s.audio.getSample (1, i));
    }
    EXPECT_GT (diff, 0.05 * sum);
}

TEST (FxSounds, SweepsMoveTheirSpectrumTheStatedWay)
{
    struct SweepCase { int id; double length; bool rising; };
    for (const auto& c : { SweepCase { 18, 1.2, true }, SweepCase { 60, 1.0, true }, SweepCase { 61, 1.2, false } })
    {
        const auto s = render (ql::synth::makeFx, c.id);
        const double early = shareAbove (slice (s, 0.1 * c.length, 4096), 2000.0);
        const double late = shareAbove (slice (s, 0.75 * c.length, 4096), 2000.0);
        if (c.rising)
            EXPECT_GT (late, 2.0 * early) << c.id;
        else
            EXPECT_LT (2.0 * late, early) << c.id;
        EXPECT_GT (std::max (early, late), 0.5) << c.id; // the band really reaches the highs
    }
}

TEST (FxSounds, NoiseComesFromFixedSeeds)
{
    // "Noise Hit" takes its noise from fixed per-channel seeds, never from the sound's generator.
    const auto a = render (ql::synth::makeFx, 62);
    ql::SampleData b;
    ql::synth::Frame frame (b, 62);
    frame.rng.nextInt(); // disturbing the sound's generator must change nothing
    ql::synth::makeFx (62, frame);
    ASSERT_EQ (a.audio.getNumSamples(), b.audio.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.audio.getNumSamples(); ++i)
            ASSERT_EQ (a.audio.getSample (c, i), b.audio.getSample (c, i));
}

TEST (FxSounds, ImpactIsIdenticalOnBothChannelsAndBlipIsQuantised)
{
    const auto boom = render (ql::synth::makeFx, 59);
    for (int i = 0; i < boom.audio.getNumSamples(); ++i)
        ASSERT_EQ (boom.audio.getSample (0, i), boom.audio.getSample (1, i));

    const auto blip = render (ql::synth::makeFx, 63);
    std::set<int> levels;
    for (int i = 0; i < blip.audio.getNumSamples(); ++i)
    {
        const double level = blip.audio.getSample (0, i) / (0.5 * std::exp (-i / 48000.0 / 0.03));
        const double steps = level * 4.0;
        ASSERT_NEAR (steps, std::round (steps), 1.0e-4) << i;
        levels.insert ((int) std::round (steps));
    }
    EXPECT_LE (levels.size(), 9u);
    EXPECT_GE (levels.size(), 3u);
}

} // namespace
