#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

/** The host parameters of both editions, built in their fixed order.

    QuillonAudioProcessor::createLayout wraps makeParameters; the pieces are exposed here so
    that they can be used (and checked) without a processor.
*/
namespace ql::paramLayout
{

/** Number of host parameters; their creation order is the parameter index. */
constexpr int numParameters = 307;

/** Parameters in creation order; the effect edition differs only in three defaults and one name. */
std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters (bool effectEdition);

/** The same parameters as a layout for an AudioProcessorValueTreeState. */
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (bool effectEdition);

/** ID of one slot parameter: "s" + slot + key, except slot 0's legacy "smpStart", "smpLength", "reverse". */
juce::String slotParamId (int slot, const char* key);

/** The keys of the ten parameters every sample slot has, in the order of the slot fields of the
    processor's value cache. */
inline constexpr const char* slotParamKeys[] { "Start", "Length", "Rev", "Level", "Pitch",
                                               "Mode",  "Att",    "Rel", "Dec",   "Loop" };

/** Decimals a float parameter shows for its step: 0 for whole steps, 7 when continuous. */
int decimalsForInterval (float interval);

/** Text of a slot Decay value: "Off" at the knob's top (9.985 s and above), else e.g. "1.50 s". */
juce::String decayText (float seconds, int maximumLength);

/** Inverse of decayText: "Off" gives the top of the range, anything else its leading number;
    nothing when the text holds neither. */
std::optional<float> decayFromText (const juce::String& text);

/** Top of the slot Decay range; a Decay at or above decayOffFrom means no decay. */
constexpr float decayMax = 9.99f;
constexpr float decayOffFrom = 9.985f;

} // namespace ql::paramLayout
