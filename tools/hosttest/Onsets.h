#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace hosttest
{

/** Finds where hits start in a render: where the short-term level jumps well
    above the level just before it, and there the first sample that reaches a
    quarter of the hit's early peak. Made for comparing two renders of the same
    build, so it favours repeatable positions over perceptual accuracy: where a
    hit is found depends on the hit alone, not on how loud it sounds next to
    what rang before it (two hosts may differ there, by their history, while
    placing every hit on the same sample). Samples that are not finite count as
    silence. */
class OnsetDetector
{
public:
    struct Settings
    {
        int fastWindow = 48;       // samples of the short-term level (1 ms at 48 kHz)
        int slowWindow = 960;      // samples of the level before it (20 ms)
        float jump = 4.0f;         // short-term level over the level before: 12 dB
        float floor = 0.001f;      // -60 dBFS: quieter than this is never an onset
        int refractory = 2400;     // samples after an onset in which no other starts (50 ms)
        float attack = 0.25f;      // the onset: the first sample at this share of the peak of
                                   // the two short-term windows from where the jump was found
    };

    OnsetDetector() = default;
    explicit OnsetDetector (Settings settingsIn) : settings (settingsIn) {}

    /** Sample positions of the onsets in all channels of the buffer, in order. */
    std::vector<std::int64_t> detect (const juce::AudioBuffer<float>& audio) const;

private:
    Settings settings;
};

/** How the onsets of a render compare with those of a reference render. */
struct OnsetComparison
{
    int referenceOnsets = 0;
    int candidateOnsets = 0;
    int matched = 0;                 // pairs found within the search window
    int missing = 0;                 // reference onsets with no candidate onset near them
    int extra = 0;                   // candidate onsets with no reference onset near them
    std::int64_t baseline = 0;       // the allowed constant offset the pairs sit nearest to
    std::int64_t worstDeviation = 0; // candidate minus reference minus baseline, largest in size
    double meanOffset = 0.0;         // candidate minus reference over the pairs, in samples
    int outsideTolerance = 0;        // pairs further than the tolerance from the baseline

    /** True when every onset has its partner, all at one allowed offset within the tolerance. */
    bool matches() const { return referenceOnsets > 0 && missing == 0 && extra == 0 && outsideTolerance == 0; }
    juce::String describe() const;
};

/** Pairs each reference onset with the nearest candidate onset within
    `searchWindow` samples. A host may shift the whole render by a constant
    (it compensates the plug-in's latency or not), so the pairs are measured
    against whichever of `allowedOffsets` lies nearest their median offset;
    pairs further from it than `tolerance` count as timing faults. Onsets at or
    after `ignoreFrom` (the end of the shorter render) are left out. */
OnsetComparison compareOnsets (const std::vector<std::int64_t>& reference,
                               const std::vector<std::int64_t>& candidate,
                               const std::vector<std::int64_t>& allowedOffsets,
                               std::int64_t tolerance,
                               std::int64_t searchWindow,
                               std::int64_t ignoreFrom);

} // namespace hosttest
