/*
 * Tests the LFO helpers in several groups. The first covers the division, shape, target and
 * mod-target tables, half-to-even rounding and the rate-to-division index. Next come the waveform
 * values of each shape, the split of a phase into cycle and fraction, and the lane LFO wave for
 * synced, free and ramped rates. The last groups cover Hz and rate text and the global and
 * mod-slot step functions. The lfo helper sets only on, shape, rate and sync, so the ramp tests
 * set the remaining LaneLfo fields by hand. The Hz text test installs a decimal-comma global
 * locale and restores the previous one at its end.
 */
#include "engine/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <utility>

namespace
{

TEST (Lfo, Tables)
{
    const double cycles[] = { 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16 };
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ (ql::lfoDivisions[i], cycles[i]);

    EXPECT_STREQ (ql::divisionNames[0], "1 bar");
    EXPECT_STREQ (ql::divisionNames[4], "1/8T");
    EXPECT_STREQ (ql::divisionNames[9], "1/64");
    EXPECT_STREQ (ql::lfoShapeNames[7], "Random (S&H)");
    EXPECT_STREQ (ql::lfoShapeNames[8], "Pump");
    EXPECT_STREQ (ql::lfoTargetNames[2], "Pan");
    EXPECT_STREQ (ql::modTargetNames[1], "LP (darker)");
    EXPECT_STREQ (ql::modTargetNames[12], "Reverb Decay");

    for (int t = 0; t < ql::numModTargets; ++t)
        EXPECT_EQ (ql::modTargetIsBipolar (t), t == 5 || t == 7 || t == 12) << t;
}

TEST (Lfo, DivisionIndexRoundsHalvesToEven)
{
    // Ties go to the even neighbour: 2.5 gives 2, both 3.5 and 4.5 give 4, and -0.5 gives -0.0.
    // 4.5000001 is just past the tie, so it rounds up to 5.
    for (auto [x, rounded] : { std::pair { 2.5, 2.0 }, { 3.5, 4.0 }, { 4.5, 4.0 }, { 4.5000001, 5.0 },
                               { 0.5, 0.0 }, { -0.5, -0.0 }, { -1.5, -2.0 }, { 8.49, 8.0 } })
        EXPECT_EQ (ql::roundHalfEven (x), rounded) << x;

    struct Case { float rate; int index; };
    // Every expected index equals rate times 9, rounded half to even and clamped to 0..9. For
    // example, 0.5 gives 4.5 and then 4, 0.3 gives 2.7 and then 3, and 0.95 gives 8.55 and then 9.
    // Negative rates and NaN give 0, and 3.0 clamps to 9.
    const Case cases[] = {
        { 0.0f, 0 }, { 1.0f / 3.0f, 3 }, { 0.5f, 4 }, { 5.0f / 9.0f, 5 }, { 0.95f, 9 }, { 1.0f, 9 },
        { -0.5f, 0 }, { 3.0f, 9 }, { NAN, 0 }, { 0.3f, 3 }, { 0.75f, 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ql::divisionIndex (c.rate), c.index) << c.rate;
}

TEST (Lfo, ShapeLandmarks)
{
    struct Case { int shape; double phase; float value; };
    // Each case gives a shape, a phase in [0, 1) and the value expected within 1e-6. Shape 6 steps
    // down 1, 2/3, 1/3 and 0 on quarter-cycle boundaries, and shape 8 ("Pump") climbs from 0 to 1
    // just below phase 1.
    const Case cases[] = {
        { 0, 0.0, 1.0f },   { 0, 0.25, 0.5f },  { 0, 0.5, 0.0f },
        { 1, 0.0, 1.0f },   { 1, 0.25, 0.5f },  { 1, 0.5, 0.0f },   { 1, 0.75, 0.5f },
        { 2, 0.25, 0.5f },  { 3, 0.25, 0.75f }, { 4, 0.25, 0.25f },
        { 5, 0.0, 1.0f },   { 5, 0.25, 0.5f },  { 5, 0.5, 1.0f },
        { 6, 0.0, 1.0f },   { 6, 0.2499, 1.0f }, { 6, 0.25, 2.0f / 3.0f }, { 6, 0.6, 1.0f / 3.0f }, { 6, 0.99, 0.0f },
        { 8, 0.0, 0.0f },   { 8, 0.5, 0.97068777f }, { 8, std::nextafter (1.0, 0.0), 1.0f },
        { 42, 0.5, 0.0f },  { -3, 0.0, 1.0f }, // unknown shapes are the Sine
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ql::lfoValue (c.shape, c.phase, 0), c.value, 1e-6f) << c.shape << " @ " << c.phase;

    // The soft square sits near its rails away from the edges.
    EXPECT_GT (ql::lfoValue (ql::lfoSquare, 0.0, 0), 0.9999f);
    // Phase 0.5 is the middle of the low half, so the soft square must sit below 0.0001 there,
    // mirroring the 0.9999 check at phase 0.
    EXPECT_LT (ql::lfoValue (ql::lfoSquare, 0.5, 0), 0.0001f);
}

TEST (Lfo, RandomHoldsAHashOfTheCycle)
{
    struct Case { std::int64_t cycle; int bits; };
    // Each expected value is a 16-bit number divided by 65535, so it lies in [0, 1]. All three
    // phases of a cycle must give the same value, so the output is held for the whole cycle and
    // depends only on the cycle number.
    const Case cases[] = { { 0, 17703 }, { 1, 7924 }, { 2, 64125 }, { -1, 41081 }, { 12345, 33645 },
                           { (std::int64_t) 1 << 32, 17703 } }; // only the low 32 bits count
    for (const auto& c : cases)
        for (double p : { 0.0, 0.37, 0.999 })
            EXPECT_EQ (ql::lfoValue (ql::lfoRandom, p, c.cycle), (float) c.bits / 65535.0f) << c.cycle;
}

TEST (Lfo, SplitPhase)
{
    // The phase is split by flooring: 3.25 gives cycle 3 and fraction 0.25, and -0.25 gives cycle
    // -1 and fraction 0.75, so the fraction stays non-negative.
    const auto a = ql::splitPhase (3.25);
    EXPECT_EQ (a.cycle, 3);
    EXPECT_EQ (a.frac, 0.25);

    const auto b = ql::splitPhase (-0.25);
    EXPECT_EQ (b.cycle, -1);
    EXPECT_EQ (b.frac, 0.75);

    const auto c = ql::splitPhase (-1e-20); // the fraction would round to 1
    // A fraction that would round to 1 with cycle -1 is moved to cycle 0 with fraction 0. NaN
    // below gets the same cycle 0 and fraction 0.
    EXPECT_EQ (c.cycle, 0);
    EXPECT_EQ (c.frac, 0.0);

    const auto d = ql::splitPhase (NAN);
    EXPECT_EQ (d.cycle, 0);
    EXPECT_EQ (d.frac, 0.0);
}

//==============================================================================
ql::LaneLfo lfo (int shape, float rate, bool sync)
{
    // Only on, shape, rate and sync are set. ramp, to, curve and depth keep the LaneLfo defaults,
    // which the Settings tests expect to be off, 5/9, 0 and 0.5.
    ql::LaneLfo l;
    l.on = true;
    l.shape = shape;
    l.rate = rate;
    l.sync = sync;
    return l;
}

TEST (LaneLfoWave, SyncedQuarterSineFollowsTheBeatGrid)
{
    // Rate 2/9 maps to division index 2 (2/9 x 9 = 2), whose cycle count is 1. So the sine reads 1
    // on every whole beat and 0 on every half beat, at both 97 and 140 bpm.
    const auto l = lfo (ql::lfoSine, 2.0f / 9.0f, true); // "1/4": one cycle a beat
    for (int beat = 0; beat < 32; ++beat)
    {
        EXPECT_NEAR (ql::laneLfoWave (l, beat, 97.0, 32.0), 1.0f, 1e-6f);
        EXPECT_NEAR (ql::laneLfoWave (l, beat + 0.5, 140.0, 32.0), 0.0f, 1e-6f);
    }
}

TEST (LaneLfoWave, FreeRateFollowsTempo)
{
    // 0.05 Hz at 120 bpm is 0.025 cycles a beat: a quarter cycle after 10 beats.
    const auto slow = lfo (ql::lfoSawUp, 0.0f, false);
    EXPECT_NEAR (ql::laneLfoWave (slow, 10.0, 120.0, 16.0), 0.25f, 1e-6f);
    // Halving the tempo doubles the seconds in each beat, so the same 10 beats reach phase 0.5.
    EXPECT_NEAR (ql::laneLfoWave (slow, 10.0, 60.0, 16.0), 0.5f, 1e-6f);
    // At 1 bpm a beat lasts 60 s, so 0.1 beat is 6 s, and 0.05 Hz x 6 s gives 0.3 cycles.
    EXPECT_NEAR (ql::laneLfoWave (slow, 0.1, 0.0, 16.0), 0.3f, 1e-6f); // tempo held at 1 bpm

    // 40 Hz at 120 bpm: 20 cycles a beat.
    const auto fast = lfo (ql::lfoSawUp, 1.0f, false);
    // Rate 1 gives 40 Hz, which is 20 cycles a beat at 120 bpm, so 0.01 beat covers 0.2 cycles.
    EXPECT_NEAR (ql::laneLfoWave (fast, 0.01, 120.0, 16.0), 0.2f, 1e-5f);
}

TEST (LaneLfoWave, RateRamp)
{
    // Synced from "1/4" (1 cycle a beat) to "1/8T" (3) over 16 beats.
    auto l = lfo (ql::lfoSawUp, 2.0f / 9.0f, true);
    l.ramp = true;
    l.to = 4.0f / 9.0f;

    struct Case { float curve; double beats; float value; };
    // Each expected value is the fractional part of the total cycle count in its inline sum, so
    // 2.25 cycles shows as 0.25 and 5 cycles as 0. The extra cycles follow 2 x 16 / p x (beats /
    // 16)^p, with p = 2, 4 and 4/3 for curve 0, 1 and -1.
    const Case cases[] = {
        { 0.0f, 2.0, 0.25f },  // 2 + 2 x 16 / 2 x (1/8)^2 = 2.25
        { 0.0f, 4.0, 0.0f },   // 4 + 1 = 5 cycles
        { 1.0f, 8.0, 0.5f },   // 8 + 2 x 16 / 4 x (1/2)^4 = 8.5
        { -1.0f, 8.0, 0.524406f }, // 8 + 24 x (1/2)^(4/3)
        { 0.0f, 16.0, 0.0f },  // 16 + 16 = 32 cycles at the end
    };
    for (const auto& c : cases)
    {
        l.curve = c.curve;
        EXPECT_NEAR (ql::laneLfoWave (l, c.beats, 120.0, 16.0), c.value, 1e-5f) << c.curve << " @ " << c.beats;
    }
}

TEST (LaneLfoWave, RampWithoutEffect)
{
    const auto plain = lfo (ql::lfoTriangle, 0.4f, false);

    // Three variants must match the plain LFO: a ramp whose end rate equals its start rate, to and
    // curve set while ramp stays off, and a ramp over a length of 0. Only the first is allowed a
    // 1e-5 difference.
    auto sameRate = plain;
    sameRate.ramp = true;
    sameRate.to = plain.rate;
    sameRate.curve = 0.7f;

    auto rampOff = plain;
    rampOff.to = 1.0f;
    rampOff.curve = -1.0f;

    auto noLength = plain;
    noLength.ramp = true;
    noLength.to = 1.0f;

    for (double beats = 0.0; beats < 16.0; beats += 0.37)
    {
        const float expected = ql::laneLfoWave (plain, beats, 128.0, 16.0);
        EXPECT_NEAR (ql::laneLfoWave (sameRate, beats, 128.0, 16.0), expected, 1e-5f);
        EXPECT_EQ (ql::laneLfoWave (rampOff, beats, 128.0, 16.0), expected);
        // The reference is computed with length 16, so a ramp over length 0 must give bit-for-bit
        // the unramped wave.
        EXPECT_EQ (ql::laneLfoWave (noLength, beats, 128.0, 0.0), expected);
    }
}

//==============================================================================
/** A decimal comma everywhere the C++ global locale reaches. */
struct CommaDecimal : std::numpunct<char>
{
    // Returning ',' makes number formatting that follows the global locale write 1,5 instead of
    // 1.5.
    char do_decimal_point() const override { return ','; }
};

TEST (RateTexts, HzText)
{
    // locale::global returns the locale it replaces, which is kept for the restore at the end; the
    // new locale owns the facet allocated with new. Every expected text still uses a point, so
    // hzText must not follow the C++ global locale.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimal));

    struct Case { double hz; const char* text; };
    // Values below 1 Hz get three decimals (0.020), below 10 Hz two (2.83), and below 100 Hz one
    // (40.0). From 1000 Hz the text switches to kHz with two decimals. Between 100 and 1000, 200
    // and 250 print no decimals, while 112.46826 keeps three and 999.9 keeps one.
    const Case cases[] = {
        { 999.9, "999.9 Hz" },   { 1000.0, "1.00 kHz" }, { 1500.0, "1.50 kHz" }, { 2000.0, "2.00 kHz" },
        { 0.02, "0.020 Hz" },    { 0.05, "0.050 Hz" },   { 2.828, "2.83 Hz" },   { 40.0, "40.0 Hz" },
        { 112.46826, "112.468 Hz" }, { 200.0, "200 Hz" }, { 250.0, "250 Hz" }, { 1.0, "1.00 Hz" },
        { 10.0, "10.0 Hz" },     { 100.0, "100 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ql::hzText (c.hz), juce::String (c.text)) << c.hz;

    // The EXPECTs above are non-fatal, so execution reaches this restore even when a case fails,
    // and later tests keep the previous locale.
    std::locale::global (previous);
}

TEST (RateTexts, LfoRateText)
{
    struct Case { float rate; bool sync; const char* text; };
    // Free rates follow lfoFreeHz: 0 is 0.02 Hz, 1 is 2000 Hz, 2 reads the same as 1, and 0.5 is
    // 6.32 Hz, which is 0.02 x 100000^0.5. Synced rates show a division name: 0.5 is index 4
    // ("1/8T") and 1/3 is index 3 ("1/8").
    const Case cases[] = {
        { 0.0f, false, "0.020 Hz" }, { 1.0f, false, "2.00 kHz" }, { 0.5f, false, "6.32 Hz" },
        { 2.0f, false, "2.00 kHz" }, { 0.5f, true, "1/8T" },      { 0.95f, true, "1/64" },
        { 1.0f / 3.0f, true, "1/8" }, { 0.0f, true, "1 bar" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ql::lfoRateText (c.rate, c.sync), juce::String (c.text)) << c.rate << " " << c.sync;
}

//==============================================================================
TEST (EngineLfoSteps, GlobalLfo)
{
    // The three gains fit 1 - depth x (1 - wave): 0.5 at depth 0.5 and wave 0, and 0.25 at depth 1
    // and wave 0.25. A depth of 0.001 gives exactly 1, not 0.999.
    EXPECT_EQ (ql::globalLfoVolumeGain (0.001f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (ql::globalLfoVolumeGain (0.5f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (ql::globalLfoVolumeGain (1.0f, 0.25f), 0.25f);

    double phase = 0.75;
    std::int64_t cycles = 4;
    // The step is added to the phase; the whole part goes to the cycle count and the fraction
    // stays. 0.75 + 0.5 = 1.25 leaves 0.25 and 5 cycles, then 0.25 + 2 = 2.25 leaves 0.25 and 7
    // cycles.
    ql::advanceFreeLfoPhase (phase, cycles, 0.5);
    EXPECT_DOUBLE_EQ (phase, 0.25);
    EXPECT_EQ (cycles, 5);
    ql::advanceFreeLfoPhase (phase, cycles, 2.0);
    EXPECT_DOUBLE_EQ (phase, 0.25);
    EXPECT_EQ (cycles, 7);

    // The global LFO's free range runs from 0.02 to 2000 Hz, and the lane LFO's from 0.05 to 40
    // Hz.
    EXPECT_DOUBLE_EQ (ql::lfoFreeHz (0.0f), 0.02);
    EXPECT_NEAR (ql::lfoFreeHz (1.0f), 2000.0, 1e-9);
    EXPECT_DOUBLE_EQ (ql::laneLfoFreeHz (0.0f), 0.05);
    EXPECT_NEAR (ql::laneLfoFreeHz (1.0f), 40.0, 1e-12);
}

TEST (EngineLfoSteps, ModSlots)
{
    for (float u : { 0.0f, 0.3f, 1.0f })
    {
        // A depth of 1 passes the wave value u through as the volume factor, and a depth of -1
        // turns it into 1 - u.
        EXPECT_FLOAT_EQ (ql::modVolumeFactor (1.0f, u), u);
        EXPECT_FLOAT_EQ (ql::modVolumeFactor (-1.0f, u), 1.0f - u);
    }

    ql::ModSlot slot;
    slot.on = true;
    slot.depth = 0.5f;
    slot.target = ql::modPan;
    // At wave 0 and depth 0.5, the pan target gives -0.5 while the reverb target gives 0, so the
    // two targets read the same wave differently.
    EXPECT_FLOAT_EQ (ql::modContribution (slot, 0.0f), -0.5f);
    slot.target = ql::modReverb;
    EXPECT_FLOAT_EQ (ql::modContribution (slot, 0.0f), 0.0f);

    EXPECT_TRUE (ql::modSlotActive (slot));
    // A depth of magnitude 0.0009 counts as inactive, and target 13 is rejected even at depth
    // -0.5.
    slot.depth = -0.0009f;
    EXPECT_FALSE (ql::modSlotActive (slot));
    slot.depth = -0.5f;
    slot.target = 13;
    EXPECT_FALSE (ql::modSlotActive (slot));

    // Free phase: 2000 Hz for 48 samples at 48 kHz is two cycles; past 1e6 it folds back.
    EXPECT_DOUBLE_EQ (ql::advanceModPhase (0.25, 1.0f, 48, 48000.0), 2.25);
    // Adding 2 cycles to 1e6 - 0.5 gives 1e6 + 1.5, and the expected 0.5 is that value's
    // fractional part.
    EXPECT_NEAR (ql::advanceModPhase (1.0e6 - 0.5, 1.0f, 48, 48000.0), 0.5, 1e-6);

    slot.rate = 0.5f; // 3 cycles a beat when synced
    // Rate 0.5 is division index 4 (3 cycles a beat), so a synced slot at beat 2 is at phase 6.
    // When unsynced, the free phase 0.7 is returned as given.
    EXPECT_DOUBLE_EQ (ql::modSlotPhase (slot, 2.0, 0.7), 6.0);
    slot.sync = false;
    EXPECT_DOUBLE_EQ (ql::modSlotPhase (slot, 2.0, 0.7), 0.7);
}

} // namespace
