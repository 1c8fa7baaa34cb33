#pragma once

#include "engine/Settings.h"

#include <vector>

/** The hit lists of a build: the 24 fixed pattern recipes, the rate-driven hits of pattern 24 and
    the finalising every hit list goes through. All pure: they allocate only inside the output
    vector and may run on any thread.
*/
namespace ql
{

/** Rate hits never exceed this many hits. */
constexpr int maxRateHits = 4096;

/** Shortest spacing of rate hits in beats. */
constexpr double minRateStepBeats = 1.0 / 64.0;

/** Longest build the recipes fill (1024 bars); longer or non-finite lengths give an empty list. */
constexpr double maxPatternBeats = 4096.0;

/** Replaces `out` with the finalised hits of recipe `pattern` (0..23) over `totalBeats` beats
    (4 x bars). Pattern 24 and values outside 0..23 give an empty list. Generated lists come out in
    time order already, so finalising them neither sorts nor allocates beyond `out`'s growth. */
void generatePattern (Pattern pattern, double totalBeats, std::vector<Hit>& out);

/** Same as above for a pattern number as stored in Settings::pattern. */
inline void generatePattern (int pattern, double totalBeats, std::vector<Hit>& out)
{
    generatePattern (static_cast<Pattern> (pattern), totalBeats, out);
}

/** Replaces `out` with the hits of pattern 24 over the whole build of settings.bars bars: their
    spacing follows the Hit Rate lane (or the hitFrom/hitTo knobs along the build or the build
    amount) and its lane LFO, synced or free at tempo `bpm`. At least 1/64 beat apart, at most 4096. */
void generateRateHits (const Settings& settings, const Lanes& lanes, double bpm, std::vector<Hit>& out);

/** Hits per second of the free-running rate pattern at Hit Rate value r (0..1): 0.5 x 60^r. */
double freeHitRate (double r) noexcept;

/** Finalises a hit list in place: drops hits whose time is not finite, sorts by time (stable:
    equal times keep their order), drops hits closer than 1e-4 beat to the last kept one, sets each
    length to the distance to the next hit (the last: to totalBeats), at least 0.001 beat, and sets
    velocities: flat 0.91 on whole beats else 0.85, or shaped 0.6 + 0.35 x time / totalBeats plus
    0.06 on whole beats, at most 1. Duration, pitch and hasPitch are kept. */
void finaliseHits (std::vector<Hit>& hits, double totalBeats, bool flat);

/** Index of the first hit with time >= t in a list sorted by time (its size when none). */
std::size_t firstHitAtOrAfter (const std::vector<Hit>& hits, double t) noexcept;

/** Index of the last hit with time <= t in a list sorted by time, or -1 when none. */
long lastHitAtOrBefore (const std::vector<Hit>& hits, double t) noexcept;

} // namespace ql
