// The small point editor: its gestures against a list held by the test, as an owner holds it.

#include "editor/MiniPoints.h"
#include "support/EditorKit.h"
#include "ui/Themes.h"

#include <gtest/gtest.h>

namespace
{
using Point = MiniPoints::Point;
using editorkit::ctrl;
using editorkit::operator|;
using editorkit::left;
using editorkit::right;

// A 320 x 100 px rectangle at (10, 20): x 0..1 spans 320 px, a value of 1 is 100 px.
const juce::Rectangle<float> area (10.0f, 20.0f, 320.0f, 100.0f);

// Maps a point given in the rectangle's 0..1 units to pixels, with y counted up from the bottom
// edge: px (0.5, 0.6) is (10 + 160, 120 - 60) = (170, 60).
juce::Point<float> px (float x, float y) { return { area.getX() + x * area.getWidth(), area.getBottom() - y * area.getHeight() }; }

// Stands in for the owner of the points: the editor reads the list through getPoints and writes it
// back through setPoints, so `list` is the only copy and every write is counted in `stores`.
struct Owner
{
    std::vector<Point> list;
    int stores = 0, emptyRightClicks = 0;
    // Only gives the synthetic mouse events a component to refer to; it is never sized or shown.
    juce::Component target; // the events' component
    MiniPoints editor;

    // The default list has both ends at x 0 and 1 and one interior point at (0.5, 0.6), which many
    // cases below press on.
    explicit Owner (std::vector<Point> start = { { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.6f, 0.0f }, { 1.0f, 0.4f, 0.0f } })
        : list (std::move (start))
    {
        // The callbacks capture `this`, so an Owner has to stay where it was built for as long as
        // the editor may call them.
        editor.getPoints = [this] { return list; };
        editor.setPoints = [this] (const std::vector<Point>& p)
        {
            list = p;
            ++stores;
        };
        editor.onEmptyRightClick = [this] { ++emptyRightClicks; };
    }

    // Builds an event at `at` whose mouse-down position is `down`, with the same time for the
    // event and for its press.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> down, int clicks = 1,
                            juce::int64 timeMs = 1000)
    {
        return editorkit::mouseEvent (target, at, mods, clicks, timeMs, down, timeMs);
    }

    // The press is its own mouse-down point; the result is whether the editor took the press.
    bool press (juce::Point<float> at, juce::ModifierKeys mods = left, int clicks = 1, juce::int64 timeMs = 1000)
    {
        return editor.mouseDown (event (at, mods, at, clicks, timeMs), area);
    }

    /** Press, drag to `to`, release there. */
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = left)
    {
        // A single drag step, then a release at the target with the buttons lifted, as a real
        // mouse-up reports them.
        press (from, mods);
        editor.mouseDrag (event (to, mods, from), area);
        editor.mouseUp (event (to, mods.withoutMouseButtons(), from), area);
    }

    void click (juce::Point<float> at, juce::ModifierKeys mods = left, juce::int64 timeMs = 1000, juce::Point<float> releaseAt = { -1, -1 })
    {
        press (at, mods, 1, timeMs);
        // A negative x in `releaseAt`, as in the default (-1, -1), means the release happens where
        // the press did.
        const auto up = releaseAt.x < 0 ? at : releaseAt;
        // The release comes 80 ms after the press and keeps the press point as its down position,
        // so a nonzero `releaseAt` reads as a slip.
        editor.mouseUp (editorkit::mouseEvent (target, up, mods.withoutMouseButtons(), 1, timeMs + 80, at, timeMs), area);
    }

    /** The second press and release of a double-click, then the double-click itself. */
    bool secondClickAndDouble (juce::Point<float> at, juce::int64 timeMs)
    {
        // A click count of 2 marks the press as the second of a pair; the up follows at +60 ms and
        // the double-click at +61 ms.
        press (at, left, 2, timeMs);
        editor.mouseUp (editorkit::mouseEvent (target, at, editorkit::none, 2, timeMs + 60, at, timeMs), area);
        return editor.mouseDoubleClick (editorkit::mouseEvent (target, at, editorkit::none, 2, timeMs + 61, at, timeMs), area);
    }
};

// The 5 px cases are taken and the 7 px cases are refused, on both the horizontal and the vertical
// edges.
TEST (MiniPoints, PressesAreTakenUpToSixPixelsOutsideTheRectangle)
{
    struct Case
    {
        juce::Point<float> at;
        bool taken;
    };
    for (const auto& c : { Case { { area.getX() - 5.0f, 60.0f }, true }, Case { { area.getX() - 7.0f, 60.0f }, false },
                           Case { { 100.0f, area.getBottom() + 5.0f }, true }, Case { { 100.0f, area.getY() - 7.0f }, false } })
    {
        Owner o;
        EXPECT_EQ (o.press (c.at), c.taken) << c.at.toString();
        // A taken press on empty space begins an add, and a refused press leaves no drag behind.
        EXPECT_EQ (o.editor.drag, c.taken ? MiniPoints::Drag::add : MiniPoints::Drag::none);
    }

    Owner unset;
    unset.editor.getPoints = nullptr;
    // Without a getPoints callback the editor has no list to work on and refuses the press.
    EXPECT_FALSE (unset.press (px (0.5f, 0.5f)));
}

TEST (MiniPoints, RightClickDeletesInteriorPointsOnly)
{
    const auto middle = px (0.5f, 0.6f);
    struct Case
    {
        juce::Point<float> at;
        size_t pointsAfter;
        int emptyCalls;
    };
    // The middle point sits at (170, 60): 7.9 px to its right still deletes it, 8 px below misses
    // and is reported as an empty right click, and right clicks on the end points neither delete
    // them nor count as empty.
    for (const auto& c : { Case { middle.translated (7.9f, 0.0f), 2, 0 }, Case { middle.translated (0.0f, 8.0f), 3, 1 },
                           Case { px (0.0f, 0.2f), 3, 0 }, Case { px (1.0f, 0.4f).translated (-3.0f, 0.0f), 3, 0 },
                           Case { px (0.25f, 0.95f), 3, 1 } })
    {
        Owner o;
        EXPECT_TRUE (o.press (c.at, right));
        EXPECT_EQ (o.list.size(), c.pointsAfter) << c.at.toString();
        EXPECT_EQ (o.emptyRightClicks, c.emptyCalls) << c.at.toString();
        EXPECT_EQ (o.editor.drag, MiniPoints::Drag::none);
    }

    Owner empty (std::vector<Point> {});
    EXPECT_TRUE (empty.press (px (0.5f, 0.5f), right));
    EXPECT_EQ (empty.emptyRightClicks, 1);
    // A left click on an empty list adds nothing, so this list stays empty.
    empty.click (px (0.5f, 0.5f)); // a left click on an empty list adds nothing
    EXPECT_TRUE (empty.list.empty());
}

TEST (MiniPoints, HandlesBendTheirSegmentAndNeedRoomAndRise)
{
    // A rising straight segment from 0 to 0.5: its handle sits in the middle.
    struct Case
    {
        float up;
        float curve;
    };
    // Dragging the handle 45 px bends the curve by 0.5, with the sign following the direction; 200
    // px is clamped at -1.
    for (const auto& c : { Case { 45.0f, -0.5f }, Case { 200.0f, -1.0f }, Case { -45.0f, 0.5f } })
    {
        Owner o ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.6f, 0.0f }, { 1.0f, 0.6f, 0.0f } });
        const auto handle = px (0.25f, 0.4f);
        o.drag (handle, handle.translated (0.0f, -c.up));
        EXPECT_FLOAT_EQ (o.list[0].curve, c.curve) << c.up;
        EXPECT_FLOAT_EQ (o.list[0].x, 0.0f);
        EXPECT_FLOAT_EQ (o.list[1].y, 0.6f);
    }

    // A falling segment bends the other way for the same drag.
    Owner falling ({ { 0.0f, 0.8f, 0.0f }, { 1.0f, 0.2f, 0.0f } });
    const auto mid = px (0.5f, 0.5f);
    falling.drag (mid, mid.translated (0.0f, -45.0f));
    EXPECT_FLOAT_EQ (falling.list[0].curve, 0.5f);

    // Level (the second segment above) or narrower than 22 px: no handle, the press adds a point.
    Owner level ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.6f, 0.0f }, { 1.0f, 0.6f, 0.0f } });
    EXPECT_TRUE (level.press (px (0.75f, 0.6f)));
    EXPECT_EQ (level.editor.drag, MiniPoints::Drag::add);

    // 21 px of the 320 px width, one pixel short of the room a segment needs for a handle.
    const float narrow = 21.0f / area.getWidth();
    Owner tight ({ { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 0.5f + narrow, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    juce::Point<float> h;
    EXPECT_FALSE (MiniPoints::handleOf (tight.list, 1, area, h));
    // The press still lands on the narrow segment, but with no handle there it cannot start a
    // bend.
    EXPECT_TRUE (tight.press (px (0.5f + narrow / 2.0f, 0.5f)));
    EXPECT_NE (tight.editor.drag, MiniPoints::Drag::bend);
}

TEST (MiniPoints, MovedPointsSnapAndStayBetweenTheirNeighbours)
{
    // Past the right neighbour: 0.0001 short of where it was when the gesture began.
    Owner o;
    // Dragged to x 1.3, the point stops 0.0001 before its right neighbour at 1.0 and keeps the
    // dragged y of 0.9.
    o.drag (px (0.5f, 0.6f), px (1.3f, 0.9f));
    ASSERT_EQ (o.list.size(), 3u);
    EXPECT_FLOAT_EQ (o.list[1].x, 1.0f - 0.0001f);
    EXPECT_NEAR (o.list[1].y, 0.9f, 1.0e-5f);

    // Snapped to 1/16 without Ctrl, free with it; values clamp to 0..1.
    Owner snapped;
    // With 16 steps, 0.30 becomes 4.8 steps, which rounds to 5/16 = 0.3125; y 1.4 is clamped to 1.
    snapped.drag (px (0.5f, 0.6f), px (0.30f, 1.4f));
    EXPECT_FLOAT_EQ (snapped.list[1].x, 0.3125f);
    EXPECT_FLOAT_EQ (snapped.list[1].y, 1.0f);

    Owner free;
    free.drag (px (0.5f, 0.6f), px (0.30f, 0.5f), left | ctrl);
    EXPECT_NEAR (free.list[1].x, 0.30f, 1.0e-5f);

    // End points move only up and down.
    Owner end;
    // The first point keeps x 0 and only takes the dragged height.
    end.drag (px (0.0f, 0.2f), px (0.4f, 0.7f));
    EXPECT_FLOAT_EQ (end.list[0].x, 0.0f);
    EXPECT_NEAR (end.list[0].y, 0.7f, 1.0e-5f);

    // Each drag step starts from the list at the press.
    Owner steps;
    steps.press (px (0.5f, 0.6f));
    // Both steps carry the same press point; if the second offset of -0.25 were added to the list
    // left by the first step, the point would end near 0.65 instead of 0.25.
    steps.editor.mouseDrag (steps.event (px (0.9f, 0.6f), left, px (0.5f, 0.6f)), area);
    steps.editor.mouseDrag (steps.event (px (0.25f, 0.6f), left, px (0.5f, 0.6f)), area);
    EXPECT_FLOAT_EQ (steps.list[1].x, 0.25f);
}

TEST (MiniPoints, ClicksAddSnappedPointsButNeverAtAnExistingX)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        float slip;
        int added;
        float x;
    };
    // 0.52 snaps to 8/16 = 0.5 and 0.99 to 16/16 = 1.0, both x values already in the list, so
    // those clicks add nothing; a release that slips 4 px cancels the add.
    const Case cases[] = {
        { "snapped to 1/16", px (0.30f, 0.9f), left, 0.0f, 1, 0.3125f },
        { "free with Ctrl", px (0.30f, 0.9f), left | ctrl, 0.0f, 1, 0.30f },
        { "3 px slip still adds", px (0.30f, 0.9f), left, 3.0f, 1, 0.3125f },
        { "4 px slip adds nothing", px (0.30f, 0.9f), left, 4.0f, 0, 0.0f },
        { "snaps onto the middle point's x", px (0.52f, 0.05f), left, 0.0f, 0, 0.0f },
        { "snaps onto the last point's x", px (0.99f, 0.95f), left, 0.0f, 0, 0.0f },
        { "at the first point's x", px (0.0f, 0.9f), left | ctrl, 0.0f, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        Owner o;
        o.click (c.at, c.mods, 1000, c.at.translated (c.slip, 0.0f));
        ASSERT_EQ ((int) o.list.size(), 3 + c.added) << c.what;
        // After every click the x values have to keep rising strictly, with no duplicates.
        for (size_t i = 1; i < o.list.size(); ++i)
            EXPECT_LT (o.list[i - 1].x, o.list[i].x) << c.what;
        if (c.added == 1)
        {
            const auto it = std::find_if (o.list.begin(), o.list.end(), [&] (const Point& p) { return std::abs (p.x - c.x) < 1.0e-5f; });
            ASSERT_NE (it, o.list.end()) << c.what;
            EXPECT_NEAR (it->y, 0.9f, 1.0e-5f) << c.what;
        }
    }

    // The owner's snapping decides the stored value.
    Owner levels;
    // The owner rounds values to ninths, so 0.3 becomes round (2.7) / 9 = 3/9.
    levels.editor.snapValue = [] (float v) { return std::round (v * 9.0f) / 9.0f; };
    levels.click (px (0.25f, 0.3f));
    EXPECT_FLOAT_EQ (levels.list[1].y, 3.0f / 9.0f);
}

TEST (MiniPoints, DoubleClickTakesBackExactlyThePointItsFirstClickAdded)
{
    // A coarse grid puts the added point 16 px from the pointer, out of an 8 px reach.
    Owner o;
    // With 4 steps, 0.30 snaps to 0.25, which is 0.05 × 320 = 16 px left of the pointer.
    o.editor.gridSteps = 4;
    const auto before = o.list;
    const auto at = px (0.30f, 0.9f);
    o.click (at, left, 5000);
    ASSERT_EQ (o.list.size(), 4u);
    EXPECT_FLOAT_EQ (o.list[1].x, 0.25f);

    // Although it lies beyond the reach of a click, the point the first click added is the one
    // taken away, and the list matches its state before that click.
    EXPECT_TRUE (o.secondClickAndDouble (at, 5200));
    ASSERT_EQ (o.list.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ (o.list[i].x, before[i].x);

    // On an existing interior point (no add before it), the double-click removes that point.
    Owner onPoint;
    // With no add in front of it, a double-click on the interior point deletes that point and
    // reports the event as handled.
    EXPECT_TRUE (onPoint.secondClickAndDouble (px (0.5f, 0.6f), 9000));
    EXPECT_EQ (onPoint.list.size(), 2u);

    // Long after an add, a double-click on empty space removes nothing: the owner acts on it.
    Owner late;
    late.editor.gridSteps = 4;
    late.click (at, left, 5000);
    // This time lies past the double-click timeout, so the earlier add no longer links to the
    // double-click, which is returned unhandled.
    const auto lateMs = 5000 + juce::MouseEvent::getDoubleClickTimeout() + 100;
    EXPECT_FALSE (late.editor.mouseDoubleClick (late.event (px (0.8f, 0.1f), editorkit::none, px (0.8f, 0.1f), 2, lateMs), area));
    EXPECT_EQ (late.list.size(), 4u);
}

TEST (MiniPoints, LongListsAreEditedButNotPainted)
{
    const auto& theme = ui::themes[0];

    const auto paintedPixels = [&] (Owner& o)
    {
        // The image starts fully transparent and covers the rectangle (10..330 by 20..120), so any
        // pixel with alpha counts as painted.
        juce::Image image (juce::Image::ARGB, 340, 130, true);
        juce::Graphics g (image);
        o.editor.paint (g, area, juce::Colours::white, theme);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };

    std::vector<Point> many;
    // Builds 97 evenly spaced points at i / 96, from 0 to 1.
    for (int i = 0; i < 97; ++i)
        many.push_back ({ (float) i / 96.0f, 0.5f, 0.0f });

    Owner big (many);
    EXPECT_EQ (paintedPixels (big), 0);
    // Grid snapping is turned off, so only the vertical drag of point 48, the one at x 0.5,
    // changes the list.
    big.editor.gridSteps = 0; // free positions
    big.drag (px (48.0f / 96.0f, 0.5f), px (48.0f / 96.0f, 0.8f));
    EXPECT_NEAR (big.list[48].y, 0.8f, 1.0e-5f);

    // With 96 points the list is painted again, which puts the painting limit between 96 and 97
    // points.
    many.pop_back();
    Owner painted (many);
    EXPECT_GT (paintedPixels (painted), 0);
}
} // namespace
