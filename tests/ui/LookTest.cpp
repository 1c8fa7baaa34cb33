// The look: colour IDs of each theme, fonts of the framework's widgets, knob sizes, and the
// painting of knobs, bars and captions in the theme of the look that owns them.

#include "support/JuceEnvironment.h"
#include "support/Pixels.h"
#include "ui/Bar.h"
#include "ui/Caption.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using testpixels::distance;
using testpixels::over;

// Expected colours are compared as ARGB words, so white, black and a transparent colour with zero
// in every channel must match exactly, alpha included.
const juce::Colour white (0xFFFFFFFF), black (0xFF000000), transparent (0x00000000);

// A fresh look is built for every index in ui::themes and each expectation is derived from that
// theme's own fields, so a theme added to the table is checked without editing the test.
TEST (Look, ColourIdsFollowTheThemeAfterRefresh)
{
    for (int index = 0; index < ui::numThemes; ++index)
    {
        const auto& t = ui::themes[(size_t) index];
        // Each failure is tagged with the theme's name, so a mismatch points at the theme that
        // broke.
        SCOPED_TRACE (t.name);

        ui::Look look;
        look.setTheme (index);
        EXPECT_EQ (look.getThemeIndex(), index);

        // Most expected colours below derive from these four fields; others are fixed for every
        // theme.
        const juce::Colour window (t.window), panel (t.panel), outline (t.outline), accent (t.accent);
        const std::pair<int, juce::Colour> expected[] = {
            { juce::Slider::rotarySliderFillColourId, accent },
            { juce::Slider::thumbColourId, white },
            { juce::Slider::trackColourId, accent.withAlpha ((juce::uint8) 0x8C) },
            { juce::Slider::textBoxOutlineColourId, transparent },
            { juce::Slider::textBoxBackgroundColourId, transparent },
            { juce::Slider::backgroundColourId, outline },
            { juce::Slider::textBoxTextColourId, juce::Colour (0xFFD8DDE6) },
            { juce::ToggleButton::tickColourId, accent },
            { juce::TextButton::buttonColourId, panel },
            { juce::TextButton::buttonOnColourId, accent },
            { juce::TextButton::textColourOnId, black },
            { juce::ComboBox::backgroundColourId, panel.brighter (0.05f) },
            { juce::ComboBox::outlineColourId, outline },
            // Set after the scheme, which would give menus its brighter menu colour.
            { juce::PopupMenu::backgroundColourId, panel },
            { juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0xD9) },
            { juce::PopupMenu::highlightedTextColourId, black },
            // From the colour scheme.
            { juce::ResizableWindow::backgroundColourId, window },
            { juce::TextButton::textColourOffId, juce::Colour (0xFFE8ECF2) },
            { juce::PopupMenu::textColourId, white },
            { juce::ComboBox::textColourId, juce::Colour (0xFFE8ECF2) },
        };

        // On a failure, the colour ID is printed in hex to show which entry differed.
        for (const auto& [id, colour] : expected)
            EXPECT_EQ (look.findColour (id).getARGB(), colour.getARGB()) << juce::String::toHexString (id);

        // The scheme's menu background is brighter by 0.08, while the combo box is brighter by
        // only 0.05. The PopupMenu ID itself stays the plain panel colour, so the scheme and the
        // override are both checked.
        EXPECT_EQ (look.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::menuBackground).getARGB(),
                   panel.brighter (0.08f).getARGB());
    }
}

TEST (Look, VioletKnobAndBarColours)
{
    // The track colour shares the fill's low 24 bits and differs only in its alpha byte, 0x8C in
    // place of 0xFF.
    ui::Look look (3);
    EXPECT_EQ (look.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xFFA78BFAu);
    EXPECT_EQ (look.findColour (juce::Slider::trackColourId).getARGB(), 0x8CA78BFAu);
}

// Out-of-range indices land on an end of the table: -4 becomes 0 and 9 becomes 5.
TEST (Look, ThemeIndexIsClamped)
{
    EXPECT_EQ (ui::Look (-4).getThemeIndex(), 0);

    ui::Look look (2);
    look.setTheme (9);
    EXPECT_EQ (look.getThemeIndex(), 5);
    // The colours follow the clamped theme 5, not the theme 2 the look had before.
    EXPECT_EQ (look.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), ui::themes[5].accent);
}

TEST (Look, FontsOfButtonsMenusAndCombos)
{
    ui::Look look;
    juce::TextButton button;
    juce::ComboBox box;

    // The button font depends on the button's height: 20 px gives a 12.4 px font and 30 px gives
    // 14 px. Both are bold and narrowed to 0.85.
    const auto small = look.getTextButtonFont (button, 20);
    EXPECT_FLOAT_EQ (small.getHeight(), 12.4f);
    EXPECT_TRUE (small.isBold());
    EXPECT_FLOAT_EQ (small.getHorizontalScale(), 0.85f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 30).getHeight(), 14.0f);

    // Menu and combo fonts do not depend on a component's size: 14 px and 13 px, neither bold.
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE (look.getPopupMenuFont().isBold());
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 13.0f);
    EXPECT_FALSE (look.getComboBoxFont (box).isBold());
}

TEST (Look, CombosGiveTheirTextAllButTheArrowsEnd)
{
    ui::Look look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("1/16 cycle", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (80, 24);

    // The combo's text label is taken as its first child. Its bounds less its border are the room
    // the text really gets.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    const auto text = label->getBorderSize().subtractedFrom (label->getBounds());
    EXPECT_GE (text.getWidth(), 80 - 30) << "the arrow and the margins take at most 30 px";

    // The chevron sits in the box's last 21 px, nothing of it left of them.
    const auto image = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
    // The pixel at (40, 3) is taken as the box's plain fill. Any pixel more than 60 away from it,
    // and right of the text's room, is counted as part of the arrow when it lies in the last 21 px
    // and as a stray mark otherwise.
    const auto fill = image.getPixelAt (40, 3);
    int arrow = 0, beside = 0;
    for (int y = 6; y < 18; ++y)
        for (int x = 3; x < 77; ++x)
            if (distance (image.getPixelAt (x, y), fill) > 60 && x >= text.getRight())
                (x >= 80 - 21 ? arrow : beside) += 1;
    EXPECT_GT (arrow, 10);
    EXPECT_EQ (beside, 0);
    // The look is detached before the locals are destroyed, so the box does not keep pointing at
    // it.
    box.setLookAndFeel (nullptr);
}

TEST (Look, KnobSizes)
{
    // Both expected radii equal half the smaller side less 4 px: 30 / 2 − 4 = 11 and 60 / 2 − 4 =
    // 26. The centre is the middle of the given rectangle: (10 + 30, 20 + 30) = (40, 50).
    const auto tall = ui::Look::knobGeometry (0, 0, 30, 60);
    EXPECT_FLOAT_EQ (tall.radius, 11.0f);
    EXPECT_FLOAT_EQ (tall.trackWidth, 2.2f);
    EXPECT_FLOAT_EQ (tall.glowWidth, 5.0f);
    EXPECT_FLOAT_EQ (tall.liveRadius, 7.0f);
    EXPECT_FLOAT_EQ (tall.centreX, 15.0f);
    EXPECT_FLOAT_EQ (tall.centreY, 30.0f);

    const auto square = ui::Look::knobGeometry (10, 20, 60, 60);
    EXPECT_FLOAT_EQ (square.radius, 26.0f);
    EXPECT_FLOAT_EQ (square.trackWidth, 3.0f);
    EXPECT_FLOAT_EQ (square.glowWidth, 7.0f);
    EXPECT_NEAR (square.bodyRadius, 17.16f, 1e-4f);
    EXPECT_NEAR (square.pointerRadius, 11.67f, 0.005f);
    EXPECT_FLOAT_EQ (square.liveRadius, 20.0f);
    EXPECT_FLOAT_EQ (square.centreX, 40.0f);
    EXPECT_FLOAT_EQ (square.centreY, 50.0f);

    // The boundary between small and normal knobs: r = 14 is normal.
    EXPECT_FLOAT_EQ (ui::Look::knobGeometry (0, 0, 36, 36).trackWidth, 3.0f);
    // 35 px gives a radius of 13.5 by the same arithmetic, just under the boundary, so the small
    // 2.2 px track is used.
    EXPECT_FLOAT_EQ (ui::Look::knobGeometry (0, 0, 35, 35).trackWidth, 2.2f);
}

/** A component that owns nothing but wears a look, with one child to paint. */
struct Host : juce::Component
{
    // The host wears the look so that its child, and ui::themeOf on that child, find it by walking
    // up the parents.
    Host (juce::LookAndFeel& look, juce::Component& child, int w, int h)
    {
        setLookAndFeel (&look);
        setSize (w, h);
        addAndMakeVisible (child);
        child.setBounds (getLocalBounds());
    }

    // The child belongs to the caller, so it is only removed, never deleted. The look is detached
    // before it can be destroyed.
    ~Host() override
    {
        removeAllChildren();
        setLookAndFeel (nullptr);
    }

    // The host fills itself with its look's window colour, so snapshots show the knob over the
    // theme's background rather than over transparency.
    void paint (juce::Graphics& g) override { g.fillAll (ui::themeOf (*this).windowColour()); }

    // The snapshot includes children and uses scale 1, so image pixels match component
    // coordinates.
    juce::Image snapshot() { return createComponentSnapshot (getLocalBounds(), true, 1.0f); }
};

/** A 60 px rotary slider at value 0.5, so its pointer sits straight above the centre. */
struct Knob60 : juce::Slider
{
    // Value 0.5 in a 0 to 1 range puts the pointer halfway along the rotary travel.
    Knob60() : juce::Slider (RotaryVerticalDrag, NoTextBox)
    {
        setRange (0.0, 1.0);
        setValue (0.5, juce::dontSendNotification);
    }
};

// A 60 px knob has its centre at 30, and 30 − 11.67 = 18.33 truncates to row 18, which matches
// square.pointerRadius in KnobSizes.
constexpr int pointerX = 30, pointerY = 18; // centre 30, pointer 11.67 px above it

TEST (Look, EachEditorPaintsInItsOwnLooksTheme)
{
    // Two looks with different themes paint at the same time; the theme belongs to each look, not
    // to the process.
    ui::Look ember (0), violet (3);
    Knob60 a, b;
    Host hostA (ember, a, 60, 60), hostB (violet, b, 60, 60);

    EXPECT_STREQ (ui::themeOf (a).name, "Ember");
    EXPECT_STREQ (ui::themeOf (b).name, "Violet");
    EXPECT_LE (distance (hostA.snapshot().getPixelAt (pointerX, pointerY), juce::Colour (0xFFFF7A2F)), 2);
    EXPECT_LE (distance (hostB.snapshot().getPixelAt (pointerX, pointerY), juce::Colour (0xFFA78BFA)), 2);

    // Switching one editor's theme leaves the other alone.
    violet.setTheme (1);
    // Only hostB's pointer takes on the new theme's accent; hostA, under the other look, keeps its
    // own.
    EXPECT_LE (distance (hostB.snapshot().getPixelAt (pointerX, pointerY), juce::Colour (0xFFC6FF3A)), 2);
    EXPECT_LE (distance (hostA.snapshot().getPixelAt (pointerX, pointerY), juce::Colour (0xFFFF7A2F)), 2);
    EXPECT_STREQ (ui::themeOf (a).name, "Ember");

    // Without a look of ours above it a component gets the first theme.
    juce::Component loose;
    // A component with no such look among its parents falls back to theme 0.
    EXPECT_STREQ (ui::themeOf (loose).name, "Ember");
}

TEST (Look, LiveArcIsClampedToTheKnobsTravel)
{
    // With the default rotary angles the travel runs from 1.2 pi to 2.8 pi; the live dot sits on
    // a radius of 20 px around (30, 30).
    const auto dotAt = [] (double angle)
    { return juce::Point<int> ((int) std::floor (30.0 + 20.0 * std::sin (angle)), (int) std::floor (30.0 - 20.0 * std::cos (angle))); };

    const auto pi = juce::MathConstants<double>::pi;
    // The cases are traced on the 1.2 to 2.8 pi travel. A live value of -0.5 is clamped to the
    // start, and the bipolar arc runs from the middle (2.0 pi) back to it. A live value of 1.7 is
    // clamped to the end, so the whole arc is lit. A live value of 0.75 gives 1.2 + 0.75 × 1.6 =
    // 2.4 pi, lit from the middle up. An offArc of -1 means there is no unlit point to check.
    const struct { double live; bool bipolar; double dotAngle; double onArc; double offArc; } cases[] = {
        { -0.5, true, 1.2 * pi, 1.6 * pi, 2.4 * pi },  // from the start to the middle
        { 1.7, false, 2.8 * pi, 2.0 * pi, -1.0 },      // the full travel
        { 0.75, true, 2.4 * pi, 2.2 * pi, 1.6 * pi },  // from the middle up
    };

    ui::Look look (0);
    const auto window = juce::Colour (ui::themes[0].window);
    // The dot's centre lies on the end of the arc, so both cover it.
    const auto liveWhite = white.withAlpha ((juce::uint8) 0xD9);
    // Where the dot's centre lies, the arc and the dot each lay white at alpha 0xD9 over the
    // window colour, so it is composited twice.
    const auto liveColour = over (over (window, liveWhite), liveWhite);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.live);
        Knob60 knob;
        // The live value and the bipolar flag travel as slider properties, which the look reads
        // while painting.
        knob.getProperties().set ("live", c.live);
        if (c.bipolar)
            knob.getProperties().set ("liveBipolar", true);

        Host host (look, knob, 60, 60);
        const auto image = host.snapshot();

        const auto dot = dotAt (c.dotAngle);
        EXPECT_LE (distance (image.getPixelAt (dot.x, dot.y), liveColour), 3);
        const auto on = dotAt (c.onArc);
        // Points on the lit arc must be bright, and points off it must be dark.
        EXPECT_GT (image.getPixelAt (on.x, on.y).getBrightness(), 0.5f);

        if (c.offArc > 0.0)
        {
            const auto off = dotAt (c.offArc);
            EXPECT_LT (image.getPixelAt (off.x, off.y).getBrightness(), 0.3f);
        }
    }
}

TEST (Look, OffDimsAKnobButNotABar)
{
    ui::Look look (4);
    const juce::Colour window (ui::themes[4].window), accent (ui::themes[4].accent);

    Knob60 knob;
    knob.getProperties().set ("off", true);
    Host knobHost (look, knob, 60, 60);
    // An off knob shows its accent with the window colour at alpha 0x8C laid over it.
    EXPECT_LE (distance (knobHost.snapshot().getPixelAt (pointerX, pointerY), over (accent, window.withAlpha ((juce::uint8) 0x8C))), 3);

    juce::Slider plain, dimmed;
    for (auto* bar : { &plain, &dimmed })
    {
        bar->setRange (0.0, 1.0);
        bar->setValue (0.4, juce::dontSendNotification);
        ui::makeBar (*bar, accent);
    }
    // The dimmed bar carries both "off" and "live", yet it must match the plain bar pixel for
    // pixel.
    dimmed.getProperties().set ("off", true);
    dimmed.getProperties().set ("live", 0.9);

    Host plainHost (look, plain, 120, 20), dimmedHost (look, dimmed, 120, 20);
    const auto a = plainHost.snapshot(), b = dimmedHost.snapshot();
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    // At (4, 10), inside the filled part of a bar at 0.4, the pixel is the outline at alpha 0xCC
    // over the window, with the accent over that.
    EXPECT_LE (distance (a.getPixelAt (4, 10), over (over (window, juce::Colour (ui::themes[4].outline).withAlpha ((juce::uint8) 0xCC)), accent)), 3);
}

TEST (Look, CaptionsPaintInTheirLooksDimTextUnlessColoured)
{
    ui::Look look (3);
    juce::Label caption;
    ui::styleCaption (caption, "Reverb");

    struct Plain : juce::Component
    {
        explicit Plain (juce::LookAndFeel& l, juce::Component& child)
        {
            setLookAndFeel (&l);
            setSize (80, 16);
            addAndMakeVisible (child);
            child.setBounds (getLocalBounds());
        }
        ~Plain() override { removeAllChildren(); setLookAndFeel (nullptr); }
    } host (look, caption);

    // The caption's host paints no background, so the most opaque pixel of the snapshot is taken
    // as the text colour.
    const auto textColour = [&] { return testpixels::mostOpaquePixel (host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f)); };

    EXPECT_LE (distance (textColour(), juce::Colour (ui::themes[3].dimText)), 2);

    // Restyling is not needed: the caption picks up the new theme's dim text on its next paint.
    look.setTheme (2); // a theme change reaches captions styled before it
    EXPECT_LE (distance (textColour(), juce::Colour (ui::themes[2].dimText)), 2);

    // A colour set on the caption itself takes precedence over the theme's dim text.
    caption.setColour (juce::Label::textColourId, juce::Colour (0xFFFFD23F)); // a selected lane's colour
    EXPECT_LE (distance (textColour(), juce::Colour (0xFFFFD23F)), 2);
}
} // namespace
