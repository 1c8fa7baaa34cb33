// The one-shot strip: its layout, the bars' texts and binding, the tabs, and editing the played
// region and fades on the waveform.

#include "SlotsKit.h"

#include "support/Pixels.h"
#include "ui/Fonts.h"

namespace
{
using slotskit::Access;
using Rect = juce::Rectangle<int>;

TEST (SampleSlots, LaysOutItsRowsAt330By190)
{
    slotskit::StripFixture s;
    auto& strip = s.strip;

    const std::pair<juce::Component*, Rect> expected[] {
        { &Access::modeBox (strip), { 242, 164, 80, 20 } },
        { &Access::attBar (strip), { 10, 164, 72, 20 } },
        { &Access::decBar (strip), { 86, 164, 72, 20 } },
        { &Access::relBar (strip), { 162, 164, 74, 20 } },
        { &Access::nextButton (strip), { 302, 141, 20, 20 } },
        { &Access::libraryButton (strip), { 240, 141, 62, 20 } },
        { &Access::prevButton (strip), { 220, 141, 20, 20 } },
        { &Access::levelBar (strip), { 10, 141, 100, 20 } },
        { &Access::pitchBar (strip), { 114, 141, 100, 20 } },
        { &Access::padButton (strip), { 284, 118, 38, 20 } },
        { &Access::loopToggle (strip), { 230, 118, 52, 20 } },
        { &Access::revToggle (strip), { 182, 118, 48, 20 } },
        { &Access::startBar (strip), { 10, 118, 82, 20 } },
        { &Access::lengthBar (strip), { 96, 118, 82, 20 } },
        { &Access::lockToggle (strip), { 294, 6, 28, 22 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    EXPECT_EQ (Access::lockIconArea (strip), juce::Rectangle<float> (294, 6, 28, 22));

    // Nothing goes negative in a strip too small for its rows.
    strip.setBounds (0, 0, 30, 20);
    for (const auto& [component, bounds] : expected)
        EXPECT_GE (component->getWidth(), 0);
}

TEST (SampleSlots, BarsShowTheirValuesAsTheStripWritesThem)
{
    slotskit::StripFixture s;
    const struct
    {
        juce::Slider& (*bar) (ui::SampleSlots&);
        double value;
        const char* text;
    } cases[] {
        { Access::attBar, 0.012, "Att 12 ms" },   { Access::attBar, 0.0, "Att 0 ms" },     { Access::relBar, 1.5, "Rel 1.50 s" },
        { Access::relBar, 0.005, "Rel 5 ms" },    { Access::decBar, 9.99, "Decay Off" },  { Access::decBar, 9.985, "Decay Off" },
        { Access::decBar, 9.98, "Dec 9.98 s" },   { Access::decBar, 0.25, "Dec 250 ms" }, { Access::startBar, 0.35, "Start 35%" },
        { Access::lengthBar, 1.0, "Length 100%" }, { Access::levelBar, 0.8, "Level 80%" }, { Access::pitchBar, 3.0, "Pitch +3 st" },
        { Access::pitchBar, 0.0, "Pitch 0 st" },  { Access::pitchBar, -12.0, "Pitch -12 st" },
    };

    // The texts hold on every slot the strip binds to.
    for (int slot : { 0, 3 })
    {
        s.select (slot);
        for (const auto& c : cases)
            EXPECT_EQ (c.bar (s.strip).getTextFromValue (c.value), c.text) << "slot " << slot << ": " << c.text;
    }

    // Typed texts read back in the bar's units.
    EXPECT_NEAR (Access::attBar (s.strip).getValueFromText ("Att 250 ms"), 0.25, 1e-9);
    EXPECT_NEAR (Access::relBar (s.strip).getValueFromText ("1.5 s"), 1.5, 1e-9);
    EXPECT_NEAR (Access::decBar (s.strip).getValueFromText ("Decay Off"), 9.99, 1e-6);
    EXPECT_NEAR (Access::pitchBar (s.strip).getValueFromText ("Pitch -7 st"), -7.0, 1e-9);
    EXPECT_NEAR (Access::startBar (s.strip).getValueFromText ("Start 35%"), 0.35, 1e-9);
    EXPECT_EQ (Access::attBar (s.strip).getValueFromText ("Att nan"), 0.0);
}

TEST (SampleSlots, BindsToTheSelectedSlotOnlyWhenTheSelectionMoves)
{
    slotskit::StripFixture s;
    const auto* first = Access::startAttachment (s.strip).get();
    s.strip.refresh();
    EXPECT_EQ (Access::startAttachment (s.strip).get(), first);
    EXPECT_EQ (Access::startBar (s.strip).getProperties()["paramId"].toString(), "smpStart");

    s.select (2);
    EXPECT_EQ (Access::boundSlot (s.strip), 2);
    const std::pair<juce::Component*, const char*> ids[] {
        { &Access::startBar (s.strip), "s2Start" }, { &Access::lengthBar (s.strip), "s2Length" },
        { &Access::levelBar (s.strip), "s2Level" }, { &Access::pitchBar (s.strip), "s2Pitch" },
        { &Access::revToggle (s.strip), "s2Rev" },  { &Access::loopToggle (s.strip), "s2Loop" },
        { &Access::attBar (s.strip), "s2Att" },     { &Access::relBar (s.strip), "s2Rel" },
        { &Access::decBar (s.strip), "s2Dec" },     { &Access::modeBox (s.strip), "s2Mode" },
    };
    for (const auto& [component, id] : ids)
        EXPECT_EQ (component->getProperties()["paramId"].toString(), id);

    // A bar moved by the user moves its slot's parameter.
    Access::levelBar (s.strip).setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (s.processor().apvts.getRawParameterValue ("s2Level")->load(), 0.25f, 1e-6f);
}

TEST (SampleSlots, TabsShareTheRowByWhatTheirNamesAsk)
{
    slotskit::StripFixture s;
    const auto font = ui::text (10.0f, true);
    const auto fits = [&] (int slot, bool selected)
    {
        const auto box = Access::tabBoxes (s.strip)[(size_t) slot];
        return box.getWidth() - 6.0f - (selected ? 12.0f : 0.0f) >= font.getStringWidthFloat (Access::tabLabel (s.strip, slot));
    };
    const float rowEnd = 8.0f + 314.0f - 34.0f; // left of the lock and its gap

    // One slot: its whole name and its cross, then a narrow "+", and the rest of the row free.
    auto cells = Access::tabCells (s.strip);
    EXPECT_TRUE (fits (0, true)) << Access::tabLabel (s.strip, 0);
    EXPECT_FLOAT_EQ (cells[1].getX(), cells[0].getRight());
    EXPECT_LE (cells[1].getWidth(), 32.0f);
    EXPECT_LT (cells[1].getRight(), rowEnd);
    EXPECT_EQ (s.strip.cellAt (cells[1].getCentre()), 1);
    EXPECT_EQ (s.strip.cellAt ({ rowEnd - 2.0f, 17.0f }), -1);

    // Five slots, the selected one with a long name: every short name shows whole, the long one
    // takes what they leave, and the row holds them all.
    const char* names[] { "Kick", "Evening Choir Long Take (Room Mic)", "Clap Short", "Riser", "Hat" };
    for (int slot = 0; slot < 5; ++slot)
    {
        auto sample = std::make_shared<ql::SampleData>();
        sample->audio.setSize (1, 64);
        sample->name = names[slot];
        s.processor().setSlotSample (slot, sample, "file:/tmp/" + juce::String (slot) + ".wav");
    }
    s.select (1);
    cells = Access::tabCells (s.strip);
    for (int slot : { 0, 2, 3, 4 })
        EXPECT_TRUE (fits (slot, false)) << Access::tabLabel (s.strip, slot);
    EXPECT_GT (cells[1].getWidth(), cells[0].getWidth());
    EXPECT_NEAR (cells[4].getRight(), rowEnd, 0.01f);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (s.strip.cellAt (cells[(size_t) slot].getCentre()), slot);

    // Nothing negative in a strip too narrow for a row of tabs.
    s.strip.setSize (40, 190);
    for (const auto& cell : Access::tabCells (s.strip))
        EXPECT_GE (cell.getWidth(), 0.0f);
}

TEST (SampleSlots, TheSoundsLockIsOnePadlockThatSwitches)
{
    slotskit::StripFixture s;
    auto& lock = Access::lockToggle (s.strip);
    ASSERT_FALSE (s.soundsLocked());

    // A click anywhere on the padlock switches the lock, and the padlock closes in the accent.
    editorkit::click (lock, lock.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (s.soundsLocked());
    EXPECT_TRUE (lock.getToggleState());
    const auto& theme = ui::themes[0];
    auto image = s.strip.createComponentSnapshot (s.strip.getLocalBounds(), true, 1.0f);
    EXPECT_GT (testpixels::countNear (image, lock.getBounds(), theme.accentColour(), 4), 40) << "the closed padlock";
    EXPECT_EQ (testpixels::countNear (image, lock.getBounds(), juce::Colour (0xFFE8ECF2), 40), 0) << "no tick box beside it";

    editorkit::click (lock, lock.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (s.soundsLocked());
    image = s.strip.createComponentSnapshot (s.strip.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (testpixels::countNear (image, lock.getBounds(), theme.accentColour(), 4), 0);
    EXPECT_GT (testpixels::countNear (image, lock.getBounds(), theme.dimTextColour(), 4), 40) << "the open padlock";
}

TEST (SampleSlots, TabsSelectAddAndRemoveSlots)
{
    slotskit::StripFixture s;
    ASSERT_EQ (s.used(), 1);
    const int counter = s.processor().slotsCounter.load();

    // "+" (cell 1 while one slot is in use) adds a slot, selects it and opens its menu.
    editorkit::click (s.strip, s.cell (1));
    EXPECT_EQ (s.used(), 2);
    EXPECT_EQ (s.selected(), 1);
    EXPECT_GT (s.processor().slotsCounter.load(), counter);
    ASSERT_EQ (s.menus.size(), 1u);
    EXPECT_EQ (s.menus.back().slot, 1);

    // The row right of "+" does nothing.
    editorkit::click (s.strip, { 285.0f, 17.0f });
    EXPECT_EQ (s.used(), 2);
    EXPECT_EQ (s.menus.size(), 1u);

    // The close box of a tab that is not selected selects it instead.
    const auto closeBox = [&] (int i) { return juce::Point<float> (Access::tabBoxes (s.strip)[(size_t) i].getRight() - 9.0f, 17.0f); };
    editorkit::click (s.strip, closeBox (0));
    EXPECT_EQ (s.selected(), 0);
    EXPECT_EQ (s.used(), 2);

    // A right click on a tab selects it and opens its menu.
    editorkit::click (s.strip, s.cell (1), editorkit::right);
    EXPECT_EQ (s.selected(), 1);
    ASSERT_EQ (s.menus.size(), 2u);
    EXPECT_EQ (s.menus.back().slot, 1);

    // A right click on the waveform opens the selected slot's menu.
    editorkit::click (s.strip, { 100.0f, 60.0f }, editorkit::right);
    ASSERT_EQ (s.menus.size(), 3u);
    EXPECT_EQ (s.menus.back().slot, 1);

    // The close box of the selected tab removes its slot.
    editorkit::click (s.strip, closeBox (1));
    EXPECT_EQ (s.used(), 1);
    EXPECT_EQ (s.selected(), 0);
    EXPECT_EQ (s.source (0), "builtin:0");

    // With five in use there is no "+": the fifth cell is a tab.
    for (int slot = 1; slot < 5; ++slot)
        s.processor().loadBuiltin (slot, slot);
    s.strip.refresh();
    editorkit::click (s.strip, s.cell (4));
    EXPECT_EQ (s.used(), 5);
    EXPECT_EQ (s.selected(), 4);
}

struct RegionCase
{
    bool reversed;
    int marker;        // 0 left edge, 1 right edge
    double dragToX;    // where the edge is dropped
    double start, length;
    double expectStart, expectEnd;
};

TEST (SampleSlots, DraggingAnEdgeMovesOneEndAndKeepsTheOther)
{
    const RegionCase cases[] {
        // Normal display: the left edge is the start, stopped 0.02 before the end; the end stays.
        { false, 0, 400.0, 0.0, 0.5, 0.48, 0.5 },
        { false, 0, 400.0, 0.0, 1.0, 0.95, 1.0 },
        { false, 0, -50.0, 0.3, 0.5, 0.0, 0.65 },
        // The right edge is the end, never closer than 0.02 to the start.
        { false, 1, 10.0 + 0.25 * 310.0, 0.2, 0.5, 0.2, 0.25 },
        { false, 1, 0.0, 0.2, 0.5, 0.2, 0.22 },
        // A region narrower than the minimum: the start stays within 0..1, the length rises to it.
        { false, 0, 200.0, 0.0, 0.01, 0.0, 0.02 },
        // Reversed: the left edge is the end, the right edge the start.
        { true, 0, 10.0 + 0.25 * 310.0, 0.0, 1.0, 0.0, 0.75 },
        { true, 1, 10.0 + 0.5 * 310.0, 0.0, 1.0, 0.5, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "reversed " << c.reversed << " marker " << c.marker << " to " << c.dragToX);
        slotskit::StripFixture s;
        auto& strip = s.strip;
        Access::revToggle (strip).setToggleState (c.reversed, juce::sendNotificationSync);
        Access::startBar (strip).setValue (c.start, juce::sendNotificationSync);
        Access::lengthBar (strip).setValue (c.length, juce::sendNotificationSync);

        const auto end = c.start + c.length * (1.0 - c.start);
        const auto shown = c.reversed ? (c.marker == 0 ? 1.0 - end : 1.0 - c.start) : (c.marker == 0 ? c.start : end);
        const juce::Point<float> at ((float) (10.0 + shown * 310.0), 80.0f);
        ASSERT_EQ (strip.markerAt (at), c.marker);

        editorkit::Gesture g (strip, at, editorkit::left);
        g.dragTo ({ (float) c.dragToX, 80.0f });
        g.release();

        const auto start = Access::startBar (strip).getValue();
        EXPECT_NEAR (start, c.expectStart, 1e-6);
        EXPECT_NEAR (start + Access::lengthBar (strip).getValue() * (1.0 - start), c.expectEnd, 1e-4);
        EXPECT_NEAR (s.processor().apvts.getRawParameterValue ("smpStart")->load(), c.expectStart, 1e-6);
    }
}

TEST (SampleSlots, FadeHandlesSnapToTheirDefaultsAndStayInRange)
{
    slotskit::StripFixture s;
    auto& strip = s.strip;
    const auto seconds = strip.regionSeconds();
    ASSERT_GT (seconds, 0.1);

    // The fade-in dragged half-way in, then back to within 1 % of the left edge.
    auto h0 = strip.fadeHandle (0);
    ASSERT_EQ (strip.markerAt (h0), 2);
    {
        editorkit::Gesture g (strip, h0, editorkit::left);
        g.dragTo ({ 10.0f + 155.0f, 32.0f });
        EXPECT_NEAR (Access::attBar (strip).getValue(), std::min (2.0, seconds * 0.5), 0.002);
        g.dragTo ({ 12.0f, 32.0f });
        g.release();
    }
    EXPECT_EQ (Access::attBar (strip).getValue(), 0.0);

    // The fade-out: snapped to 5 ms near its edge, 4 s at the most.
    Access::relBar (strip).setValue (seconds * 0.5, juce::sendNotificationSync);
    auto h1 = strip.fadeHandle (1);
    ASSERT_EQ (strip.markerAt (h1), 3);
    {
        editorkit::Gesture g (strip, h1, editorkit::left);
        g.dragTo ({ 318.0f, 32.0f });
        g.release();
    }
    EXPECT_NEAR (Access::relBar (strip).getValue(), 0.005, 1e-6);

    // A release of 7.5 ms or less sits on the right edge.
    EXPECT_FLOAT_EQ (strip.fadeHandle (1).x, 10.0f + 310.0f);
    Access::relBar (strip).setValue (0.1, juce::sendNotificationSync);
    EXPECT_LT (strip.fadeHandle (1).x, 320.0f);
}

TEST (SampleSlots, MarkersAreFoundOnlyWhereTheyAreDrawn)
{
    slotskit::StripFixture s;
    auto& strip = s.strip;
    Access::startBar (strip).setValue (0.5, juce::sendNotificationSync);
    Access::lengthBar (strip).setValue (1.0, juce::sendNotificationSync);
    Access::attBar (strip).setValue (0.0, juce::sendNotificationSync);
    Access::relBar (strip).setValue (0.005, juce::sendNotificationSync);
    // Left edge at x 165, right edge at 320; both handles on the edges, at y 32.

    const struct { float x, y; int marker; } cases[] {
        { 165, 32, 2 }, { 171, 36, 2 }, { 320, 32, 3 },    // within 7 px of a handle
        { 172, 40, 2 },                                      // the grab band above the bar area
        { 165, 80, 0 }, { 170, 90, 0 }, { 172, 80, -1 },    // the left edge, 6 px either side
        { 320, 80, 1 }, { 314, 97, 1 },                      // the right edge, down to the bar's foot
        { 320, 100, -1 }, { 100, 80, -1 }, { 3, 80, -1 },   // below the bars, between and outside
        { 165, 17, -1 },                                     // the tab row stays the tabs'
    };
    for (const auto& c : cases)
        EXPECT_EQ (strip.markerAt ({ c.x, c.y }), c.marker) << c.x << ", " << c.y;

    // Without a sample there is nothing to grab.
    s.processor().setSlotSample (0, nullptr, {});
    strip.refresh();
    EXPECT_EQ (strip.markerAt ({ 165, 32 }), -1);
    EXPECT_EQ (strip.regionSeconds(), 1.0);
}

TEST (SampleSlots, PeaksAreNormalisedAndFollowTheSelectedSample)
{
    slotskit::StripFixture s;
    auto sample = std::make_shared<ql::SampleData>();
    sample->audio.setSize (2, 240);
    sample->audio.clear();
    sample->audio.setSample (1, 10, -0.5f);    // column 5, on the second channel
    sample->audio.setSample (0, 200, 0.25f);   // column 100
    sample->audio.setSample (0, 201, std::numeric_limits<float>::quiet_NaN());
    sample->name = "Tiny";
    s.processor().setSlotSample (0, sample, "file:/tmp/tiny.wav");
    s.strip.refresh();

    const auto& peaks = Access::peaks (s.strip);
    ASSERT_EQ (peaks.size(), 120u);
    EXPECT_FLOAT_EQ (peaks[5], 1.0f);
    EXPECT_FLOAT_EQ (peaks[100], 0.5f);
    EXPECT_FLOAT_EQ (peaks[50], 0.0f);
    EXPECT_EQ (Access::sampleName (s.strip), "Tiny");

    // Two samples give 120 columns too (each column at least one sample wide).
    auto two = std::make_shared<ql::SampleData>();
    two->audio.setSize (1, 2);
    two->audio.setSample (0, 0, 0.1f);
    two->audio.setSample (0, 1, -0.2f);
    s.processor().setSlotSample (0, two, "file:/tmp/two.wav");
    s.strip.refresh();
    EXPECT_EQ (Access::peaks (s.strip).size(), 120u);
    EXPECT_FLOAT_EQ (Access::peaks (s.strip).back(), 1.0f);
}

TEST (SampleSlots, BarsAndPanelWearTheLooksTheme)
{
    slotskit::StripFixture s;
    auto& look = EditorTestAccess::look (s.f.editor());

    for (int theme : { 1, 3 })
    {
        look.setTheme (theme);
        s.f.editor().sendLookAndFeelChange();
        const auto& t = ui::themes[(size_t) theme];
        EXPECT_EQ (Access::levelBar (s.strip).findColour (juce::Slider::trackColourId), t.accentColour().withAlpha ((juce::uint8) 0x66));

        // The selected tab is filled with the accent; the panel below the tabs with the panel colour.
        const auto image = s.strip.createComponentSnapshot (s.strip.getLocalBounds(), true, 1.0f);
        EXPECT_LE (testpixels::distance (image.getPixelAt (14, 10), t.accentColour()), 2);
        EXPECT_LE (testpixels::distance (image.getPixelAt (200, 112), t.panelColour()), 2);
    }
}
} // namespace
