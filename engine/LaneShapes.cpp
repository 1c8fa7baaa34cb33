/*
 * Computes preset lane shapes as values 0..1 at a build position and reshapes drawn point lists in
 * place. shapeValue clamps the position, derives beats t from it and the bar count, and hands both
 * to rawShape, whose cases read x, t or both. visibleShapes lists the shape numbers offered.
 * transformCurve works from a copy, so every output point reads the original line.
 */
#include "engine/LaneShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ql
{

namespace
{
    constexpr float pi = 3.14159265358979323846f;

    float frac (float y) noexcept { return y - std::floor (y); }

    float smoothStep (float c) noexcept { return c * c * (3.0f - 2.0f * c); }

    /** True when the integer part of y is odd (negative parts never count as odd). */
    bool truncIsOdd (float y) noexcept
    {
        // The cast truncates toward zero, so 5.9 counts as 5, which is odd.
        const auto n = static_cast<std::int64_t> (y);
        return n >= 0 && (n % 2) == 1;
    }

    float rawShape (int shape, float x, float t) noexcept
    {
        switch (shape)
        {
            case 1:  return std::pow (x, 2.2f);
            case 2:  return 1.0f - std::pow (1.0f - x, 2.2f);
            case 3:  return smoothStep (std::clamp (x, 0.0f, 1.0f));
            case 4:  return std::pow (x, 5.0f);
            // Eight steps of 1/7, topping out at x = 7/8 (x = 1 gives 8/7, clamped); the next case
            // gives four steps of 1/3.
            case 5:  return std::floor (8.0f * x) / 7.0f;
            case 6:  return std::floor (4.0f * x) / 3.0f;
            case 7:  return x < 0.5f ? 1.3f * x : 0.3f + 1.4f * (x - 0.5f);
            case 8:
                if (x < 0.8f)  return 0.85f * smoothStep (std::clamp (x / 0.8f, 0.0f, 1.0f));
                if (x < 0.88f) return 0.85f - 0.45f * (x - 0.8f) / 0.08f;
                return 0.4f + 0.6f * (x - 0.88f) / 0.12f;
            case 9:
            {
                if (x < 0.6f) return 0.12f;
                const float r = (x - 0.6f) / 0.4f;
                return 0.12f + 0.88f * r * r;
            }
            case 10: return x * (0.4f + 0.6f * frac (16.0f * x));
            case 11: return x * (0.6f + 0.4f * std::cos (48.0f * pi * x));
            case 12:
            {
                const float m = frac (6.0f * x + 10.0f * x * x);
                return x * (1.0f - 0.7f * m * m);
            }
            case 13:
            {
                const float d = std::floor (4.0f * x);
                // Four ramps: each quarter of the build starts 0.2 above the previous one and
                // climbs 0.4, so just under x = 0.25 it reads 0.4 and then drops to 0.2.
                return 0.2f * d + 0.4f * (4.0f * x - d);
            }
            case 14: return x + (1.0f - x) * 0.12f * std::sin (6.0f * pi * x);
            // Reaches 1 at x = 0.35 and holds there after shapeValue's clamp.
            case 15: return x / 0.35f;
            case 16: return 1.0f;
            // With t in beats: 17 is high in every second bar, 18 and 20 in the second half of
            // each bar, 19 on each bar's last beat, and 23 on odd beats.
            case 17: return truncIsOdd (t / 4.0f) ? 1.0f : 0.15f;
            case 18: return truncIsOdd (t / 2.0f) ? 1.0f : 0.1f;
            case 19: return std::fmod (t, 4.0f) >= 3.0f ? 1.0f : 0.1f;
            case 20: return truncIsOdd (t / 2.0f) ? 1.0f : 0.0f;
            case 21: return frac (t / 4.0f);
            case 22: return 1.0f - x;
            case 23: return truncIsOdd (t) ? 1.0f : 0.0f;
            case 24:
            {
                const float g = t - std::floor (t);
                return truncIsOdd (t) ? 1.0f - 0.5f * g : 0.2f + 0.5f * g;
            }
            case 25: return (0.3f + 0.7f * x) * (truncIsOdd (t / 2.0f) ? 1.0f : 0.2f);
            case 26:
                if (x < 0.5f)  return 2.0f * x;
                if (x < 0.62f) return 1.0f - 0.06f * (x - 0.5f) / 0.12f;
                if (x < 0.75f) return 0.94f + 0.06f * (x - 0.62f) / 0.13f;
                return 1.0f;
            case 27: return 0.5f;
            case 28: return 0.0f;
            default: return x;
        }
    }

    /** Linear read of src at a fractional point position, clamped to the line. */
    float readAt (const std::vector<float>& src, double r) noexcept
    {
        const auto last = static_cast<double> (src.size() - 1);
        // Clamping r and capping k1 let r = last read the final point exactly.
        r = std::clamp (r, 0.0, last);
        const auto k = static_cast<std::size_t> (r);
        const auto k1 = std::min (k + 1, src.size() - 1);
        return src[k] + (src[k1] - src[k]) * static_cast<float> (r - static_cast<double> (k));
    }

    std::size_t wrapIndex (std::int64_t i, std::int64_t n) noexcept
    {
        // Adding n after the first modulo wraps negatives: i = -3 with n = 10 gives 7.
        return static_cast<std::size_t> (((i % n) + n) % n);
    }
} // namespace

float shapeValue (int shape, float x, int bars) noexcept
{
    // Positions outside the line (and NaN) read its nearest end; powers of negatives would be NaN.
    x = x > 0.0f ? std::min (x, 1.0f) : 0.0f;
    // Bars below 1 count as 1; for 2 bars at x = 0.5, t falls just under 4, still in the first
    // bar.
    const float b = static_cast<float> (std::max (bars, 1));
    // The small nudge puts bar and beat edges (and x = 1) into the earlier bar; clamping at 0
    // keeps the build start in the first bar instead of wrapping into a bar before it.
    const float t = std::max (b * x * 4.0f - 0.0001f, 0.0f);
    const float v = rawShape (shape, x, t);
    return std::clamp (v, 0.0f, 1.0f);
}

const std::vector<int>& visibleShapes()
{
    static const std::vector<int> shapes = []
    {
        std::vector<int> s;
        for (int i = 0; i < numLaneShapes; ++i)
            if (i != 25)
                s.push_back (i);
        return s;
    }();
    return shapes;
}

void transformCurve (std::vector<float>& points, int op, int shift)
{
    const auto n = points.size();
    // Lines of fewer than two points, and unknown ops, are left unchanged.
    if (n < 2 || op < 0 || op >= numCurveTransforms)
        return;

    const std::vector<float> src (points);
    const auto last = static_cast<double> (n - 1);
    const auto sn = static_cast<std::int64_t> (n);

    float lo = src[0], hi = src[0];
    for (float v : src)
    {
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }

    // A flat line cannot be normalised, so op 7 leaves it alone rather than divide by nearly zero.
    if (op == 7 && ! (hi - lo > 0.0001f))
        return;

    for (std::size_t i = 0; i < n; ++i)
    {
        const double u = static_cast<double> (i) / last;
        const auto si = static_cast<std::int64_t> (i);

        switch (op)
        {
            case 0: points[i] = 1.0f - src[i]; break;
            case 1: points[i] = src[n - 1 - i]; break;
            // Fold: the first half plays the whole line at double speed, and the second half plays
            // it in reverse.
            case 2: points[i] = readAt (src, 2.0 * last * (u < 0.5 ? u : 1.0 - u)); break;
            // The divisor just above 1 keeps the last point at the line's end value.
            case 3: points[i] = readAt (src, std::fmod (2.0 * u, 1.000000001) * last); break;
            case 4: points[i] = readAt (src, 0.5 * u * last); break;
            // Rotations by shift points with wrap-around: op 5 moves the line earlier and op 6
            // later.
            case 5: points[i] = src[wrapIndex (si + shift, sn)]; break;
            case 6: points[i] = src[wrapIndex (si - shift, sn)]; break;
            case 7: points[i] = (src[i] - lo) / (hi - lo); break;
            default: break;
        }
    }
}

} // namespace ql
