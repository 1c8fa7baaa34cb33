// What a host gets from constructing either edition: the start-up preset (row 1) applied as
// choosing it does, knobs and lanes alike, the default melody in both engines, built-in sound 0 in
// the instrument's first slot, and every parameter the audio side reads resolved once.

#include "support/ProcessorTestAccess.h"
#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"
#include "support/EngineTestAccess.h"

#include "engine/LaneShapes.h"
#include "engine/Melodies.h"
#include "engine/ShaperCurves.h"
#include "engine/sounds/Builtins.h"
#include "state/FactoryPresets.h"
#include "state/PresetConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

class Construction : public ::testing::TestWithParam<Edition>
{
protected:
    QuillonAudioProcessor processor { GetParam() };

    // Looks up a parameter by ID and records a failure naming that ID when the tree has none. It
    // returns a reference so callers can read or convert through it directly.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Maps the normalised value back to its plain range, so a switch reads 0 or 1 and a choice
    // reads its index rather than a fraction.
    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
};

// Gives the instances readable suffixes, so failures show as Editions/Construction.X/Effect
// instead of a numeric index.
std::string editionName (const ::testing::TestParamInfo<Edition>& info)
{
    return info.param == Edition::effect ? "Effect" : "Instrument";
}

/** The build line of the start-up preset: shape 1 over 8 bars. */
float buildLine (int i)
{
    // Point i sits at position i/1023, so point 0 is the start of the line and point 1023 its end.
    return ql::shapeValue (1, (float) i / 1023.0f, 8);
}

TEST_P (Construction, EveryParameterTheAudioSideReadsIsResolved)
{
    // Any unresolved IDs are joined into the failure message, so the report names every missing
    // one at once.
    EXPECT_TRUE (processor.getMissingParameterIds().isEmpty())
        << processor.getMissingParameterIds().joinIntoString (", ");
}

TEST_P (Construction, LanesAreThoseOfTheStartupPreset)
{
    constexpr float tolerance = 1.0e-6f;

    // Checking every 31st point covers the whole lane from start to end while keeping the trace
    // short. SCOPED_TRACE tags each failure with its point.
    for (int i = 0; i < ql::laneResolution; i += 31)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        const auto m = buildLine (i);
        // Reads the atomic value of lane l at the current point.
        const auto lane = [this, i] (int l) { return processor.laneCurve[(size_t) l][(size_t) i].load(); };

        EXPECT_NEAR (lane (ql::laneBuild), m, tolerance);
        EXPECT_NEAR (lane (ql::lanePitch), 0.5f + 0.5f * m, tolerance);          // 12 of 24 semitones
        // These lanes are all derived from the one build value m. For example, at m = 0.5 the HP
        // lane is 0.55 * 0.85 * 0.5 = 0.23375, LP is 1 - 0.17 * 0.5 = 0.915, Vol is 0.04 + 0.48 =
        // 0.52 and Width is 0.575.
        EXPECT_NEAR (lane (ql::laneHp), 0.55f * 0.85f * m, tolerance);
        EXPECT_NEAR (lane (ql::laneLp), 1.0f - 0.85f * 0.2f * (1.0f - m), tolerance);
        EXPECT_NEAR (lane (ql::laneReverb), 0.4f * ql::shapeValue (9, (float) i / 1023.0f, 8), tolerance);
        EXPECT_NEAR (lane (ql::laneDelay), std::pow (0.1f * m, 4.0f / 3.0f), tolerance);
        EXPECT_NEAR (lane (ql::laneVol), 0.04f + 0.96f * m, tolerance);
        EXPECT_NEAR (lane (ql::laneGate), m, tolerance);
        EXPECT_NEAR (lane (ql::laneWidth), 0.5f + 0.5f * 0.3f * m, tolerance);
        EXPECT_EQ (lane (ql::lanePan), 0.5f);
        EXPECT_EQ (lane (ql::laneLfoDepth), 1.0f);
        // Hit rate does not follow the build line. It rises linearly with position, from 3/9 at
        // point 0 to 5/9 at point 1023.
        EXPECT_NEAR (lane (ql::laneHitRate), 3.0f / 9.0f + 2.0f / 9.0f * (float) i / 1023.0f, tolerance);
        EXPECT_EQ (lane (ql::laneBomber), 1.0f);
    }

    // Only these lanes count as drawn. Every other lane, the build lane included, must report not
    // drawn; count() turns membership into a bool.
    const std::set<int> drawn { ql::laneHp, ql::laneLp, ql::laneReverb, ql::laneDelay, ql::laneWidth, ql::laneHitRate };
    for (int lane = 0; lane < ql::numLanes; ++lane)
        EXPECT_EQ (processor.laneDrawn[(size_t) lane].load(), drawn.count (lane) == 1) << ql::laneId[(size_t) lane];

    // The shaper curves are rebuilt independently and compared exactly. ASSERT stops at the first
    // mismatch, so one bad band does not flood the log.
    float curves[ql::numBands][ql::shaperResolution];
    ql::shaperCurves (0, curves);
    for (int band = 0; band < ql::numBands; ++band)
        for (int k = 0; k < ql::shaperResolution; ++k)
            ASSERT_EQ (processor.shaperCurve[(size_t) band][(size_t) k].load(), curves[band][k]) << band << " " << k;
}

TEST_P (Construction, KnobsAreThoseOfTheStartupPreset)
{
    // Lanes 1..8 are switched on; pan, LFO depth and BOMBER stay off, so does the Dry/Wet line.
    for (int lane = 1; lane < ql::numLanes; ++lane)
    {
        const auto& ref = processor.laneOnRef[(size_t) lane];
        // Lanes from 1 through the Width lane must be on; every later lane must be off.
        const bool wanted = lane <= ql::laneWidth;
        EXPECT_EQ (ref.isOn(), wanted) << ql::laneId[(size_t) lane];
        // Lanes in the range from LFO rate to hit rate have no switch parameter of their own and
        // hold their state internally.
        EXPECT_EQ (ref.parameter == nullptr, lane >= ql::laneLfoRate && lane <= ql::laneHitRate) << lane;
    }
    EXPECT_EQ (processor.laneOnRef[ql::laneBuild].parameter, nullptr);
    EXPECT_FALSE (processor.masterOnRef.isOn());
    EXPECT_NE (processor.masterOnRef.parameter, nullptr);

    // The knobs the preset sets stand where it puts them, not at their layout defaults: the
    // drop gap off, the start volume and the BOMBER filter ranges of the preset.
    const auto& preset = ql::presets()[0];
    auto lanes = std::make_unique<ql::Lanes>();
    // Only the returned settings are used here; the filled lanes are not checked.
    const auto s = ql::convertPreset (preset, *lanes);
    // Each row gives an ID, the plain value the preset implies and whether that value must differ
    // from the layout default.
    const struct
    {
        const char* id;
        float value;
        bool notDefault;
    } set[] {
        { "dropGap", 0.0f, true },          { "volStart", s.volStart, true },         { "tk_hi_hp", s.targets[1].hi, true },
        { "tk_hi_lp", s.targets[2].hi, true }, { "pitch", s.pitch, false },          { "length", (float) preset.length, false },
        { "hitFrom", s.hitFrom, false },    { "scOn", s.scOn ? 1.0f : 0.0f, false },
    };
    for (const auto& c : set)
    {
        auto& p = parameter (c.id);
        // The expected value is round-tripped through the parameter's normalised range first, so a
        // snapped value, such as an integer length, compares equal to what the parameter can
        // actually hold.
        EXPECT_EQ (plain (c.id), p.convertFrom0to1 (p.convertTo0to1 (c.value))) << c.id << " as the parameter holds it";
        if (c.notDefault)
            EXPECT_NE (p.getValue(), p.getDefaultValue()) << c.id << " is the preset's, not the default";
    }

    // What no preset sets keeps its default.
    for (const auto* id : { "tempo", "compOn", "ceiling", "preview", "trigMode" })
        EXPECT_EQ (parameter (id).getValue(), parameter (id).getDefaultValue()) << id;
}

TEST_P (Construction, IsWhatChoosingItsRowMakesOfAnotherPreset)
{
    // A second instance on another preset, switched to the start-up row as the preset bar does.
    QuillonAudioProcessor chosen (GetParam());
    // Row 40 must produce a different compare key first, so that the switch back to the start-up
    // row really changes state rather than passing trivially.
    ASSERT_TRUE (chosen.applyPreset (40));
    ASSERT_NE (chosen.compareKey(), processor.compareKey());
    ASSERT_TRUE (chosen.applyPreset (QuillonAudioProcessor::startupPresetRow));

    EXPECT_EQ (processor.getCurrentPresetName(), chosen.getCurrentPresetName());
    EXPECT_EQ (processor.compareKey(), chosen.compareKey());
    juce::MemoryBlock fresh, picked;
    processor.getStateInformation (fresh);
    chosen.getStateInformation (picked);
    // The two state blobs are compared byte for byte, so any difference in saved state between
    // constructing and choosing the row fails.
    EXPECT_EQ (fresh, picked);
}

TEST_P (Construction, LanesWithoutParametersReadTheirOwnValues)
{
    // The Chop lane has no LFO parameters: it reads the start-up preset's, as choosing it gives
    // (off and synced).
    auto lanes = std::make_unique<ql::Lanes>();
    const auto lfo = ql::convertPreset (ql::presets()[0], *lanes).laneLfos[ql::laneGlitch];
    const float fields[] { lfo.on ? 1.0f : 0.0f, lfo.sync ? 1.0f : 0.0f, (float) lfo.shape, lfo.rate,
                           lfo.depth,         lfo.ramp ? 1.0f : 0.0f, lfo.to,            lfo.curve };
    EXPECT_FALSE (lfo.on);
    EXPECT_TRUE (lfo.sync);
    const auto& chop = processor.laneLfoRef[ql::laneGlitch];
    for (int field = 0; field < QuillonAudioProcessor::laneLfoFields; ++field)
    {
        EXPECT_EQ (chop[(size_t) field].parameter, nullptr);
        EXPECT_EQ (chop[(size_t) field].get(), fields[field]) << field;
    }

    // A switch of its own is written and read without any parameter changing.
    auto& hitRate = ProcessorTestAccess::model (processor).laneOnRef[ql::laneHitRate];
    // The hit-rate switch has no parameter, so setting it changes only its own value and leaves
    // "pattern" at 0.
    hitRate.set (1.0f);
    EXPECT_TRUE (hitRate.isOn());
    EXPECT_EQ (plain ("pattern"), 0.0f);

    // A lane with a parameter goes through it, and the host hears it.
    ProcessorTestAccess::model (processor).laneOnRef[ql::lanePan].set (1.0f);
    // The pan switch writes through its parameter, so the host-visible value becomes 1.
    EXPECT_EQ (plain ("on_pan"), 1.0f);
    EXPECT_EQ (processor.laneLfoRef[ql::lanePitch][3].get(), plain ("lfo_pitch_rate"));
}

TEST_P (Construction, ProcessorStartsOnTheStartupPresetWithNothingElseSet)
{
    const auto& p = processor;
    // Index 1 is the first row of kind 0, which follows the row of kind -2 at index 0.
    EXPECT_EQ (p.presetIndex, 1);
    ASSERT_GE (p.presetList.size(), 2u);
    EXPECT_EQ (p.presetList[0].kind, -2);
    EXPECT_EQ (p.presetList[1].kind, 0);
    // The saved key matches the current key, so a freshly constructed processor shows no unsaved
    // edit.
    EXPECT_EQ (p.savedKey, p.compareKey());
    EXPECT_FALSE (p.hasUnsavedChanges()) << "no mark of an edit";
    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_TRUE (p.currentSnapshot.isEmpty());

    // A learn entry of -1 means no controller is bound. Every slot must start unbound, and no
    // learn may be pending.
    for (const auto& entry : p.learnMap)
        ASSERT_EQ (entry.load(), -1);
    EXPECT_EQ (p.pendingLearn.load(), -1);
    EXPECT_EQ (p.captureState.load(), 0);
    EXPECT_EQ (p.captureBars.load(), 1);
    EXPECT_EQ (p.hostBpm.load(), 126.0);
    EXPECT_EQ (p.usedSlots, 1);
    EXPECT_EQ (p.masterShape, 1);
    EXPECT_EQ (p.patternBeforeRate, 1);
    EXPECT_EQ (p.chopPaintKind, (std::array<int, 5> { 2, 5, 7, 8, 10 }));
    EXPECT_EQ (p.customPattern, nullptr);
    EXPECT_EQ (p.chopPattern, nullptr);
    for (const auto& step : p.seqSteps)
        EXPECT_EQ (step.load(), 0);
    EXPECT_EQ (p.hitsCounter.load(), 0);
}

TEST_P (Construction, BothEnginesHoldTheDefaultMelody)
{
    ASSERT_NE (processor.notePattern, nullptr);
    const auto melody = ql::midiMelody (0);
    // The melody is matched by count, then note by note on start and pitch.
    ASSERT_EQ (processor.notePattern->notes.size(), melody.notes.size());
    for (size_t i = 0; i < melody.notes.size(); ++i)
    {
        EXPECT_EQ (processor.notePattern->notes[i].start, melody.notes[i].start);
        EXPECT_EQ (processor.notePattern->notes[i].note, melody.notes[i].note);
    }

    for (int e = 0; e < 2; ++e)
    {
        const auto& engine = processor.getEngine (e);
        // Both engines must point at the processor's own pattern object, not at a copy of it.
        EXPECT_EQ (ql::EngineTestAccess::notePattern (engine), processor.notePattern);
        EXPECT_EQ (ql::EngineTestAccess::hitsVersion (engine), 1); // the pointer changed once
        EXPECT_EQ (ql::EngineTestAccess::customPattern (engine), nullptr);
        EXPECT_EQ (ql::EngineTestAccess::chopPattern (engine), nullptr);
    }
}

TEST_P (Construction, SlotsPerEdition)
{
    const bool effect = GetParam() == Edition::effect;

    for (int slot = 0; slot < ql::numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        // Only the instrument's first slot holds a sample. Every other slot, and every slot in the
        // effect, stays empty.
        const bool filled = slot == 0 && ! effect;
        EXPECT_EQ (processor.slotSamples[s] != nullptr, filled) << slot;
        EXPECT_EQ (processor.slotSources[s], filled ? juce::String ("builtin:0") : juce::String()) << slot;
        for (int e = 0; e < 2; ++e)
            EXPECT_EQ (processor.getEngine (e).slot (s), processor.slotSamples[s]) << slot;
    }

    if (! effect)
        EXPECT_EQ (processor.slotSamples[0]->name, ql::builtinDisplayName (0));
    // The instrument takes sound 0, then the start-up preset hands its sound (the same) over again.
    EXPECT_EQ (processor.slotsCounter.load(), effect ? 0 : 2);
}

TEST_P (Construction, SampleFormatsInTheirOrderWithMp3Last)
{
    auto& formats = processor.getFormatManager();
    const juce::StringArray wanted { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "MP3 file" };

    // The count is asserted first so the index loop cannot run past the known formats.
    ASSERT_EQ (formats.getNumKnownFormats(), wanted.size());
    for (int i = 0; i < wanted.size(); ++i)
        EXPECT_EQ (formats.getKnownFormat (i)->getFormatName(), wanted[i]);
    EXPECT_EQ (formats.getDefaultFormat()->getFormatName(), "WAV file");
    // Looking up the ".mp3" extension must find a format even though MP3 is last in the list.
    EXPECT_NE (formats.findFormatForFileExtension (".mp3"), nullptr);
}

TEST_P (Construction, AudioSideCopyMarksTheBuildLineDrawn)
{
    ql::Lanes lanes;
    // The drawn flags are cleared beforehand, so the true at the build lane can only come from
    // copyLanes itself.
    lanes.drawn.fill (false);
    processor.copyLanes (lanes);

    // The processor's own build flag stays false; only the copy marks the build line drawn.
    EXPECT_FALSE (processor.laneDrawn[ql::laneBuild].load());
    EXPECT_TRUE (lanes.drawn[ql::laneBuild]);
    for (int lane = 1; lane < ql::numLanes; ++lane)
    {
        const auto l = (size_t) lane;
        EXPECT_EQ (lanes.drawn[l], processor.laneDrawn[l].load());
        EXPECT_EQ (lanes.on[l], processor.laneOnRef[l].isOn());
        // Point 700 and shaper point [1][17] serve as spot checks that the copied values match the
        // processor's.
        EXPECT_EQ (lanes.curves[l][700], processor.laneCurve[l][700].load());
    }
    EXPECT_EQ (lanes.masterOn, processor.masterOnRef.isOn());
    EXPECT_EQ (lanes.shaper[1][17], processor.shaperCurve[1][17].load());
}

// Every TEST_P runs once for each edition.
INSTANTIATE_TEST_SUITE_P (Editions, Construction, ::testing::Values (Edition::instrument, Edition::effect), editionName);
} // namespace
