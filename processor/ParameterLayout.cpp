/*
 * Builds the plug-in's complete host parameter list in one fixed order, through a local Builder
 * whose helpers turn unit, decibel, millisecond, switch, choice and integer settings into
 * parameter objects with ID version 1. The add functions append the globals, sample slots, LFOs,
 * chop and dynamics, effects, triggers, Bomber targets, lanes, modulators and hit envelope;
 * makeParameters calls them in sequence and checks the total against numParameters, and makeLayout
 * moves the result into a value-tree layout. Float parameters without their own text function show
 * fixed decimals that follow the range step, and slot Decay has its own text conversion with an
 * "Off" reading at the top.
 */
#include "processor/ParameterLayout.h"

#include "processor/HostParameters.h"
#include "processor/PluginProcessor.h"

#include "engine/ChoiceTables.h"
#include "engine/Numbers.h"
#include "engine/ChopPatterns.h"
#include "engine/Lfo.h"
#include "engine/Records.h"
#include "engine/Settings.h"

#include <charconv>
#include <cmath>

namespace ql::paramLayout
{
namespace
{
using Range = juce::NormalisableRange<float>;
using FloatAttributes = juce::AudioParameterFloatAttributes;

/** Collects the parameters in creation order; every parameter carries version 1. */
class Builder
{
public:
    // Owned parameters in the order they were added; that position becomes the parameter index.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    // Every float parameter passes through here; textToValue parses typed text back to a value and
    // defaults to numberFromText, and a text function already present in attributes is kept as it
    // is.
    void floatParam (const juce::String& id, const juce::String& name, Range range, float def,
                     const juce::String& label = {}, FloatAttributes attributes = {},
                     FloatParameter::TextToValue textToValue = numberFromText)
    {
        if (label.isNotEmpty())
            attributes = attributes.withLabel (label);

        // The framework's own value text would follow the host's locale; show what it would in "C".
        if (attributes.getStringFromValueFunction() == nullptr)
        {
            // The step sets the shown precision: a step of 0.01 gives two decimals, and a step of
            // 0 (a continuous range) gives seven.
            const int decimals = decimalsForInterval (range.interval);
            attributes = attributes.withStringFromValueFunction ([decimals] (float value, int maximumLength)
            {
                const auto text = fixedText (value, decimals);
                // A maximumLength of zero or less means no limit; otherwise the text is cut to
                // that many characters.
                return maximumLength > 0 ? text.substring (0, maximumLength) : text;
            });
        }

        params.push_back (std::make_unique<FloatParameter> (pid (id), name, range, def, attributes, std::move (textToValue)));
    }

    void unitParam (const juce::String& id, const juce::String& name, float def)
    {
        // A continuous 0..1 range with no skew, so its text shows seven decimals.
        floatParam (id, name, { 0.0f, 1.0f, 0.0f, 1.0f }, def);
    }

    void dbParam (const juce::String& id, const juce::String& name, float min, float max, float def)
    {
        // A 0.1 dB step, so values read with one decimal.
        floatParam (id, name, { min, max, 0.1f, 1.0f }, def, "dB");
    }

    /** Milliseconds on a knob whose middle sits at 30 ms (short ranges) or 150 ms. */
    void msParam (const juce::String& id, const juce::String& name, float min, float max, float def)
    {
        const float centre = min < 1.0f ? 30.0f : 150.0f;
        // Solves ((centre - min) / (max - min))^skew = 0.5, so the centre value sits at the knob's
        // half-way point; for Chop Attack, 0.5 to 500 ms, 29.5 / 499.5 is about 0.059, its log
        // about -2.83, giving a skew near 0.245.
        const float skew = -0.6931472f / std::log ((centre - min) / (max - min));
        floatParam (id, name, { min, max, 0.0f, skew }, def, "ms");
    }

    void boolParam (const juce::String& id, const juce::String& name, bool def)
    {
        params.push_back (std::make_unique<BoolParameter> (pid (id), name, def));
    }

    template <typename Table>
    void choiceParam (const juce::String& id, const juce::String& name, const Table& items, int def)
    {
        // The table becomes the choice names, and def is an index into it.
        params.push_back (std::make_unique<ChoiceParameter> (pid (id), name, ql::toStringArray (items), def));
    }

    void intParam (const juce::String& id, const juce::String& name, int min, int max, int def)
    {
        params.push_back (std::make_unique<IntParameter> (pid (id), name, min, max, def));
    }

private:
    static juce::ParameterID pid (const juce::String& id) { return { id, 1 }; }
};

// Default positions on the 0..1 rate knobs, shared by the global LFO, the hit rate, the lane LFOs
// and the MOD slots.
constexpr float oneThird = 1.0f / 3.0f;
constexpr float fiveNinths = 5.0f / 9.0f;

// Parameters that exist once for the whole plug-in; each choice default is an index into its name
// table, so Length starts at entry 3.
void addGlobals (Builder& b)
{
    b.unitParam ("transition", "BOMBER", 0.0f);
    b.unitParam ("dryWet", "Dry/Wet", 1.0f);
    b.choiceParam ("pattern", "Pattern", ql::patternNames, 0);
    b.choiceParam ("length", "Length", ql::lengthNames, 3);
    b.choiceParam ("offset", "Grid Offset", ql::offsetNames, 11);
    b.choiceParam ("macroMode", "Line Source", juce::StringArray { "Drawn Line", "Host Automation" }, 0);
    b.unitParam ("build", "Host Build", 0.0f);
    // A whole-semitone step, so the text shows no decimals.
    b.floatParam ("pitch", "Bend Range", { 1.0f, 48.0f, 1.0f, 1.0f }, 12.0f, "st");
    b.boolParam ("glide", "Pitch Glide", true);
    b.unitParam ("hp", "HP Sweep", 1.0f);
    b.unitParam ("lp", "LP Open", 1.0f);
    b.unitParam ("reverb", "Reverb", 1.0f);
    b.unitParam ("delay", "Echo", 1.0f);
    b.dbParam ("volStart", "Vol", -30.0f, 0.0f, -9.0f);
    b.unitParam ("gate", "Gate", 0.25f);
    b.unitParam ("width", "Width", 1.0f);
    b.floatParam ("pan", "Pan", { -1.0f, 1.0f, 0.01f, 1.0f }, 0.0f);
    b.choiceParam ("dropGap", "Drop Gap", ql::dropGapNames, 2);
    b.boolParam ("gapTail", "Drop Gap Tail", false);
    b.boolParam ("midiOnly", "MIDI Only", false);
    b.dbParam ("out", "Output", -24.0f, 6.0f, 0.0f);
    b.boolParam ("preview", "Preview", false);
    b.floatParam ("tempo", "Tempo (no host)", { 60.0f, 200.0f, 0.01f, 1.0f }, 126.0f, "BPM");
}

void addSlots (Builder& b)
{
    // Decay values show "Off" at the top of the range and accept "Off" back, through decayText and
    // decayFromText.
    const auto decayAttributes = FloatAttributes().withStringFromValueFunction (decayText);

    // Slot k uses k in its IDs but k + 1 in its names, so slot 0 is shown as Slot 1.
    for (int k = 0; k < ql::numSlots; ++k)
    {
        const auto name = [k] (const char* part) { return "Slot " + juce::String (k + 1) + " " + part; };

        // Each slot gets ten parameters, one per key of slotParamKeys; the creation order here,
        // not the key order, sets their indices.
        b.unitParam (slotParamId (k, "Level"), name ("Level"), 0.8f);
        b.unitParam (slotParamId (k, "Start"), name ("Start"), 0.0f);
        b.unitParam (slotParamId (k, "Length"), name ("Length"), 1.0f);
        b.boolParam (slotParamId (k, "Rev"), name ("Reverse"), false);
        b.boolParam (slotParamId (k, "Loop"), name ("Loop"), false);
        b.floatParam (slotParamId (k, "Pitch"), name ("Pitch"), { -24.0f, 24.0f, 1.0f, 1.0f }, 0.0f, "st");
        b.choiceParam (slotParamId (k, "Mode"), name ("Pitch Mode"), ql::slotModeNames, 0);
        // A skew of 0.35 gives short times more of the knob's travel.
        b.floatParam (slotParamId (k, "Att"), name ("Attack"), { 0.0f, 2.0f, 0.001f, 0.35f }, 0.0f, "s");
        b.floatParam (slotParamId (k, "Rel"), name ("Release"), { 0.004f, 4.0f, 0.001f, 0.35f }, 0.005f, "s");
        // Defaults to decayMax, which decayText shows as Off, so a new slot has no decay.
        b.floatParam (slotParamId (k, "Dec"), name ("Decay"), { 0.02f, decayMax, 0.001f, 0.35f }, decayMax, "s",
                      decayAttributes, decayFromText);
    }
}

void addGlobalLfo (Builder& b)
{
    b.unitParam ("lfoDepth", "LFO Depth", 0.0f);
    b.unitParam ("lfoFrom", "LFO Rate From", oneThird);
    b.unitParam ("lfoTo", "LFO Rate To", fiveNinths);
    b.boolParam ("lfoSync", "LFO Sync", true);
    b.choiceParam ("lfoShape", "LFO Shape", ql::lfoShapeNames, 0);
    b.choiceParam ("lfoTarget", "LFO Target", ql::lfoTargetNames, 0);
}

// effectEdition changes only the compressor's default here: off in the effect edition, on
// otherwise.
void addChopAndDynamics (Builder& b, bool effectEdition)
{
    b.unitParam ("glitch", "Chop", 0.0f);
    b.choiceParam ("tapeStop", "Tape Stop", ql::tapeStopNames, 0);
    b.choiceParam ("endFill", "End Fill", ql::endFillNames, 0);

    for (int row = 0; row < ql::numChopRows; ++row)
        b.boolParam ("chopRow" + juce::String (row), "Chop Row " + juce::String (ql::chopRowNames[row]), true);

    b.boolParam ("compOn", "Compressor", ! effectEdition);
    b.dbParam ("compThresh", "Comp Threshold", -36.0f, 0.0f, -18.0f);
    // A skew of 0.5 gives low ratios more travel.
    b.floatParam ("compRatio", "Comp Ratio", { 1.0f, 10.0f, 0.1f, 0.5f }, 3.0f, ":1");
    b.boolParam ("limOn", "Limiter", true);
    b.dbParam ("ceiling", "Limiter Ceiling", -6.0f, 0.0f, -1.0f);
}

void addHitRateAndSequencer (Builder& b)
{
    b.unitParam ("hitFrom", "Hit Rate From", oneThird);
    b.unitParam ("hitTo", "Hit Rate To", fiveNinths);
    b.boolParam ("hitSync", "Hit Rate Sync", true);
    b.boolParam ("seqOn", "Sequencer", false);
    b.intParam ("seqLen", "Sequencer Steps", 1, 16, 16);
}

void addEffects (Builder& b)
{
    b.choiceParam ("revType", "Reverb Type", ql::reverbTypeNames, 1);
    b.unitParam ("revSize", "Reverb Size", 0.5f);
    b.unitParam ("revTone", "Reverb Tone", 0.5f);
    b.floatParam ("revPre", "Reverb Pre-Delay", { 0.0f, 150.0f, 1.0f, 1.0f }, 0.0f, "ms");

    b.choiceParam ("echoType", "Echo Type", ql::echoTypeNames, 0);
    b.choiceParam ("echoTime", "Echo Time", ql::echoTimeNames, 2);
    // Feedback is continuous and stops at 0.85.
    b.floatParam ("echoFb", "Echo Feedback", { 0.0f, 0.85f, 0.0f, 1.0f }, 0.15f);
    b.unitParam ("echoTone", "Echo Tone", 1.0f);
    b.floatParam ("echoHp", "Echo Low Cut", { 20.0f, 2000.0f, 1.0f, 0.35f }, 220.0f, "Hz");
    b.floatParam ("echoLp", "Echo High Cut", { 1000.0f, 20000.0f, 1.0f, 0.35f }, 8000.0f, "Hz");

    b.floatParam ("bandLow", "Band Low / Mid", { 40.0f, 1000.0f, 1.0f, 0.4f }, 150.0f, "Hz");
    b.floatParam ("bandHigh", "Band Mid / High", { 800.0f, 12000.0f, 1.0f, 0.4f }, 2500.0f, "Hz");

    // Four parameters per band, each ID suffixed with the band index, such as revBand0.
    for (int band = 0; band < ql::numBands; ++band)
    {
        const juce::String index (band), bandName (ql::bandNames[(size_t) band]);
        b.boolParam ("revBand" + index, "Reverb " + bandName, true);
        b.boolParam ("echoBand" + index, "Echo " + bandName, true);
        b.boolParam ("widthBand" + index, "Width " + bandName, true);
        b.unitParam ("scDepth" + index, "Sidechain " + bandName, 1.0f);
    }

    b.boolParam ("scOn", "Sidechain", false);
    b.boolParam ("scMulti", "Sidechain Multiband", false);
    b.boolParam ("scFollow", "Sidechain Follows BOMBER", false);
    b.choiceParam ("scLen", "Sidechain Length", ql::scLengthNames, 2);
}

void addInputAndTriggers (Builder& b, bool effectEdition)
{
    // Input reaches 2.0; it starts at 1.0 in the effect edition and at 0 in the instrument.
    b.floatParam ("input", "Input", { 0.0f, 2.0f, 0.0f, 1.0f }, effectEdition ? 1.0f : 0.0f);
    b.choiceParam ("fxMode", "Build Runs", ql::fxModeNames, 0);
    b.intParam ("startBar", "Start Bar", 1, 999, 1);
    b.boolParam ("buildOn", "Build On", false);
    b.choiceParam ("trigMode", "Trigger", ql::trigModeNames, 0);
    b.dbParam ("trigThresh", "Audio Trigger Threshold", -60.0f, 0.0f, -24.0f);
}

void addBomberTargets (Builder& b)
{
    // Targets are indexed in step across transitionTargetId, transitionTargetNames and
    // transitionDefaultHi, so the last two must have at least as many entries, in the same order.
    for (size_t t = 0; t < ql::transitionTargetId.size(); ++t)
    {
        const juce::String id (ql::transitionTargetId[t]), name (ql::transitionTargetNames[t]);
        const bool onByDefault = t == 1 || t == 3; // HP Filter and Reverb

        // IDs take the form tk_on_<id>, tk_lo_<id> and tk_hi_<id>.
        b.boolParam ("tk_on_" + id, "Bomber > " + name, onByDefault);
        b.unitParam ("tk_lo_" + id, "Bomber " + name + " From", 0.0f);
        b.unitParam ("tk_hi_" + id, "Bomber " + name + " To", ql::transitionDefaultHi[t]);
    }
}

void addLaneSwitches (Builder& b)
{
    b.boolParam ("masterOn", "Dry/Wet Line", false);

    // The loop starts at lane 1, so lane 0 gets no on_ switch of its own.
    for (int lane = 1; lane < ql::numLanes; ++lane)
    {
        // Dry/Wet is switched by "masterOn"; these three lanes have no switch of their own.
        if (lane == ql::laneLfoRate || lane == ql::laneGlitch || lane == ql::laneHitRate)
            continue;

        // IDs read on_<laneId>, and every lane switch starts off.
        b.boolParam ("on_" + juce::String (ql::laneId[(size_t) lane]),
                     juce::String (ql::laneNames[(size_t) lane]) + " Lane On", false);
    }
}

void addLaneLfos (Builder& b)
{
    // Every other lane, lane 0 included, gets eight LFO parameters with IDs lfo_<laneId>_<field>.
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        if (lane == ql::laneGlitch) // the chop lane has no LFO
            continue;

        const auto id = [lane] (const char* field)
        { return "lfo_" + juce::String (ql::laneId[(size_t) lane]) + "_" + field; };
        const auto name = [lane] (const char* part)
        { return "LFO " + juce::String (ql::laneNames[(size_t) lane]) + " " + part; };

        b.boolParam (id ("on"), name ("On"), false);
        b.boolParam (id ("sync"), name ("Sync"), true);
        b.choiceParam (id ("shape"), name ("Shape"), ql::lfoShapeNames, 0);
        b.unitParam (id ("rate"), name ("Rate"), oneThird);
        b.unitParam (id ("depth"), name ("Depth"), 0.5f);
        b.boolParam (id ("ramp"), name ("From > To"), false);
        b.unitParam (id ("to"), name ("Rate To"), fiveNinths);
        // Curve runs continuously from -1 to 1, centred at 0.
        b.floatParam (id ("curve"), name ("Curve"), { -1.0f, 1.0f, 0.0f, 1.0f }, 0.0f);
    }
}

void addModulators (Builder& b)
{
    // Indexed by k - 1, so it holds defaults for MOD slots 1 to 3.
    constexpr int targetDefaults[] = { 0, 5, 2 }; // HP Sweep, Pan, Reverb

    // Slots count from 1 here, giving IDs mod1On, mod1Shape and so on.
    for (int k = 1; k <= ql::numModSlots; ++k)
    {
        const auto id = [k] (const char* field) { return "mod" + juce::String (k) + field; };
        const auto name = [k] (const char* field) { return "MOD " + juce::String (k) + " " + field; };

        b.boolParam (id ("On"), name ("On"), false);
        b.choiceParam (id ("Shape"), name ("Shape"), ql::lfoShapeNames, 0);
        b.boolParam (id ("Sync"), name ("Sync"), true);
        b.unitParam (id ("Rate"), name ("Rate"), oneThird);
        // Depth can be negative here, unlike the 0..1 lane LFO depth.
        b.floatParam (id ("Depth"), name ("Depth"), { -1.0f, 1.0f, 0.0f, 1.0f }, 0.5f);
        b.choiceParam (id ("Target"), name ("Target"), ql::modTargetNames, targetDefaults[k - 1]);
    }
}

void addHitEnvelope (Builder& b, bool effectEdition)
{
    // The effect edition's hit envelope chops the incoming track, the instrument's shapes its voices.
    b.unitParam ("gateMix", effectEdition ? "Chop Dry/Wet" : "Pattern Envelope Dry/Wet", effectEdition ? 1.0f : 0.0f);
    // The 0.5 ms minimum puts Attack's knob centre at 30 ms; Decay and Release have a 1 ms minimum
    // and centre at 150 ms.
    b.msParam ("gateA", "Chop Attack", 0.5f, 500.0f, 4.5f);
    b.msParam ("gateD", "Chop Decay", 1.0f, 2000.0f, 300.0f);
    b.unitParam ("gateS", "Chop Sustain", 1.0f);
    b.msParam ("gateR", "Chop Release", 1.0f, 2000.0f, 18.0f);
}

} // namespace

//==============================================================================
std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters (bool effectEdition)
{
    Builder b;
    // Reserving the known total means the vector does not reallocate while building, as long as
    // the count matches numParameters.
    b.params.reserve ((size_t) numParameters);

    // The order is the parameter index that MIDI learn stores: never reorder, only append.
    addGlobals (b);
    addSlots (b);
    addGlobalLfo (b);
    addChopAndDynamics (b, effectEdition);
    addHitRateAndSequencer (b);
    addEffects (b);
    addInputAndTriggers (b, effectEdition);
    addBomberTargets (b);
    // Single parameters placed between groups; moving them would shift every later index.
    b.unitParam ("pitchAmt", "Pitch", 1.0f);
    b.choiceParam ("widthType", "Width Type", ql::widthTypeNames, 0);
    b.unitParam ("swing", "Swing", 0.0f);
    b.choiceParam ("swingGrid", "Swing Grid", juce::StringArray { "1/16", "1/8" }, 0);
    b.choiceParam ("seqMode", "Sequencer Mode", juce::StringArray { "Steps", "MIDI" }, 0);
    addLaneSwitches (b);
    addLaneLfos (b);
    addModulators (b);
    addHitEnvelope (b, effectEdition);

    // Catches a changed count in debug builds; numParameters has to change together with the add
    // functions.
    jassert (b.params.size() == (size_t) numParameters);
    return std::move (b.params);
}

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (bool effectEdition)
{
    auto params = makeParameters (effectEdition);
    // Move iterators hand each parameter's ownership to the layout, leaving params holding nulls.
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}

// Slot 0 with "Start" gives "smpStart", slot 0 with "Level" gives "s0Level", and slot 2 with
// "Pitch" gives "s2Pitch".
juce::String slotParamId (int slot, const char* key)
{
    const juce::String k (key);

    // Slot 0 keeps the IDs it had before there were five slots, so old sessions still load.
    if (slot == 0)
    {
        if (k == "Start")  return "smpStart";
        if (k == "Length") return "smpLength";
        if (k == "Rev")    return "reverse";
    }

    return "s" + juce::String (slot) + k;
}

// Works from the step alone, independent of the range.
int decimalsForInterval (float interval)
{
    constexpr int mostDecimals = 7;

    if (interval == 0.0f)
        return mostDecimals;

    if (interval == std::floor (interval))
        return 0;

    // Scales by ten million and strips trailing zeros: 0.001 becomes 10000, four zeros go, leaving
    // three decimals; 0.25 becomes 2500000, five zeros go, leaving two.
    auto scaled = std::abs (juce::roundToInt (interval * std::pow (10.0f, (float) mostDecimals)));
    int decimals = mostDecimals;

    while (decimals > 0 && scaled % 10 == 0)
    {
        --decimals;
        scaled /= 10;
    }

    return decimals;
}

juce::String decayText (float seconds, int)
{
    // Compared in single precision so the text agrees with what the engine receives.
    if (seconds >= decayOffFrom)
        return "Off";

    // Always two decimals, so 1.5 reads "1.50 s".
    return fixedText (seconds, 2) + " s";
}

std::optional<float> decayFromText (const juce::String& text)
{
    // Whitespace and case are ignored, so " off " maps to decayMax, which decayText reads back as
    // Off.
    if (text.trim().equalsIgnoreCase ("Off"))
        return decayMax;

    // Other text goes through numberFromText, the same parser every float parameter gets by
    // default.
    return numberFromText (text);
}

} // namespace ql::paramLayout

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout QuillonAudioProcessor::createLayout (Edition edition)
{
    // Only Edition::effect selects the effect edition's defaults and name; any other edition gets
    // the instrument's.
    return ql::paramLayout::makeLayout (edition == Edition::effect);
}

juce::String QuillonAudioProcessor::slotParamId (int slot, const char* key)
{
    // Forwards, so processor code and code without a processor build the same IDs.
    return ql::paramLayout::slotParamId (slot, key);
}
