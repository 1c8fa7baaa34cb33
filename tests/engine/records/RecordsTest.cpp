/*
 * Checks the default values of the settings records, their lookup tables, and the conversions that
 * turn raw parameter values into fields. Row holds a field name with its actual and expected
 * values as doubles, so int, bool and float fields of Settings fit in one table compared by
 * EXPECT_NEAR. The nested records, tables, conversions, Lanes and NotePattern each have their own
 * test.
 */
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

struct Row
{
    // Any arithmetic field type is static_cast to double; a bool becomes 0 or 1, which is why
    // flags such as glide are listed with 1 or 0.
    template <typename T>
    Row (const char* f, T a, double e) : field (f), actual (static_cast<double> (a)), expected (e) {}

    const char* field;
    double actual, expected;
};

TEST (Settings, DefaultsOfScalarFields)
{
    const ql::Settings s;


    // Float fields are widened to double before comparison, and the float nearest 0.55 differs
    // from the double 0.55 by about 1e-8, so the 1e-6 tolerance is needed. hitFrom 1/3 and hitTo
    // 5/9 fall on division indices 3 and 5.
    const Row rows[] = {
        { "pattern", s.pattern, 0 },        { "bars", s.bars, 8 },             { "macroMode", s.macroMode, 0 },
        { "build", s.build, 0 },            { "pitch", s.pitch, 12 },          { "pitchAmt", s.pitchAmt, 1 },
        { "glide", s.glide, 1 },            { "hp", s.hp, 0.55 },              { "lp", s.lp, 0.2 },
        { "reverb", s.reverb, 0.4 },        { "delay", s.delay, 0.1 },         { "volStart", s.volStart, -9 },
        { "gate", s.gate, 0.25 },           { "width", s.width, 0.3 },         { "widthType", s.widthType, 0 },
        { "pan", s.pan, 0 },                { "dropGap", s.dropGap, 0.5 },     { "gapTail", s.gapTail, 0 },
        { "midiOnly", s.midiOnly, 0 },      { "notesHeld", s.notesHeld, 0 },   { "noteShift", s.noteShift, 0 },
        { "out", s.out, 0 },                { "dryWet", s.dryWet, 1 },         { "lfoDepth", s.lfoDepth, 0 },
        { "lfoFrom", s.lfoFrom, 0.3 },      { "lfoTo", s.lfoTo, 0.7 },         { "lfoSync", s.lfoSync, 1 },
        { "lfoShape", s.lfoShape, 0 },      { "lfoTarget", s.lfoTarget, 0 },   { "hitFrom", s.hitFrom, 1.0 / 3.0 },
        { "hitTo", s.hitTo, 5.0 / 9.0 },    { "hitSync", s.hitSync, 1 },       { "seqOn", s.seqOn, 0 },
        { "seqMode", s.seqMode, 0 },        { "seqLen", s.seqLen, 16 },        { "swing", s.swing, 0 },
        { "swingGrid", s.swingGrid, 0 },    { "glitch", s.glitch, 0 },         { "tapeStop", s.tapeStop, 0 },
        { "endFill", s.endFill, 0 },        { "revType", s.revType, 1 },       { "revSize", s.revSize, 0.5 },
        { "revTone", s.revTone, 0.5 },      { "revPre", s.revPre, 0 },         { "echoType", s.echoType, 0 },
        { "echoTime", s.echoTime, 2 },      { "echoFb", s.echoFb, 0.15 },      { "echoTone", s.echoTone, 1 },
        { "echoHp", s.echoHp, 220 },        { "echoLp", s.echoLp, 8000 },      { "bandLow", s.bandLow, 150 },
        { "bandHigh", s.bandHigh, 2500 },   { "scOn", s.scOn, 0 },             { "scMulti", s.scMulti, 0 },
        { "scFollow", s.scFollow, 0 },      { "scLen", s.scLen, 2 },           { "input", s.input, 0 },
        { "autoGain", s.autoGain, 1 },      { "noVoices", s.noVoices, 0 },     { "rateGate", s.rateGate, 0 },
        { "gateA", s.gateA, 0.0045 },       { "gateD", s.gateD, 0.3 },         { "gateS", s.gateS, 1 },
        { "gateR", s.gateR, 0.018 },        { "inputGateMix", s.inputGateMix, 1 },
        { "voiceGateMix", s.voiceGateMix, 0 }, { "compOn", s.compOn, 1 },      { "limOn", s.limOn, 1 },
        { "compThresh", s.compThresh, -18 }, { "compRatio", s.compRatio, 3 },  { "ceiling", s.ceiling, -1 },
        { "transition", s.transition, 0 },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (row.actual, row.expected, 1e-6) << row.field;
}

TEST (Settings, DefaultsOfNestedRecords)
{
    const ql::Settings s;

    EXPECT_FLOAT_EQ (s.slots[0].level, 0.8f);
    for (int slot = 0; slot < ql::numSlots; ++slot)
    {
        const auto& t = s.slots[(size_t) slot];
        // Only slot 0 has a level by default, 0.8; every other slot starts silent at 0.
        EXPECT_EQ (t.level, slot == 0 ? 0.8f : 0.0f) << slot;
        EXPECT_EQ (t.start, 0.0f);
        EXPECT_EQ (t.length, 1.0f);
        EXPECT_EQ (t.pitch, 0.0f);
        EXPECT_FALSE (t.reverse);
        EXPECT_EQ (t.mode, 0);
        EXPECT_EQ (t.attack, 0.0f);
        // FLOAT_EQ is used for release because 0.005 has no exact float value, unlike the 0 and 1
        // fields checked with EXPECT_EQ.
        EXPECT_FLOAT_EQ (t.release, 0.005f);
        EXPECT_EQ (t.decay, 0.0f);
        EXPECT_FALSE (t.loop);
    }

    for (const auto& lfo : s.laneLfos)
    {
        EXPECT_FALSE (lfo.on);
        EXPECT_TRUE (lfo.sync);
        EXPECT_EQ (lfo.shape, 0);
        // Lane LFO and mod-slot rates default to 1/3, which is division index 3 and "1/8" when
        // synced; the ramp target defaults to 5/9, index 5.
        EXPECT_FLOAT_EQ (lfo.rate, 1.0f / 3.0f);
        EXPECT_FLOAT_EQ (lfo.depth, 0.5f);
        EXPECT_FALSE (lfo.ramp);
        EXPECT_FLOAT_EQ (lfo.to, 5.0f / 9.0f);
        EXPECT_EQ (lfo.curve, 0.0f);
    }

    for (const auto& t : s.targets)
    {
        EXPECT_FALSE (t.on);
        EXPECT_EQ (t.lo, 0.0f);
        EXPECT_EQ (t.hi, 1.0f);
    }

    for (const auto& m : s.mods)
    {
        EXPECT_FALSE (m.on);
        EXPECT_TRUE (m.sync);
        EXPECT_EQ (m.shape, 0);
        EXPECT_EQ (m.target, 0);
        EXPECT_FLOAT_EQ (m.rate, 1.0f / 3.0f);
        EXPECT_FLOAT_EQ (m.depth, 0.5f);
    }

    // The 16 steps checked here match seqLen's default of 16.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (s.seq[(size_t) i], 0);
    for (bool on : s.chopRow) EXPECT_TRUE (on);
    for (bool on : s.revBand) EXPECT_TRUE (on);
    for (bool on : s.echoBand) EXPECT_TRUE (on);
    for (bool on : s.widthBand) EXPECT_TRUE (on);
    for (float d : s.scDepth) EXPECT_EQ (d, 1.0f);
}

TEST (Tables, ValueTablesMatchTheirChoices)
{
    // Comparing whole std::array values fixes each table's length as well as its values.
    EXPECT_EQ (ql::lengthBars, (std::array<int, 6> { 1, 2, 4, 8, 16, 32 }));
    EXPECT_EQ (ql::dropGapBeats, (std::array<double, 6> { 0, 0.25, 0.5, 1, 2, 4 }));
    EXPECT_EQ (ql::tapeStopBeats, (std::array<double, 5> { 0, 1, 2, 4, 8 }));

    // Echo and sidechain times are in beats, with triplets 1/3 and 2/3 last; DOUBLE_EQ allows for
    // those thirds not being exact.
    const double echo[] = { 0.25, 0.5, 0.75, 1, 1.5, 2, 1.0 / 3.0, 2.0 / 3.0 };
    const double sc[] = { 0.25, 0.5, 1, 2, 4, 8, 1.0 / 3.0, 2.0 / 3.0 };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ (ql::echoTimeBeats[i], echo[i]) << i;
        EXPECT_DOUBLE_EQ (ql::scLengthBeats[i], sc[i]) << i;
    }

    // The 23 offsets are symmetric about 0: steps of 4 beats out to 32, and single beats from -4
    // to 4.
    const double offsets[] = { -32, -28, -24, -20, -16, -12, -8, -4, -3, -2, -1, 0,
                               1, 2, 3, 4, 8, 12, 16, 20, 24, 28, 32 };
    // ASSERT stops the test on a size mismatch, before the loop can index past either array.
    ASSERT_EQ (ql::offsetBeats.size(), std::size (offsets));
    for (size_t i = 0; i < ql::offsetBeats.size(); ++i)
        EXPECT_EQ (ql::offsetBeats[i], offsets[i]) << i;

    const char* targets[] = { "pitch", "hp", "lp", "reverb", "delay", "gate", "width", "glitch" };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (std::string (ql::transitionTargetId[i]), targets[i]);
}

TEST (Tables, LaneVocabulary)
{
    // Ids and display names disagree for some lanes: build shows as "Dry/Wet", delay as "Echo" and
    // glitch as "Chop".
    const char* ids[] = { "build", "pitch", "hp", "lp", "reverb", "delay", "vol", "gate",
                          "width", "pan", "lfoDepth", "lfoRate", "glitch", "hitRate", "bomber" };
    const char* names[] = { "Dry/Wet", "Pitch", "HP", "LP", "Reverb", "Echo", "Vol", "Gate",
                            "Width", "Pan", "LFO Depth", "LFO Rate", "Chop", "Hit Rate", "Bomber" };
    for (size_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ (std::string (ql::laneId[i]), ids[i]);
        EXPECT_EQ (std::string (ql::laneNames[i]), names[i]);
    }

    // Lanes 1..14; the tables differ only for the Bomber lane.
    const float off[] = { 0.5f, 0, 1, 0, 0, 1, 0, 0.5f, 0.5f, 1, 0, 0, 0, 1 };
    for (size_t i = 0; i < 14; ++i)
    {
        // Both tables start at lane 1, so index i is lane i + 1. Index 13 is the Bomber lane,
        // whose off value is 1 and neutral value is 0.
        EXPECT_EQ (ql::laneOffValues[i], off[i]) << "lane " << i + 1;
        EXPECT_EQ (ql::laneNeutralValues[i], i == 13 ? 0.0f : off[i]) << "lane " << i + 1;
    }

    EXPECT_EQ (std::string (ql::patternNames[0]), "Roll Accelerate");
    EXPECT_EQ (std::string (ql::patternNames[10]), "Roll & Break");
    EXPECT_EQ (std::string (ql::patternNames[22]), "Steady 3-3-2");
    EXPECT_EQ (std::string (ql::patternNames[24]), "Rate Pattern (LFO)");
}

TEST (Conversions, ClampOutOfRangeParameterValues)
{
    // The length index clamps to the six entries of lengthBars: -3 gives 1 bar, 3 gives 8 and 9
    // gives 32.
    EXPECT_EQ (ql::barsFromLengthIndex (-3), 1);
    EXPECT_EQ (ql::barsFromLengthIndex (3), 8);
    EXPECT_EQ (ql::barsFromLengthIndex (9), 32);

    // The pattern value clamps to 0..24, and NaN maps to 0.
    EXPECT_EQ (ql::patternFromValue (30.0f), 24);
    EXPECT_EQ (ql::patternFromValue (3.9f), 3);   // truncated, not rounded
    EXPECT_EQ (ql::patternFromValue (-2.0f), 0);
    EXPECT_EQ (ql::patternFromValue (std::nanf ("")), 0);

    // Index 7 clamps to the last drop gap, 4 beats, and -1 to the first tape stop, 0. seqLen
    // clamps to 1..16.
    EXPECT_EQ (ql::dropGapFromIndex (7), 4.0);
    EXPECT_EQ (ql::tapeStopFromIndex (-1), 0.0);
    EXPECT_EQ (ql::seqLenFromValue (0), 1);
    EXPECT_EQ (ql::seqLenFromValue (40), 16);

    // The decay knob's top end means no decay, not the longest one.
    EXPECT_EQ (ql::slotDecayFromKnob (9.99f), 0.0f);
    // 9.985 already counts as the top end of the knob.
    EXPECT_EQ (ql::slotDecayFromKnob (9.985f), 0.0f);
    EXPECT_FLOAT_EQ (ql::slotDecayFromKnob (2.5f), 2.5f);

    // Halves go to the even neighbour.
    EXPECT_EQ (ql::laneLfoShapeFromValue (2.5f), 2);
    EXPECT_EQ (ql::laneLfoShapeFromValue (3.5f), 4);
    // 12 clamps to shape 8, the highest lane LFO shape.
    EXPECT_EQ (ql::laneLfoShapeFromValue (12.0f), 8);
}

TEST (Conversions, BeatsPerSampleTakeATempoBelowOneBpmAsOne)
{
    // The expected values are bpm / 60 / sampleRate: 120 bpm is 2 beats a second, so 2 / 48000
    // beats a sample.
    EXPECT_DOUBLE_EQ (ql::beatsPerSample (120.0, 48000.0), 2.0 / 48000.0);
    EXPECT_DOUBLE_EQ (ql::beatsPerSample (1000.0, 44100.0), 1000.0 / 60.0 / 44100.0);
    // Tempos of 1, 0.5 and 0, negative tempos, NaN and minus infinity all compute as 1 bpm, so the
    // result stays positive and finite.
    for (const double bpm : { 1.0, 0.5, 0.0, -120.0, std::nan (""), -std::numeric_limits<double>::infinity() })
        EXPECT_DOUBLE_EQ (ql::beatsPerSample (bpm, 48000.0), 1.0 / 60.0 / 48000.0) << bpm;
}

TEST (Records, LanesStartNeutral)
{
    const ql::Lanes lanes;
    // A new Lanes marks the build lane as drawn and starts every shaper gain at 1.
    EXPECT_TRUE (lanes.drawn[ql::laneBuild]);
    for (const auto& band : lanes.shaper)
        for (float g : band)
            ASSERT_EQ (g, 1.0f);
}

TEST (Records, NotePatternLoopsEveryBarAtLeast)
{
    ql::NotePattern p;
    p.bars = 0;
    // With bars set to 0 the loop still lasts one bar of 4 beats; 2 bars loop over 8 beats.
    EXPECT_EQ (p.loopBeats(), 4.0);
    p.bars = 2;
    EXPECT_EQ (p.loopBeats(), 8.0);
}

} // namespace
