#pragma once

#include "processor/SafeFileWrite.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** How a bounce's file ends and takes its name: the effect tail is cut back in fixed steps to
    where it falls silent, faded out, and the file is moved into place only under a free name.
    Message thread (the offline render). */
namespace ql::bounceRules
{

/** A step of the tail whose peak stays below this (-70 dBFS) is silence. */
inline constexpr float silenceLevel = 0.00031622776f;

/** The tail is cut back in steps of this many samples, counted from its longest end. */
inline constexpr int trimStep = 256;

/** The kept tail fades out linearly over its last 50 ms, or all of it when shorter. */
inline constexpr double fadeSeconds = 0.05;

/** Where the file ends on a timeline: from `end`, steps of trimStep are cut while their peak in
    `audio` (which holds the timeline from `audioStart`) stays below silenceLevel, never starting
    a cut at or before `floor`. */
juce::int64 trimmedEnd (const juce::AudioBuffer<float>& audio, juce::int64 audioStart, juce::int64 floor,
                        juce::int64 end);

/** Fades out the `tailLength` samples of `audio` that end at index `end`: over fadeSeconds at
    `sampleRate`, or over the whole tail when it is shorter. */
void fadeOutTail (juce::AudioBuffer<float>& audio, int end, juce::int64 tailLength, double sampleRate);

/** The file `number` (1 = none) of a base name in a folder: "name.wav", "name(2).wav", ... */
juce::File numberedFile (const juce::File& folder, const juce::String& base, int number,
                         const juce::String& extension = ".wav");

/** Moves a finished file into place under the first of base's numbered names from `number` on
    that nothing holds at the moment of the move; never replaces anything. Leaves `number` at the
    name it took, or at the one whose move failed for another reason (then false). */
bool commitUnderFreeName (SafeFileWrite& write, const juce::File& folder, const juce::String& base, int& number,
                          const juce::String& extension = ".wav");

} // namespace ql::bounceRules
