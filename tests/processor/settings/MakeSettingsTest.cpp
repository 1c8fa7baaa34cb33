// The settings snapshot: which parameter feeds which field, the conversions and clamps, and the
// fields each edition sets its own way. Values are stored straight into the parameter state's
// plain values, as a restored document or a host may leave them, out-of-range ones included.

#include "support/ProcessorTestAccess.h"
#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
using Edition = QuillonAudioProcessor::Edition;
using Field = std::function<double (const ql::Settings&)>;

// NaN marks a row whose effect edition expects the instrument's value; no expected value is ever
// NaN, so the test checks it with std::isnan, because any == comparison with NaN is false.
constexpr double same = std::numeric_limits<double>::quiet_NaN(); // effect edition: as the instrument
// Stored into "pattern" to check that a NaN plain value still yields a valid table index, 0.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// One row: a parameter's plain value, how to read the field it feeds from a snapshot, and what
// each edition should read there.
struct Case
{
    // Several rows share an ID ("pattern", "gateMix") because one parameter feeds several fields,
    // or feeds them differently in each edition.
    const char* id;
    // Written straight into the raw atomic value, bypassing the parameter's range, so
    // out-of-range, fractional and NaN values reach makeSettings() as a restored state might leave
    // them.
    float value;
    // Returns the field as a double, so bool, int and float fields all compare through one
    // EXPECT_NEAR.
    Field field;
    double instrument;
    // Left at `same` unless the effect edition sets this field its own way.
    double effect = same;
};

// Casts any field type to double, so each lambda returns what Field expects.
template <typename T>
double number (T v) { return (double) v; }

// The rows are built on the first call and shared by both editions' runs. Worked example: "length"
// 2.7 truncates to index 2 and reads 4 bars; 9.0 is kept at the table's last entry, 32.
const std::vector<Case>& cases()
{
    // gateA 4.5 ms becomes 0.0045 s. s0Dec 9.99 and s3Dec 9.985 read as decay 0, the knob's top,
    // while 9.98 passes through unchanged. Lane LFO shapes 2.5 → 2 and 3.5 → 4 show rounding to
    // even.
    static const std::vector<Case> table {
        // Indexes into the engine's tables: truncated, then kept inside the table.
        { "pattern", 30.0f, [] (auto& s) { return number (s.pattern); }, 24 },
        { "pattern", -3.0f, [] (auto& s) { return number (s.pattern); }, 0 },
        { "pattern", 24.9f, [] (auto& s) { return number (s.pattern); }, 24 },
        { "pattern", nan, [] (auto& s) { return number (s.pattern); }, 0 },
        { "length", 5.0f, [] (auto& s) { return number (s.bars); }, 32 },
        { "length", 0.0f, [] (auto& s) { return number (s.bars); }, 1 },
        { "length", 2.7f, [] (auto& s) { return number (s.bars); }, 4 },
        { "length", 9.0f, [] (auto& s) { return number (s.bars); }, 32 },
        { "dropGap", 3.0f, [] (auto& s) { return s.dropGap; }, 1.0 },
        { "dropGap", 7.0f, [] (auto& s) { return s.dropGap; }, 4.0 },
        { "tapeStop", 4.0f, [] (auto& s) { return s.tapeStop; }, 8.0 },
        { "tapeStop", -2.0f, [] (auto& s) { return s.tapeStop; }, 0.0 },
        { "seqLen", 0.0f, [] (auto& s) { return number (s.seqLen); }, 1 },
        { "seqLen", 20.0f, [] (auto& s) { return number (s.seqLen); }, 16 },
        { "widthType", 9.0f, [] (auto& s) { return number (s.widthType); }, 3 },
        { "revType", 12.0f, [] (auto& s) { return number (s.revType); }, 6 },
        { "echoType", -1.0f, [] (auto& s) { return number (s.echoType); }, 0 },
        { "echoTime", 8.0f, [] (auto& s) { return number (s.echoTime); }, 7 },
        { "echoTime", 6.0f, [] (auto& s) { return number (s.echoTime); }, 6 },
        { "scLen", 100.0f, [] (auto& s) { return number (s.scLen); }, 7 },
        { "lfoShape", 11.0f, [] (auto& s) { return number (s.lfoShape); }, 8 },
        { "lfoTarget", 5.0f, [] (auto& s) { return number (s.lfoTarget); }, 2 },
        { "endFill", 9.0f, [] (auto& s) { return number (s.endFill); }, 6 },
        { "endFill", 4.0f, [] (auto& s) { return number (s.endFill); }, 4 },
        { "swingGrid", 3.0f, [] (auto& s) { return number (s.swingGrid); }, 1 },
        { "s2Mode", 4.0f, [] (auto& s) { return number (s.slots[2].mode); }, 2 },
        { "mod1Shape", 2.9f, [] (auto& s) { return number (s.mods[0].shape); }, 2 },
        { "mod2Shape", 20.0f, [] (auto& s) { return number (s.mods[1].shape); }, 8 },
        { "mod3Target", 13.0f, [] (auto& s) { return number (s.mods[2].target); }, 12 },
        { "mod1Target", 7.0f, [] (auto& s) { return number (s.mods[0].target); }, 7 },
        { "seqMode", 1.0f, [] (auto& s) { return number (s.seqMode); }, 1 },

        // Lane LFO shapes round to the nearest, halves to even.
        { "lfo_pitch_shape", 2.5f, [] (auto& s) { return number (s.laneLfos[1].shape); }, 2 },
        { "lfo_bomber_shape", 3.5f, [] (auto& s) { return number (s.laneLfos[14].shape); }, 4 },
        { "lfo_build_rate", 0.75f, [] (auto& s) { return number (s.laneLfos[0].rate); }, 0.75 },
        { "lfo_hitRate_ramp", 1.0f, [] (auto& s) { return number (s.laneLfos[13].ramp); }, 1 },
        { "lfo_lfoRate_curve", -0.5f, [] (auto& s) { return number (s.laneLfos[11].curve); }, -0.5 },

        // Slots: the first slot's legacy IDs, and the top of the decay knob meaning no decay.
        { "s0Dec", 9.99f, [] (auto& s) { return number (s.slots[0].decay); }, 0 },
        { "s3Dec", 9.985f, [] (auto& s) { return number (s.slots[3].decay); }, 0 },
        { "s1Dec", 9.98f, [] (auto& s) { return number (s.slots[1].decay); }, 9.98 },
        { "smpStart", 0.25f, [] (auto& s) { return number (s.slots[0].start); }, 0.25 },
        { "smpLength", 0.5f, [] (auto& s) { return number (s.slots[0].length); }, 0.5 },
        { "reverse", 1.0f, [] (auto& s) { return number (s.slots[0].reverse); }, 1 },
        { "s4Loop", 1.0f, [] (auto& s) { return number (s.slots[4].loop); }, 1 },
        { "s3Level", 0.5f, [] (auto& s) { return number (s.slots[3].level); }, 0.5 },
        { "s1Pitch", -7.0f, [] (auto& s) { return number (s.slots[1].pitch); }, -7 },
        { "s2Att", 0.25f, [] (auto& s) { return number (s.slots[2].attack); }, 0.25 },
        { "s4Rel", 1.5f, [] (auto& s) { return number (s.slots[4].release); }, 1.5 },

        // The hit envelope counts milliseconds; the snapshot seconds.
        { "gateA", 4.5f, [] (auto& s) { return number (s.gateA); }, 0.0045 },
        { "gateD", 300.0f, [] (auto& s) { return number (s.gateD); }, 0.3 },
        { "gateR", 18.0f, [] (auto& s) { return number (s.gateR); }, 0.018 },
        { "gateS", 0.5f, [] (auto& s) { return number (s.gateS); }, 0.5 },

        // Switches, band and BOMBER families.
        { "chopRow2", 0.0f, [] (auto& s) { return number (s.chopRow[2]); }, 0 },
        { "chopRow4", 0.0f, [] (auto& s) { return number (s.chopRow[3]); }, 1 },
        { "revBand1", 0.0f, [] (auto& s) { return number (s.revBand[1]); }, 0 },
        { "echoBand0", 0.4f, [] (auto& s) { return number (s.echoBand[0]); }, 0 },
        { "widthBand2", 0.6f, [] (auto& s) { return number (s.widthBand[2]); }, 1 },
        { "scDepth2", 0.25f, [] (auto& s) { return number (s.scDepth[2]); }, 0.25 },
        { "tk_on_reverb", 0.0f, [] (auto& s) { return number (s.targets[3].on); }, 0 },
        { "tk_hi_width", 0.3f, [] (auto& s) { return number (s.targets[6].hi); }, 0.3 },
        { "tk_lo_glitch", 0.2f, [] (auto& s) { return number (s.targets[7].lo); }, 0.2 },
        { "mod3Rate", 0.7f, [] (auto& s) { return number (s.mods[2].rate); }, 0.7 },
        { "mod2Depth", -0.5f, [] (auto& s) { return number (s.mods[1].depth); }, -0.5 },
        { "mod2On", 1.0f, [] (auto& s) { return number (s.mods[1].on); }, 1 },

        // Plain values.
        { "macroMode", 1.0f, [] (auto& s) { return number (s.macroMode); }, 1 },
        { "build", 0.3f, [] (auto& s) { return number (s.build); }, 0.3 },
        { "pitch", 24.0f, [] (auto& s) { return number (s.pitch); }, 24 },
        { "pitchAmt", 0.5f, [] (auto& s) { return number (s.pitchAmt); }, 0.5 },
        { "glide", 0.0f, [] (auto& s) { return number (s.glide); }, 0 },
        { "volStart", -20.0f, [] (auto& s) { return number (s.volStart); }, -20 },
        { "pan", -0.5f, [] (auto& s) { return number (s.pan); }, -0.5 },
        { "gapTail", 1.0f, [] (auto& s) { return number (s.gapTail); }, 1 },
        { "out", -6.0f, [] (auto& s) { return number (s.out); }, -6 },
        { "dryWet", 0.5f, [] (auto& s) { return number (s.dryWet); }, 0.5 },
        { "swing", 0.25f, [] (auto& s) { return number (s.swing); }, 0.25 },
        { "glitch", 0.5f, [] (auto& s) { return number (s.glitch); }, 0.5 },
        { "revPre", 40.0f, [] (auto& s) { return number (s.revPre); }, 40 },
        { "echoLp", 5000.0f, [] (auto& s) { return number (s.echoLp); }, 5000 },
        { "bandHigh", 3000.0f, [] (auto& s) { return number (s.bandHigh); }, 3000 },
        { "compRatio", 5.0f, [] (auto& s) { return number (s.compRatio); }, 5 },
        { "ceiling", -3.0f, [] (auto& s) { return number (s.ceiling); }, -3 },
        { "transition", 0.5f, [] (auto& s) { return number (s.transition); }, 0.5 },
        { "hitTo", 0.75f, [] (auto& s) { return number (s.hitTo); }, 0.75 },
        { "scFollow", 1.0f, [] (auto& s) { return number (s.scFollow); }, 1 },

        // The fields each edition sets its own way.
        { "midiOnly", 1.0f, [] (auto& s) { return number (s.midiOnly); }, 1, 0 },
        { "input", 1.5f, [] (auto& s) { return number (s.input); }, 0, 1.5 },
        { "gateMix", 0.6f, [] (auto& s) { return number (s.voiceGateMix); }, 0.6, 0 },
        { "gateMix", 0.6f, [] (auto& s) { return number (s.inputGateMix); }, 1, 0.6 },
        { "pattern", 24.0f, [] (auto& s) { return number (s.rateGate); }, 0, 1 },
        { "pattern", 30.0f, [] (auto& s) { return number (s.rateGate); }, 0, 1 },
        { "pattern", 23.0f, [] (auto& s) { return number (s.rateGate); }, 0, 0 },
        { "pattern", 24.0f, [] (auto& s) { return number (s.noVoices); }, 0, 1 },
        { "pattern", 24.0f, [] (auto& s) { return number (s.autoGain); }, 1, 0 },
        { "preview", 1.0f, [] (auto& s) { return number (s.notesHeld); }, 0 },
    };
    // Returned by reference to the static, so the vector is built only once.
    return table;
}

// Each test gets a new processor of the edition it is instantiated with, so stores made by one
// test never reach another.
class MakeSettings : public ::testing::TestWithParam<Edition>
{
protected:
    QuillonAudioProcessor processor { GetParam() };
};

// Names the instantiations; any edition other than effect is labelled "Instrument".
std::string editionName (const ::testing::TestParamInfo<Edition>& info)
{
    return info.param == Edition::effect ? "Effect" : "Instrument";
}

// For each row it stores the value, takes a snapshot, reads the field, then puts the old value
// back before the next row.
TEST_P (MakeSettings, EachParameterReachesItsField)
{
    const bool effect = GetParam() == Edition::effect;

    for (const auto& c : cases())
    {
        // Null for an ID the parameter state does not hold. The ASSERT ends the test there rather
        // than dereferencing it.
        auto* value = processor.apvts.getRawParameterValue (c.id);
        ASSERT_NE (value, nullptr) << c.id;

        // The restore keeps every row independent of the rows before it. Without it, the "pattern"
        // 30 row would still be in force for the rows after it. Rows such as midiOnly or preview
        // would then be read against a non-default build.
        const auto previous = value->load();
        value->store (c.value);
        const auto got = c.field (processor.makeSettings());
        value->store (previous);

        // Example: midiOnly 1 expects 1 in the instrument and 0 in the effect edition. build 0.3
        // has no effect column, so both editions expect 0.3.
        const auto wanted = effect && ! std::isnan (c.effect) ? c.effect : c.instrument;
        // The tolerance is relative above 1 and absolute below it. echoLp 5000 may be off by
        // 0.005, while gateA 0.0045 may be off by only 1e-6.
        EXPECT_NEAR (got, wanted, 1.0e-6 * std::max (1.0, std::abs (wanted))) << c.id << " = " << c.value;
    }
}

// Reads a snapshot of the untouched start-up state, with no stores before it.
TEST_P (MakeSettings, DefaultsAndTheChopLanesOwnLfo)
{
    const auto s = processor.makeSettings();
    const bool effect = GetParam() == Edition::effect;

    EXPECT_EQ (s.bars, 8);
    EXPECT_EQ (s.pattern, 0);
    EXPECT_FALSE (s.notesHeld);
    EXPECT_EQ (s.noteShift, 0.0f);
    EXPECT_EQ (s.hp, 1.0f); // the layout's default, not the engine's
    // The compressor starts on only in the instrument edition, and input gain starts at 1 only in
    // the effect edition.
    EXPECT_EQ (s.compOn, ! effect);
    EXPECT_EQ (s.input, effect ? 1.0f : 0.0f);
    EXPECT_EQ (s.slots[0].decay, 0.0f);
    // All five chop rows start enabled.
    EXPECT_EQ (s.chopRow, (std::array<bool, 5> { true, true, true, true, true }));

    // The Chop lane has no LFO parameters: it keeps what the start-up preset gave it, off and
    // synced at 1/8.
    const auto& chop = s.laneLfos[ql::laneGlitch];
    EXPECT_TRUE (chop.sync);
    EXPECT_FALSE (chop.on);
    EXPECT_FALSE (chop.ramp);
    EXPECT_EQ (chop.shape, 0);
    EXPECT_FLOAT_EQ (chop.rate, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (chop.depth, 0.5f);
    EXPECT_FLOAT_EQ (chop.to, 5.0f / 9.0f);
    EXPECT_EQ (chop.curve, 0.0f);
}

// Unlike the table, this test goes through the normalised, host-facing path, so it also covers the
// conversion from 0..1 back to plain values.
TEST_P (MakeSettings, FollowsHostChangesAndTheSequencerSteps)
{
    auto* hp = processor.apvts.getParameter ("hp");
    hp->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (processor.makeSettings().hp, 0.25f);

    auto* length = processor.apvts.getParameter ("length");
    // The plain index 1 turns into 2 bars, one step above the 1 bar that index 0 gives in the
    // table.
    length->setValueNotifyingHost (length->convertTo0to1 (1.0f));
    EXPECT_EQ (processor.makeSettings().bars, 2);

    // Writes the steps through the model directly, each with a distinct value and some negative,
    // so a shifted or unsigned copy into the snapshot would show.
    for (size_t step = 0; step < processor.seqSteps.size(); ++step)
        ProcessorTestAccess::model (processor).seqSteps[step] = (int) step - 5;
    // A single snapshot taken after all the writes must carry every step.
    const auto s = processor.makeSettings();
    for (size_t step = 0; step < s.seq.size(); ++step)
        EXPECT_EQ (s.seq[step], (int) step - 5);
}

// Runs every test above once per edition, named "Instrument" and "Effect".
INSTANTIATE_TEST_SUITE_P (Editions, MakeSettings, ::testing::Values (Edition::instrument, Edition::effect), editionName);
} // namespace
