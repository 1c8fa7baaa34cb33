#pragma once

#include "engine/ChunkContext.h"
#include "engine/Records.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace ql
{

/**
    Resolves which chop action a sixteenth step carries on the rows that act on the mixed
    signal (the envelope row and the three capture-ring rows), with the end fills forced
    onto the last steps before the drop gap.
*/
struct ChopRowResolver
{
    // Action codes as stored in a step row.
    static constexpr int repeat16 = 2, repeat32 = 3, reverse = 7, shortDecay = 8, mute = 9, tapeSlow = 10,
                         release = 11, swell = 12;
    static constexpr int rowRepeat = 0, rowReverse = 2, rowEnvelope = 3, rowTape = 4;
    /** Longest look-ahead of a run, in steps; a run that reaches it lasts 16 beats. */
    static constexpr int maxScanSteps = 63;

    /** The resolver for one control chunk: its pattern, chop amount, rows, fill and gap. */
    static ChopRowResolver forChunk (const ChunkContext& ctx) noexcept
    {
        ChopRowResolver rows;
        rows.pattern = ctx.chopPattern;
        rows.chopAmount = ctx.ctl.chopAmount;
        rows.rowOn = ctx.settings->chopRow;
        rows.endFill = ctx.settings->endFill;
        rows.gapStart = ctx.call.gapStart;
        rows.gapStep = ctx.call.gapStep;
        rows.running = ctx.call.running;
        rows.endHeld = ctx.settings->endHeld;
        return rows;
    }

    const ChopPattern* pattern = nullptr;
    float chopAmount = 0.0f;
    std::array<bool, ChopStep::numRows> rowOn { true, true, true, true, true };
    int endFill = 0;
    double gapStart = 0.0;
    std::int64_t gapStep = 0;
    bool running = false;
    bool endHeld = false;

    /** Whether a run starting at step s and lasting `beats` lasts to the end of a held build
        (the drop gap's start, or the build's end without one). */
    bool runReachesHeldEnd (std::int64_t s, double beats) const noexcept
    {
        return endHeld && (double) s * 0.25 + beats >= gapStart - 1e-9;
    }

    /** Code of step s on a row, or 0 when there is no pattern or the step's threshold is not reached. */
    int rowCode (std::int64_t s, int row) const noexcept
    {
        if (pattern == nullptr || pattern->steps.empty())
            return 0;
        const auto count = (std::int64_t) pattern->steps.size();
        const auto& step = pattern->steps[(size_t) (((s % count) + count) % count)];
        const int c = step.rows[(size_t) row];
        if (c == 0)
            return 0;
        if (step.threshold <= 0.0f || (chopAmount > 0.001f && chopAmount + 1e-6f >= step.threshold))
            return c;
        return 0;
    }

    bool beforeGap (std::int64_t s) const noexcept { return s >= 0 && (double) s * 0.25 < gapStart - 1e-9; }

    /** Envelope-row action of step s (short decay, mute, release, swell), with the Break fill. */
    int envelopeAction (std::int64_t s) const noexcept
    {
        if (! beforeGap (s) || ! rowOn[rowEnvelope])
            return 0;
        if (endFill == 6 && gapStep - s <= 4)
            return mute;
        return rowCode (s, rowEnvelope);
    }

    /** Capture-ring action of step s: TAPE row first, then REPEAT, then REVERSE, with their fills. */
    int ringAction (std::int64_t s) const noexcept
    {
        if (! running || ! beforeGap (s))
            return 0;
        const std::int64_t remaining = gapStep - s;
        if (rowOn[rowTape])
            if (const int c = rowCode (s, rowTape))
                return c;
        if (rowOn[rowRepeat])
        {
            if (endFill == 4 && remaining <= 8)
                return repeat16;
            if (endFill == 3 && remaining <= 16)
                return repeat32;
            if (const int c = rowCode (s, rowRepeat))
                return c;
        }
        if (rowOn[rowReverse])
        {
            if (endFill == 5 && remaining <= 4)
                return reverse;
            if (const int c = rowCode (s, rowReverse))
                return c;
        }
        return 0;
    }

    /** Beats until the first later step (within 63) whose action differs from a; 16 when none does. */
    template <typename Resolve>
    static double runBeats (std::int64_t s, int a, Resolve&& resolve) noexcept
    {
        for (int d = 1; d <= maxScanSteps; ++d)
            if (resolve (s + d) != a)
                return 0.25 * d;
        return 16.0;
    }

    /** Run length in samples: the nearest integer to beats / beatsPerSample (halves away from zero), at least 1. */
    static int runSamples (double beats, double beatsPerSample) noexcept
    {
        const double x = std::round (beats / beatsPerSample);
        return x < 1.0 ? 1 : (x > 2.0e9 ? 2000000000 : (int) x);
    }
};

} // namespace ql
