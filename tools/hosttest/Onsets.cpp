/*
 * Turns renders into hit positions and scores one render's hits against another's. detect reduces
 * each sample to the loudest channel's level. It keeps running sums of that level's energy, so any
 * window's mean square costs two lookups. It then scans for a short window standing well above the
 * longer one before it. compareOnsets pairs two such lists greedily, picks the allowed constant
 * offset nearest the pairs' median, and counts how far each pair strays from it.
 */
#include "tools/hosttest/Onsets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hosttest
{

std::vector<std::int64_t> OnsetDetector::detect (const juce::AudioBuffer<float>& audio) const
{
    const auto length = (std::int64_t) audio.getNumSamples();
    // A zero or negative setting still gives a window of one sample, so the scan always advances.
    const auto fast = (std::int64_t) juce::jmax (1, settings.fastWindow);
    const auto slow = (std::int64_t) juce::jmax (1, settings.slowWindow);

    // The loudest channel's level, and running sums of its energy: sum[i] holds samples 0..i-1.
    std::vector<float> level ((size_t) length, 0.0f);
    // One entry longer than the level, so any window's energy is sum[to] - sum[from]: samples
    // 0..47 are sum[48] - sum[0].
    std::vector<double> sum ((size_t) length + 1, 0.0);
    for (std::int64_t i = 0; i < length; ++i)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto x = audio.getSample (ch, (int) i);
            // NaN and infinities are skipped, leaving the level at what the finite channels give,
            // or zero.
            if (std::isfinite (x))
                peak = juce::jmax (peak, std::abs (x));
        }
        level[(size_t) i] = peak;
        sum[(size_t) i + 1] = sum[(size_t) i] + (double) peak * peak;
    }

    // Where the jump was found, the window has only begun to reach into the hit: the hit
    // starts at its first sample that reaches a share of its early peak.
    const auto attackStart = [&] (std::int64_t from)
    {
        // The search reaches two short windows ahead, clipped at the buffer's end: with fast 48
        // from 1000 it spans 1000..1095. With attack 0.25 and an early peak of 0.8, the onset is
        // the first sample at 0.2 or more.
        const auto to = juce::jmin (length, from + 2 * fast);
        float peak = 0.0f;
        for (auto i = from; i < to; ++i)
            peak = juce::jmax (peak, level[(size_t) i]);
        for (auto i = from; i < to; ++i)
            if (level[(size_t) i] >= settings.attack * peak)
                return i;
        return from;
    };
    const auto meanSquare = [&sum] (std::int64_t from, std::int64_t to) // samples from..to-1
    {
        // Near the start the slow window is cut at sample 0 and averaged over what exists. At i =
        // 100 "before" is the mean over 0..99; at i = 0 it is zero, so any level above the floor
        // counts as a jump.
        from = juce::jmax ((std::int64_t) 0, from);
        return to > from ? (sum[(size_t) to] - sum[(size_t) from]) / (double) (to - from) : 0.0;
    };

    // Compared as energies, so both thresholds are squared: a level ratio of 4 becomes 16, a floor
    // of 0.001 becomes 1e-6.
    const auto jumpSquared = (double) settings.jump * settings.jump;
    const auto floorSquared = (double) settings.floor * settings.floor;

    std::vector<std::int64_t> onsets;
    std::int64_t quietUntil = 0;
    // Stops where a full short window no longer fits, so a hit starting in the last `fast` samples
    // is not reported.
    for (std::int64_t i = 0; i + fast <= length; ++i)
    {
        if (i < quietUntil)
            continue;
        const auto now = meanSquare (i, i + fast);
        const auto before = meanSquare (i - slow, i);
        if (now > floorSquared && now > jumpSquared * before)
        {
            onsets.push_back (attackStart (i));
            // The refractory span counts from where the jump was found, not from the attack start
            // returned, which can lie later.
            quietUntil = i + juce::jmax ((std::int64_t) 1, (std::int64_t) settings.refractory);
        }
    }
    return onsets;
}

juce::String OnsetComparison::describe() const
{
    return juce::String (referenceOnsets) + " reference onsets, " + juce::String (candidateOnsets) + " in the host render: "
         + juce::String (matched) + " paired, " + juce::String (missing) + " missing, " + juce::String (extra) + " extra; "
         + "mean offset " + juce::String (meanOffset, 1) + " samples, baseline " + juce::String (baseline)
         + ", worst deviation " + juce::String (worstDeviation) + " samples, " + juce::String (outsideTolerance)
         + " pairs outside the tolerance";
}

OnsetComparison compareOnsets (const std::vector<std::int64_t>& reference,
                               const std::vector<std::int64_t>& candidate,
                               const std::vector<std::int64_t>& allowedOffsets,
                               std::int64_t tolerance,
                               std::int64_t searchWindow,
                               std::int64_t ignoreFrom)
{
    OnsetComparison result;
    std::vector<bool> used (candidate.size(), false);
    std::vector<std::int64_t> offsets;

    for (const auto onset : reference)
    {
        if (onset >= ignoreFrom)
            continue;
        ++result.referenceOnsets;

        // Greedy in reference order: each onset takes the nearest unused candidate within the
        // window, and the lower index wins a tie. An earlier onset can therefore claim a candidate
        // that a later one sits closer to.
        int best = -1;
        for (size_t i = 0; i < candidate.size(); ++i)
            if (! used[i] && std::llabs (candidate[i] - onset) <= searchWindow
                && (best < 0 || std::llabs (candidate[i] - onset) < std::llabs (candidate[(size_t) best] - onset)))
                best = (int) i;

        if (best < 0)
        {
            ++result.missing;
            continue;
        }
        used[(size_t) best] = true;
        offsets.push_back (candidate[(size_t) best] - onset);
    }

    // Candidates are counted, and unpaired ones called extra, only before ignoreFrom, matching the
    // cut on reference onsets.
    for (size_t i = 0; i < candidate.size(); ++i)
        if (candidate[i] < ignoreFrom)
        {
            ++result.candidateOnsets;
            if (! used[i])
                ++result.extra;
        }

    result.matched = (int) offsets.size();
    // With no pairs, baseline, worst deviation and mean offset stay zero.
    if (offsets.empty())
        return result;

    auto sorted = offsets;
    std::sort (sorted.begin(), sorted.end());
    // For an even count this is the upper middle value: offsets 3, 5, 7, 9 give 7.
    const auto median = sorted[sorted.size() / 2];
    // The nearest allowed offset wins, and the earlier one on a tie; median 7 with allowed {0, 8}
    // gives 8. With no allowed offsets the baseline is zero.
    result.baseline = allowedOffsets.empty() ? 0 : allowedOffsets.front();
    for (const auto allowed : allowedOffsets)
        if (std::llabs (median - allowed) < std::llabs (median - result.baseline))
            result.baseline = allowed;

    double sum = 0.0;
    for (const auto offset : offsets)
    {
        sum += (double) offset;
        const auto deviation = offset - result.baseline;
        // Strictly larger, so the first of two equal-sized deviations is kept; its sign shows
        // early or late.
        if (std::llabs (deviation) > std::llabs (result.worstDeviation))
            result.worstDeviation = deviation;
        if (std::llabs (deviation) > tolerance)
            ++result.outsideTolerance;
    }
    // The mean is of the raw offsets, not of the deviations from the baseline.
    result.meanOffset = sum / (double) offsets.size();
    return result;
}

} // namespace hosttest
