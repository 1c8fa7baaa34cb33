#pragma once

#include "ui/PixelCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ui
{

/**
    The still picture of a view with a moving part (a playhead, a lit step), kept as an image so
    that repainting what moves does not draw everything else again.

    The view owns one through attach() (the framework keeps it as the view's cached image and
    tells it of every repaint). A repaint through repaintMoving() leaves the picture as it is;
    any other repaint of the view, or of a child of it, marks that area stale, and the next paint
    draws the still picture again there.

    The picture is kept only where the view knows the colour behind it (setBackdrop): it is drawn
    onto that colour, so the kept image is opaque and copying it gives the very pixels that
    painting in place gives. The view is then opaque, so the framework paints nothing behind it.
    Without a backdrop (a view painted on its own) every paint draws in place, as without a cache.

    Message thread only.
*/
class LayerCache final : public juce::CachedComponentImage
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Makes a cache for `view`, which owns it from then on. */
    static LayerCache& attach (juce::Component& view);

    /** Names the opaque colour behind the view where it sits, which makes the view opaque: every
        paint fills its area with that colour first, and the views behind it are not painted there. */
    void setBackdrop (std::function<juce::Colour()> colour);

    /** Repaints an area of the view for its moving part alone: the still picture stays. */
    void repaintMoving (juce::Rectangle<int> area);

    /** Moves a one-line playhead: repaints where the last paint drew it (`drawn`) and, when there
        is one, the line `next` with a pixel around it. */
    void movePlayhead (const std::optional<juce::Rectangle<int>>& drawn, std::optional<juce::Rectangle<float>> next);

    /** Paints the still picture (drawn by `paintStill`, again where it went stale); the caller then
        draws what moves over it. */
    void draw (juce::Graphics& g, const Painter& paintStill);

    /** For a view whose moving parts lie under still ones: paints the still picture outside
        `live`, and inside it paints `paintWhole` (the view with its moving parts) in place.
        Without a backdrop `paintWhole` paints everything. */
    void draw (juce::Graphics& g, const Painter& paintStill, const juce::RectangleList<int>& live, const Painter& paintWhole);

    /** While `paintStill` draws the picture at one pixel per unit: the image its Graphics draws
        into, for drawers that write pixels themselves. Null at any other time. */
    const PixelCanvas* canvas() const noexcept { return drawing ? &*drawing : nullptr; }

    /** Whether a still picture is kept and up to date (for tests). */
    bool isKept() const noexcept { return image.isValid() && stale.isEmpty(); }

    /** How often the still picture was drawn (for tests and benchmarks). */
    int getStillPaints() const noexcept { return stillPaints; }

    // The framework's side.
    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    explicit LayerCache (juce::Component& view);

    /** Draws the stale parts of the picture; false when no picture can be kept. */
    bool update (juce::Graphics& g, const Painter& paintStill);
    void blit (juce::Graphics& g) const;
    void fillBehind (juce::Graphics& g) const;

    juce::Component& owner;
    std::function<juce::Colour()> backdrop;
    juce::Image image;
    juce::RectangleList<int> stale;
    std::optional<PixelCanvas> drawing;
    juce::Colour behind;
    juce::Point<int> place; // where the view lay in its window when the picture was drawn
    float scale = 1.0f;
    bool movingOnly = false;
    int stillPaints = 0;

    JUCE_DECLARE_NON_COPYABLE (LayerCache)
};

} // namespace ui
