#pragma once

// What a window is asked to repaint, as its screen would be told: the areas, in the window's
// pixels, that every repaint below the window (ours and the framework's own, such as a slider
// or a label changing) adds up to. It is installed as the window's cached image, which the
// framework tells of every repaint that reaches the top of the tree.
//
//   auto& log = repaintkit::record (editor);
//   editor.timerCallback();
//   EXPECT_TRUE (log.areas.isEmpty());
//   repaintkit::paintAreas (editor, frame, log.areas);   // what the screen would draw

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace repaintkit
{
/** The areas a window was asked to repaint since the last clear(). */
struct RepaintLog
{
    juce::RectangleList<int> areas; // never overlapping
    int requests = 0;

    void clear()
    {
        areas.clear();
        requests = 0;
    }

    /** The pixels the areas cover. */
    std::int64_t pixels() const
    {
        std::int64_t n = 0;
        for (const auto& r : areas)
            n += (std::int64_t) r.getWidth() * r.getHeight();
        return n;
    }
};

/** Owned by the window it records (as its cached image); paints it as without one. */
class Recorder final : public juce::CachedComponentImage
{
public:
    explicit Recorder (juce::Component& w) : window (w) {}

    void paint (juce::Graphics& g) override { window.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (window.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        const auto r = area.getIntersection (window.getLocalBounds());
        if (! r.isEmpty())
        {
            log.areas.add (r);
            ++log.requests;
        }
        return true;
    }
    void releaseResources() override {}

    RepaintLog log;

private:
    juce::Component& window;
};

/** Starts recording what `window` (the top of its tree) is asked to repaint. The window is made
    visible, as a host shows it: the framework drops repaints of a window that is not. */
inline RepaintLog& record (juce::Component& window)
{
    window.setVisible (true);
    auto* recorder = new Recorder (window);
    window.setCachedComponentImage (recorder); // which asks for one repaint of the whole window
    recorder->log.clear();
    return recorder->log;
}

/** Paints `areas` of `window` over `frame` (the window's last picture), as its screen does. */
inline void paintAreas (juce::Component& window, juce::Image& frame, const juce::RectangleList<int>& areas)
{
    if (areas.isEmpty())
        return;
    juce::Graphics g (frame);
    g.reduceClipRegion (areas);
    window.paintEntireComponent (g, true);
}

/** The largest difference of one colour channel between two pictures of one size, and where. */
struct Difference
{
    int most = 0;
    juce::Point<int> at;
};

inline Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
            const int most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            if (most > d.most)
            {
                d.most = most;
                d.at = { x, y };
            }
        }
    return d;
}
} // namespace repaintkit
