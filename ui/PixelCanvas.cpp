// Blending straight into a canvas' pixels, with the renderer's own arithmetic: every channel
// plus its share of the pixel left by the colour's alpha, saturated.

#include "ui/PixelCanvas.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 // Defined wherever the compiler targets SSE2; without it, only the scalar loops below run.
 #define VELLICOR_BLEND_SSE2 1
#endif

namespace ui
{
namespace
{
#if VELLICOR_BLEND_SSE2
/** Four premultiplied colours blended over four pixels. */
inline __m128i blendFour (__m128i colours, __m128i pixels)
{
    const auto zero = _mm_setzero_si128();
    const auto whole = _mm_set1_epi16 (256);
    // Each 16-bit lane becomes colour + (pixel × (256 − alpha)) >> 8. For example, colour 100 with
    // alpha 128 over pixel 200 gives 100 + 100 = 200; alpha 255 leaves just the colour.
    const auto half = [&] (__m128i c, __m128i p)
    {
        // Each colour's alpha across its four channels; what the colour leaves of the pixel.
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (c, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
        // The product stays within 16 bits (at most 255 × 256), and the logical shift reads it as
        // unsigned.
        return _mm_add_epi16 (c, _mm_srli_epi16 (_mm_mullo_epi16 (p, _mm_sub_epi16 (whole, alpha)), 8));
    };
    // The low half widens pixels 0 and 1 to 16-bit lanes and the high half widens pixels 2 and 3;
    // packus saturates each sum back into 0..255.
    return _mm_packus_epi16 (half (_mm_unpacklo_epi8 (colours, zero), _mm_unpacklo_epi8 (pixels, zero)),
                             half (_mm_unpackhi_epi8 (colours, zero), _mm_unpackhi_epi8 (pixels, zero)));
}
#endif

/** Sets a run of ARGB pixels to one colour. */
void setColour (juce::PixelARGB* target, juce::PixelARGB colour, int count)
{
    int i = 0;
#if VELLICOR_BLEND_SSE2
    const auto colours = _mm_set1_epi32 ((int) colour.getNativeARGB());
    // A count of 7 stores four pixels at once, then the last three one by one.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (target + i), colours);
#endif
    for (; i < count; ++i)
        target[i] = colour;
}

/** Blends one colour over a run of ARGB pixels. */
void blendColour (juce::PixelARGB* target, juce::PixelARGB colour, int count)
{
    int i = 0;
#if VELLICOR_BLEND_SSE2
    const auto colours = _mm_set1_epi32 ((int) colour.getNativeARGB());
    for (; i + 4 <= count; i += 4)
    {
        auto* at = reinterpret_cast<__m128i*> (target + i);
        _mm_storeu_si128 (at, blendFour (colours, _mm_loadu_si128 (at)));
    }
#endif
    for (; i < count; ++i)
        target[i].blend (colour);
}
} // namespace

void blendLevels (juce::PixelARGB* target, const juce::uint8* level, const std::array<juce::PixelARGB, 256>& levels, int count)
{
    int i = 0;
#if VELLICOR_BLEND_SSE2
    for (; i + 4 <= count; i += 4)
    {
        juce::uint32 four;
        std::memcpy (&four, level + i, 4);
        // Four zero levels leave all four pixels as they are, so the group is skipped without
        // reading the target.
        if (four == 0)
            continue;
        const auto colours = _mm_setr_epi32 ((int) levels[level[i]].getNativeARGB(), (int) levels[level[i + 1]].getNativeARGB(),
                                             (int) levels[level[i + 2]].getNativeARGB(), (int) levels[level[i + 3]].getNativeARGB());
        auto* at = reinterpret_cast<__m128i*> (target + i);
        _mm_storeu_si128 (at, blendFour (colours, _mm_loadu_si128 (at)));
    }
#endif
    for (; i < count; ++i)
        if (level[i] != 0)
            target[i].blend (levels[level[i]]);
}

bool fillOnCanvas (const PixelCanvas& canvas, juce::Rectangle<int> clip, juce::Rectangle<int> area, juce::Colour colour)
{
    // Returns false before touching any pixel, so the caller can still fill through the renderer.
    if (! canvas.image.isValid() || canvas.image.getFormat() != juce::Image::ARGB)
        return false;

    const auto pixel = colour.getPixelARGB();
    // The image's bounds in Graphics coordinates. With origin (10, 5), the Graphics point (0, 0)
    // is image pixel (10, 5), and the bounds start at (−10, −5).
    const auto bounds = canvas.image.getBounds().translated (-canvas.origin.x, -canvas.origin.y);
    juce::Image::BitmapData pixels (canvas.image, juce::Image::BitmapData::readWrite);
    for (const auto& r : canvas.area)
    {
        const auto a = r.getIntersection (clip).getIntersection (area).getIntersection (bounds);
        for (int y = a.getY(); y < a.getBottom(); ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (a.getX() + canvas.origin.x, y + canvas.origin.y));
            // Opaque colours overwrite the row, fully transparent ones leave it alone, and only
            // the rest are blended.
            if (pixel.getAlpha() == 0xff)
                setColour (row, pixel, a.getWidth());
            else if (pixel.getAlpha() != 0)
                blendColour (row, pixel, a.getWidth());
        }
    }
    // True even when every intersection is empty and nothing was drawn.
    return true;
}

} // namespace ui
