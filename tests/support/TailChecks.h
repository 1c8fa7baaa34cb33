#pragma once

// Where a render's build hands over to its tail: levels and sample jumps on both sides of the
// build's end, and the parameters that keep sound out of the reverb and echo.

#include "processor/PluginProcessor.h"

#include "engine/Lfo.h"
#include "engine/Settings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace testaudio::tail
{
/** RMS in dBFS of [from, from + n) over both channels; samples outside the audio count as silence. */
inline double rmsDb (const juce::AudioBuffer<float>& a, juce::int64 from, int n)
{
    double sum = 0.0;
    const auto end = std::min (from + n, (juce::int64) a.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (auto i = std::max ((juce::int64) 0, from); i < end; ++i)
            sum += (double) a.getSample (ch, (int) i) * a.getSample (ch, (int) i);
    const double rms = std::sqrt (sum / (2.0 * n));
    return rms > 1.0e-10 ? 20.0 * std::log10 (rms) : -200.0;
}

/** Steps from one sample to the next larger than `size`, over both channels, in [from, to). */
inline int jumps (const juce::AudioBuffer<float>& a, juce::int64 from, juce::int64 to, float size = 0.05f)
{
    int count = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (auto i = std::max ((juce::int64) 1, from); i < std::min (to, (juce::int64) a.getNumSamples()); ++i)
            count += std::abs (a.getSample (ch, (int) i) - a.getSample (ch, (int) i - 1)) > size ? 1 : 0;
    return count;
}

/** How much louder the 50 ms after `end` are than the build before it, dB: than the loudest of
    the build's last three 50 ms, so that a tremolo's dip or a chopped sixteenth on the very last
    samples is not taken for the level the build ended at (a drop gap or a tape stop at the end
    lasts longer than that). */
inline double riseDb (const juce::AudioBuffer<float>& a, juce::int64 end, double sampleRate)
{
    const int edge = (int) (0.05 * sampleRate);
    double before = -120.0;
    for (int k = 1; k <= 3; ++k)
        before = std::max (before, rmsDb (a, end - k * edge, edge));
    return rmsDb (a, end, edge) - before;
}

inline void setPlain (QuillonAudioProcessor& p, const juce::String& id, float plain)
{
    if (auto* param = p.apvts.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

inline float plainValue (QuillonAudioProcessor& p, const juce::String& id)
{
    auto* param = p.apvts.getParameter (id);
    return param != nullptr ? param->convertFrom0to1 (param->getValue()) : 0.0f;
}

/** No sound reaches the reverb or the echo: knobs, BOMBER targets and MOD slots. A rise that
    goes with them came from the effects ringing out. */
inline void sendsOff (QuillonAudioProcessor& p)
{
    setPlain (p, "reverb", 0.0f);
    setPlain (p, "delay", 0.0f);
    setPlain (p, "tk_on_reverb", 0.0f);
    setPlain (p, "tk_on_delay", 0.0f);
    for (int k = 1; k <= ql::numModSlots; ++k)
    {
        const auto slot = "mod" + juce::String (k);
        const auto target = (int) plainValue (p, slot + "Target");
        if (target == ql::modReverb || target == ql::modEcho)
            setPlain (p, slot + "On", 0.0f);
    }
}
} // namespace testaudio::tail
