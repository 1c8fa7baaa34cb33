// A view's still picture kept as an opaque image over the colour behind the view. It is drawn
// in a shared ARGB picture, where the renderer fills fastest, and kept as RGB: copied straight
// into the window's rows where the Graphics allows, else drawn by the renderer, which copies
// rather than blends an RGB picture.

#include "ui/LayerCache.h"

#include "ui/OpaqueBlit.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELLICOR_COPY_SSE2 1
#endif

namespace ui
{

LayerCache::LayerCache (juce::Component& view) : owner (view)
{
}

LayerCache& LayerCache::attach (juce::Component& view)
{
    auto* cache = new LayerCache (view);
    view.setCachedComponentImage (cache);
    return *cache;
}

void LayerCache::setBackdrop (std::function<juce::Colour()> colour)
{
    backdrop = std::move (colour);
    owner.setOpaque (backdrop != nullptr);
}

void LayerCache::repaintMoving (juce::Rectangle<int> area)
{
    const juce::ScopedValueSetter<bool> moving (movingOnly, true);
    owner.repaint (area);
}

void LayerCache::movePlayhead (const std::optional<juce::Rectangle<int>>& drawn, std::optional<juce::Rectangle<float>> next)
{
    if (drawn.has_value())
        repaintMoving (*drawn);
    if (next.has_value())
        repaintMoving (next->getSmallestIntegerContainer().expanded (1));
}

namespace
{
/** Where a view lies in the top of its component tree, in whose pixels the framework paints it. */
juce::Point<int> placeOf (juce::Component& view)
{
    auto* top = view.getTopLevelComponent();
    return top == &view ? juce::Point<int>() : top->getLocalPoint (&view, juce::Point<int>());
}

/** An image of at least a size, kept for the process: drawing space for the caches' updates. */
juce::Image& scratch (int width, int height)
{
    static juce::Image image;
    if (image.getWidth() < width || image.getHeight() < height)
        image = juce::Image (juce::Image::ARGB, std::max (width, image.getWidth()), std::max (height, image.getHeight()), false);
    return image;
}

/** Copies an area of an opaque ARGB image into an RGB one, pixel for pixel. */
void copyArea (juce::Image& from, juce::Point<int> fromAt, juce::Image& to, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData source (from, fromAt.x, fromAt.y, area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (to, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::writeOnly);
    static_assert (sizeof (juce::PixelRGB) == 3);
    const int w = area.getWidth();
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* s = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (y));
        auto* t = target.getLinePointer (y);

        // A pixel's three colour bytes lie first in both layouts. Four pixels at a time go as
        // sixteen bytes, whose last four the next ones overwrite; the row's last pixels keep to
        // their own bytes.
        int x = 0;
#if VELLICOR_COPY_SSE2
        const auto lowThree = _mm_set1_epi64x (0xffffff), nextThree = _mm_set1_epi64x (0xffffff000000);
        const auto lowHalf = _mm_set_epi64x (0, -1);
        for (; x + 5 < w; x += 4, t += 12)
        {
            const auto four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + x));
            // Two pixels' six bytes at the bottom of each half, then the halves side by side.
            const auto pairs = _mm_or_si128 (_mm_and_si128 (four, lowThree), _mm_and_si128 (_mm_srli_epi64 (four, 8), nextThree));
            const auto packed = _mm_or_si128 (_mm_and_si128 (pairs, lowHalf), _mm_srli_si128 (_mm_andnot_si128 (lowHalf, pairs), 2));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (t), packed);
        }
#endif
        for (; x + 3 < w; x += 2, t += 6)
        {
            juce::uint64 two;
            std::memcpy (&two, s + x, 8);
            two = (two & 0xffffffu) | ((two >> 8) & 0xffffff000000u);
            std::memcpy (t, &two, 8);
        }
        for (; x < w; ++x, t += 3)
            reinterpret_cast<juce::PixelRGB*> (t)->set (s[x]);
    }
}
} // namespace

bool LayerCache::update (juce::Graphics& g, const Painter& paintStill)
{
    const auto colour = backdrop ? backdrop() : juce::Colour();
    const int w = owner.getWidth(), h = owner.getHeight();
    if (! colour.isOpaque() || w <= 0 || h <= 0)
    {
        image = {};
        return false;
    }

    // The picture is kept in the pixels the paint ends up in.
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pw = juce::roundToInt ((float) w * s), ph = juce::roundToInt ((float) h * s);
    const auto at = placeOf (owner);
    if (! image.isValid() || image.getWidth() != pw || image.getHeight() != ph || s != scale || colour != behind || at != place)
    {
        image = juce::Image (juce::Image::RGB, std::max (1, pw), std::max (1, ph), false);
        scale = s;
        behind = colour;
        place = at;
        stale = owner.getLocalBounds();
    }

    if (stale.isEmpty())
        return true;

    if (scale == 1.0f && place.x >= 0 && place.y >= 0)
    {
        // Drawn where the view lies in its window: the renderer places the edges of a shape to a
        // fraction of a pixel it works out from the window's coordinates, so only there does the
        // picture come out as a paint in place draws it.
        auto& space = scratch (place.x + w, place.y + h);
        {
            juce::Graphics still (space);
            still.setOrigin (place);
            still.reduceClipRegion (stale);
            drawing = PixelCanvas { space, place, stale };
            if (! fillOnCanvas (*drawing, stale.getBounds(), owner.getLocalBounds(), behind))
                still.fillAll (behind);
            paintStill (still);
            drawing.reset();
        }
        for (const auto& r : stale)
            copyArea (space, place + r.getPosition(), image, r);
    }
    else
    {
        auto& space = scratch (image.getWidth(), image.getHeight());
        {
            juce::Graphics still (space);
            still.addTransform (juce::AffineTransform::scale (scale));
            still.reduceClipRegion (stale);
            still.fillAll (behind);
            paintStill (still);
        }
        for (const auto& r : stale)
        {
            const auto pixels = r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer().getIntersection (image.getBounds());
            copyArea (space, pixels.getPosition(), image, pixels);
        }
    }
    stale.clear();
    ++stillPaints;
    return true;
}

void LayerCache::blit (juce::Graphics& g) const
{
    if (scale == 1.0f)
    {
        // Only the part the clip reaches: the renderer works through the whole of the image it is
        // handed, however little of it shows.
        const auto area = g.getClipBounds().getIntersection (image.getBounds());
        if (! area.isEmpty() && ! drawOpaqueInPlace (g, image, area))
            g.drawImageAt (image.getClippedImage (area), area.getX(), area.getY());
    }
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void LayerCache::draw (juce::Graphics& g, const Painter& paintStill)
{
    if (update (g, paintStill))
    {
        blit (g);
        return;
    }
    fillBehind (g);
    paintStill (g);
}

void LayerCache::fillBehind (juce::Graphics& g) const
{
    // An opaque view covers what is behind it: nothing is painted there before it.
    if (owner.isOpaque() && backdrop != nullptr)
        g.fillAll (backdrop().withAlpha (1.0f));
}

void LayerCache::draw (juce::Graphics& g, const Painter& paintStill, const juce::RectangleList<int>& live, const Painter& paintWhole)
{
    if (! update (g, paintStill))
    {
        fillBehind (g);
        paintWhole (g);
        return;
    }

    auto inside = live;
    inside.clipTo (owner.getLocalBounds());

    // The renderer leaves a shape that runs past the right edge of the clip's bounds one level
    // short in the last column. The moving parts are painted in place with one pixel more at
    // their right, which the picture then covers again: they come out exactly as a paint of the
    // whole view draws them, and no shape is worked out further than that pixel.
    juce::Rectangle<int> spare;
    if (const auto b = inside.getBounds(); ! b.isEmpty() && b.getRight() < owner.getWidth())
        spare = { b.getRight(), b.getY(), 1, 1 };

    {
        const juce::Graphics::ScopedSaveState outside (g);
        for (const auto& r : inside)
            g.excludeClipRegion (r);
        blit (g);
    }

    if (inside.isEmpty())
        return;

    {
        const juce::Graphics::ScopedSaveState saved (g);
        auto painted = inside;
        painted.add (spare);
        if (g.reduceClipRegion (painted))
        {
            g.fillAll (behind);
            paintWhole (g);
        }
    }

    if (! spare.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (spare))
            blit (g);
    }
}

void LayerCache::paint (juce::Graphics& g)
{
    // What the framework does for a view without a cached image.
    owner.paintEntireComponent (g, false);
}

bool LayerCache::invalidateAll()
{
    stale = owner.getLocalBounds();
    return true;
}

bool LayerCache::invalidate (const juce::Rectangle<int>& area)
{
    if (! movingOnly)
        stale.add (area.getIntersection (owner.getLocalBounds()));
    return true;
}

void LayerCache::releaseResources()
{
    image = {};
}

} // namespace ui
