// Where a bounce's tail is cut, how it fades, and how its file takes a free name.

#include "processor/BounceRules.h"

#include <algorithm>

namespace ql::bounceRules
{

juce::int64 trimmedEnd (const juce::AudioBuffer<float>& audio, juce::int64 audioStart, juce::int64 floor,
                        juce::int64 end)
{
    while (end > floor)
    {
        const auto from = std::max ((juce::int64) 0, end - trimStep);
        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            peak = std::max (peak, audio.getMagnitude (ch, (int) (from - audioStart), (int) (end - from)));

        if (peak >= silenceLevel)
            break;
        end -= trimStep;
    }
    return end;
}

void fadeOutTail (juce::AudioBuffer<float>& audio, int end, juce::int64 tailLength, double sampleRate)
{
    const auto fade = (int) std::min ((juce::int64) (fadeSeconds * sampleRate), tailLength);
    if (fade <= 0)
        return;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        audio.applyGainRamp (ch, end - fade, fade, 1.0f, 0.0f); // 1, 1 - 1/fade, ... 1/fade
}

juce::File numberedFile (const juce::File& folder, const juce::String& base, int number, const juce::String& extension)
{
    // Joined by hand, since the framework reads a name starting with "~" as a home folder.
    const auto name = number <= 1 ? base : base + "(" + juce::String (number) + ")";
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + extension);
}

bool commitUnderFreeName (SafeFileWrite& write, const juce::File& folder, const juce::String& base, int& number,
                          const juce::String& extension)
{
    for (;; ++number)
    {
        const auto moved = write.commitAs (numberedFile (folder, base, number, extension), SafeFileWrite::Commit::keepExisting);
        if (moved != SafeFileWrite::Moved::nameTaken)
            return moved == SafeFileWrite::Moved::done;
    }
}

} // namespace ql::bounceRules
