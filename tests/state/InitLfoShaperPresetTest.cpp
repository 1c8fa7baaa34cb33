// Init, the LFO presets and the shaper presets applied to the processor.

#include "support/ProcessorTestAccess.h"
#include "ApplyTestKit.h"

#include "engine/ShaperCurves.h"
#include "state/FactoryPresets.h"

#include <climits>
#include <functional>
#include <set>

using namespace applykit;

namespace
{
/** The parameters Init leaves alone. */
std::set<juce::String> initKeepList()
{
    // Builds the set of parameters whose normalised value Init must leave exactly as it was. The
    // loops add the per-slot sample keys: slot 0 gets only the playback keys, while slots 1 to 4
    // also get Start, Length and Rev. So "s1Start" is kept, but "s0Start" is not in the set.
    std::set<juce::String> ids { "trigMode", "trigThresh", "offset", "macroMode", "preview", "midiOnly",
                                 "tempo",    "input",      "fxMode", "startBar",  "buildOn", "out",
                                 "build",    "length",     "limOn",  "ceiling",   "smpStart", "smpLength", "reverse" };
    for (const auto* key : { "Level", "Pitch", "Mode", "Att", "Rel", "Dec", "Loop" })
        ids.insert (juce::String ("s0") + key);
    for (int slot = 1; slot < 5; ++slot)
        for (const auto* key : { "Start", "Length", "Rev", "Level", "Pitch", "Mode", "Att", "Rel", "Dec", "Loop" })
            ids.insert ("s" + juce::String (slot) + key);
    return ids;
}

/** Plain value Init gives a parameter it does not merely reset: the build's effect switches off,
    and the hits on the Hit Rate lane. */
std::map<juce::String, float> initFixedValues()
{
    // These values are plain rather than normalised. The test converts each parameter's 0..1 value
    // back through its own range before comparing, so "pattern" must read 24 in the parameter's
    // own units.
    std::map<juce::String, float> values { { "pattern", 24.0f } };
    for (const auto* id : { "transition", "compOn", "scOn", "masterOn", "dropGap", "tapeStop", "endFill",
                            "lfoDepth", "glitch", "seqOn", "mod1On", "mod2On", "mod3On" })
        values[id] = 0.0f;
    // Adds one switch per entry of the transition target table, named by the "tk_on_" prefix, so
    // this list follows the table's length.
    for (const auto* t : ql::transitionTargetId)
        values[juce::String ("tk_on_") + t] = 0.0f;
    return values;
}

// Maps a normalised 0..1 value into the parameter's own range. The pointer from getParameter is
// used unchecked, so the id must name an existing parameter.
float plain (const QuillonAudioProcessor& p, const juce::String& id, float normalised)
{
    return p.apvts.getParameter (id)->convertFrom0to1 (normalised);
}

// Produces the expected per-band curves for a shaper row from the same generator, so the
// processor's table can be compared point by point; shaperCurves fills the value-initialised
// array.
std::array<std::array<float, ql::shaperResolution>, ql::numBands> curvesOf (int row)
{
    std::array<std::array<float, ql::shaperResolution>, ql::numBands> curves {};
    ql::shaperCurves (row, curves);
    return curves;
}
} // namespace

//==============================================================================
TEST (InitPreset, ResetsEverythingButTheKeepListAndSwitchesTheEffectsOff)
{
    // Both editions run the same check, so a parameter that exists in only one of them is still
    // covered.
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor p (edition);
        // Moving every parameter first makes a reset visible. A parameter left at its default
        // would otherwise pass the default check whether or not Init touched it.
        moveEveryParameter (p);
        const auto before = normalisedValues (p);
        const auto keep = initKeepList();
        const auto fixed = initFixedValues();

        p.applyInit();

        // Each parameter takes exactly one branch, tested in order. The keep list wins over the
        // fixed values, and anything in neither must return to its default.
        for (auto* parameter : p.getParameters())
        {
            // Every parameter is required to be ranged; a plain parameter fails here instead of
            // being skipped.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            const auto& id = ranged->paramID;

            if (keep.count (id) != 0)
                EXPECT_EQ (ranged->getValue(), before.at (id)) << id;
            else if (fixed.count (id) != 0)
                EXPECT_EQ (plain (p, id, ranged->getValue()), fixed.at (id)) << id;
            else // a skewed range may not give its default back to the last bit
                EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1.0e-6f) << id;
        }
    }
}

TEST (InitPreset, EveryLaneFlatAndOffWithItsLfoOff)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.applyFactoryPreset (86); // drawn special lanes, a shaper row and lane LFOs to undo
    // Shaper row 7 is applied so the test can show that Init flattens the shaper curves without
    // moving shaperIndex.
    p.applyShaperPreset (7);
    // Marking every lane's points valid beforehand lets the test see Init clear each flag.
    ProcessorTestAccess::model (p).pointsValid.fill (true);

    p.applyInit();

    // Lanes 0..14: Dry/Wet full, the knobbed lanes at their off values, LFO Rate 1/8, Chop full,
    // Hit Rate 1/16, BOMBER at zero.
    const float expected[] = { 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                               0.5f, 0.5f, 1.0f, 0.33333334f, 1.0f, 0.22222222f, 0.0f };
    // Settings are built after Init, so the lane LFOs are read in the form the processor passes
    // on.
    const auto s = p.makeSettings();

    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        const auto l = (size_t) lane;
        EXPECT_EQ (line (p, lane), std::vector<float> ((size_t) ql::laneResolution, expected[l])) << lane;
        // Init marks every lane drawn except the glitch lane, which it leaves undrawn.
        EXPECT_EQ (p.laneDrawn[l].load(), lane != ql::laneGlitch) << lane;
        EXPECT_FALSE (p.laneOnRef[l].isOn()) << lane;
        EXPECT_FALSE (p.pointsValid[l]) << lane;

        // Every lane's LFO must come back to the same record: synced, shape 0, rate 1/3, depth
        // 0.5, no ramp, to 5/9, curve 0.
        const auto& lfo = s.laneLfos[l];
        EXPECT_FALSE (lfo.on) << lane;
        EXPECT_TRUE (lfo.sync) << lane;
        EXPECT_EQ (lfo.shape, 0) << lane;
        EXPECT_FLOAT_EQ (lfo.rate, 1.0f / 3.0f) << lane;
        EXPECT_FLOAT_EQ (lfo.depth, 0.5f) << lane;
        EXPECT_FALSE (lfo.ramp) << lane;
        EXPECT_FLOAT_EQ (lfo.to, 5.0f / 9.0f) << lane;
        EXPECT_EQ (lfo.curve, 0.0f) << lane;
    }
    EXPECT_FALSE (p.masterOnRef.isOn());
    EXPECT_EQ (p.masterShape, -1);

    // Every point of every shaper band is 1 after Init. ASSERT stops at the first wrong point
    // instead of reporting every one.
    for (const auto& band : p.shaperCurve)
        for (const auto& v : band)
            ASSERT_EQ (v.load(), 1.0f);
    EXPECT_EQ (p.shaperIndex, 7); // the list keeps its row; only a switch or an edit moves it

    // Init also clears the chop pattern, returns the sequencer to pattern 0 and sets each step to
    // 0.
    EXPECT_EQ (p.chopPattern, nullptr);
    EXPECT_EQ (p.seqPatternIndex, 0);
    for (const auto& step : p.seqSteps)
        EXPECT_EQ (step.load(), 0);
}

TEST (InitPreset, KeepsTheSlotsAndDropsEditedHitsOnlyWhenThereAreSome)
{
    QuillonAudioProcessor p (Edition::instrument);
    // Loads builtin sound 12 into slot 1; the source string checked below records that choice.
    p.loadBuiltin (1, 12);
    const auto slot0 = p.slotSamples[0], slot1 = p.slotSamples[1];

    // With no edited hits, Init must not publish a hit update, so the counter must read the same
    // before and after.
    int hits = p.hitsCounter.load();
    p.applyInit();
    EXPECT_EQ (p.hitsCounter.load(), hits);
    EXPECT_EQ (p.slotSamples[0], slot0);
    EXPECT_EQ (p.slotSamples[1], slot1);
    EXPECT_EQ (p.slotSources[1], "builtin:12");

    // One default hit makes the hit list non-empty. The next Init must then clear customPattern
    // and bump the counter by exactly one.
    p.setHits ({ ql::Hit {} });
    hits = p.hitsCounter.load();
    p.applyInit();
    EXPECT_EQ (p.customPattern, nullptr);
    EXPECT_EQ (p.hitsCounter.load(), hits + 1);
}

//==============================================================================
TEST (LfoPresets, GlobalLfoTakesTheRowAtOneRateAndTheDepthLaneIsHeard)
{
    const auto& rows = ql::lfoPresets();

    for (int index = 0; index < (int) rows.size(); ++index)
    {
        SCOPED_TRACE (index);
        const auto& row = rows[(size_t) index];
        // A fresh processor per row keeps one row's changes from leaking into the next.
        QuillonAudioProcessor p (Edition::instrument);
        // The rate lane at 0.25 and the depth lane at 0.3 with shape 4 form a state the preset
        // must overwrite. The 0.25 also shows which rows leave the rate lane alone.
        fillLine (p, ql::laneLfoRate, 0.25f);
        fillLine (p, ql::laneLfoDepth, 0.3f);
        ProcessorTestAccess::model (p).laneShape[ql::laneLfoDepth] = 4;
        // Read before the apply, so the test can prove the preset publishes exactly one lane
        // update.
        const int lanes = p.lanesCounter.load();

        // Lane -1 selects the global LFO rather than a lane LFO.
        p.applyLfoPreset (-1, index);

        // A synced row stores its rate as a step index over 9, so rateIndex 3 gives 3/9 ≈ 0.333. A
        // free row's freeRate is used directly.
        const float rate = row.sync ? (float) row.rateIndex / 9.0f : row.freeRate;
        EXPECT_EQ (param (p, "lfoShape"), (float) row.shape);
        EXPECT_EQ (param (p, "lfoSync"), row.sync ? 1.0f : 0.0f);
        EXPECT_NEAR (param (p, "lfoDepth"), row.depth, 1.0e-6f);
        EXPECT_NEAR (param (p, "lfoFrom"), rate, 1.0e-6f);
        // From and To are equal, so the global LFO runs at a single rate with no sweep between
        // two.
        EXPECT_EQ (param (p, "lfoFrom"), param (p, "lfoTo"));
        // Rounding the normalised rate times 9 must recover the row's index exactly.
        if (row.sync)
            EXPECT_EQ (std::lround (param (p, "lfoFrom") * 9.0f), row.rateIndex);

        // The LFO Rate lane is drawn only by the stretch row; otherwise its values stay as they were.
        const auto rateLane = line (p, ql::laneLfoRate);
        EXPECT_EQ (p.laneDrawn[ql::laneLfoRate].load(), row.stretch);
        if (row.stretch)
        {
            EXPECT_EQ (rateLane[0], 0.0f);
            EXPECT_NEAR (rateLane[512], 1.0f, 0.01f);                    // the middle
            // Maps a position in 0..1 to the nearest of points 0..1023, so the lane is taken to
            // hold at least 1024 points.
            const auto at = [&rateLane] (double x) { return rateLane[(size_t) std::lround (x * 1023)]; };
            EXPECT_NEAR (at (0.25), 0.5f, 0.002f);                           // the rise
            EXPECT_NEAR (at (0.56), 0.97f, 0.002f);                          // down into the dip
            EXPECT_NEAR (at (0.62), 0.94f, 0.002f);                          // its bottom
            EXPECT_NEAR (at (0.685), 0.97f, 0.002f);                         // and back up
            // From position 0.75 onward (index 768, the ceiling of 767.25), every point must be
            // exactly 1.
            for (size_t i = (size_t) std::ceil (0.75 * 1023); i < rateLane.size(); ++i)
                ASSERT_EQ (rateLane[i], 1.0f) << i;
        }
        else
        {
            EXPECT_EQ (rateLane, std::vector<float> ((size_t) ql::laneResolution, 0.25f));
        }

        // Whatever the row, the depth lane ends switched on, drawn, flat at 1 and with shape -1.
        EXPECT_TRUE (p.laneOnRef[ql::laneLfoDepth].isOn());
        EXPECT_TRUE (p.laneDrawn[ql::laneLfoDepth].load());
        EXPECT_EQ (line (p, ql::laneLfoDepth), std::vector<float> ((size_t) ql::laneResolution, 1.0f));
        EXPECT_EQ (p.laneShape[ql::laneLfoDepth], -1);
        EXPECT_EQ (p.lanesCounter.load(), lanes + 1);
    }

    // Exactly one row stretches; the branch above relies on only that row drawing the rate lane.
    EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const ql::LfoPreset& r) { return r.stretch; }), 1);
}

TEST (LfoPresets, DepthLaneIsSwitchedOnAndItsKnobWokenOnlyWhenOff)
{
    QuillonAudioProcessor p (Edition::instrument);
    // Switches the depth lane off directly, setting up the case in which the preset must turn it
    // on.
    ProcessorTestAccess::model (p).laneOnRef[ql::laneLfoDepth].set (0.0f);
    int touched = 0;
    auto* depthSwitch = p.apvts.getParameter ("on_lfoDepth");
    // Counts value changes on the depth switch, so the test can see how many times a preset writes
    // it.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int& n;
        explicit Counter (int& count) : n (count) {}
        void parameterValueChanged (int, float) override { ++n; }
        void parameterGestureChanged (int, bool) override {}
    } counter (touched);
    depthSwitch->addListener (&counter);

    // The first preset finds the switch off, so it must write it exactly once.
    p.applyLfoPreset (-1, 0);
    EXPECT_TRUE (p.laneOnRef[ql::laneLfoDepth].isOn());
    EXPECT_EQ (touched, 1);

    // With the depth lane filled at 0.2, the second preset must still redraw it at 1 while leaving
    // the switch alone.
    fillLine (p, ql::laneLfoDepth, 0.2f);
    p.applyLfoPreset (-1, 1);
    EXPECT_EQ (touched, 1); // already on: the switch is not written again
    EXPECT_EQ (line (p, ql::laneLfoDepth), std::vector<float> ((size_t) ql::laneResolution, 1.0f));

    // The parameter keeps a raw pointer to the listener, so it must be removed before the local
    // counter goes out of scope.
    depthSwitch->removeListener (&counter);
}

TEST (LfoPresets, LaneLfoTakesTheRowAndLeavesTheGlobalLfo)
{
    const auto& rows = ql::lfoPresets();
    // One processor serves every row, so each row is applied over the previous row's result;
    // global and before are re-read on each pass.
    QuillonAudioProcessor p (Edition::instrument);

    for (int index = 0; index < (int) rows.size(); ++index)
    {
        const auto& row = rows[(size_t) index];
        const auto global = normalisedValues (p);
        const auto before = p.makeSettings().laneLfos;

        p.applyLfoPreset (ql::laneLp, index);

        const auto s = p.makeSettings();
        const auto& lfo = s.laneLfos[ql::laneLp];
        EXPECT_TRUE (lfo.on) << index;
        EXPECT_EQ (lfo.sync, row.sync) << index;
        EXPECT_EQ (lfo.shape, row.shape) << index;
        // The same rate rule as for the global LFO: rateIndex over 9 when synced, freeRate
        // otherwise.
        EXPECT_NEAR (lfo.rate, row.sync ? (float) row.rateIndex / 9.0f : row.freeRate, 1.0e-6f) << index;
        EXPECT_NEAR (lfo.depth, row.depth, 1.0e-6f) << index;
        EXPECT_FALSE (lfo.ramp) << index;
        EXPECT_FLOAT_EQ (lfo.to, 0.5555556f) << index;
        EXPECT_EQ (lfo.curve, 0.0f) << index;

        // None of the global LFO parameters, nor the depth lane's switch, may move when a lane LFO
        // preset is applied.
        for (const auto* id : { "lfoShape", "lfoSync", "lfoDepth", "lfoFrom", "lfoTo", "on_lfoDepth" })
            EXPECT_EQ (normalisedValues (p).at (id), global.at (id)) << index << " " << id;
        // Only the target lane's on flag may change; every other lane keeps the flag it had before
        // this row.
        for (int lane = 0; lane < ql::numLanes; ++lane)
            if (lane != ql::laneLp)
                EXPECT_EQ (s.laneLfos[(size_t) lane].on, before[(size_t) lane].on) << lane;
    }
}

//==============================================================================
TEST (ShaperPresets, EachRowSetsItsCurvesAndSidechainParameters)
{
    const auto& rows = ql::shaperPresets();
    QuillonAudioProcessor p (Edition::instrument);

    // Rows run from last to first, so each row is applied over the one after it in the table.
    for (int index = (int) rows.size() - 1; index >= 0; --index)
    {
        SCOPED_TRACE (index);
        const auto& row = rows[(size_t) index];
        const int lanes = p.lanesCounter.load();

        p.applyShaperPreset (index);

        const auto curves = curvesOf (index);
        // Only the first three bands are compared against the generated curves.
        for (size_t band = 0; band < 3; ++band)
            for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
                ASSERT_EQ (p.shaperCurve[band][i].load(), curves[band][i]) << band << " " << i;

        const auto s = p.makeSettings();
        // Every shaper row switches the sidechain on. Its length, band edges and per-band depths
        // come straight from the row.
        EXPECT_TRUE (s.scOn);
        EXPECT_EQ (s.scMulti, row.multi);
        EXPECT_EQ (s.scLen, row.scLen);
        EXPECT_EQ (s.bandLow, row.bandLow);
        EXPECT_EQ (s.bandHigh, row.bandHigh);
        for (size_t band = 0; band < 3; ++band)
            EXPECT_NEAR (s.scDepth[band], row.depth[band], 1.0e-6f) << band;
        EXPECT_EQ (p.shaperIndex, index);
        // Each shaper preset publishes exactly one lane update.
        EXPECT_EQ (p.lanesCounter.load(), lanes + 1);
    }
}

//==============================================================================
TEST (PresetIndexes, OutsideTheirTablesChangeNothing)
{
    QuillonAudioProcessor p (Edition::instrument);
    // Factory preset 5 and shaper row 21 give a non-default state, so any change made by a call
    // that should do nothing would show in the snapshot.
    p.applyFactoryPreset (5);
    p.applyShaperPreset (21);
    ProcessorTestAccess::model (p).laneOnRef[ql::laneLfoDepth].set (0.0f); // a global LFO preset would switch it on
    const Snapshot before (p);

    struct Operation
    {
        const char* name;
        int rows;
        std::function<void (int)> apply;
    };
    // Each operation carries its table's size, so the loop can try the first index past the end.
    const Operation operations[] = {
        { "factory", (int) ql::presets().size(), [&p] (int i) { p.applyFactoryPreset (i); } },
        { "shaper", (int) ql::shaperPresets().size(), [&p] (int i) { p.applyShaperPreset (i); } },
        { "global LFO", (int) ql::lfoPresets().size(), [&p] (int i) { p.applyLfoPreset (-1, i); } },
        { "lane 0 LFO", (int) ql::lfoPresets().size(), [&p] (int i) { p.applyLfoPreset (0, i); } },
        { "lane 14 LFO", (int) ql::lfoPresets().size(), [&p] (int i) { p.applyLfoPreset (14, i); } },
        // A row that exists, for lanes that do not.
        { "lane 15 LFO", 1, [&p] (int) { p.applyLfoPreset (15, 0); } },
        { "lane INT_MAX LFO", 1, [&p] (int) { p.applyLfoPreset (INT_MAX, 0); } },
    };

    for (const auto& op : operations)
        for (int index : { -1, op.rows, INT_MIN, INT_MAX })
        {
            op.apply (index);
            EXPECT_TRUE (Snapshot (p) == before) << op.name << " " << index;
        }

    // shaperIndex is checked separately: every rejected call must leave it at 21.
    EXPECT_EQ (p.shaperIndex, 21);
}
