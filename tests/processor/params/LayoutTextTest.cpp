// IDs of the slot parameters, value texts both ways, skew centres, and the choice lists
// that must stay the engine's own tables.

#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include "engine/ChoiceTables.h"
#include "engine/ChopPatterns.h"
#include "engine/Lfo.h"
#include "engine/Records.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
using Params = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Searches linearly by paramID. On a miss it records a non-fatal failure and returns the first
// parameter so the caller can carry on, which requires params to be non-empty.
juce::RangedAudioParameter& find (const Params& params, const juce::String& id)
{
    for (const auto& p : params)
        if (p->paramID == id)
            return *p;

    ADD_FAILURE() << "no parameter " << id;
    return *params.front();
}

/** Makes the global C++ locale one with a decimal comma (as some hosts do), then restores it. */
class CommaLocale
{
public:
    // std::locale::global returns the locale it replaces, and that one is kept for the destructor
    // to put back. The new locale is the classic one with only the numpunct facet swapped.
    CommaLocale() : previous (std::locale::global (std::locale (std::locale::classic(), new Comma))) {}
    ~CommaLocale() { std::locale::global (previous); }

private:
    struct Comma : std::numpunct<char>
    {
        // Only the decimal separator changes; every other numeric formatting rule stays classic.
        char do_decimal_point() const override { return ','; }
    };

    std::locale previous;
};

TEST (SlotParamId, LegacyIdsOnlyForTheFirstSlot)
{
    // Slot 0 keeps legacy ids for its five keys, while every other slot gets "s", the slot number
    // and the key, such as slot 3 and Rev giving s3Rev. Lowercase "start" is not a legacy key, so
    // it takes the generic form s0start.
    const std::tuple<int, const char*, const char*> cases[] = {
        { 0, "Start", "smpStart" }, { 0, "Length", "smpLength" }, { 0, "Rev", "reverse" },
        { 0, "Level", "s0Level" },  { 0, "Dec", "s0Dec" },        { 1, "Start", "s1Start" },
        { 3, "Rev", "s3Rev" },      { 2, "Length", "s2Length" },  { 4, "Dec", "s4Dec" },
        { 0, "start", "s0start" }, // the legacy keys are matched case-sensitively
    };

    for (const auto& [slot, key, id] : cases)
    {
        // The processor's static function and the layout's function must agree for every case.
        EXPECT_EQ (QuillonAudioProcessor::slotParamId (slot, key), juce::String (id)) << slot << " " << key;
        EXPECT_EQ (ql::paramLayout::slotParamId (slot, key), juce::String (id));
    }
}

TEST (DecayText, TopOfTheKnobReadsOff)
{
    // Values that would print as 9.99 read Off. 9.985 becomes Off, while 9.984 stays "9.98 s", and
    // 0.126 rounds up to "0.13 s".
    const std::pair<float, const char*> cases[] = {
        { 9.99f, "Off" }, { 9.985f, "Off" }, { 9.984f, "9.98 s" }, { 9.98f, "9.98 s" },
        { 0.02f, "0.02 s" }, { 1.5f, "1.50 s" }, { 0.126f, "0.13 s" },
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (ql::paramLayout::decayText (seconds, 2), juce::String (text)) << seconds;
}

TEST (DecayText, ReadsOffExactlyWhereTheEngineGetsNoDecay)
{
    // Every float around the threshold: the text and the engine's reading must agree.
    for (float v = 9.984f; v <= 9.986f; v = std::nextafter (v, 10.0f))
        ASSERT_EQ (ql::paramLayout::decayText (v, 0) == "Off", ql::slotDecayFromKnob (v) == 0.0f) << v;
}

TEST (DecayText, HostTextRoundTripsThroughTheParameter)
{
    const auto params = ql::paramLayout::makeParameters (false);

    for (int slot = 0; slot < 5; ++slot)
    {
        auto& decay = find (params, ql::paramLayout::slotParamId (slot, "Dec"));
        // The default value shows as Off, so each slot's decay starts at the no-decay end.
        EXPECT_EQ (decay.getText (decay.getDefaultValue(), 16), "Off");

        // "Off" must bring back the top of the range (no decay), not the shortest decay.
        EXPECT_FLOAT_EQ (decay.getValueForText ("Off"), 1.0f);
        // Parsing Off ignores case.
        EXPECT_FLOAT_EQ (decay.getValueForText ("off"), 1.0f);
        // The " s" suffix is accepted when parsing, and the value comes back in seconds.
        EXPECT_NEAR (decay.convertFrom0to1 (decay.getValueForText ("1.50 s")), 1.5f, 1.0e-4f);
        EXPECT_EQ (decay.getText (decay.getValueForText ("0.25 s"), 16), "0.25 s");
    }
}

TEST (ValueText, RoundTripsWithAFullStopWhateverTheLocale)
{
    const CommaLocale commaLocale;
    std::ostringstream probe;
    probe << 1.5;
    // If the stream still printed "1.5", the locale was not changed and the checks below would
    // prove nothing.
    ASSERT_EQ (probe.str(), "1,5"); // the fixture really changed the locale

    const auto params = ql::paramLayout::makeParameters (false);

    // Each case gives the plain value and the text the parameter's display must begin with.
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "volStart", -9.0f, "-9.0" },       // dB, step 0.1
        { "tempo", 126.5f, "126.50" },       // step 0.01
        { "pan", -0.25f, "-0.25" },
        { "pitch", 12.0f, "12" },            // whole steps
        { "echoFb", 0.15f, "0.15" },         // continuous: seven decimals, trimmed below
        { "s0Rel", 0.005f, "0.005" },
        { "glide", 1.0f, "On" },
        { "preview", 0.0f, "Off" },
        { "offset", 11.0f, "On grid" },
        { "length", 5.0f, "32 Bars" },
        { "seqLen", 9.0f, "9" },
        { "startBar", 999.0f, "999" },
    };

    for (const auto& c : cases)
    {
        auto& p = find (params, c.id);
        const auto normalised = p.convertTo0to1 (c.value);
        const auto text = p.getText (normalised, 32);

        // startsWith allows a unit or other trailing text after the number.
        EXPECT_TRUE (text.startsWith (c.text)) << c.id << ": " << text;
        // A comma would mean the text was formatted with the global locale rather than with a full
        // stop.
        EXPECT_FALSE (text.containsChar (',')) << c.id << ": " << text;
        // The round-trip tolerance scales with the value, the same way near does in the table
        // test.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (text)), c.value, 1.0e-4f * std::max (1.0f, std::abs (c.value)))
            << c.id << ": " << text;
    }

    // Decay texts go through their own formatter, so they are also checked under the comma locale.
    auto& decay = find (params, "s2Dec");
    EXPECT_EQ (decay.getText (decay.convertTo0to1 (2.25f), 16), "2.25 s");
    EXPECT_NEAR (decay.convertFrom0to1 (decay.getValueForText ("2.25 s")), 2.25f, 1.0e-4f);
}

TEST (Skew, CentreRuleAndLinearBipolarKnobs)
{
    const auto params = ql::paramLayout::makeParameters (false);

    // The hit-envelope times put 30 ms (attack) or 150 ms at the middle of the knob.
    const std::pair<const char*, float> centres[] = { { "gateA", 30.0f }, { "gateD", 150.0f }, { "gateR", 150.0f } };
    for (const auto& [id, centre] : centres)
        EXPECT_NEAR (find (params, id).convertTo0to1 (centre), 0.5f, 1.0e-5f) << id;

    // These exact skews pin the result of the centre rule, not just its midpoint.
    EXPECT_NEAR (find (params, "gateA").getNormalisableRange().skew, 0.2449961f, 1.0e-6f);
    EXPECT_NEAR (find (params, "gateD").getNormalisableRange().skew, 0.2669590f, 1.0e-6f);

    // Bipolar knobs stay linear, so 0 maps to the middle of the knob.
    for (const char* id : { "lfo_pitch_curve", "mod2Depth", "pan" })
        EXPECT_FLOAT_EQ (find (params, id).convertTo0to1 (0.0f), 0.5f) << id;

    // The feedback range tops out at 0.85, not 1.
    EXPECT_FLOAT_EQ (find (params, "echoFb").convertFrom0to1 (1.0f), 0.85f);
}

TEST (ChoiceLists, AreTheEngineTables)
{
    const auto params = ql::paramLayout::makeParameters (true);

    // Each list is compared as a StringArray, so both order and spelling must match the engine
    // table.
    const std::pair<const char*, juce::StringArray> lists[] = {
        { "pattern", ql::toStringArray (ql::patternNames) },
        { "length", ql::toStringArray (ql::lengthNames) },
        { "offset", ql::toStringArray (ql::offsetNames) },
        { "dropGap", ql::toStringArray (ql::dropGapNames) },
        { "s0Mode", ql::toStringArray (ql::slotModeNames) },
        { "s4Mode", ql::toStringArray (ql::slotModeNames) },
        { "lfoTarget", ql::toStringArray (ql::lfoTargetNames) },
        { "tapeStop", ql::toStringArray (ql::tapeStopNames) },
        { "endFill", ql::toStringArray (ql::endFillNames) },
        { "revType", ql::toStringArray (ql::reverbTypeNames) },
        { "echoType", ql::toStringArray (ql::echoTypeNames) },
        { "echoTime", ql::toStringArray (ql::echoTimeNames) },
        { "scLen", ql::toStringArray (ql::scLengthNames) },
        { "widthType", ql::toStringArray (ql::widthTypeNames) },
        { "fxMode", ql::toStringArray (ql::fxModeNames) },
        { "trigMode", ql::toStringArray (ql::trigModeNames) },
        { "lfoShape", ql::toStringArray (ql::lfoShapeNames) },
        { "lfo_bomber_shape", ql::toStringArray (ql::lfoShapeNames) },
        { "mod3Shape", ql::toStringArray (ql::lfoShapeNames) },
        { "mod1Target", ql::toStringArray (ql::modTargetNames) },
    };

    for (const auto& [id, items] : lists)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&find (params, id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->choices, items) << id;
    }

    // Names composed from the engine's tables.
    EXPECT_EQ (find (params, "chopRow3").name, "Chop Row " + juce::String (ql::chopRowNames[3]));
    EXPECT_EQ (find (params, "tk_on_glitch").name, "Bomber > " + juce::String (ql::transitionTargetNames[7]));
    EXPECT_EQ (find (params, "echoBand2").name, "Echo " + juce::String (ql::bandNames[2]));
    EXPECT_EQ (find (params, "on_lfoDepth").name, juce::String (ql::laneNames[ql::laneLfoDepth]) + " Lane On");
    // The default of tk_hi_width, in plain units, must equal entry 6 of the engine's high
    // transition defaults.
    EXPECT_FLOAT_EQ (find (params, "tk_hi_width").convertFrom0to1 (find (params, "tk_hi_width").getDefaultValue()),
                     ql::transitionDefaultHi[6]);
}

TEST (Processor, HostSeesTheLayoutInOrder)
{
    // Keeps JUCE's GUI and message system initialised while processors are built and destroyed.
    const juce::ScopedJuceInitialiser_GUI juce;

    for (auto edition : { QuillonAudioProcessor::Edition::instrument, QuillonAudioProcessor::Edition::effect })
    {
        QuillonAudioProcessor processor (edition);
        const auto reference = ql::paramLayout::makeParameters (edition == QuillonAudioProcessor::Edition::effect);
        const auto& hosted = processor.getParameters();

        ASSERT_EQ (hosted.size(), 307);
        for (int i = 0; i < hosted.size(); ++i)
        {
            // Casts to the WithID base to read paramID, since the hosted list holds plain
            // AudioProcessorParameter pointers.
            auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (hosted[i]);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->paramID, reference[(size_t) i]->paramID) << i;
            // Both defaults are normalised and are compared exactly, so the processor must host
            // the layout's parameters unchanged.
            EXPECT_EQ (p->getDefaultValue(), reference[(size_t) i]->getDefaultValue()) << p->paramID;
        }
    }
}

} // namespace
