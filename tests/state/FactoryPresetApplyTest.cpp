// Applying a factory preset to the processor: what it writes, what it leaves, and that the
// processor then holds exactly the preset's converted settings and lanes.

#include "support/ProcessorTestAccess.h"
#include "ApplyTestKit.h"
#include "PresetTestKit.h"

#include "engine/LaneShapes.h"
#include "engine/Melodies.h"
#include "engine/ShaperCurves.h"
#include "state/PresetContent.h"

#include <functional>
#include <set>

using namespace applykit;

namespace
{
/** The rows a table test walks: the start-up row, rows that draw their own special lanes, both
    runs of the sequencer category, rows with and without a shaper row, and the last row. */
std::vector<int> sampleRows()
{
    std::vector<int> rows { 0, 13, 17, 19, 86, 103, 119, (int) ql::presets().size() - 1 };
    for (int i = 0; i < (int) ql::presets().size(); ++i)
        if (ql::presets()[(size_t) i].shaper > 0)
        {
            rows.push_back (i);
            break;
        }
    return rows;
}

/** The IDs a factory preset writes; `withShaper` adds the sidechain parameters of a shaper row. */
std::set<juce::String> writtenIds (bool withShaper)
{
    std::set<juce::String> ids { "pattern", "length", "pitch", "glide", "hp", "lp", "reverb", "delay", "volStart",
                                 "gate", "width", "pan", "dropGap", "endFill", "lfoDepth", "lfoFrom", "lfoTo",
                                 "lfoSync", "lfoShape", "lfoTarget", "glitch", "tapeStop", "masterOn", "hitFrom",
                                 "hitTo", "hitSync", "seqOn", "seqMode", "swing", "pitchAmt", "widthType",
                                 "mod1On", "mod2On", "mod3On", "revType", "echoType", "echoTime", "scOn" };
    for (int row = 0; row < 5; ++row)
        ids.insert ("chopRow" + juce::String (row));
    for (const auto* t : ql::transitionTargetId)
        for (const auto* prefix : { "tk_on_", "tk_lo_", "tk_hi_" })
            ids.insert (juce::String (prefix) + t);
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        const juce::String id (ql::laneId[(size_t) lane]);
        ids.insert ("on_" + id);
        for (const auto* field : { "on", "sync", "shape", "rate", "depth", "ramp", "to", "curve" })
            ids.insert ("lfo_" + id + "_" + field);
    }
    if (withShaper)
        for (const auto* id : { "scMulti", "scLen", "bandLow", "bandHigh", "scDepth0", "scDepth1", "scDepth2" })
            ids.insert (id);
    return ids;
}

void expectSameLaneLfo (const ql::LaneLfo& actual, const ql::LaneLfo& expected, int lane)
{
    EXPECT_EQ (actual.on, expected.on) << lane;
    EXPECT_EQ (actual.sync, expected.sync) << lane;
    EXPECT_EQ (actual.shape, expected.shape) << lane;
    EXPECT_NEAR (actual.rate, expected.rate, 1.0e-6f) << lane;
    EXPECT_NEAR (actual.depth, expected.depth, 1.0e-6f) << lane;
    EXPECT_EQ (actual.ramp, expected.ramp) << lane;
    EXPECT_NEAR (actual.to, expected.to, 1.0e-6f) << lane;
    EXPECT_NEAR (actual.curve, expected.curve, 1.0e-6f) << lane;
}

/** The settings the engine will render from equal the preset's converted settings, in every field
    the preset writes. The start volume is a parameter of 0.1 dB steps. */
void expectConvertedSettings (const QuillonAudioProcessor& p, const ql::Preset& preset, const ql::Settings& c)
{
    const auto s = p.makeSettings();
    constexpr float tol = 1.0e-6f;

    EXPECT_EQ (s.pattern, preset.pattern);
    EXPECT_EQ (s.bars, c.bars);
    EXPECT_EQ (s.pitch, c.pitch);
    EXPECT_EQ (s.glide, c.glide);
    for (auto field : { &ql::Settings::hp, &ql::Settings::lp, &ql::Settings::reverb, &ql::Settings::delay,
                        &ql::Settings::gate, &ql::Settings::width, &ql::Settings::lfoDepth, &ql::Settings::lfoFrom,
                        &ql::Settings::lfoTo, &ql::Settings::glitch, &ql::Settings::hitFrom, &ql::Settings::hitTo })
        EXPECT_NEAR (s.*field, c.*field, tol);
    EXPECT_NEAR (s.volStart, c.volStart, 0.051f); // half a step
    EXPECT_NEAR (s.pan, c.pan, tol);
    EXPECT_EQ (s.dropGap, c.dropGap);
    EXPECT_EQ (s.tapeStop, c.tapeStop);
    EXPECT_EQ (s.endFill, c.endFill);
    EXPECT_EQ (s.lfoSync, c.lfoSync);
    EXPECT_EQ (s.lfoShape, c.lfoShape);
    EXPECT_EQ (s.lfoTarget, c.lfoTarget);
    EXPECT_EQ (s.hitSync, c.hitSync);
    EXPECT_EQ (s.seqOn, c.seqOn);
    EXPECT_EQ (s.seq, c.seq);
    EXPECT_EQ (s.revType, c.revType);
    EXPECT_EQ (s.echoType, c.echoType);
    EXPECT_EQ (s.echoTime, c.echoTime);
    EXPECT_EQ (s.scOn, c.scOn);

    for (size_t t = 0; t < c.targets.size(); ++t)
    {
        EXPECT_EQ (s.targets[t].on, c.targets[t].on) << t;
        EXPECT_NEAR (s.targets[t].lo, c.targets[t].lo, tol) << t;
        EXPECT_NEAR (s.targets[t].hi, c.targets[t].hi, tol) << t;
    }

    for (int lane = 0; lane < ql::numLanes; ++lane)
        expectSameLaneLfo (s.laneLfos[(size_t) lane], c.laneLfos[(size_t) lane], lane);

    if (c.scOn)
    {
        EXPECT_EQ (s.scMulti, c.scMulti);
        EXPECT_EQ (s.scLen, c.scLen);
        EXPECT_EQ (s.bandLow, c.bandLow);
        EXPECT_EQ (s.bandHigh, c.bandHigh);
        for (size_t band = 0; band < 3; ++band)
            EXPECT_NEAR (s.scDepth[band], c.scDepth[band], tol);
    }

    // What every factory preset sets the same way.
    for (bool row : s.chopRow)
        EXPECT_TRUE (row);
    for (const auto& mod : s.mods)
        EXPECT_FALSE (mod.on);
    EXPECT_EQ (s.seqMode, 0);
    EXPECT_EQ (s.swing, 0.0f);
    EXPECT_EQ (s.pitchAmt, 1.0f);
    EXPECT_EQ (s.widthType, 0);
    for (float knob : { s.hp, s.lp, s.reverb, s.delay, s.width })
        EXPECT_EQ (knob, 1.0f);
}

void expectLine (const QuillonAudioProcessor& p, int lane, const std::function<float (int, float)>& expected)
{
    const auto build = line (p, ql::laneBuild);
    const auto values = line (p, lane);
    for (int i = 0; i < ql::laneResolution; ++i)
        ASSERT_NEAR (values[(size_t) i], expected (i, build[(size_t) i]), 1.0e-6f) << "lane " << lane << " point " << i;
}

float at (int i) { return (float) i / 1023.0f; }

/** Chop steps as plain numbers: five row codes and the threshold each. */
std::vector<float> stepNumbers (const ql::ChopPattern& pattern)
{
    std::vector<float> numbers;
    for (const auto& step : pattern.steps)
    {
        for (auto code : step.rows)
            numbers.push_back ((float) code);
        numbers.push_back (step.threshold);
    }
    return numbers;
}
} // namespace

//==============================================================================
TEST (FactoryPresetApply, ProcessorHoldsTheConvertedPresetAndNothingElseChanges)
{
    QuillonAudioProcessor p (Edition::instrument);

    for (int index : sampleRows())
    {
        SCOPED_TRACE (index);
        const auto& preset = ql::presets()[(size_t) index];
        const auto c = presettest::convert (preset);

        // Every parameter away from where a preset would put it, and the model part-edited.
        moveEveryParameter (p);
        ProcessorTestAccess::model (p).shaperIndex = -1;
        ProcessorTestAccess::model (p).masterShape = -1;
        ProcessorTestAccess::model (p).pointsValid.fill (true);
        const auto before = normalisedValues (p);

        p.applyFactoryPreset (index);

        expectConvertedSettings (p, preset, c.settings);

        const auto& l = *c.lanes;
        for (size_t lane = 0; lane < (size_t) ql::numLanes; ++lane)
        {
            EXPECT_EQ (line (p, (int) lane), std::vector<float> (l.curves[lane].begin(), l.curves[lane].end())) << lane;
            EXPECT_EQ (p.laneDrawn[lane].load(), l.drawn[lane]) << lane;
            EXPECT_EQ (p.laneOnRef[lane].isOn(), l.on[lane]) << lane;
            EXPECT_FALSE (p.pointsValid[lane]) << lane;
        }
        EXPECT_EQ (p.masterOnRef.isOn(), l.masterOn);
        EXPECT_EQ (p.masterShape, preset.buildShape);
        EXPECT_EQ (p.seqPatternIndex, preset.seqPattern);

        // The shaper list names the row whose curves are loaded: its own, or row 0 for none.
        const int shaperRow = preset.shaper >= 0 ? preset.shaper : 0;
        EXPECT_EQ (p.shaperIndex, shaperRow);
        std::array<std::array<float, ql::shaperResolution>, ql::numBands> curves {};
        ql::shaperCurves (shaperRow, curves);
        for (size_t band = 0; band < 3; ++band)
            for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
                ASSERT_EQ (p.shaperCurve[band][i].load(), curves[band][i]) << band << " " << i;

        // Parameters the preset does not name keep their values.
        const auto written = writtenIds (preset.shaper >= 0);
        for (const auto& [id, value] : normalisedValues (p))
            if (written.count (id) == 0)
                EXPECT_EQ (value, before.at (id)) << id;
    }
}

TEST (FactoryPresetApply, LanesFollowTheBuildLineAsConverted)
{
    QuillonAudioProcessor p (Edition::instrument);

    // Row 0: the knobbed lanes ride the build line, the reverb its own curve.
    p.applyFactoryPreset (0);
    expectLine (p, ql::laneBuild, [] (int i, float) { return ql::shapeValue (1, at (i), 8); });
    expectLine (p, ql::lanePitch, [] (int, float m) { return 0.5f + 0.5f * m; });
    expectLine (p, ql::laneVol, [] (int, float m) { return 0.04f + 0.96f * m; });
    expectLine (p, ql::laneGate, [] (int, float m) { return m; });
    expectLine (p, ql::laneReverb, [] (int i, float) { return 0.4f * ql::shapeValue (9, at (i), 8); });
    EXPECT_FALSE (p.masterOnRef.isOn());
    EXPECT_EQ (param (p, "dropGap"), 0.0f); // the record's drop gap 2 is switched off

    // Row 17: no drawn lane, so every knob is baked into its lane along the build line.
    p.applyFactoryPreset (17);
    expectLine (p, ql::lanePitch, [] (int, float m) { return 0.5f + 0.125f * m; });
    expectLine (p, ql::laneHp, [] (int, float m) { return 0.4f * m * 0.85f; });
    expectLine (p, ql::laneReverb, [] (int, float m) { return 0.3f * m; });

    // Row 19: the Chop lane drawn flat at 1 by its chop style, the gate its own curve.
    p.applyFactoryPreset (19);
    EXPECT_TRUE (p.laneDrawn[ql::laneGlitch].load());
    expectLine (p, ql::laneGlitch, [] (int, float) { return 1.0f; });
    expectLine (p, ql::laneGate, [] (int i, float) { return 0.3f + 0.7f * ql::shapeValue (23, at (i), 8); });
}

//==============================================================================
TEST (FactoryPresetApply, SoundOfTheRowOrItsCategoryPool)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.loadBuiltin (0, 5);

    struct Case
    {
        int index;
        juce::String source;
    };
    // 0: pool "Snare Rolls" position 0; 13: "Bouncing" 13 mod 7 = 6; 19: "Vocal" 19 mod 11 = 8;
    // 103: the row's own sound; 118 and 119: no sound and no pool, the slot keeps the last one.
    const Case cases[] = { { 0, "builtin:0" }, { 13, "builtin:91" }, { 19, "builtin:40" },
                           { 103, "builtin:30" }, { 118, "builtin:30" }, { 119, "builtin:30" } };

    for (const auto& k : cases)
    {
        const int slotsBefore = p.slotsCounter.load();
        p.applyFactoryPreset (k.index);
        EXPECT_EQ (p.slotSources[0], k.source) << k.index;
        EXPECT_NE (p.slotSamples[0], nullptr) << k.index;
        EXPECT_EQ (p.slotsCounter.load() > slotsBefore, k.index < 118) << k.index;
    }
}

TEST (FactoryPresetApply, SoundsLockAndTheEffectEditionKeepTheSlots)
{
    {
        QuillonAudioProcessor p (Edition::instrument);
        p.loadBuiltin (0, 5);
        const auto sample = p.slotSamples[0];
        p.setLock (2, true);

        p.applyFactoryPreset (13);
        EXPECT_EQ (p.slotSamples[0], sample);
        EXPECT_EQ (p.slotSources[0], "builtin:5");
        EXPECT_EQ (param (p, "pattern"), (float) ql::presets()[13].pattern); // the rest still applies
    }
    {
        QuillonAudioProcessor p (Edition::effect);
        const int slotsBefore = p.slotsCounter.load();
        p.applyFactoryPreset (13);
        for (int slot = 0; slot < ql::numSlots; ++slot)
        {
            EXPECT_EQ (p.slotSamples[(size_t) slot], nullptr) << slot;
            EXPECT_TRUE (p.slotSources[(size_t) slot].isEmpty()) << slot;
        }
        EXPECT_EQ (p.slotsCounter.load(), slotsBefore);

        // Everything else as in the instrument edition.
        QuillonAudioProcessor instrument (Edition::instrument);
        instrument.applyFactoryPreset (13);
        for (int lane = 0; lane < ql::numLanes; ++lane)
            EXPECT_EQ (line (p, lane), line (instrument, lane)) << lane;
        EXPECT_EQ (p.makeSettings().laneLfos[ql::lanePitch].depth, instrument.makeSettings().laneLfos[ql::lanePitch].depth);
        EXPECT_EQ (param (p, "pitch"), param (instrument, "pitch"));
    }
}

TEST (FactoryPresetApply, ChopsFromTheRowsStyleOrNone)
{
    QuillonAudioProcessor p (Edition::instrument);

    int chops = p.chopsCounter.load();
    p.applyFactoryPreset (19); // chop style 11 over 8 bars
    ASSERT_NE (p.chopPattern, nullptr);
    const auto expected = ql::presetChops (ql::presets()[19], 19);
    EXPECT_EQ (p.chopPattern->style, 11);
    EXPECT_EQ (p.chopPattern->bars, 8);
    EXPECT_EQ (stepNumbers (*p.chopPattern), stepNumbers (*expected));
    EXPECT_EQ (p.chopsCounter.load(), chops + 1);

    chops = p.chopsCounter.load();
    p.applyFactoryPreset (0); // no chop style
    EXPECT_EQ (p.chopPattern, nullptr);
    EXPECT_EQ (p.chopsCounter.load(), chops + 1);
}

TEST (FactoryPresetApply, EditedHitsAreDroppedOnlyWhenThereAreSome)
{
    QuillonAudioProcessor p (Edition::instrument);

    int hits = p.hitsCounter.load();
    p.applyFactoryPreset (3);
    EXPECT_EQ (p.hitsCounter.load(), hits);

    p.setHits ({ ql::Hit {} });
    ASSERT_NE (p.customPattern, nullptr);
    hits = p.hitsCounter.load();
    p.applyFactoryPreset (3);
    EXPECT_EQ (p.customPattern, nullptr);
    EXPECT_EQ (p.hitsCounter.load(), hits + 1);
}

TEST (FactoryPresetApply, SameIndexTwiceGivesTheSameState)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.applyFactoryPreset (19);
    const Snapshot first (p);
    const auto firstSteps = stepNumbers (*p.chopPattern);

    p.applyFactoryPreset (19);
    const Snapshot second (p);
    EXPECT_EQ (second.parameters, first.parameters);
    EXPECT_EQ (second.lines, first.lines);
    EXPECT_EQ (second.drawn, first.drawn);
    EXPECT_EQ (second.switches, first.switches);
    EXPECT_EQ (second.shaper, first.shaper);
    EXPECT_EQ (stepNumbers (*p.chopPattern), firstSteps);
}
