/*
 * Draws the factory sidechain shaper curves. shaperCurves first resets all three band curves to
 * gain 1, then lets the preset's case overwrite only the bands it shapes, using one of three
 * painters. drawBreakpoints joins breakpoints with power-bent segments. drawGate turns a cell
 * string into a wrapping gate with short linear edges, treating '.' as closed and any other
 * character as open. drawCosine paints one cosine cycle. Every painter samples point k at x =
 * k/256, so x = 1 itself is never drawn.
 */
#include "engine/ShaperCurves.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace ql
{
namespace
{
using Curve = float[shaperResolution];

/** One breakpoint; exponent shapes the segment that ends here (the first point's is unused). */
struct Breakpoint
{
    float x, y, exponent;
};

// Must equal the row count of the table in ShaperPresets.cpp; a preset at or past it gets flat
// curves.
constexpr int numShaperPresets = 22;
constexpr float pointStep = 1.0f / 256.0f;

// Needs at least two points in ascending x. For each point, the scan finds the first breakpoint
// past x and bends the straight run from the one before it by t raised to the end point's
// exponent. For example, in preset 0, x = 0.25 gives t = 0.5 and y = 0.5^0.55 ≈ 0.68, so exponents
// below 1 rise early.
void drawBreakpoints (Curve& curve, std::initializer_list<Breakpoint> points)
{
    const Breakpoint* p = points.begin();
    const int count = (int) points.size();

    for (int k = 0; k < shaperResolution; ++k)
    {
        const float x = (float) k * pointStep;

        // A point exactly at x opens the next segment, so its own y is produced there.
        int j = 1;
        while (j < count - 1 && ! (x < p[j].x))
            ++j;

        const auto& a = p[j - 1];
        const auto& b = p[j];
        // The 0.0001 floor keeps two breakpoints at the same x from dividing by zero.
        const float t = juce::jlimit (0.0f, 1.0f, (x - a.x) / std::max (b.x - a.x, 0.0001f));
        curve[k] = a.y + (b.y - a.y) * std::pow (t, b.exponent);
    }
}

/** Gate with short edges: 6 % of a cell to open after a closed cell, 8 % to close before one. */
void drawGate (Curve& curve, const char* cells)
{
    // Cells split the period evenly: point k falls in cell floor(k·n/256) at fraction f, and pos
    // stays below n, so i stays in range.
    const int n = (int) std::strlen (cells);

    for (int k = 0; k < shaperResolution; ++k)
    {
        const float pos = (float) k * pointStep * (float) n;
        const int i = (int) pos;
        const float f = pos - (float) i;

        if (cells[i] == '.')
        {
            curve[k] = 0.0f;
            continue;
        }

        float value = 1.0f;
        // Neighbours wrap, so the first cell opens from the last as the pattern repeats. In
        // "x.x.x.x.", point k = 1 has f = 1/32 and opens to f/0.06 ≈ 0.52.
        if (cells[(i + n - 1) % n] == '.')
        {
            const float attack = f / 0.06f;
            if (attack < 1.0f)
                value = attack;
        }
        // Taking the minimum lets a cell closed on both sides ramp up and then down.
        if (cells[(i + 1) % n] == '.')
            value = std::min (value, (1.0f - f) / 0.08f);

        curve[k] = value;
    }
}

// Gain is 1 at the start of the period, 0 at k = 128, and near 1 again at the end.
void drawCosine (Curve& curve)
{
    for (int k = 0; k < shaperResolution; ++k)
        curve[k] = 0.5f + 0.5f * std::cos ((float) k * juce::MathConstants<float>::twoPi * pointStep);
}

const Breakpoint pump[] = { { 0.0f, 0.0f, 1.0f }, { 0.5f, 1.0f, 0.6f }, { 1.0f, 1.0f, 1.0f } };
} // namespace

void shaperCurves (int preset, float (&curves)[numBands][shaperResolution])
{
    // This reset is what leaves unshaped bands, and out-of-range presets, at gain 1.
    for (auto& band : curves)
        std::fill (std::begin (band), std::end (band), 1.0f);

    if (preset < 0 || preset >= numShaperPresets)
        return;

    auto& low = curves[0];
    auto& mid = curves[1];
    auto& high = curves[2];

    switch (preset)
    {
        case 0:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.5f, 1, 0.55f }, { 1, 1, 1 } }); break;
        case 1:  drawBreakpoints (low, { { 0, 0.3f, 1 }, { 0.6f, 1, 0.7f }, { 1, 1, 1 } }); break;
        case 2:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.25f, 0, 1 }, { 0.36f, 1, 1 }, { 1, 1, 1 } }); break;
        case 3:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.1f, 0, 1 }, { 0.22f, 1, 0.8f }, { 1, 1, 1 } }); break;
        case 4:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.65f, 1, 0.6f }, { 1, 1, 1 } }); break;
        case 5:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.55f, 1, 0.6f }, { 1, 1, 1 } }); break;
        case 6:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.6f, 1, 0.6f }, { 1, 1, 1 } }); break;
        case 7:
            drawBreakpoints (low, { { 0, 0, 1 }, { 0.3f, 1, 0.6f }, { 0.58f, 1, 1 },
                                    { 0.6f, 0.25f, 1 }, { 0.8f, 1, 0.6f }, { 1, 1, 1 } });
            break;
        case 8:  drawBreakpoints (low, { { 0, 0, 1 }, { 0.4f, 1, 0.5f }, { 1, 1, 1 } }); break;
        case 9:
            drawBreakpoints (low, { { 0, 0, 1 }, { 0.31f, 0, 1 }, { 0.39f, 1, 1 }, { 1, 1, 1 } });
            drawBreakpoints (mid, { { 0, 0, 1 }, { 0.25f, 0, 1 }, { 0.375f, 1, 1 }, { 1, 1, 1 } });
            break;
        case 10: drawBreakpoints (low, { { 0, 0, 1 }, { 0.45f, 1, 0.55f }, { 1, 1, 1 } }); break;
        case 11:
            drawBreakpoints (low, { { 0, 0, 1 }, { 0.2f, 0, 1 }, { 0.4f, 1, 0.7f }, { 1, 1, 1 } });
            drawBreakpoints (mid, { { 0, 0.3f, 1 }, { 0.5f, 1, 0.6f }, { 1, 1, 1 } });
            drawBreakpoints (high, { { 0, 0.6f, 1 }, { 0.4f, 1, 0.6f }, { 1, 1, 1 } });
            break;
        case 12:
            for (int k = 0; k < shaperResolution; ++k)
            {
                // The low band falls from 1 to 1/256 while the mid band rises from 0 to 255/256.
                low[k] = 1.0f - (float) k / 256.0f;
                mid[k] = (float) k / 256.0f;
            }
            break;
        case 13:
            drawBreakpoints (mid, { pump[0], pump[1], pump[2] });
            drawBreakpoints (high, { pump[0], pump[1], pump[2] });
            break;
        case 14:
            drawBreakpoints (low, { { 0, 0, 1 }, { 0.45f, 0, 1 }, { 0.52f, 1, 1 }, { 0.9f, 1, 1 }, { 1, 0, 1 } });
            break;
        case 15: drawGate (low, "x.xx.x.xx.xx.x.x"); break;
        case 16: drawGate (low, "xxx.xx.xxxx.xx.x"); break;
        case 17: drawGate (low, "x.x.x.x."); break;
        case 18: drawGate (low, "x..x..x."); break;
        case 19:
        case 20: drawCosine (low); break; // the two tremolos differ only in their period length
        case 21: drawBreakpoints (low, { { 0, 0, 1 }, { 0.85f, 1, 2 }, { 1, 0, 1 } }); break;
        default: break;
    }
}

void shaperCurves (int preset, std::array<std::array<float, shaperResolution>, numBands>& curves)
{
    // The band-major array is drawn first, so one routine serves both layouts, and is then copied
    // band by band.
    float drawn[numBands][shaperResolution];
    shaperCurves (preset, drawn);

    for (int b = 0; b < numBands; ++b)
        std::copy (std::begin (drawn[b]), std::end (drawn[b]), curves[(size_t) b].begin());
}

} // namespace ql
