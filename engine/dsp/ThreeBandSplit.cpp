#include "engine/dsp/ThreeBandSplit.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
/** One second-order state-variable section, as the library filter runs it: returns the band-pass
    and low-pass outputs and advances the state; hp is the high-pass output. */
struct Section
{
    float hp, bp, lp;
};

inline Section section (float x, float& s1, float& s2, float g, float r2g, float h) noexcept
{
    Section o;
    o.hp = (x - r2g * s1 - s2) * h;
    o.bp = g * o.hp + s1;
    s1 = g * o.hp + o.bp;
    o.lp = g * o.bp + s2;
    s2 = g * o.bp + o.lp;
    return o;
}

inline void snap (float& x) noexcept
{
    if (! (x < -1.0e-8f || x > 1.0e-8f))
        x = 0.0f;
}
} // namespace

ThreeBandSplit::Coefficients ThreeBandSplit::coefficientsFor (float hz, double sr) noexcept
{
    // The same roundings as the library filter: tan in double, the rest in float where it is float.
    Coefficients c;
    c.g = (float) std::tan (3.141592653589793238 * hz / sr);
    c.r2 = (float) std::sqrt (2.0);
    c.h = (float) (1.0 / (1.0 + c.r2 * c.g + c.g * c.g));
    return c;
}

void ThreeBandSplit::prepare (double sr) noexcept
{
    sampleRate = sr;
    low = coefficientsFor (lowHz, sampleRate);
    high = coefficientsFor (highHz, sampleRate);
    reset();
}

void ThreeBandSplit::reset() noexcept
{
    for (auto* s : { &lowS1, &lowS2, &lowS3, &lowS4, &highS1, &highS2, &highS3, &highS4, &apS1, &apS2 })
        s->fill (0.0f);
}

void ThreeBandSplit::setLowCrossover (float hz) noexcept
{
    lowHz = hz;
    low = coefficientsFor (hz, sampleRate);
}

void ThreeBandSplit::setHighCrossover (float hz) noexcept
{
    highHz = hz;
    high = coefficientsFor (hz, sampleRate);
}

void ThreeBandSplit::process (const float* left, const float* right, int n, const Bands& out) noexcept
{
    const float lg = low.g, lr2 = low.r2, lh = low.h, lr2g = low.r2 + low.g;
    const float hg = high.g, hr2 = high.r2, hh = high.h, hr2g = high.r2 + high.g;

    /** One channel's state, in locals for the block. */
    struct Channel
    {
        float a1, a2, a3, a4, b1, b2, b3, b4, p1, p2;
    };
    const auto load = [this] (size_t c)
    {
        return Channel { lowS1[c], lowS2[c], lowS3[c], lowS4[c], highS1[c], highS2[c], highS3[c], highS4[c], apS1[c], apS2[c] };
    };
    const auto store = [this] (size_t c, const Channel& k)
    {
        lowS1[c] = k.a1, lowS2[c] = k.a2, lowS3[c] = k.a3, lowS4[c] = k.a4;
        highS1[c] = k.b1, highS2[c] = k.b2, highS3[c] = k.b3, highS4[c] = k.b4;
        apS1[c] = k.p1, apS2[c] = k.p2;
    };
    // The five sections of a sample form a chain (low split, then the high split of the rest and
    // the all-pass of the low band), too long for the processor to overlap one sample's chain with
    // the next. So the sections run skewed: at step t the first section takes sample t, the second
    // sample t-1, the high split's first section and the all-pass sample t-2, the last section
    // sample t-3. Within a step they are independent, and each section still sees its samples in
    // order, so the results are the same to the bit.
    struct Pipe
    {
        Section x1 {};            // first section's outputs for the second
        float rest = 0, lowIn = 0; // the low split's outputs for the high split and all-pass
        Section y1 {};            // the high split's first section's outputs for its second
    };
    auto l = load (0), r = load (1);
    Pipe pl, pr;

    const auto tick = [&] (int t, bool first, bool second, bool third, bool fourth)
    {
        const auto one = [&] (Channel& k, Pipe& q, const float* in, int c)
        {
            if (fourth)
            {
                const auto y2 = section (q.y1.lp, k.b3, k.b4, hg, hr2g, hh);
                out.mid[c][t - 3] = y2.lp;
                out.high[c][t - 3] = q.y1.lp - hr2 * q.y1.bp + q.y1.hp - y2.lp;
            }
            if (third)
            {
                q.y1 = section (q.rest, k.b1, k.b2, hg, hr2g, hh);
                // The low band through the high edge's all-pass keeps the bands in phase.
                const auto z = section (q.lowIn, k.p1, k.p2, hg, hr2g, hh);
                out.low[c][t - 2] = z.lp - hr2 * z.bp + z.hp;
            }
            if (second)
            {
                // Low-pass of the low-pass for the low band; the first section's all-pass less
                // the low band for the rest.
                const auto x2 = section (q.x1.lp, k.a3, k.a4, lg, lr2g, lh);
                q.lowIn = x2.lp;
                q.rest = q.x1.lp - lr2 * q.x1.bp + q.x1.hp - x2.lp;
            }
            if (first)
                q.x1 = section (in[t], k.a1, k.a2, lg, lr2g, lh);
        };
        one (l, pl, left, 0);
        one (r, pr, right, 1);
    };
    const auto edge = [&] (int t) { tick (t, t < n, t >= 1 && t <= n, t >= 2 && t <= n + 1, t >= 3); };

    int t = 0;
    for (; t < std::min (n, 3); ++t)
        edge (t);
    for (; t < n; ++t)
        tick (t, true, true, true, true);
    for (; t < n + 3; ++t)
        edge (t);

    store (0, l);
    store (1, r);
}

void ThreeBandSplit::snapToZero() noexcept
{
    for (auto* s : { &lowS1, &lowS2, &lowS3, &lowS4, &highS1, &highS2, &highS3, &highS4, &apS1, &apS2 })
        for (auto& x : *s)
            snap (x);
}

} // namespace ql
