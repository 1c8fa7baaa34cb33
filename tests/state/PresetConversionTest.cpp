/*
 * Tests how a factory preset record becomes Settings and Lanes. legacyPresetSettings and
 * legacyPresetLanes read the record's fields, upgradeLegacyLanes moves an older lane model onto
 * the new scales, and modernisePreset adjusts the result. convert from the test kit supplies both
 * halves for a record. quietRecord and LegacyPair build inputs with every knob at rest, so each
 * case changes one field. expectLane compares a lane point by point against a function of the
 * point's index and the build line value m at that point, which expresses lanes that bake in the
 * build line.
 */
#include "PresetTestKit.h"

#include "engine/LaneShapes.h"
#include "engine/Melodies.h"
#include "engine/ShaperCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using presettest::convert;
using presettest::positionOf;

namespace
{
// Absolute tolerance for results that go through float arithmetic in the conversion.
constexpr float tol = 1.0e-6f;

/** Row 0 ("Classic Snare Roll"), the base most cases change one field of. */
ql::Preset row0()
{
    // Returns a copy, so a case may edit fields without touching the factory table.
    return ql::presets()[0];
}

/** A record that draws no lane, names no LFO and has every knob at rest. */
ql::Preset quietRecord()
{
    auto p = row0();
    p.pitchRange = 0.0f;
    p.hp = p.lp = p.reverb = p.delay = p.gate = p.width = 0.0f;
    p.volStart = 0.0f;
    // Shape 0 is the straight build line, so the build line and the position coincide unless a
    // case changes it.
    p.buildShape = 0; // Linear
    // Each curve slot names lane -1, so no slot draws; 0 and 1 are its from and to ends.
    for (auto& c : p.curves)
        c = { -1, 0, 0.0f, 1.0f };
    return p;
}

bool sameLanes (const ql::Lanes& a, const ql::Lanes& b)
{
    // Compares every lane field the conversion writes: curves, drawn and on flags, the master flag
    // and the shaper curves.
    return a.curves == b.curves && a.drawn == b.drawn && a.on == b.on && a.masterOn == b.masterOn
           && a.shaper == b.shaper;
}

void expectLane (const presettest::Converted& c, int lane, const std::function<float (int, float)>& expected,
                 float tolerance = tol)
{
    // m is read from the build lane at the same point, so an expected function can be written in
    // terms of the build line.
    for (int i = 0; i < ql::laneResolution; ++i)
    {
        const float m = c.lane (ql::laneBuild)[(size_t) i];
        ASSERT_NEAR (c.lane (lane)[(size_t) i], expected (i, m), tolerance) << "lane " << lane << " point " << i;
    }
}

void expectFlat (const presettest::Converted& c, int lane, float value)
{
    // A tolerance of 0 demands the exact value at every point.
    expectLane (c, lane, [value] (int, float) { return value; }, 0.0f);
}
} // namespace

//==============================================================================
TEST (PresetConversion, PitchRangeWidensToAnOctaveAndScalesThePitchLane)
{
    struct Case
    {
        float record;
        float range;
        bool laneOn;
    };
    // A range below 12 widens to 12, and 12.5 becomes 13. A record range of 0 or 0.005 leaves the
    // pitch lane off.
    const Case cases[] = { { 5, 12, true }, { 12, 12, true }, { 12.5f, 13, true }, { 19, 19, true },
                           { 24, 24, true }, { 0, 12, false }, { 0.005f, 12, false } };

    for (const auto& k : cases)
    {
        auto p = quietRecord();
        p.pitchRange = k.record;
        // The lane LFO slot fields are lane, shape, rate index over 9 and depth; this one puts
        // depth 0.4 on the pitch lane.
        p.laneLfos[0] = { ql::lanePitch, 0, 3, 0.4f };
        const auto c = convert (p);

        EXPECT_EQ (c.settings.pitch, k.range) << k.record;
        EXPECT_EQ (c.lanes->on[ql::lanePitch], k.laneOn) << k.record;
        // Undrawn and switched on, the pitch lane stands at 1 on the old scale: 0.5 + pitch / 2R on
        // the new one (its own LFO keeps the master line from being baked in).
        expectLane (c, ql::lanePitch, [&] (int, float) { return k.laneOn ? 0.5f + k.record / (2.0f * k.range) : 0.5f; });
        // The LFO depth is rescaled by the same factor as the lane. For record 5 and range 12, 0.4
        // × 5 / 24 ≈ 0.0833, and the lane stands at 0.5 + 5/24 ≈ 0.708.
        EXPECT_NEAR (c.settings.laneLfos[ql::lanePitch].depth, 0.4f * k.record / (2.0f * k.range), tol) << k.record;
    }
}

TEST (PresetConversion, StartVolumeMovesToTheNewScale)
{
    struct Case
    {
        float record;
        float converted;
        bool laneOn;
    };
    // The cases show division by 0.96 with a floor of -30. For example, -9 gives -9.375, while -29
    // (which would give about -30.2) and -40 both give -30. A start of 0 or -0.04 leaves the
    // volume lane off.
    const Case cases[] = { { -9, -9.375f, true }, { -29, -30, true }, { -40, -30, true },
                           { 0, 0, false }, { -0.04f, -0.04f / 0.96f, false } };

    for (const auto& k : cases)
    {
        auto p = quietRecord();
        p.volStart = k.record;
        const auto c = convert (p);
        EXPECT_FLOAT_EQ (c.settings.volStart, k.converted) << k.record;
        EXPECT_EQ (c.lanes->on[ql::laneVol], k.laneOn) << k.record;
        if (! k.laneOn)
            expectFlat (c, ql::laneVol, 1.0f); // rest value 1 on the new scale: 0.04 + 0.96
    }
}

TEST (PresetConversion, SequenceShaperAndChoices)
{
    struct SeqCase
    {
        int record, row;
        bool on;
    };
    // Record 40 reads sequencer row 32. Records 0 and -2 read row 0 and leave the sequencer off,
    // while 6 switches it on.
    for (const auto& k : { SeqCase { 0, 0, false }, SeqCase { 6, 6, true }, SeqCase { 40, 32, true },
                           SeqCase { -2, 0, false } })
    {
        auto p = row0();
        p.seqPattern = k.record;
        const auto s = ql::legacyPresetSettings (p);
        EXPECT_EQ (s.seqOn, k.on) << k.record;
        EXPECT_EQ (s.seq, ql::seqPattern (k.row)) << k.record;
    }

    // No shaper row: the sidechain stays at its defaults, the lanes still get row 0's curves.
    {
        const ql::Settings defaults;
        // None of these indexes names a shaper row, so every sidechain field checked keeps its
        // default value.
        for (int shaper : { -1, 22, 1000 })
        {
            auto p = row0();
            p.shaper = shaper;
            const auto c = convert (p);
            EXPECT_FALSE (c.settings.scOn) << shaper;
            EXPECT_EQ (c.settings.scLen, defaults.scLen);
            EXPECT_EQ (c.settings.bandLow, defaults.bandLow);
            EXPECT_EQ (c.settings.scDepth, defaults.scDepth);
        }
        std::array<std::array<float, 256>, 3> row0Curves {};
        ql::shaperCurves (0, row0Curves);
        // Even with no shaper row, the lanes carry row 0's curves, as row 0 itself converts to.
        EXPECT_EQ (convert (row0()).lanes->shaper, row0Curves);
    }
    {
        auto p = row0();
        p.shaper = 11; // "Bass Duck, Mids Breathe"
        const auto c = convert (p);
        EXPECT_TRUE (c.settings.scOn);
        EXPECT_TRUE (c.settings.scMulti);
        EXPECT_EQ (c.settings.scLen, 2);
        EXPECT_EQ (c.settings.bandLow, 140.0f);
        EXPECT_EQ (c.settings.bandHigh, 3000.0f);
        // Row 11's per-band sidechain depths come through unchanged.
        EXPECT_EQ (c.settings.scDepth, (std::array<float, 3> { 1.0f, 0.5f, 0.2f }));
        std::array<std::array<float, 256>, 3> curves {};
        ql::shaperCurves (11, curves);
        EXPECT_EQ (c.lanes->shaper, curves);
    }

    // Choice lookups; indices outside a list read its nearest entry.
    struct ChoiceCase
    {
        int length, tapeStop, dropGap;
        bool dropGapOn;
        int bars;
        double tapeBeats, gapBeats;
    };
    // Each entry gives length, tape-stop and drop-gap indexes plus the drop-gap switch, then the
    // expected bars and beats. Out-of-range indexes like -1 and 9 read the nearest entry, and a
    // switched-off drop gap gives 0 beats whatever its index.
    const ChoiceCase choices[] = { { 3, 0, 2, false, 8, 0, 0 },   { 0, 3, 2, true, 1, 4, 0.5 },
                                   { 5, 4, 5, true, 32, 8, 4 },   { 9, 7, 9, true, 32, 8, 4 },
                                   { -1, -1, -1, true, 1, 0, 0 } };
    for (const auto& k : choices)
    {
        auto p = row0();
        p.length = k.length;
        p.tapeStop = k.tapeStop;
        p.dropGap = k.dropGap;
        p.dropGapOn = k.dropGapOn;
        const auto s = ql::legacyPresetSettings (p);
        EXPECT_EQ (s.bars, k.bars) << k.length;
        EXPECT_EQ (s.tapeStop, k.tapeBeats) << k.tapeStop;
        EXPECT_EQ (s.dropGap, k.gapBeats) << k.dropGap;
    }
}

TEST (PresetConversion, SettingsTakeTheRecordsFieldsAndBomberMask)
{
    const auto& p = ql::presets()[77]; // "Stutter Pan Fill": global LFO, mask 160, chop 11
    const auto s = ql::legacyPresetSettings (p);

    EXPECT_EQ (s.pattern, 1);
    EXPECT_EQ (s.bars, 2);
    EXPECT_EQ (s.pitch, 5.0f);
    EXPECT_EQ (s.hp, 0.35f);
    EXPECT_EQ (s.volStart, -4.0f);
    EXPECT_EQ (s.gate, 0.45f);
    EXPECT_EQ (s.glitch, 0.6f);
    EXPECT_EQ (s.lfoDepth, 0.9f);
    EXPECT_EQ (s.lfoShape, 2);
    EXPECT_EQ (s.lfoTarget, 2);
    EXPECT_TRUE (s.lfoSync);
    EXPECT_EQ (s.dropGap, 0.0);
    EXPECT_EQ (s.revType, 1);

    // 160 = bits 5 and 7: gate and glitch.
    const float hi[8] = { 0.5f, 0.5f, 0.5f, 0.7f, 0.6f, 0.5f, 0.8f, 0.6f };
    // Every target gets lo 0, and its hi comes from the per-target table whether the target is on
    // or off.
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (s.targets[k].on, k == 5 || k == 7) << k;
        EXPECT_EQ (s.targets[k].lo, 0.0f) << k;
        EXPECT_EQ (s.targets[k].hi, hi[k]) << k;
    }

    // Row 86 runs its global LFO free, and row 119 leaves hits unsynced with hitTo 0.95.
    EXPECT_FALSE (ql::legacyPresetSettings (ql::presets()[86]).lfoSync); // the free-running row
    EXPECT_FALSE (ql::legacyPresetSettings (ql::presets()[119]).hitSync);
    EXPECT_EQ (ql::legacyPresetSettings (ql::presets()[119]).hitTo, 0.95f);
}

TEST (PresetConversion, LaneLfoSlotsReplaceWholeRecords)
{
    auto p = row0();
    // Slots 0 and 1 both aim at lane 3, so slot 1 replaces the whole record: shape 1 and rate 1/9
    // rather than shape 4 and 7/9.
    p.laneLfos[0] = { 3, 4, 7, 0.2f };
    p.laneLfos[1] = { 3, 1, 1, 0.45f }; // the later slot on the same lane wins
    p.laneLfos[2] = { 0, 2, 9, 0.9f };
    const auto s = ql::legacyPresetSettings (p);

    const auto& lp = s.laneLfos[3];
    EXPECT_TRUE (lp.on);
    EXPECT_TRUE (lp.sync);
    EXPECT_EQ (lp.shape, 1);
    EXPECT_EQ (lp.rate, 1.0f / 9.0f);
    EXPECT_EQ (lp.depth, 0.45f);
    EXPECT_FALSE (lp.ramp);
    EXPECT_EQ (lp.to, 0.5555556f);
    EXPECT_EQ (lp.curve, 0.0f);
    // Slot 2 puts rate index 9 on lane 0, giving 9/9 = 1.
    EXPECT_EQ (s.laneLfos[0].rate, 1.0f);
    EXPECT_TRUE (s.laneLfos[0].on);

    // A default LaneLfo gives the values that lanes no slot names must keep.
    const ql::LaneLfo untouched;
    for (int lane : { 1, 2, 4, 14 })
    {
        EXPECT_FALSE (s.laneLfos[(size_t) lane].on) << lane;
        EXPECT_EQ (s.laneLfos[(size_t) lane].rate, untouched.rate) << lane;
    }
}

TEST (PresetConversion, SlotsOutsideTheLanesChangeNothing)
{
    // Row 0 converted unchanged is the reference each out-of-range case must match.
    const auto reference = convert (row0());

    // The lanes run past both ends, including far out, so a slot naming any of them must be
    // dropped entirely.
    for (int lane : { -1, 15, 16, 1000, -7 })
    {
        auto p = row0();
        p.curves[1] = { lane, 3, 0.2f, 0.9f };
        p.curves[3] = { lane, 5, 1.0f, 0.0f };
        p.laneLfos[2] = { lane, 2, 5, 0.8f };
        const auto c = convert (p);
        EXPECT_TRUE (sameLanes (*c.lanes, *reference.lanes)) << lane;
        for (size_t k = 0; k < ql::numLanes; ++k)
            EXPECT_EQ (c.settings.laneLfos[k].on, reference.settings.laneLfos[k].on) << lane;
    }
}

TEST (PresetConversion, NonFiniteFieldsTakeTheirDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    auto p = row0();
    p.pitchRange = inf;
    p.hp = nan;
    p.volStart = -inf;
    p.width = inf;
    p.lfoFrom = nan;
    p.hitTo = inf;
    p.curves[0] = { ql::laneReverb, 9, nan, inf };
    p.curves[1] = { ql::laneGate, 3, -3.0e38f, 3.0e38f }; // finite ends whose difference overflows
    // A NaN depth on a lane LFO slot must fall back to the LaneLfo default depth.
    p.laneLfos[0] = { ql::laneHp, 0, 3, nan };

    const ql::Settings d;
    // Each non-finite field read from the record comes back as the default Settings value.
    const auto raw = ql::legacyPresetSettings (p);
    EXPECT_EQ (raw.pitch, d.pitch);
    EXPECT_EQ (raw.hp, d.hp);
    EXPECT_EQ (raw.volStart, d.volStart);
    EXPECT_EQ (raw.width, d.width);
    EXPECT_EQ (raw.lfoFrom, d.lfoFrom);
    EXPECT_EQ (raw.hitTo, d.hitTo);
    EXPECT_EQ (raw.laneLfos[ql::laneHp].depth, ql::LaneLfo {}.depth);

    // Run alone, legacyPresetLanes draws the gate curve with overflowing ends as 0 at every point.
    auto legacy = std::make_unique<ql::Lanes>();
    ql::legacyPresetLanes (p, *legacy);
    for (float v : legacy->curves[ql::laneGate])
        ASSERT_EQ (v, 0.0f);

    // After the full conversion, every point of every lane must be finite.
    const auto c = convert (p);
    for (size_t lane = 0; lane < ql::numLanes; ++lane)
        for (float v : c.lanes->curves[lane])
            ASSERT_TRUE (std::isfinite (v)) << lane;
    // The reverb curve drew from 0 to 1, the slot's empty-state ends, and was scaled by 0.4.
    expectLane (c, ql::laneReverb,
                [] (int i, float) { return 0.4f * ql::shapeValue (9, positionOf (i), 8); });

    // A pair from an older saved state with broken numbers upgrades to finite values.
    ql::Settings s;
    // Settings and lanes hold NaN, infinity and a value that overflows once divided by 0.96; the
    // two upgrade steps then run in this order.
    s.pitch = nan;
    s.volStart = 3.3e38f; // overflows on the new scale
    s.laneLfos[ql::lanePitch].depth = inf;
    auto lanes = std::make_unique<ql::Lanes>();
    lanes->curves[ql::laneBuild].fill (nan);
    lanes->curves[ql::laneVol][5] = inf;
    lanes->drawn[ql::laneVol] = true;
    ql::upgradeLegacyLanes (s, *lanes);
    ql::modernisePreset (p, s, *lanes);
    // A NaN pitch ends at 12, the narrowest range the conversion gives.
    EXPECT_EQ (s.pitch, 12.0f);
    EXPECT_TRUE (std::isfinite (s.volStart));
    EXPECT_TRUE (std::isfinite (s.laneLfos[ql::lanePitch].depth));
    for (size_t lane = 0; lane < ql::numLanes; ++lane)
        for (float v : lanes->curves[lane])
            ASSERT_TRUE (std::isfinite (v)) << lane;
}

//==============================================================================
// The upgrade on its own, as a state saved with the older lane model runs it.

namespace
{
// Holds a Settings and a heap-allocated Lanes as one input to upgradeLegacyLanes. draw fills one
// lane with a value and marks it drawn.
struct LegacyPair
{
    ql::Settings settings;
    std::unique_ptr<ql::Lanes> lanes = std::make_unique<ql::Lanes>();

    LegacyPair()
    {
        // Every knob at rest, the build line a ramp, the lanes that the upgrade keeps marked.
        auto& s = settings;
        s.pitch = 0.0f;
        s.hp = s.lp = s.reverb = s.delay = s.gate = s.width = s.lfoDepth = 0.0f;
        s.volStart = 0.0f;
        for (int i = 0; i < ql::laneResolution; ++i)
            lanes->curves[ql::laneBuild][(size_t) i] = positionOf (i);
        // Gives the LFO Rate, Glitch and Hit Rate lanes distinct fills (0.125 times the lane
        // index), so a later test can see them pass through unchanged.
        for (int lane : { ql::laneLfoRate, ql::laneGlitch, ql::laneHitRate })
            lanes->curves[(size_t) lane].fill (0.125f * (float) lane);
        lanes->drawn[ql::laneGlitch] = true;
        lanes->on[ql::laneHitRate] = true;
    }

    void draw (int lane, float value)
    {
        lanes->curves[(size_t) lane].fill (value);
        lanes->drawn[(size_t) lane] = true;
    }
};
} // namespace

TEST (LegacyLaneUpgrade, MasterLineStaysOnUnlessADrawnLaneHasItsKnob)
{
    struct Case
    {
        const char* what;
        std::function<void (LegacyPair&)> setup;
        bool masterOn;
    };
    // The cases show where the master line is lost. hp drawn with a knob of only 0.002 drops it.
    // Pitch holds at 0.01 st but drops at 0.02, and volume holds at -0.05 dB but drops at -0.06. A
    // drawn pan lane drops it with no knob at all. A drawn LFO depth lane drops it only with a
    // non-zero depth, and drawn hit-rate lanes keep it.
    const Case cases[] = {
        { "nothing drawn", [] (LegacyPair&) {}, true },
        { "knobs only", [] (LegacyPair& p) { p.settings.hp = 0.5f; p.settings.volStart = -6.0f; }, true },
        { "hp drawn, knob at rest", [] (LegacyPair& p) { p.draw (ql::laneHp, 0.3f); }, true },
        { "hp drawn with knob", [] (LegacyPair& p) { p.draw (ql::laneHp, 0.3f); p.settings.hp = 0.002f; }, false },
        { "pitch drawn, 0.01 st", [] (LegacyPair& p) { p.draw (ql::lanePitch, 0.3f); p.settings.pitch = 0.01f; }, true },
        { "pitch drawn, 0.02 st", [] (LegacyPair& p) { p.draw (ql::lanePitch, 0.3f); p.settings.pitch = 0.02f; }, false },
        { "vol drawn, -0.05 dB", [] (LegacyPair& p) { p.draw (ql::laneVol, 0.3f); p.settings.volStart = -0.05f; }, true },
        { "vol drawn, -0.06 dB", [] (LegacyPair& p) { p.draw (ql::laneVol, 0.3f); p.settings.volStart = -0.06f; }, false },
        { "width drawn with knob", [] (LegacyPair& p) { p.draw (ql::laneWidth, 0.3f); p.settings.width = 0.3f; }, false },
        { "pan drawn", [] (LegacyPair& p) { p.draw (ql::lanePan, 0.3f); }, false },
        { "LFO depth drawn, depth 0", [] (LegacyPair& p) { p.draw (ql::laneLfoDepth, 1.0f); }, true },
        { "LFO depth drawn with depth", [] (LegacyPair& p) { p.draw (ql::laneLfoDepth, 1.0f); p.settings.lfoDepth = 0.5f; }, false },
        { "chop and hit lanes drawn", [] (LegacyPair& p) { p.draw (ql::laneHitRate, 0.2f); p.settings.glitch = 1.0f; }, true },
    };

    for (const auto& k : cases)
    {
        // A fresh pair per case keeps one setup from leaking into the next.
        LegacyPair p;
        k.setup (p);
        ql::upgradeLegacyLanes (p.settings, *p.lanes);
        EXPECT_EQ (p.lanes->masterOn, k.masterOn) << k.what;
    }
}

TEST (LegacyLaneUpgrade, UndrawnLanesGetACurveAndTheirSwitchFromTheKnob)
{
    // Master line on: switched-on undrawn lanes stand at 1, the rest at their rest value.
    {
        LegacyPair p;
        // Only reverb, volume and LFO depth are off their rest values, so only those three lanes
        // in 1..10 may switch on.
        p.settings.reverb = 0.4f;
        p.settings.volStart = -9.0f;
        p.settings.lfoDepth = 0.5f;
        ql::upgradeLegacyLanes (p.settings, *p.lanes);
        const auto& l = *p.lanes;

        ASSERT_TRUE (l.masterOn);
        for (int lane = 1; lane <= 10; ++lane)
        {
            const bool on = lane == ql::laneReverb || lane == ql::laneVol || lane == ql::laneLfoDepth;
            EXPECT_EQ (l.on[(size_t) lane], on) << lane;
            EXPECT_FALSE (l.drawn[(size_t) lane]) << lane;
            // In lanes 1 to 10, only pitch and pan stand at 0.5; every other lane stands at 1, on
            // or off.
            const float expected = lane == ql::lanePitch || lane == ql::lanePan ? 0.5f : 1.0f;
            for (float v : l.curves[(size_t) lane])
                ASSERT_EQ (v, expected) << lane;
        }
        // -9 divided by 0.96 gives -9.375 on the new volume scale.
        EXPECT_EQ (p.settings.volStart, -9.375f);
    }

    // Master line off: switched-on undrawn lanes copy the build line; the drawn lane keeps its own.
    {
        LegacyPair p;
        // A drawn gate lane with its knob turns the master line off, so undrawn lanes that switch
        // on take the build line instead of 1.
        p.draw (ql::laneGate, 0.3f);
        p.settings.gate = 0.5f;
        p.settings.delay = 0.2f;
        p.settings.pitch = 6.0f;
        p.settings.laneLfos[ql::lanePitch].depth = 0.5f;
        ql::upgradeLegacyLanes (p.settings, *p.lanes);
        const auto& l = *p.lanes;

        ASSERT_FALSE (l.masterOn);
        EXPECT_TRUE (l.on[ql::laneGate]);
        EXPECT_TRUE (l.on[ql::laneDelay]);
        EXPECT_TRUE (l.on[ql::lanePitch]);
        EXPECT_FALSE (l.on[ql::laneHp]);
        for (int i = 0; i < ql::laneResolution; ++i)
        {
            const float m = positionOf (i);
            ASSERT_EQ (l.curves[ql::laneDelay][(size_t) i], m);
            ASSERT_EQ (l.curves[ql::laneGate][(size_t) i], 0.3f);
            // Pitch 6 on the new range of 12 maps to 0.5 + m × 6 / (2 × 12); at m = 1 this is
            // 0.75.
            ASSERT_NEAR (l.curves[ql::lanePitch][(size_t) i], 0.5f + m * 6.0f / 24.0f, tol);
            ASSERT_EQ (l.curves[ql::laneHp][(size_t) i], 1.0f);
            ASSERT_EQ (l.curves[ql::lanePan][(size_t) i], 0.5f);
        }
        EXPECT_EQ (p.settings.pitch, 12.0f);
        // The pitch lane LFO depth shrinks by the same factor, 6/24, as the pitch lane.
        EXPECT_FLOAT_EQ (p.settings.laneLfos[ql::lanePitch].depth, 0.5f * 6.0f / 24.0f);
    }
}

TEST (LegacyLaneUpgrade, PitchVolumeBomberAndUntouchedLanes)
{
    LegacyPair p;
    // Pitch 19 is above 12 and stays. Here a drawn pitch point v maps to 0.5 + 0.5v, so 0 gives
    // 0.5, 1 gives 1, and -1 gives 0 after clamping.
    p.settings.pitch = 19.0f;
    p.draw (ql::lanePitch, 0.0f);
    p.lanes->curves[ql::lanePitch][1] = 1.0f;
    p.lanes->curves[ql::lanePitch][2] = -1.0f; // would map below 0: clamped
    // A volume point v maps to 0.04 + 0.96v, clamped to 0.04..1, so 2 gives 1 and -1 gives 0.04.
    p.draw (ql::laneVol, 0.5f);
    p.lanes->curves[ql::laneVol][1] = 2.0f;
    p.lanes->curves[ql::laneVol][2] = -1.0f;
    // Marking BOMBER on and drawn lets the test show the upgrade switches it off, undrawn, and
    // flat at 1.
    p.lanes->on[ql::laneBomber] = true;
    p.lanes->drawn[ql::laneBomber] = true;
    // A copy taken before the upgrade, to show the build and special lanes pass through untouched.
    const auto before = std::make_unique<ql::Lanes> (*p.lanes);

    ql::upgradeLegacyLanes (p.settings, *p.lanes);
    const auto& l = *p.lanes;

    EXPECT_EQ (p.settings.pitch, 19.0f);
    EXPECT_EQ (l.curves[ql::lanePitch][0], 0.5f);
    EXPECT_EQ (l.curves[ql::lanePitch][1], 1.0f);
    EXPECT_EQ (l.curves[ql::lanePitch][2], 0.0f);
    EXPECT_NEAR (l.curves[ql::laneVol][0], 0.04f + 0.96f * 0.5f, tol);
    EXPECT_EQ (l.curves[ql::laneVol][1], 1.0f);
    EXPECT_EQ (l.curves[ql::laneVol][2], 0.04f);
    EXPECT_FALSE (l.on[ql::laneBomber]);
    EXPECT_FALSE (l.drawn[ql::laneBomber]);
    for (float v : l.curves[ql::laneBomber])
        ASSERT_EQ (v, 1.0f);

    for (int lane : { ql::laneBuild, ql::laneLfoRate, ql::laneGlitch, ql::laneHitRate })
    {
        EXPECT_EQ (l.curves[(size_t) lane], before->curves[(size_t) lane]) << lane;
        EXPECT_EQ (l.on[(size_t) lane], before->on[(size_t) lane]) << lane;
        EXPECT_EQ (l.drawn[(size_t) lane], before->drawn[(size_t) lane]) << lane;
    }
}

//==============================================================================
TEST (PresetModernise, LaneLfosThatKeepTheMasterLine)
{
    struct Case
    {
        const char* what;
        ql::Preset::Lfo lfo;
        bool drawPan;
        bool baked;
    };
    // A lane LFO keeps the master line only when it sits on the build lane or on a lane that is
    // switched on. Here reverb is off because its knob is 0, and pan is off, so those cases bake
    // like having no lane LFO.
    const Case cases[] = {
        { "no lane LFO", { -1, 0, 3, 0.5f }, false, true },
        { "Dry/Wet LFO", { ql::laneBuild, 0, 3, 0.5f }, false, false },
        { "pitch LFO, pitch on", { ql::lanePitch, 0, 3, 0.5f }, false, false },
        { "reverb LFO", { ql::laneReverb, 0, 3, 0.5f }, false, true },
        { "pan LFO, pan off", { ql::lanePan, 0, 3, 0.5f }, false, true },
    };

    for (const auto& k : cases)
    {
        auto p = quietRecord();
        p.pitchRange = 12.0f;
        p.hp = 0.5f;
        // Shape 1 makes the build line differ from the position, so baking can be told apart from
        // keeping the master line.
        p.buildShape = 1; // not a straight line, so the build line and the position differ
        p.laneLfos[0] = k.lfo;
        const auto c = convert (p);

        EXPECT_EQ (c.lanes->masterOn, ! k.baked) << k.what;
        EXPECT_EQ (c.lanes->drawn[ql::lanePitch], k.baked) << k.what;
        // The hp knob amount moves into the hp lane in every case, so the lane is drawn whether or
        // not the line is baked.
        EXPECT_TRUE (c.lanes->drawn[ql::laneHp]) << k.what; // the knob amount moved into it either way
        // hp: 1 (undrawn, on), baked to m, times max (0.5, 0.9) (lp is off), times 0.85.
        if (k.baked)
            expectLane (c, ql::laneHp, [] (int, float m) { return m * 0.9f * 0.85f; });
        else
            expectFlat (c, ql::laneHp, 0.9f * 0.85f);

        // The hit-rate lane follows the build line while the master line stays, else the position.
        expectLane (c, ql::laneHitRate, [&] (int i, float m)
        {
            // Hit rate runs from 1/3 to 5/9; at t = 0.5 it is 4/9.
            const float t = k.baked ? positionOf (i) : m;
            return 1.0f / 3.0f + (5.0f / 9.0f - 1.0f / 3.0f) * t;
        });
    }
}

TEST (PresetModernise, BOMBERFilterTargetsAndFilterModulatorsNarrow)
{
    ql::Settings s;
    // Targets 1 and 2 narrow by 0.85 whether on or off, so 0.2..1 becomes 0.17..0.85. Target 3's
    // hi is left at 1.
    s.targets[1] = { true, 0.2f, 1.0f };
    s.targets[2] = { false, 0.4f, 0.6f };
    s.targets[3] = { true, 0.2f, 1.0f };
    // Modulators aimed at targets 0 and 1 have their depth scaled by 0.85, so 0.5 becomes 0.425.
    // The one aimed at target 2 keeps 0.5.
    s.mods[0].target = 0;
    s.mods[0].depth = 1.0f;
    s.mods[1].target = 1;
    s.mods[1].depth = 0.5f;
    s.mods[2].target = 2;
    s.mods[2].depth = 0.5f;
    auto lanes = std::make_unique<ql::Lanes>();
    ql::modernisePreset (row0(), s, *lanes);

    EXPECT_FLOAT_EQ (s.targets[1].lo, 0.17f);
    EXPECT_FLOAT_EQ (s.targets[1].hi, 0.85f);
    EXPECT_FLOAT_EQ (s.targets[2].lo, 0.34f);
    EXPECT_FLOAT_EQ (s.targets[2].hi, 0.51f);
    EXPECT_EQ (s.targets[3].hi, 1.0f);
    EXPECT_FLOAT_EQ (s.mods[0].depth, 0.85f);
    EXPECT_FLOAT_EQ (s.mods[1].depth, 0.425f);
    EXPECT_EQ (s.mods[2].depth, 0.5f);
}

//==============================================================================
// Whole factory rows: the lanes each one derives from its build line.

TEST (PresetLanes, Row0GivesTheStartUpLanes)
{
    const auto c = convert (ql::presets()[0]);
    const auto& s = c.settings;
    const auto& l = *c.lanes;

    expectLane (c, ql::laneBuild, [] (int i, float) { return ql::shapeValue (1, positionOf (i), 8); }, 0.0f);
    EXPECT_FALSE (l.masterOn);
    EXPECT_EQ (s.pitch, 12.0f);
    for (float knob : { s.hp, s.lp, s.reverb, s.delay, s.width })
        EXPECT_EQ (knob, 1.0f);
    EXPECT_EQ (s.gate, 0.25f);
    // Row 0's volume start is reported as -9.375, the value that dividing -9 by 0.96 gives.
    EXPECT_EQ (s.volStart, -9.375f);

    // Reverb: its own curve (shape 9), scaled by the reverb knob 0.4.
    EXPECT_TRUE (l.on[ql::laneReverb]);
    EXPECT_TRUE (l.drawn[ql::laneReverb]);
    // Reverb keeps its own curve rather than the build line, scaled by the knob.
    expectLane (c, ql::laneReverb, [] (int i, float) { return 0.4f * ql::shapeValue (9, positionOf (i), 8); });

    // The other knobbed lanes copy the build line m, each in its own form.
    expectLane (c, ql::lanePitch, [] (int, float m) { return 0.5f + 0.5f * m; });
    // At m = 1, hp stands at 0.55 × 0.85 = 0.4675.
    expectLane (c, ql::laneHp, [] (int, float m) { return 0.55f * m * 0.85f; });
    expectLane (c, ql::laneLp, [] (int, float m) { return 1.0f - 0.85f * 0.2f * (1.0f - m); });
    // At m = 1, delay stands at 0.1 raised to 4/3, about 0.0464.
    expectLane (c, ql::laneDelay, [] (int, float m) { return std::pow (0.1f * m, 4.0f / 3.0f); });
    expectLane (c, ql::laneVol, [] (int, float m) { return 0.04f + 0.96f * m; });
    expectLane (c, ql::laneGate, [] (int, float m) { return m; });
    expectLane (c, ql::laneWidth, [] (int, float m) { return 0.5f + 0.5f * 0.3f * m; });
    // Every lane index from pitch through width must be on, so those lanes are taken to be
    // contiguous.
    for (int lane = ql::lanePitch; lane <= ql::laneWidth; ++lane)
        EXPECT_TRUE (l.on[(size_t) lane]) << lane;
    // Pitch, gate and volume stay undrawn, while hp, lp, delay and width are drawn.
    for (int lane : { ql::lanePitch, ql::laneGate, ql::laneVol })
        EXPECT_FALSE (l.drawn[(size_t) lane]) << lane;
    for (int lane : { ql::laneHp, ql::laneLp, ql::laneDelay, ql::laneWidth })
        EXPECT_TRUE (l.drawn[(size_t) lane]) << lane;

    // Off lanes and the lanes with no knob.
    EXPECT_FALSE (l.on[ql::lanePan]);
    expectFlat (c, ql::lanePan, 0.5f);
    EXPECT_FALSE (l.on[ql::laneLfoDepth]);
    expectFlat (c, ql::laneLfoDepth, 1.0f);
    EXPECT_FALSE (l.drawn[ql::laneGlitch]);
    expectFlat (c, ql::laneGlitch, 0.0f);
    expectFlat (c, ql::laneLfoRate, 0.0f);
    EXPECT_TRUE (l.drawn[ql::laneHitRate]);
    // Hit rate follows the position, not the build line, from 1/3 at the start to 5/9 at the end.
    expectLane (c, ql::laneHitRate, [] (int i, float) { return 1.0f / 3.0f + (2.0f / 9.0f) * positionOf (i); });
    EXPECT_FALSE (l.on[ql::laneBomber]);
    expectFlat (c, ql::laneBomber, 1.0f);
}

TEST (PresetLanes, RowWithoutDrawnLanesBakesTheBuildLine)
{
    // Row 17 "Bounce Pump": no curves, so every knobbed lane is the build line (shape 12) in its own form.
    const auto c = convert (ql::presets()[17]);
    const auto& l = *c.lanes;

    expectLane (c, ql::laneBuild, [] (int i, float) { return ql::shapeValue (12, positionOf (i), 8); }, 0.0f);
    EXPECT_FALSE (l.masterOn);
    expectLane (c, ql::lanePitch, [] (int, float m) { return 0.5f + 0.125f * m; });
    expectLane (c, ql::laneHp, [] (int, float m) { return 0.4f * m * 0.85f; });
    expectLane (c, ql::laneLp, [] (int, float m) { return 1.0f - 0.85f * 0.25f * (1.0f - m); });
    expectLane (c, ql::laneReverb, [] (int, float m) { return 0.3f * m; });
    expectLane (c, ql::laneDelay, [] (int, float m) { return std::pow (0.15f * m, 4.0f / 3.0f); });
    expectLane (c, ql::laneVol, [] (int, float m) { return 0.04f + 0.96f * m; });
    expectLane (c, ql::laneGate, [] (int, float m) { return m; });
    expectLane (c, ql::laneWidth, [] (int, float m) { return 0.5f + 0.15f * m; });
    // Unlike row 0, every knobbed lane here is both on and drawn.
    for (int lane = ql::lanePitch; lane <= ql::laneWidth; ++lane)
    {
        EXPECT_TRUE (l.on[(size_t) lane]) << lane;
        EXPECT_TRUE (l.drawn[(size_t) lane]) << lane;
    }
    // Matches the 0.96 divisor above applied to a start of -6.
    EXPECT_EQ (c.settings.volStart, -6.25f);
}

TEST (PresetLanes, RowsThatDrawTheirOwnSpecialLanes)
{
    // Row 19 "Vocal Stutter Lift": chop style 11 draws the Chop lane flat at 1; the gate curve
    // (shape 23 from 0.3 to 1) with the gate knob takes the master line away.
    {
        const auto c = convert (ql::presets()[19]);
        EXPECT_FALSE (c.lanes->masterOn);
        EXPECT_TRUE (c.lanes->drawn[ql::laneGlitch]);
        expectFlat (c, ql::laneGlitch, 1.0f);
        expectLane (c, ql::laneGate,
                    [] (int i, float) { return 0.3f + 0.7f * ql::shapeValue (23, positionOf (i), 8); });
        // Pitch follows the build line at 7/24 per unit of m, above the 0.5 centre.
        expectLane (c, ql::lanePitch, [] (int, float m) { return 0.5f + m * 7.0f / 24.0f; });
        EXPECT_EQ (c.settings.glitch, 0.5f);
    }

    // Row 86 "Stretch LFO 2k": LFO Depth drawn at 1 with depth 0.9, its own LFO Rate curve,
    // a free-running global LFO.
    {
        const auto c = convert (ql::presets()[86]);
        EXPECT_FALSE (c.lanes->masterOn);
        EXPECT_TRUE (c.lanes->on[ql::laneLfoDepth]);
        EXPECT_TRUE (c.lanes->drawn[ql::laneLfoDepth]);
        expectFlat (c, ql::laneLfoDepth, 1.0f);
        EXPECT_TRUE (c.lanes->drawn[ql::laneLfoRate]);
        // This curve uses 16 in place of the 8 used by the other shapes, and must match exactly.
        expectLane (c, ql::laneLfoRate, [] (int i, float) { return ql::shapeValue (26, positionOf (i), 16); }, 0.0f);
        EXPECT_FALSE (c.lanes->on[ql::laneGate]); // gate 0
        expectFlat (c, ql::laneGate, 1.0f);
        EXPECT_FALSE (c.settings.lfoSync);
    }

    // Row 119 "Rate Pattern Stretch": its drawn hit-rate curve survives, pitch 0 leaves the pitch lane off.
    {
        const auto c = convert (ql::presets()[119]);
        EXPECT_FALSE (c.lanes->masterOn); // baked
        expectLane (c, ql::laneHitRate, [] (int i, float) { return ql::shapeValue (26, positionOf (i), 16); }, 0.0f);
        EXPECT_FALSE (c.lanes->on[ql::lanePitch]);
        expectFlat (c, ql::lanePitch, 0.5f);
        // Reverb bakes the build line scaled by 0.35.
        expectLane (c, ql::laneReverb, [] (int, float m) { return 0.35f * m; });
    }
}
