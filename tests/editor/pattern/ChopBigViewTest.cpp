// The big editor's content without a window: its layout at 1000 x 600, zoom, FILL, CLEAR,
// RESET, the mode pair, the snap box, following the page, and the window's opening size.

#include "PageRig.h"

#include "editor/ChopBigWindow.h"
#include "engine/Records.h"

#include <gtest/gtest.h>

namespace
{
using namespace patternrig;
// Plain value given to the "length" parameter in FillClearResetAndSnap; the fill counts there (12
// × 1/3, 4 × 1.0, 32 × 0.125) each span four beats under it.
constexpr int lengthOf1Bar = 0;

// Members are built in the order they are declared, so the temp home exists before the processor,
// and both the processor and the look exist before the view that takes them.
struct ViewRig
{
    ViewRig()
    {
        view.setLookAndFeel (&look);
        view.setSize (1000, 600);
        // Counts every edit the view reports; the tests expect 0 after zooming, 3 after three
        // fills and 6 once clear and both resets follow.
        view.onChange = [this] { ++changes; };
    }
    // The look is detached in the destructor body, which runs before any member is destroyed.
    ~ViewRig() { view.setLookAndFeel (nullptr); }

    // setValueNotifyingHost takes a 0..1 value, so the plain value goes through the parameter's
    // convertTo0to1 first; id must name a parameter of apvts because the pointer is used
    // unchecked.
    void set (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    testaudio::TempHome home;
    QuillonAudioProcessor processor { Edition::instrument };
    ui::Look look { 0 };
    ChopBigView view { processor };
    int changes = 0;
};

TEST (BigEditorView, LayoutAndZoom)
{
    ViewRig rig;
    auto& v = rig.view;
    // At 1000 × 600 the two panels keep 10 px margins and a 10 px gap: 10 + 243 + 10 = 263 for the
    // sequence panel's top, and 263 + 327 + 10 = 600.
    EXPECT_EQ (v.hitsArea, juce::Rectangle<int> (10, 10, 980, 243));
    EXPECT_EQ (v.seqArea, juce::Rectangle<int> (10, 263, 980, 327));

    // Controls sit 12 px inside their panel's sides (22 = 10 + 12, 978 = 990 − 12); the zoom pair
    // fills the right end, 914 + 32 = 946 and 946 + 32 = 978.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] {
        { &v.rateButton, { 22, 42, 130, 28 } },  { &v.resetButton, { 158, 42, 150, 28 } },  { &v.fillButton, { 314, 42, 70, 28 } },
        { &v.clearButton, { 390, 42, 70, 28 } }, { &v.zoomInButton, { 946, 42, 32, 28 } },  { &v.zoomOutButton, { 914, 42, 32, 28 } },
        { &v.snapBox, { 814, 42, 90, 28 } },     { &v.rollView, { 22, 76, 956, 169 } },     { &v.rhythmOn, { 22, 295, 120, 28 } },
        { &v.stepsButton, { 142, 295, 80, 28 } }, { &v.midiButton, { 222, 295, 80, 28 } }, { &v.seq, { 22, 329, 956, 253 } },
    };
    for (auto [c, r] : placed)
        EXPECT_EQ (c->getBounds(), r) << c->getName();
    // At zoom 1 the roll fills its viewport exactly, from the viewport's origin.
    EXPECT_EQ (v.roll.getBounds(), juce::Rectangle<int> (0, 0, 956, 169));

    // "+" three times reaches 8 and stays; the roll grows and leaves room for the scroll bar.
    for (float expected : { 2.0f, 4.0f, 8.0f, 8.0f })
    {
        press (v.zoomInButton);
        EXPECT_EQ (v.zoom, expected);
    }
    press (v.zoomOutButton);
    press (v.zoomOutButton);
    EXPECT_EQ (v.zoom, 2.0f);
    // At zoom 2 the width is 956 × 2 = 1912, and the height is 10 px less than the viewport's 169.
    EXPECT_EQ (v.roll.getWidth(), 1912);
    EXPECT_EQ (v.roll.getHeight(), 159);
    // Any position up to 1912 − 956 = 956 is in range, so 400 is kept as set.
    v.rollView.setViewPosition (400, 0);
    EXPECT_EQ (v.rollView.getViewPositionX(), 400);
    for (int i = 0; i < 3; ++i)
        press (v.zoomOutButton);
    // From 2, three presses go 1, 1, 1: zooming out stops at 1 just as zooming in stops at 8.
    EXPECT_EQ (v.zoom, 1.0f);
    EXPECT_EQ (v.roll.getHeight(), 169);
    EXPECT_EQ (rig.changes, 0) << "zoom is no edit";

    // Tiny sizes give no negative sizes.
    v.setSize (30, 20);
    // Every child is checked after the squeeze, not only the placed ones.
    for (auto* c : v.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST (BigEditorView, FillClearResetAndSnap)
{
    ViewRig rig;
    auto& p = rig.processor;
    auto& v = rig.view;
    rig.set ("length", (float) lengthOf1Bar);
    // Snapshot of the generated hits, taken before any fill, so its count can be compared after
    // RESET.
    const auto generated = p.getHits();

    struct Case
    {
        int snapItem;
        size_t hits;
        double step;
    };
    // Each case is a snap item, the hit count FILL gives with it and the step; e.g. item 5 gives
    // 32 hits, the fourth at 3 × 0.125 = 0.375 lasting 0.0625.
    for (const auto& c : { Case { 2, 12, 1.0 / 3.0 }, Case { 0, 4, 1.0 }, Case { 5, 32, 0.125 } })
    {
        // Synchronous notification runs the box's handler before the snap values are checked.
        v.snapBox.setSelectedItemIndex (c.snapItem, juce::sendNotificationSync);
        // The roll and the sequence share the chosen snap.
        EXPECT_DOUBLE_EQ (v.roll.snap, c.step);
        EXPECT_DOUBLE_EQ (v.seq.snap, c.step);
        press (v.fillButton);
        const auto hits = p.getHits();
        ASSERT_EQ (hits.size(), c.hits) << c.snapItem;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_NEAR (hits[i].time, (double) i * c.step, 1.0e-9);
            EXPECT_NEAR (hits[i].duration, c.step / 2, 1.0e-9);
        }
    }
    // Three fills give three reports, so choosing a snap reports nothing.
    EXPECT_EQ (rig.changes, 3);

    press (v.clearButton);
    EXPECT_TRUE (p.getHits().empty());
    press (v.resetButton);
    EXPECT_EQ (p.getHits().size(), generated.size());
    // The counter is read after the first RESET, so the second one, with nothing left to reset,
    // must leave it unchanged while still reporting a change.
    const int counter = p.hitsCounter.load();
    press (v.resetButton);
    EXPECT_EQ (p.hitsCounter.load(), counter) << "nothing to reset";
    EXPECT_EQ (rig.changes, 6) << "every action reports";
}

TEST (BigEditorView, ModesAndRatePatternFollowTheProcessor)
{
    ViewRig rig;
    auto& p = rig.processor;
    auto& v = rig.view;
    // The raw value is a plain value, so the mode is read directly as an integer and seqOn counts
    // as on above 0.5.
    const auto mode = [&] { return (int) p.apvts.getRawParameterValue ("seqMode")->load(); };
    const auto on = [&] { return p.apvts.getRawParameterValue ("seqOn")->load() > 0.5f; };

    rig.set ("seqMode", 1.0f);
    rig.set ("seqOn", 0.0f);
    // syncControls is called after each outside parameter change so that the toggles are read only
    // once they have taken up the new values.
    v.syncControls();
    EXPECT_TRUE (v.midiButton.getToggleState());
    EXPECT_FALSE (v.stepsButton.getToggleState());
    EXPECT_FALSE (v.rhythmOn.getToggleState());

    // Choosing steps also switches the sequence on, which is why rhythmOn becomes set.
    press (v.stepsButton);
    EXPECT_EQ (mode(), 0);
    EXPECT_TRUE (on());
    EXPECT_TRUE (v.rhythmOn.getToggleState());
    EXPECT_TRUE (v.stepsButton.getToggleState());
    EXPECT_FALSE (v.midiButton.getToggleState());

    // The rate pattern chosen elsewhere shows without running the button's action.
    const int before = p.makeSettings().pattern;
    rig.set ("pattern", (float) ql::ratePatternIndex);
    v.syncControls();
    EXPECT_TRUE (v.rateButton.getToggleState());
    EXPECT_EQ (p.makeSettings().pattern, ql::ratePatternIndex);

    // Its own click switches the Hit Rate lane off again and back to the pattern before.
    rig.set ("pattern", (float) before);
    v.syncControls();
    // With the pattern set back and synced, the first click selects the rate pattern and the
    // second restores before.
    press (v.rateButton);
    EXPECT_EQ (p.makeSettings().pattern, ql::ratePatternIndex);
    press (v.rateButton);
    EXPECT_EQ (p.makeSettings().pattern, before);
    EXPECT_FALSE (v.rateButton.getToggleState());
}

TEST (BigEditorView, OpeningSize)
{
    const juce::Rectangle<int> laptop (0, 0, 1440, 900), wide (0, 0, 2560, 1440);
    // Measured against the two cases: 1440 × 900 gives 60 px less each way, a larger screen gives
    // 1500 × 900, and no screen gives 1500 × 900 too.
    EXPECT_EQ (ChopBigWindow::openingSize (&laptop), juce::Point<int> (1380, 840));
    EXPECT_EQ (ChopBigWindow::openingSize (&wide), juce::Point<int> (1500, 900));
    EXPECT_EQ (ChopBigWindow::openingSize (nullptr), juce::Point<int> (1500, 900));
}

TEST (BigEditorView, OpensBesideThePluginWindowOrBelowItsStrip)
{
    using R = juce::Rectangle<int>;
    const R wide (0, 0, 2560, 1440), hd (0, 0, 1920, 1080);
    const juce::Point<int> size (1500, 900);
    struct Case
    {
        const char* what;
        R area, owner;
        int stripBottom;
        R expected;
    };
    // Worked geometry: the owner's right edge 1380 plus 8 gives x 1388, and the width 2560 − 1388
    // = 1172; low on the tall screen, y 540 = 1440 − 900; on 1920 × 1080 x 210 = (1920 − 1500) /
    // 2, and above the strip 32 + 240 = 272 ends 8 px over the owner's top 280.
    const Case cases[] {
        { "room on the right", wide, { 100, 100, 1280, 800 }, 220, { 1388, 100, 1172, 900 } },
        { "room on the left only", wide, { 1200, 100, 1280, 800 }, 220, { 0, 100, 1192, 900 } },
        { "low on a tall screen: kept on it", wide, { 100, 600, 1280, 800 }, 720, { 1388, 540, 1172, 900 } },
        { "no room beside: below the strip", hd, { 320, 140, 1280, 800 }, 260, { 210, 300, 1500, 780 } },
        { "the strip near the screen's foot: above", hd, { 320, 280, 1280, 800 }, 900, { 210, 32, 1500, 240 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChopBigWindow::placement (c.owner, c.stripBottom, c.area, size), c.expected) << c.what;

    // Wherever the plug-in's window stands, the big one and its title bar leave the strip clear
    // and stay across the screen's width.
    for (int x = -200; x <= 900; x += 100)
        for (int y = 0; y <= 500; y += 50)
        {
            // The sweep covers 12 × 11 = 132 owner positions, each with a strip 110 px tall at its
            // top.
            const R owner (x, y, 1280, 800);
            const int stripBottom = y + 110;
            const auto placed = ChopBigWindow::placement (owner, stripBottom, hd, size);
            // withTrimmedTop with a negative amount extends the placed window upward by
            // titleBarRoom, so the title bar also counts against the strip band owner.withBottom
            // (stripBottom).
            EXPECT_FALSE (placed.withTrimmedTop (-ChopBigWindow::titleBarRoom).intersects (owner.withBottom (stripBottom)))
                << owner.toString() << " -> " << placed.toString();
            EXPECT_GE (placed.getX(), hd.getX());
            EXPECT_LE (placed.getRight(), hd.getRight());
            EXPECT_GT (placed.getHeight(), 0) << owner.toString();
        }
}
} // namespace
