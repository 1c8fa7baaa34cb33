// Copying an opaque picture into the software renderer's target rows at a time. The renderer
// keeps its target, clip and transform to itself; they are read here the one way C++ lets a
// class outside it do so, and anything but the plain case goes back to the renderer.

#include "ui/OpaqueBlit.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELLICOR_OPAQUE_SSE2 1
#endif

namespace ui
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleClip = State::RectangleListRegionType;

/** The renderer's current drawing state. Its stack is protected; a pointer to it named through a
    class derived from the renderer may be applied to any renderer. */
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static State& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return *(renderer.*(&RendererState::stack));
    }
};

/** A row of RGB pixels as opaque ARGB ones: the same colour bytes, alpha 255 (what the renderer
    gives an RGB pixel drawn over any ARGB one). */
void rgbToArgb (const juce::uint8* from, juce::PixelARGB* to, int count)
{
    static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);
    int x = 0;
#if VELLICOR_OPAQUE_SSE2
    // Four pixels from sixteen bytes: the first eight bytes hold pixels 0 and 1, bytes 6 to 13
    // hold pixels 2 and 3. Only whole groups of sixteen bytes within the row are read.
    const auto first = _mm_set1_epi64x (0xffffff), second = _mm_set1_epi64x (0xffffff00000000);
    const auto opaque = _mm_set1_epi32 ((int) 0xff000000u);
    for (; x + 6 <= count; x += 4)
    {
        const auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + 3 * x));
        const auto pairs = _mm_unpacklo_epi64 (bytes, _mm_srli_si128 (bytes, 6));
        const auto four = _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (pairs, first), _mm_and_si128 (_mm_slli_epi64 (pairs, 8), second)), opaque);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to + x), four);
    }
#endif
    for (; x < count; ++x)
        to[x].set (*reinterpret_cast<const juce::PixelRGB*> (from + 3 * x));
}
} // namespace

bool drawOpaqueInPlace (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! picture.isValid() || picture.getFormat() != juce::Image::RGB)
        return false;

    auto& state = RendererState::of (*renderer);
    if (state.clip == nullptr)
        return true; // nothing shows
    const auto* clip = dynamic_cast<const RectangleClip*> (state.clip.get());
    if (clip == nullptr || ! state.transform.isOnlyTranslated || state.fillType.colour.getAlpha() != 0xff)
        return false;

    auto& target = state.image;
    const auto format = target.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return false;

    // The clip's rectangles are in the target's pixels; the picture lies at the transform's offset.
    const auto offset = state.transform.offset;
    const auto shown = area.getIntersection (picture.getBounds()).translated (offset.x, offset.y).getIntersection (target.getBounds());
    if (shown.isEmpty())
        return true;

    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, juce::Image::BitmapData::readWrite);
    for (const auto& r : clip->clip)
    {
        const auto part = r.getIntersection (shown);
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            const auto* source = from.getPixelPointer (part.getX() - offset.x, y - offset.y);
            auto* row = to.getPixelPointer (part.getX(), y);
            if (format == juce::Image::RGB)
                std::memcpy (row, source, (size_t) part.getWidth() * 3);
            else
                rgbToArgb (source, reinterpret_cast<juce::PixelARGB*> (row), part.getWidth());
        }
    }
    return true;
}

} // namespace ui
