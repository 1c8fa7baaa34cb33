#include "engine/LineSpans.h"

#include "engine/Records.h"
#include "engine/Settings.h"
#include "engine/fx/ChopRows.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
constexpr double tapeWow = 1.004;         // the Tape echo's delay swings this far above its time
constexpr double reverseReachBeats = 32.0; // a 16-beat reverse run, read back while overwritten
constexpr double tapeSlowReachBeats = 8.0; // half of a 16-beat Tape Slow run
constexpr double repeatReachBeats = 2.0;   // four times the longest repeat slice

/** Beats the capture ring must hold for one ring-row action code. */
double ringCodeBeats (int code) noexcept
{
    if (code == ChopRowResolver::reverse)
        return reverseReachBeats;
    if (code == ChopRowResolver::tapeSlow)
        return tapeSlowReachBeats;
    if (code >= 1 && code <= 4)
        return repeatReachBeats;
    return 0.0;
}

double capSeconds (double seconds, double full) noexcept
{
    return std::isfinite (seconds) ? std::clamp (seconds, 0.0, full) : full;
}
} // namespace

bool LineSpans::covers (const LineSpans& other) const noexcept
{
    return echoSeconds >= other.echoSeconds && captureSeconds >= other.captureSeconds && (input || ! other.input);
}

LineSpans LineSpans::longest (const LineSpans& a, const LineSpans& b) noexcept
{
    return { std::max (a.echoSeconds, b.echoSeconds), std::max (a.captureSeconds, b.captureSeconds), a.input || b.input };
}

LineSpans LineSpans::slowedBy (double factor) const noexcept
{
    const double f = std::isfinite (factor) && factor > 1.0 ? factor : 1.0;
    return { capSeconds (echoSeconds * f, fullEchoSeconds), capSeconds (captureSeconds * f, fullCaptureSeconds), input };
}

LineSpans lineReach (const Settings& s, const ChopPattern* chops, double bpm, bool input) noexcept
{
    const double secondsPerBeat = 60.0 / std::max (std::isfinite (bpm) ? bpm : 1.0, 1.0);

    LineSpans reach;
    reach.input = input;

    const double echoBeats = echoTimeBeats[(size_t) std::clamp (s.echoTime, 0, (int) echoTimeBeats.size() - 1)];
    reach.echoSeconds = capSeconds (echoBeats * secondsPerBeat * tapeWow, LineSpans::fullEchoSeconds);

    // The tape stop reads behind the write position by half its length at most.
    double ringBeats = 0.0;
    const double stopBeats = std::max (std::isfinite (s.tapeStop) ? s.tapeStop : 0.0, s.endFill == 1 ? 4.0 : 0.0);
    if (stopBeats > 0.0)
        ringBeats = std::min (stopBeats, 64.0) * 0.5;

    if (s.endFill == 3 || s.endFill == 4)
        ringBeats = std::max (ringBeats, repeatReachBeats);
    if (s.endFill == 5)
        ringBeats = std::max (ringBeats, reverseReachBeats);

    if (chops != nullptr)
        for (const auto& step : chops->steps)
            for (const int row : { ChopRowResolver::rowRepeat, ChopRowResolver::rowReverse, ChopRowResolver::rowTape })
                ringBeats = std::max (ringBeats, ringCodeBeats (step.rows[(size_t) row]));

    reach.captureSeconds = capSeconds (ringBeats * secondsPerBeat, LineSpans::fullCaptureSeconds);
    return reach;
}

} // namespace ql
