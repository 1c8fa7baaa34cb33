// The lane model the editor draws and the engines read: switches, shapes, resets, transforms and
// lane LFOs. Values are stored one atomic at a time; the audio side copies them every block.

#include "processor/PluginProcessor.h"

#include "engine/Numbers.h"
#include "engine/LaneShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lane = std::array<LaneValue, ql::laneResolution>;

constexpr float lastIndex = (float) (ql::laneResolution - 1);
constexpr float hitRateLow = 1.0f / 3.0f;  // the Hit Rate lane's flat default and shape floor
constexpr float hitRateHigh = 7.0f / 9.0f;

bool isLane (int lane) noexcept { return lane >= 0 && lane < ql::numLanes; }

/** Lanes switched by an "on_" parameter of their own. */
bool hasOwnSwitch (int lane) noexcept
{
    return (lane >= ql::lanePitch && lane <= ql::laneLfoDepth) || lane == ql::laneBomber;
}

/** The knob whose amount a lane rides, raised by wakeKnob; null for lanes without one. */
const char* targetKnob (int lane) noexcept
{
    switch (lane)
    {
        case ql::lanePitch:    return "pitchAmt";
        case ql::laneHp:       return "hp";
        case ql::laneLp:       return "lp";
        case ql::laneReverb:   return "reverb";
        case ql::laneDelay:    return "delay";
        case ql::laneVol:      return "volStart";
        case ql::laneGate:     return "gate";
        case ql::laneWidth:    return "width";
        case ql::laneLfoDepth: return "lfoDepth";
        default:               return nullptr;
    }
}

/** A lane value as stored: within 0..1, with anything that is not a number read as 0. */
template <typename ValueAt>
void fillLane (Lane& lane, ValueAt valueAt)
{
    for (int i = 0; i < ql::laneResolution; ++i)
        lane[(size_t) i].store (valueAt (i));
}

void setParameterById (juce::AudioProcessorValueTreeState& state, const char* id, float plainValue)
{
    if (auto* parameter = state.getParameter (id))
        setPlainValue (*parameter, plainValue);
}
} // namespace

void QuillonAudioProcessor::copyLanes (ql::Lanes& out) const noexcept
{
    copyLaneFlags (out);
    copyLaneValues (out);
}

void QuillonAudioProcessor::copyLaneFlags (ql::Lanes& out) const noexcept
{
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        out.drawn[lane] = lane == (size_t) ql::laneBuild || model.laneDrawn[lane].load (std::memory_order_relaxed);
        out.on[lane] = model.laneOnRef[lane].isOn();
    }

    out.masterOn = model.masterOnRef.isOn();
}

void QuillonAudioProcessor::copyLaneValues (ql::Lanes& out) const noexcept
{
    // Plain loads one by one: the copy is not one atomic snapshot, and needs not be.
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
        for (size_t i = 0; i < (size_t) ql::laneResolution; ++i)
            out.curves[lane][i] = model.laneCurve[lane][i].load (std::memory_order_relaxed);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
        for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
            out.shaper[band][i] = model.shaperCurve[band][i].load (std::memory_order_relaxed);
}

void QuillonAudioProcessor::beginLaneEdit (int lane)
{
    const auto held = lockState();
    if (! isLane (lane))
        return;

    const auto l = (size_t) lane;

    if (hasOwnSwitch (lane) && ! model.laneOnRef[l].isOn())
    {
        model.laneOnRef[l].set (1.0f);
        wakeKnob (lane);
    }

    if (lane == ql::laneBuild || model.laneDrawn[l].load())
        return;

    // An undrawn LFO Rate, Chop or Hit Rate lane followed its knobs along the Dry/Wet line; its
    // first line is that ride, so the edit starts from what was heard. The other lanes' tables
    // already hold the values they are shown with.
    if (lane == ql::laneLfoRate || lane == ql::laneGlitch || lane == ql::laneHitRate)
    {
        const auto s = makeSettings();
        const bool alongMaster = model.masterOnRef.isOn();
        const auto& master = model.laneCurve[ql::laneBuild];

        fillLane (model.laneCurve[l], [&] (int i)
        {
            const float m = master[(size_t) i].load();
            if (lane == ql::laneLfoRate)
                return ql::clampUnit (s.lfoFrom + (s.lfoTo - s.lfoFrom) * m);
            if (lane == ql::laneGlitch)
                return ql::clampUnit (m);

            // The hit rate rides the Dry/Wet line only while that line is switched on.
            const float t = alongMaster ? m : (float) i / lastIndex;
            return ql::clampUnit (s.hitFrom + (s.hitTo - s.hitFrom) * t);
        });
        model.pointsValid[l] = false;
    }

    model.laneDrawn[l].store (true);
}

void QuillonAudioProcessor::lanesEdited() noexcept
{
    ++lanesCounter;
}

void QuillonAudioProcessor::wakeKnob (int lane)
{
    const auto* id = targetKnob (lane);
    auto* parameter = id != nullptr ? apvts.getParameter (id) : nullptr;
    if (parameter == nullptr)
        return;

    if (std::abs (parameter->convertFrom0to1 (parameter->getValue())) >= 0.001f)
        return;

    const float byDefault = parameter->convertFrom0to1 (parameter->getDefaultValue());
    if (std::abs (byDefault) > 0.001f)
        setPlainValue (*parameter, byDefault);
    else
        setPlainValue (*parameter, lane == ql::laneVol ? -9.0f : 0.5f);
}

void QuillonAudioProcessor::setLaneOn (int lane, bool on)
{
    const auto held = lockState();
    const float value = on ? 1.0f : 0.0f;

    if (lane == ql::laneBuild)
    {
        model.masterOnRef.set (value);
    }
    else if (lane == ql::laneHitRate)
    {
        // The Hit Rate lane is on while the rate pattern plays; switching it off goes back to the
        // pattern that played before.
        const int pattern = ql::patternFromValue (raw.pattern->load());

        if (on && pattern != ql::ratePatternIndex)
        {
            model.patternBeforeRate = pattern;
            setParameterById (apvts, "pattern", (float) ql::ratePatternIndex);
        }
        else if (! on && pattern == ql::ratePatternIndex)
        {
            setParameterById (apvts, "pattern", (float) model.patternBeforeRate);
        }
    }
    else if (hasOwnSwitch (lane))
    {
        model.laneOnRef[(size_t) lane].set (value);
    }

    if (on)
        wakeKnob (lane);

    ++lanesCounter;
}

bool QuillonAudioProcessor::isLaneOn (int lane) const
{
    if (lane == ql::laneBuild)
        return model.masterOnRef.isOn();
    if (lane == ql::laneHitRate)
        return ql::patternFromValue (raw.pattern->load()) == ql::ratePatternIndex;
    if (hasOwnSwitch (lane))
        return model.laneOnRef[(size_t) lane].isOn();
    return true;
}

void QuillonAudioProcessor::setLaneLfo (int lane, const ql::LaneLfo& lfo)
{
    const auto held = lockState();
    if (! isLane (lane))
        return;

    auto& refs = model.laneLfoRef[(size_t) lane];
    enum Field { on, sync, shape, rate, depth, ramp, to, curve };

    // A value that is not a number leaves its field as it was.
    const auto write = [&refs] (Field field, float v, float lo, float hi)
    {
        if (std::isfinite (v))
            refs[(size_t) field].set (std::clamp (v, lo, hi));
    };

    // The switch goes last, so the LFO is never heard with half its settings.
    write (sync, lfo.sync ? 1.0f : 0.0f, 0.0f, 1.0f);
    write (shape, (float) std::clamp (lfo.shape, 0, 8), 0.0f, 8.0f);
    write (rate, lfo.rate, 0.0f, 1.0f);
    write (depth, lfo.depth, 0.0f, 1.0f);
    write (ramp, lfo.ramp ? 1.0f : 0.0f, 0.0f, 1.0f);
    write (to, lfo.to, 0.0f, 1.0f);
    write (curve, lfo.curve, -1.0f, 1.0f);
    write (on, lfo.on ? 1.0f : 0.0f, 0.0f, 1.0f);

    ++lanesCounter;
}

void QuillonAudioProcessor::applyLaneShape (int lane, int shape)
{
    const auto held = lockState();
    if (! isLane (lane) || shape < 0 || shape >= ql::numLaneShapes)
        return;

    beginLaneEdit (lane);

    const auto s = makeSettings();
    const bool flatShape = shape == 27 || shape == 28; // "Flat Middle", "Flat Zero"

    // The LFO Rate and Hit Rate lanes span a rate range; one too narrow to hear is widened.
    float lo = 0.0f, hi = 1.0f;
    const bool ranged = lane == ql::laneLfoRate || lane == ql::laneHitRate;
    if (ranged)
    {
        lo = lane == ql::laneHitRate ? hitRateLow : s.lfoFrom;
        hi = lane == ql::laneHitRate ? hitRateHigh : s.lfoTo;
        if (std::abs (hi - lo) < 0.05f)
            hi = std::min (lo + 2.0f / 9.0f, 1.0f);
    }

    fillLane (model.laneCurve[(size_t) lane], [&] (int i)
    {
        const float v = ql::shapeValue (shape, (float) i / lastIndex, s.bars);
        if (ranged)
            return lo + (hi - lo) * v;
        if (lane == ql::lanePitch && ! flatShape)
            return 0.5f + 0.5f * v; // the pitch rides upward from its neutral middle
        return v;
    });

    model.pointsValid[(size_t) lane] = false;
    if (lane == ql::laneBuild)
        model.masterShape = shape;
}

void QuillonAudioProcessor::resetLane (int lane)
{
    const auto held = lockState();
    if (! isLane (lane))
        return;

    const auto l = (size_t) lane;
    model.pointsValid[l] = false;

    if (lane == ql::laneBuild)
    {
        fillLane (model.laneCurve[l], [] (int i) { return (float) i / lastIndex; });
        model.masterShape = 0; // "Linear"
        return;
    }

    if (lane == ql::laneHitRate)
    {
        fillLane (model.laneCurve[l], [] (int) { return hitRateLow; });
        model.laneDrawn[l].store (true);
        return;
    }

    // An undrawn LFO Rate or Chop lane follows its knobs: its stale values stay unused.
    if (lane != ql::laneLfoRate && lane != ql::laneGlitch)
    {
        const float flat = lane == ql::lanePitch || lane == ql::lanePan ? 0.5f : 1.0f;
        fillLane (model.laneCurve[l], [flat] (int) { return flat; });
    }

    model.laneDrawn[l].store (false);
}

void QuillonAudioProcessor::transformLane (int lane, int op)
{
    const auto held = lockState();
    if (! isLane (lane))
        return;

    beginLaneEdit (lane);

    const auto l = (size_t) lane;
    std::vector<float> values ((size_t) ql::laneResolution);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = model.laneCurve[l][i].load();

    // Shift Left and Shift Right move the line by one beat of the build.
    const int bars = makeSettings().bars;
    ql::transformCurve (values, op, std::max (1, ql::laneResolution / (4 * bars)));

    fillLane (model.laneCurve[l], [&values] (int i) { return ql::clampUnit (values[(size_t) i]); });

    model.pointsValid[l] = false;
    model.laneShape[l] = -1;
    if (lane == ql::laneBuild)
        model.masterShape = -1;

    ++lanesCounter;
}
