#include "engine/dsp/ThreeBandSplit.h"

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
    // Two passes, both channels in each: the low split, then the high split of the rest beside
    // the all-pass of the low band. Each pass keeps several short recursions going at once for
    // the processor to overlap, where one pass would chain five sections per sample.
    auto l = load (0), r = load (1);
    const auto lowSplit = [&] (Channel& k, float x, float& lo, float& rest)
    {
        // Low-pass of the low-pass for the low band; the first section's all-pass less the low
        // band for the rest.
        const auto x1 = section (x, k.a1, k.a2, lg, lr2g, lh);
        const auto x2 = section (x1.lp, k.a3, k.a4, lg, lr2g, lh);
        lo = x2.lp;
        rest = x1.lp - lr2 * x1.bp + x1.hp - x2.lp;
    };
    for (int i = 0; i < n; ++i)
    {
        lowSplit (l, left[i], out.low[0][i], out.high[0][i]);
        lowSplit (r, right[i], out.low[1][i], out.high[1][i]);
    }

    const auto highSplit = [&] (Channel& k, float& lo, float& mi, float& hi)
    {
        const auto y1 = section (hi, k.b1, k.b2, hg, hr2g, hh);
        const auto y2 = section (y1.lp, k.b3, k.b4, hg, hr2g, hh);
        mi = y2.lp;
        hi = y1.lp - hr2 * y1.bp + y1.hp - y2.lp;

        // The low band through the high edge's all-pass keeps the bands in phase.
        const auto z = section (lo, k.p1, k.p2, hg, hr2g, hh);
        lo = z.lp - hr2 * z.bp + z.hp;
    };
    for (int i = 0; i < n; ++i)
    {
        highSplit (l, out.low[0][i], out.mid[0][i], out.high[0][i]);
        highSplit (r, out.low[1][i], out.mid[1][i], out.high[1][i]);
    }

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
