/*
 * Turns a pattern choice and a build length in beats into a list of hit times, then passes every
 * list through the same finishing step. generatePattern runs one fixed recipe from fillRecipe,
 * which is built from small fill helpers that each append hits in rising time order.
 * generateRateHits instead walks the build one hit at a time, reading the build and Hit Rate lanes
 * and their LFOs at each hit to choose the gap to the next. Both clear the output first and end in
 * finaliseHits, which sets lengths and velocities. The two binary searches at the end expect such
 * a time-sorted list.
 */
#include "engine/HitPatterns.h"

#include "engine/LaneEval.h"
#include "engine/Lfo.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
    constexpr double eps = 1e-9;

    // Appends a bare hit at the given time; length and velocity stay zero until finaliseHits fills
    // them in from the finished list.
    void addHit (std::vector<Hit>& out, double time)
    {
        Hit h;
        h.time = time;
        h.length = 0.0;
        h.velocity = 0.0f;
        out.push_back (h);
    }

    /** Hits every `step` beats over [a x T, b x T), counted by repeated addition from the fill's start. */
    void segmentFill (std::vector<Hit>& out, double T, double a, double b, double step)
    {
        // The segment is the fraction range a..b of the build scaled to beats: T = 16, a = 0.25, b
        // = 0.5 and step 0.5 give hits at 4, 4.5 ... 7.5. The end itself is excluded, so the next
        // segment does not repeat it.
        const double start = a * T, end = b * T;
        if (! (start < end - eps))
            return;

        // The eps margin drops a hit that accumulated rounding leaves just under the segment end,
        // as steps of thirds or sixths can.
        for (double t = start; t < end - eps; t += step)
            addHit (out, t);
    }

    /** A rhythmic figure repeated every `period` beats, offsets strictly below `limit`. */
    void figureFill (std::vector<Hit>& out, double period, std::initializer_list<double> offsets, double limit)
    {
        // An empty or negative limit adds nothing; otherwise at least one repeat runs, keeping
        // only offsets below the limit. For example, period 4 with limit 6 and the tresillo
        // offsets keeps 0, 0.75, 1.5, 2, 2.75, 3.5, 4, 4.75 and 5.5.
        if (! (limit - eps > 0.0))
            return;

        double p = 0.0;
        do
        {
            for (double o : offsets)
                if (p + o < limit)
                    addHit (out, p + o);
            p += period;
        } while (p < limit - eps);
    }

    /** Hits at first, first + 1, ... while below `bound`. */
    void everyBeatFrom (std::vector<Hit>& out, double first, double bound)
    {
        // Starting at 0.5 gives 0.5, 1.5, 2.5 ... up to but not including the bound.
        for (double t = first; t < bound - eps; t += 1.0)
            addHit (out, t);
    }

    // One bounce family: the group length as a function of the build fraction where the group
    // starts, the first gap as a share of that length, and the factor each later gap is multiplied
    // by.
    struct Bounce
    {
        double (*groupLength) (double startFraction, double T);
        double firstGap;
        double ratio;
    };

    /** Bouncing groups laid end to end: inside each, hits with shrinking gaps. */
    void bounceGroups (std::vector<Hit>& out, double T, const Bounce& b)
    {
        // Each group starts where the previous one ended. With ballLength and T = 16, groups begin
        // at 0, 4, 8, 10, 12, 13, 14 and 15, because the length shrinks once the group start
        // passes half and then three quarters of the build.
        for (double g = 0.0; g < T - eps;)
        {
            const double L = b.groupLength (g / T, T);
            double x = g, gap = b.firstGap * L;

            // Inside a 4-beat group with first gap 0.4 and ratio 0.72, hits fall at 0, 1.6, 2.752
            // and about 3.58; the next step passes 4 and ends the group. A gap under 0.05 beat or
            // reaching the build end also stops it.
            for (;;)
            {
                if (x >= T - eps || gap < 0.05)
                    break;
                addHit (out, x);
                x += gap;
                gap *= b.ratio;
                if (x >= g + L - eps)
                    break;
            }
            g += L;
        }
    }

    /** Bouncing groups played back to front: dense at the group start, spreading out. */
    void mirroredBounceGroups (std::vector<Hit>& out, double T, double (*groupLength) (double, double))
    {
        double offsets[64];

        for (double g = 0.0; g < T - eps;)
        {
            const double L = groupLength (g / T, T);
            int count = 0;
            double o = 0.0, gap = 0.4 * L;

            // The same forward bounce as bounceGroups, stopping at the group end, the 0.05 gap
            // floor or the 64-slot buffer; for L = 4 the offsets are 0, 1.6, 2.752 and about 3.58.
            while (o < L - eps && gap >= 0.05 && count < 64)
            {
                offsets[count++] = o;
                o += gap;
                gap *= 0.72;
            }

            // Emitted from the last offset back to the first, so the times come out ascending.
            const double last = count > 0 ? offsets[count - 1] : 0.0;
            for (int k = count - 1; k >= 0; --k)
            {
                // Each hit lands at the group start plus last minus its offset, so the L = 4 group
                // plays at g, g + 0.83, g + 1.98 and g + 3.58, with its gaps widening.
                const double t = g + last - offsets[k];
                if (t < T - eps)
                    addHit (out, t);
            }
            g += L;
        }
    }

    // Group length depends on where the group starts: 4 beats in the first half of the build, 2 in
    // the third quarter and 1 after that. The double variant halves each of these.
    double ballLength (double f, double) { return f < 0.5 ? 4.0 : (f < 0.75 ? 2.0 : 1.0); }
    double doubleBallLength (double f, double T) { return 0.5 * ballLength (f, T); }
    double longBallLength (double f, double T)
    {
        const double L = f < 0.5 ? 8.0 : (f < 0.75 ? 4.0 : (f < 0.875 ? 2.0 : 1.0));
        // Capped at the build length, so the first gap of a short build is scaled to the build: T
        // = 4 gives a 4-beat group whose first gap is 1.4 rather than 2.8.
        return std::min (L, T);
    }

    // Halves the spacing at each stage: whole beats in the first quarter, half beats in the
    // second, quarter beats up to seven eighths, then eighth beats to the end.
    void rollAccelerate (std::vector<Hit>& out, double T)
    {
        segmentFill (out, T, 0.0, 0.25, 1.0);
        segmentFill (out, T, 0.25, 0.5, 0.5);
        segmentFill (out, T, 0.5, 0.875, 0.25);
        segmentFill (out, T, 0.875, 1.0, 0.125);
    }

    // Appends one recipe's hits stretch by stretch along the build; finaliseHits sorts only if the
    // result is out of order. ratePattern and unknown values add nothing.
    void fillRecipe (Pattern pattern, double T, std::vector<Hit>& out)
    {
        switch (pattern)
        {
            case Pattern::rollAccelerate:
                rollAccelerate (out, T);
                break;

            case Pattern::straight16:
                segmentFill (out, T, 0.0, 1.0, 0.25);
                break;

            case Pattern::tripletRoll:
                segmentFill (out, T, 0.0, 0.25, 2.0 / 3.0);
                segmentFill (out, T, 0.25, 0.5, 1.0 / 3.0);
                segmentFill (out, T, 0.5, 0.875, 1.0 / 6.0);
                segmentFill (out, T, 0.875, 1.0, 1.0 / 12.0);
                break;

            case Pattern::exponentialRush:
                // Spacing falls from 2 beats at the start to 0.125 at the end.
                for (double t = 0.0; t < T - eps; t += 2.0 * std::pow (2.0, -4.0 * t / T))
                    addHit (out, t);
                break;

            case Pattern::tresilloBuild:
                // A 4-beat figure repeats through the first three quarters, then quarter-beat and
                // eighth-beat fills finish the build.
                figureFill (out, 4.0, { 0.0, 0.75, 1.5, 2.0, 2.75, 3.5 }, 0.75 * T);
                segmentFill (out, T, 0.75, 0.9375, 0.25);
                segmentFill (out, T, 0.9375, 1.0, 0.125);
                break;

            case Pattern::offbeatBuild:
                // Off-beat hits at 0.5, 1.5 ... fill the first half, then the fills tighten from
                // half beats to eighth beats.
                everyBeatFrom (out, 0.5, 0.5 * T);
                segmentFill (out, T, 0.5, 0.75, 0.5);
                segmentFill (out, T, 0.75, 0.9375, 0.25);
                segmentFill (out, T, 0.9375, 1.0, 0.125);
                break;

            case Pattern::gallop:
                // Three hits per beat, at 0, 0.5 and 0.75 into it, through the first half of the
                // build.
                for (double b = 0.0; b < 0.5 * T - eps; b += 1.0)
                {
                    addHit (out, b);
                    addHit (out, b + 0.5);
                    addHit (out, b + 0.75);
                }
                segmentFill (out, T, 0.5, 0.875, 0.25);
                segmentFill (out, T, 0.875, 1.0, 0.125);
                break;

            case Pattern::echoTunnel:
                // Spacing halves from 4 beats down to half a beat, with the widest gaps first.
                segmentFill (out, T, 0.0, 0.5, 4.0);
                segmentFill (out, T, 0.5, 0.75, 2.0);
                segmentFill (out, T, 0.75, 0.875, 1.0);
                segmentFill (out, T, 0.875, 1.0, 0.5);
                break;

            case Pattern::swing16:
                // The swing delay is 0.0417 beat as the factory content expects, not exactly 1/24.
                for (int i = 0; 0.25 * i < 0.875 * T - eps; ++i)
                    addHit (out, 0.25 * i + ((i % 2) == 1 ? 0.0417 : 0.0));
                segmentFill (out, T, 0.875, 1.0, 0.125);
                break;

            case Pattern::claveBuild:
                // The same 8-beat figure as steadyClave, but covering only the first half before
                // the fills tighten.
                figureFill (out, 8.0, { 0.0, 1.5, 3.0, 5.0, 6.0 }, 0.5 * T);
                segmentFill (out, T, 0.5, 0.75, 0.5);
                segmentFill (out, T, 0.75, 0.9375, 0.25);
                segmentFill (out, T, 0.9375, 1.0, 0.125);
                break;

            case Pattern::rollAndBreak:
            {
                rollAccelerate (out, T);
                // Leave the last beat of every second bar empty before the final quarter.
                const auto isBreak = [T] (const Hit& h)
                {
                    // For T = 32 this removes the hit at 7, the hits at 15 and 15.5, and 23 to
                    // 23.75, since bars 1, 3 and 5 are odd. Hits from 24 (0.75 T) on are kept.
                    const auto bar = static_cast<long long> (h.time / 4.0);
                    return h.time < 0.75 * T && std::fmod (h.time, 4.0) >= 3.0 && (bar % 2) == 1;
                };
                out.erase (std::remove_if (out.begin(), out.end(), isBreak), out.end());
                break;
            }

            case Pattern::bouncingBall:
                bounceGroups (out, T, { ballLength, 0.4, 0.72 });
                break;

            case Pattern::quarterPump:
                segmentFill (out, T, 0.0, 0.875, 1.0);
                segmentFill (out, T, 0.875, 0.9375, 0.25);
                segmentFill (out, T, 0.9375, 1.0, 0.125);
                break;

            case Pattern::halfTimeLift:
                segmentFill (out, T, 0.0, 0.25, 2.0);
                segmentFill (out, T, 0.25, 0.5, 1.0);
                segmentFill (out, T, 0.5, 0.75, 0.5);
                segmentFill (out, T, 0.75, 0.875, 0.25);
                segmentFill (out, T, 0.875, 1.0, 0.125);
                break;

            case Pattern::doubleBounce:
                bounceGroups (out, T, { doubleBallLength, 0.4, 0.72 });
                break;

            case Pattern::reverseBounce:
                // Uses ballLength's group lengths with the 0.4 first gap and 0.72 ratio fixed
                // inside mirroredBounceGroups.
                mirroredBounceGroups (out, T, ballLength);
                break;

            case Pattern::longBounce:
                bounceGroups (out, T, { longBallLength, 0.35, 0.78 });
                break;

            case Pattern::fillBreak:
                segmentFill (out, T, 0.0, 0.75, 1.0);
                segmentFill (out, T, 0.75, 0.875, 0.25);
                segmentFill (out, T, 0.875, 1.0, 0.125);
                break;

            case Pattern::straight8:
                segmentFill (out, T, 0.0, 0.875, 0.5);
                segmentFill (out, T, 0.875, 0.9375, 0.25);
                segmentFill (out, T, 0.9375, 1.0, 0.125);
                break;

            // The steady patterns keep one spacing or figure over the whole build; generatePattern
            // gives flat velocities to every pattern numbered from steady8 on.
            case Pattern::steady8:       segmentFill (out, T, 0.0, 1.0, 0.5); break;
            case Pattern::steady4:       segmentFill (out, T, 0.0, 1.0, 1.0); break;
            case Pattern::steadyOffbeat: everyBeatFrom (out, 0.5, T); break;
            case Pattern::steady332:     figureFill (out, 2.0, { 0.0, 0.75, 1.5 }, T); break;
            case Pattern::steadyClave:   figureFill (out, 8.0, { 0.0, 1.5, 3.0, 5.0, 6.0 }, T); break;

            case Pattern::ratePattern:
            default:
                break;
        }
    }

    /** Double-precision read of a 1024-point line at build fraction d. */
    double readLineAt (const LaneLine& line, double d)
    {
        // Clamps d to 0..1 (NaN reads as 0). Capping i one below the last point keeps i + 1 valid,
        // so d = 1 reads the last point with weight 1. Unlike readLane, the weight stays in
        // double.
        const double f = (d > 0.0 ? std::min (d, 1.0) : 0.0) * (double) (laneResolution - 1);
        const int i = std::min (static_cast<int> (f), laneResolution - 2);
        const double a = line[(size_t) i], b = line[(size_t) i + 1];
        return a + (b - a) * (f - (double) i);
    }
} // namespace

void generatePattern (Pattern pattern, double totalBeats, std::vector<Hit>& out)
{
    out.clear();

    const int p = static_cast<int> (pattern);
    // Rejects pattern numbers outside the recipe range, including the rate pattern, and lengths
    // that are zero, negative, NaN or above maxPatternBeats; out is then left empty.
    if (p < 0 || p >= ratePatternIndex || ! (totalBeats > 0.0 && totalBeats <= maxPatternBeats))
        return;

    fillRecipe (pattern, totalBeats, out);
    finaliseHits (out, totalBeats, p >= static_cast<int> (Pattern::steady8));
}

void generateRateHits (const Settings& settings, const Lanes& lanes, double bpm, std::vector<Hit>& out)
{
    out.clear();

    // Four beats per bar; zero or negative bars leave an empty list.
    const double T = 4.0 * (double) settings.bars;
    if (! (T - eps > 0.0))
        return;

    // Tempos at or below 1 BPM count as 1, keeping q positive so the free step below stays
    // positive.
    const double q = (bpm > 1.0 ? bpm : 1.0) / 60.0; // beats per second
    const auto& buildLfo = settings.laneLfos[laneBuild];
    const auto& rateLfo = settings.laneLfos[laneHitRate];

    // Each pass adds a hit at t, reads the lanes at that hit's build fraction, and moves t by the
    // resulting step. The loop stops at maxRateHits hits or when t reaches the build end, so the
    // hit at 0 is always present.
    for (double t = 0.0; (int) out.size() < maxRateHits;)
    {
        addHit (out, t);
        const double d = t / T;

        // The build amount worked out as buildAmountAt does, but in double: the Build knob or the
        // build line, scaled down by the build LFO. A wave of 1 leaves it unchanged; a wave of 0
        // at full depth gives 0.
        double e = settings.macroMode ? (double) settings.build : readLineAt (lanes.curves[laneBuild], d);
        if (buildLfo.on && buildLfo.depth > 0.001f)
        {
            const double u = laneLfoWave (buildLfo, t, bpm, T);
            e = std::clamp (e * (1.0 - buildLfo.depth * (1.0 - u)), 0.0, 1.0);
        }

        double r = 0.0;
        // A drawn Hit Rate line wins. Otherwise the rate moves from hitFrom to hitTo along the
        // build amount when the master line is on, or along plain build position; hitFrom 0.2 and
        // hitTo 0.8 at the halfway point give 0.5.
        if (lanes.drawn[laneHitRate])
            r = readLineAt (lanes.curves[laneHitRate], d);
        else
        {
            const double x = std::clamp (lanes.masterOn ? e : d, 0.0, 1.0);
            r = settings.hitFrom + ((double) settings.hitTo - (double) settings.hitFrom) * x;
        }
        r = std::clamp (r, 0.0, 1.0);

        if (rateLfo.on && rateLfo.depth > 0.001f)
        {
            const double u = laneLfoWave (rateLfo, t, bpm, T);
            // The rate LFO shifts r by up to half its depth either way, as applyLaneLfo does for
            // Hit Rate.
            r = std::clamp (r + (2.0 * u - 1.0) * rateLfo.depth * 0.5, 0.0, 1.0);
        }

        double step = 0.0;
        if (settings.hitSync)
        {
            // Synced: 9 x r picks a table entry, rounded half to even and clamped; r = 0.5 gives
            // 4.5, which rounds to 4. The step is one over that entry, in beats.
            const int k = std::clamp (static_cast<int> (roundHalfEven (9.0 * r)), 0, numDivisions - 1);
            step = 1.0 / lfoDivisions[(size_t) k];
        }
        else
        {
            // Free: beats per second divided by hits per second gives beats per hit. At 120 BPM (q
            // = 2), r = 0 gives 0.5 hits/s and a 4-beat step, and r = 1 gives 30 hits/s and about
            // 0.067 beat.
            step = q / freeHitRate (r);
        }

        // The floor keeps each step at least 1/64 beat, so a tiny step cannot stall t.
        t += std::max (step, minRateStepBeats);
        if (t >= T - eps)
            break;
    }

    finaliseHits (out, T, true);
}

void finaliseHits (std::vector<Hit>& hits, double totalBeats, bool flat)
{
    const auto earlier = [] (const Hit& a, const Hit& b) { return a.time < b.time; };

    // A hit without a usable time (from a damaged file, say) would break the ordering: drop it.
    hits.erase (std::remove_if (hits.begin(), hits.end(), [] (const Hit& h) { return ! std::isfinite (h.time); }),
                hits.end());

    // Generated lists arrive sorted; skipping the sort then keeps this free of temporary buffers.
    if (! std::is_sorted (hits.begin(), hits.end(), earlier))
        std::stable_sort (hits.begin(), hits.end(), earlier);

    // A run of near-duplicates is thinned against the last kept hit, not against its neighbour.
    size_t kept = 0;
    // For hits at 0, 0.00006 and 0.00012, the second is dropped (0.00006 from the kept 0) but the
    // third stays (0.00012 from 0).
    for (size_t i = 0; i < hits.size(); ++i)
        if (kept == 0 || std::abs (hits[i].time - hits[kept - 1].time) >= 1e-4)
            hits[kept++] = hits[i];
    hits.resize (kept);

    for (size_t i = 0; i < hits.size(); ++i)
    {
        auto& h = hits[i];
        // The last hit runs to totalBeats; gaps under 0.001 beat, and a last hit at or past
        // totalBeats, get the 0.001 minimum.
        const double next = i + 1 < hits.size() ? hits[i + 1].time : totalBeats;
        h.length = std::max (next - h.time, 0.001);

        // Whole beats match within 1e-6, so the 0.0417 swing offset or a third of a beat never
        // counts as on the beat.
        const bool onBeat = std::abs (h.time - std::round (h.time)) < 1e-6;

        if (flat)
        {
            h.velocity = onBeat ? 0.91f : 0.85f;
        }
        else
        {
            const float position = totalBeats > 0.0 ? static_cast<float> (h.time / totalBeats) : 0.0f;
            // The shaped velocity climbs with position: a hit at beat 0 gets 0.66 and an off-beat
            // hit halfway gets 0.775. Past about 97% of the build, an on-beat hit is clamped to 1.
            float v = 0.6f + 0.35f * position;
            if (onBeat)
                v += 0.06f;
            h.velocity = std::clamp (v, 0.0f, 1.0f);
        }
    }
}

//==============================================================================
std::size_t firstHitAtOrAfter (const std::vector<Hit>& hits, double t) noexcept
{
    // Lower bound by binary search: for times {0, 1, 1, 2} and t = 1 it returns 1; an empty list
    // gives 0.
    std::size_t lo = 0, hi = hits.size();

    while (lo < hi)
    {
        const auto mid = lo + (hi - lo) / 2;

        if (hits[mid].time < t)
            lo = mid + 1;
        else
            hi = mid;
    }

    return lo;
}

long lastHitAtOrBefore (const std::vector<Hit>& hits, double t) noexcept
{
    // Upper bound minus one: for the same {0, 1, 1, 2} and t = 1 it returns 2; a t below the first
    // hit, or an empty list, gives -1.
    std::size_t lo = 0, hi = hits.size();

    while (lo < hi)
    {
        const auto mid = lo + (hi - lo) / 2;

        if (hits[mid].time <= t)
            lo = mid + 1;
        else
            hi = mid;
    }

    return (long) lo - 1;
}

double freeHitRate (double r) noexcept
{
    // At r = 0.5 this is about 3.87 hits per second, and each 0.1 added to r multiplies the rate
    // by about 1.5.
    return 0.5 * std::pow (60.0, r); // 0.5 .. 30 hits per second
}

} // namespace ql
