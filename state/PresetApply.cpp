// Applying factory content to the processor: a factory preset, Init, and the LFO and shaper
// presets. Parameters are set one by one as automation is; lane values, flags and shaper values are
// single atomic stores; patterns and samples go through their setters, which hold modelLock.

#include "processor/PluginProcessor.h"

#include "engine/ShaperCurves.h"
#include "state/PresetContent.h"
#include "state/PresetConversion.h"
#include "state/StateDocument.h"

#include <algorithm>
#include <memory>

namespace
{
/** The LFO every lane gets from Init: off, synced Sine at 1/8, depth 0.5, no ramp. */
ql::LaneLfo initLaneLfo() noexcept
{
    ql::LaneLfo lfo;
    lfo.on = false;
    lfo.sync = true;
    lfo.shape = 0;
    lfo.rate = 1.0f / 3.0f;
    lfo.depth = 0.5f;
    lfo.ramp = false;
    lfo.to = 5.0f / 9.0f;
    lfo.curve = 0.0f;
    return lfo;
}

/** Init's flat value of each lane: the off value for the knobbed lanes 1..10; the Dry/Wet line full,
    the LFO Rate at 1/8, the Chop lane full, the Hit Rate at 1/16 and the BOMBER lane at zero. */
float initLaneValue (int lane) noexcept
{
    switch (lane)
    {
        case ql::laneBuild:   return 1.0f;
        case ql::laneLfoRate: return 1.0f / 3.0f;
        case ql::laneGlitch:  return 1.0f;
        case ql::laneHitRate: return 2.0f / 9.0f;
        case ql::laneBomber:  return 0.0f;
        default:              return ql::laneOffValues[(size_t) lane - 1];
    }
}

/** The LFO Rate lane an LFO preset with stretch draws: up over the first half, a short dip to 0.94
    and back, then full from three quarters on. */
float stretchRate (float x) noexcept
{
    float v = 1.0f;
    if (x < 0.5f)
        v = 2.0f * x;
    else if (x < 0.62f)
        v = 1.0f - 0.06f * (x - 0.5f) / 0.12f;
    else if (x < 0.75f)
        v = 0.94f + 0.06f * (x - 0.62f) / 0.13f;
    return std::clamp (v, 0.0f, 1.0f);
}

float onOff (bool on) noexcept { return on ? 1.0f : 0.0f; }

float position (int i) noexcept { return (float) i / (float) (ql::laneResolution - 1); }
} // namespace

//==============================================================================
void QuillonAudioProcessor::applyFactoryPreset (int index)
{
    const auto held = lockState();
    const auto& rows = ql::presets();
    if (index < 0 || index >= (int) rows.size())
        return;

    const auto& preset = rows[(size_t) index];

    // The converted lanes are large: they live on the heap for the call, not on the stack.
    auto lanes = std::make_unique<ql::Lanes>();
    const auto s = ql::convertPreset (preset, *lanes);

    const auto set = [this] (const juce::String& id, float plainValue)
    {
        setPlainValue (apvts.getParameter (id), plainValue);
    };

    set ("pattern", (float) preset.pattern);
    set ("length", (float) preset.length);
    set ("pitch", s.pitch);
    set ("glide", onOff (s.glide));
    set ("hp", s.hp);
    set ("lp", s.lp);
    set ("reverb", s.reverb);
    set ("delay", s.delay);
    set ("volStart", s.volStart);
    set ("gate", s.gate);
    set ("width", s.width);
    set ("pan", s.pan);
    set ("dropGap", preset.dropGapOn ? (float) preset.dropGap : 0.0f);
    set ("endFill", (float) preset.endFill);
    for (int row = 0; row < ql::ChopStep::numRows; ++row)
        set ("chopRow" + juce::String (row), 1.0f);
    set ("lfoDepth", s.lfoDepth);
    set ("lfoFrom", s.lfoFrom);
    set ("lfoTo", s.lfoTo);
    set ("lfoSync", onOff (s.lfoSync));
    set ("lfoShape", (float) s.lfoShape);
    set ("lfoTarget", (float) s.lfoTarget);
    set ("glitch", s.glitch);
    set ("tapeStop", (float) preset.tapeStop);

    for (size_t t = 0; t < (size_t) ql::numTransitionTargets; ++t)
    {
        const juce::String id (ql::transitionTargetId[t]);
        set ("tk_on_" + id, onOff (s.targets[t].on));
        set ("tk_lo_" + id, s.targets[t].lo);
        set ("tk_hi_" + id, s.targets[t].hi);
    }

    // Lane switches are written directly, not through setLaneOn: no knob is woken and the Hit Rate
    // lane's switch leaves "pattern" as the preset set it.
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        model.laneDrawn[lane].store (lanes->drawn[lane]);
        model.laneOnRef[lane].set (onOff (lanes->on[lane]));

        for (size_t i = 0; i < (size_t) ql::laneResolution; ++i)
            model.laneCurve[lane][i].store (lanes->curves[lane][i]);

        model.pointsValid[lane] = false;
    }

    model.masterOnRef.set (onOff (lanes->masterOn));
    model.masterShape = preset.buildShape;

    // Edited hits would hide the new pattern's generated ones.
    if (model.customPattern != nullptr)
        setCustomPattern (nullptr);

    for (int lane = 0; lane < numLanes; ++lane)
        setLaneLfo (lane, s.laneLfos[(size_t) lane]);

    set ("hitFrom", s.hitFrom);
    set ("hitTo", s.hitTo);
    set ("hitSync", onOff (s.hitSync));

    applySeqPattern (preset.seqPattern);

    set ("seqMode", 0.0f); // "Steps"
    set ("swing", 0.0f);
    set ("pitchAmt", 1.0f);
    set ("widthType", 0.0f); // "Stereo (M/S)"
    for (int k = 1; k <= ql::numModSlots; ++k)
        set ("mod" + juce::String (k) + "On", 0.0f);

    set ("revType", (float) s.revType);
    set ("echoType", (float) s.echoType);
    set ("echoTime", (float) s.echoTime);
    set ("scOn", onOff (s.scOn));

    if (preset.shaper >= 0 && preset.shaper < (int) ql::shaperPresets().size())
    {
        applyShaperPreset (preset.shaper);
    }
    else
    {
        // Without a shaper row the conversion draws row 0's curves; the shaper list names that row,
        // so it never highlights one whose curves are not the ones loaded.
        for (size_t band = 0; band < (size_t) ql::numBands; ++band)
            for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
                model.shaperCurve[band][i].store (lanes->shaper[band][i]);
        model.shaperIndex = 0;
    }

    if (! isEffectEdition())
    {
        const int sound = ql::presetSound (preset, index);
        if (sound >= 0 && ! model.locks[lockSounds])
            loadBuiltin (0, sound);
    }

    setChopPattern (ql::presetChops (preset, index));
}

//==============================================================================
void QuillonAudioProcessor::applyInit()
{
    const auto held = lockState();
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && ! ql::stateDocument::isKept (ranged->paramID, ql::stateDocument::Kept::byInit))
            setNormalisedValue (*ranged, ranged->getDefaultValue());
    }

    // Every effect switch of the build off, whatever its default.
    for (const juce::String id : { "transition", "tk_on_pitch", "tk_on_hp", "tk_on_lp", "tk_on_reverb",
                                   "tk_on_delay", "tk_on_gate", "tk_on_width", "tk_on_glitch", "compOn",
                                   "scOn", "masterOn", "dropGap", "tapeStop", "endFill", "lfoDepth",
                                   "glitch", "seqOn", "mod1On", "mod2On", "mod3On" })
        setPlainValue (apvts.getParameter (id), 0.0f);

    // The hits follow the flat Hit Rate lane.
    setPlainValue (apvts.getParameter ("pattern"), (float) ql::ratePatternIndex);

    const auto lfo = initLaneLfo();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto l = (size_t) lane;
        model.laneOnRef[l].set (0.0f);
        model.laneDrawn[l].store (lane != ql::laneGlitch);

        const float value = initLaneValue (lane);
        for (auto& v : model.laneCurve[l])
            v.store (value);

        model.pointsValid[l] = false;
        setLaneLfo (lane, lfo);
    }

    model.masterOnRef.set (0.0f);
    model.masterShape = -1;

    for (auto& band : model.shaperCurve)
        for (auto& v : band)
            v.store (1.0f); // no ducking in any band

    if (model.customPattern != nullptr)
        setCustomPattern (nullptr);

    applySeqPattern (0);
    setChopPattern (nullptr);
}

//==============================================================================
void QuillonAudioProcessor::applyLfoPreset (int lane, int index)
{
    const auto held = lockState();
    const auto& rows = ql::lfoPresets();
    if (index < 0 || index >= (int) rows.size())
        return;

    const auto& row = rows[(size_t) index];
    // A synced rate keeps its division: index = rate x 9.
    const float rate = row.sync ? (float) row.rateIndex / 9.0f : row.freeRate;

    if (lane >= 0)
    {
        ql::LaneLfo lfo;
        lfo.on = true;
        lfo.sync = row.sync;
        lfo.shape = row.shape;
        lfo.rate = rate;
        lfo.depth = row.depth;
        lfo.ramp = false;
        lfo.to = 5.0f / 9.0f;
        lfo.curve = 0.0f;
        setLaneLfo (lane, lfo);
        return;
    }

    const auto set = [this] (const char* id, float plainValue)
    {
        setPlainValue (apvts.getParameter (id), plainValue);
    };

    // The global LFO runs at one rate over the whole build.
    set ("lfoShape", (float) row.shape);
    set ("lfoSync", onOff (row.sync));
    set ("lfoDepth", row.depth);
    set ("lfoFrom", rate);
    set ("lfoTo", rate);

    auto& rateLane = model.laneCurve[ql::laneLfoRate];
    if (row.stretch)
    {
        model.laneDrawn[ql::laneLfoRate].store (true);
        for (int i = 0; i < ql::laneResolution; ++i)
            rateLane[(size_t) i].store (stretchRate (position (i)));
    }
    else
    {
        model.laneDrawn[ql::laneLfoRate].store (false);
    }
    model.pointsValid[ql::laneLfoRate] = false;

    // The LFO is heard only through the LFO Depth lane: switch it on and draw it full.
    auto& depthSwitch = model.laneOnRef[ql::laneLfoDepth];
    if (depthSwitch.get() <= 0.5f)
    {
        depthSwitch.set (1.0f);
        wakeKnob (ql::laneLfoDepth);
    }

    model.laneDrawn[ql::laneLfoDepth].store (true);
    for (auto& v : model.laneCurve[ql::laneLfoDepth])
        v.store (1.0f);
    model.pointsValid[ql::laneLfoDepth] = false;
    model.laneShape[ql::laneLfoDepth] = -1;

    ++lanesCounter;
}

//==============================================================================
void QuillonAudioProcessor::applyShaperPreset (int index)
{
    const auto held = lockState();
    const auto& rows = ql::shaperPresets();
    if (index < 0 || index >= (int) rows.size())
        return;

    std::array<std::array<float, ql::shaperResolution>, ql::numBands> curves {};
    ql::shaperCurves (index, curves);

    static_assert (std::tuple_size_v<decltype (model.shaperCurve)> == std::size (curves)
                       && std::tuple_size_v<decltype (model.shaperCurve)::value_type> == std::size (curves[0]),
                   "the shaper generator draws the curves the processor keeps");

    for (size_t band = 0; band < std::size (curves); ++band)
        for (size_t i = 0; i < std::size (curves[0]); ++i)
            model.shaperCurve[band][i].store (curves[band][i]);

    const auto& row = rows[(size_t) index];
    const auto set = [this] (const juce::String& id, float plainValue)
    {
        setPlainValue (apvts.getParameter (id), plainValue);
    };

    set ("scOn", 1.0f);
    set ("scMulti", onOff (row.multi));
    set ("scLen", (float) row.scLen);
    set ("bandLow", row.bandLow);
    set ("bandHigh", row.bandHigh);
    for (int band = 0; band < ql::numBands; ++band)
        set ("scDepth" + juce::String (band), row.depth[band]);

    model.shaperIndex = index;
    ++lanesCounter;
}
