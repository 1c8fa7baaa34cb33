// Lane lines as short point lists joined by bent segments, for the lane editor's points mode and
// the shaper editor: rendering a list into samples, fitting a list to samples, and keeping each
// lane's list in step with its samples.

#include "processor/PluginProcessor.h"

#include "engine/Numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
using CurvePoint = QuillonAudioProcessor::CurvePoint;

constexpr float fitTolerance = 0.01f;
constexpr int bendSteps = 10;            // fitted bends run from -1 to 1 in tenths
constexpr float verticalStep = 0.000001f; // segments narrower than this are a jump

float finiteOr (float v, float otherwise) noexcept { return std::isfinite (v) ? v : otherwise; }
/** The value at fraction t (0..1) of a segment from y0 to y1 with bend `curve`: straight for 0,
    an exponential of exponent 8 x curve otherwise (late rise above 0, early rise below). The
    bend is clamped to -1..1. Rendering and fitting both use this, so a fit renders back true. */
float segmentValue (float y0, float y1, float curve, double t) noexcept
{
    const double k = curve < -1.0f ? -8.0 : 8.0 * std::min (1.0f, curve);
    const double g = std::abs (k) < 0.001 ? t : std::expm1 (k * t) / std::expm1 (k);
    return (float) (y0 + (y1 - y0) * g);
}

/** The largest miss of a bend over the samples strictly inside a..b; stops counting once it
    reaches `enough`, as such a bend cannot win any more. */
float bendDeviation (const std::vector<float>& v, size_t a, size_t b, float bend, float enough) noexcept
{
    const auto n = (double) (b - a);
    float worst = 0.0f;
    for (size_t c = 1; c < b - a && worst < enough; ++c)
        worst = std::max (worst, std::abs (segmentValue (v[a], v[b], bend, (double) c / n) - v[a + c]));
    return worst;
}

/** The inner sample farthest from the straight line a..b, the first one on a tie. Distances are
    compared scaled by the range's length, which keeps mirror-image ties exact. */
size_t farthestFromLine (const std::vector<float>& v, size_t a, size_t b) noexcept
{
    const auto n = (double) (b - a);
    size_t farthest = a + 1;
    double largest = -1.0;
    for (size_t c = 1; c < b - a; ++c)
    {
        const auto onLine = (double) v[a] * (n - (double) c) + (double) v[b] * (double) c;
        const auto distance = std::abs ((double) v[a + c] * n - onLine);
        if (distance > largest)
        {
            largest = distance;
            farthest = a + c;
        }
    }
    return farthest;
}
} // namespace

float QuillonAudioProcessor::laneNeutralValue (int lane) noexcept
{
    // The Dry/Wet line rests dry; the others where the engine pulls them when they fade out.
    if (lane < 1 || lane >= ql::numLanes)
        return 0.0f;
    return ql::laneNeutralValues[(size_t) lane - 1];
}

std::vector<float> QuillonAudioProcessor::renderPoints (std::vector<CurvePoint>& points, int n, float neutral)
{
    if (n <= 0)
        return {};

    // Points may come from a document: nothing that is not a number reaches the sort or a sample.
    for (auto& p : points)
    {
        p.x = finiteOr (p.x, 0.0f);
        p.y = finiteOr (p.y, neutral);
        p.curve = finiteOr (p.curve, 0.0f);
    }

    std::stable_sort (points.begin(), points.end(), [] (const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });

    std::vector<float> values ((size_t) n, ql::clampUnit (points.empty() ? finiteOr (neutral, 0.0f) : points.front().y));
    if (points.empty())
        return values;

    points.front().x = 0.0f;
    points.back().x = 1.0f;
    if (points.size() < 2)
        return values;

    size_t j = 0;
    for (int i = 0; i < n; ++i)
    {
        const float u = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
        while (j + 2 < points.size() && u > points[j + 1].x)
            ++j;

        const auto& a = points[j];
        const auto& b = points[j + 1];
        const float width = b.x - a.x;
        const float t = width <= verticalStep ? 1.0f : std::clamp ((u - a.x) / width, 0.0f, 1.0f);
        values[(size_t) i] = ql::clampUnit (segmentValue (a.y, b.y, a.curve, t));
    }

    return values;
}

std::vector<QuillonAudioProcessor::CurvePoint> QuillonAudioProcessor::fitPoints (const std::vector<float>& values,
                                                                                 float neutral)
{
    neutral = finiteOr (neutral, 0.0f);

    std::vector<float> v (values);
    for (auto& sample : v)
        sample = finiteOr (sample, neutral);

    const size_t count = v.size();
    if (count <= 1)
    {
        const float y = count == 1 ? v.front() : neutral;
        return { { 0.0f, y, 0.0f }, { 1.0f, y, 0.0f } };
    }

    std::vector<CurvePoint> points;
    const auto positionOf = [count] (size_t index) { return (float) index / (float) (count - 1); };

    // Ranges still to fit, the next one on top: a range that no bend fits is split at its worst
    // sample and both halves fitted, left first, so points come out in order. A list instead of
    // recursion keeps long inputs off the stack.
    std::vector<std::pair<size_t, size_t>> ranges { { 0, count - 1 } };
    while (! ranges.empty())
    {
        const auto [a, b] = ranges.back();
        ranges.pop_back();

        if (b - a <= 1)
        {
            points.push_back ({ positionOf (a), v[a], -1.0f });
            continue;
        }

        float bestBend = 0.0f;
        float best = 1.0e9f;
        for (int step = -bendSteps; step <= bendSteps && best > 0.0f; ++step)
        {
            const float bend = (float) step / (float) bendSteps;
            const float deviation = bendDeviation (v, a, b, bend, best);
            if (deviation < best)
            {
                best = deviation;
                bestBend = bend;
            }
        }

        if (best <= fitTolerance)
        {
            points.push_back ({ positionOf (a), v[a], bestBend });
            continue;
        }

        const auto split = farthestFromLine (v, a, b);
        ranges.push_back ({ split, b });
        ranges.push_back ({ a, split });
    }

    points.push_back ({ 1.0f, v.back(), 0.0f });
    return points;
}

std::vector<QuillonAudioProcessor::CurvePoint> QuillonAudioProcessor::getPoints (int lane)
{
    const auto held = lockState();
    if (lane < 0 || lane >= numLanes)
        return {};

    const auto l = (size_t) lane;
    if (! model.pointsValid[l])
    {
        std::vector<float> values ((size_t) ql::laneResolution);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = model.laneCurve[l][i].load();

        model.lanePoints[l] = fitPoints (values, laneNeutralValue (lane));
        model.pointsValid[l] = true;
    }

    return model.lanePoints[l];
}

void QuillonAudioProcessor::setPoints (int lane, const std::vector<CurvePoint>& points)
{
    const auto held = lockState();
    if (lane < 0 || lane >= numLanes || points.empty())
        return;

    auto list = points;
    beginLaneEdit (lane);

    const auto values = renderPoints (list, ql::laneResolution, laneNeutralValue (lane));
    const auto l = (size_t) lane;
    for (size_t i = 0; i < values.size(); ++i)
        model.laneCurve[l][i].store (values[i]);

    model.lanePoints[l] = std::move (list); // sorted and pinned, as rendered
    model.pointsValid[l] = true;
    model.laneShape[l] = -1;
    if (lane == ql::laneBuild)
        model.masterShape = -1;
}
