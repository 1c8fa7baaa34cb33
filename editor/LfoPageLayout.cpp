// Where the LFO page's two sections put their controls.
#include "editor/LfoPage.h"

namespace
{
using Rect = juce::Rectangle<int>;

/** Takes up to `amount` from the top of an area (never more than it has). */
Rect takeTop (Rect& area, int amount)
{
    // Clamps the amount to the area's height, so a short area gives up all it has and is left
    // empty instead of being asked for more than it holds.
    return area.removeFromTop (std::min (amount, area.getHeight()));
}

// Like takeTop, but from the left edge and clamped to the width.
Rect takeLeft (Rect& area, int amount)
{
    return area.removeFromLeft (std::min (amount, area.getWidth()));
}

// Like takeTop, but from the right edge and clamped to the width.
Rect takeRight (Rect& area, int amount)
{
    return area.removeFromRight (std::min (amount, area.getWidth()));
}

/** The section's body below its title line. */
Rect bodyOf (Rect section)
{
    // Insets 10 px at the sides and 6 px at top and bottom, then drops up to 22 px for the title
    // line.
    auto body = section.reduced (10, 6);
    body.removeFromTop (std::min (22, body.getHeight()));
    return body;
}

/** Splits a row in two halves; each widget sits 1 px inside its half and is 2 px narrower. */
void placeHalves (Rect row, juce::Component& left, juce::Component& right)
{
    const int half = row.getWidth() / 2;
    // Trims 1 px on the left and makes the result 2 px narrower than the half, leaving 1 px on
    // each side. A half under 2 px gets width 0. For a 150 px row the halves are 75 px, and the
    // widgets are 73 px wide at x+1 and x+76.
    const auto inset = [] (Rect r) { return r.withTrimmedLeft (std::min (1, r.getWidth())).withWidth (std::max (0, r.getWidth() - 2)); };
    left.setBounds (inset (row.withWidth (half)));
    // The right half takes the same width as the left, so an odd row width leaves its last pixel
    // unused.
    right.setBounds (inset (row.withTrimmedLeft (half).withWidth (half)));
}
} // namespace

void LfoPage::resized()
{
    const int w = getWidth(), h = getHeight();
    // The lane section gets 47% of the width less a 10 px gap. For w = 1000: 990 * 0.47 = 465.3
    // gives laneW 465, and modArea starts at 475 with width 525.
    const int laneW = std::max (0, std::min (w, (int) ((float) (w - 10) * 0.47f)));
    laneArea = { 0, 0, laneW, h };
    // The gap is clamped to what is left, so on a narrow page modArea never starts past the right
    // edge.
    const int gap = std::min (10, w - laneW);
    modArea = { laneW + gap, 0, std::max (0, w - laneW - gap), h };

    layoutLaneSection();
    layoutModSection();
}

void LfoPage::layoutLaneSection()
{
    auto titleRow = laneArea.reduced (12, 5);
    titleRow = titleRow.withHeight (std::min (20, titleRow.getHeight()));
    // The lane picker sits at the right end of a title row that is at most 20 px tall.
    laneBox.setBounds (takeRight (titleRow, 130));

    auto body = bodyOf (laneArea);
    laneTiles.setBounds (takeTop (body, 44));
    takeTop (body, 6);

    auto left = takeLeft (body, 92);
    for (auto* toggle : { &onToggle, &syncToggle, &rampToggle })
        toggle->setBounds (takeTop (left, 24));

    // The knob layout depends on the ramp toggle, so a change to it needs a new layout pass before
    // the To and Curve knobs take their place.
    const bool ramp = rampToggle.getToggleState();
    // With ramp on, three 62 px knobs leave 62 px for depth out of 248. Otherwise rate takes 75 px
    // and depth gets the other 75 of 150.
    auto knobs = takeRight (body, ramp ? 248 : 150);
    takeTop (knobs, 12); // the captions
    if (ramp)
    {
        rateKnob.setBounds (takeLeft (knobs, 62));
        toKnob.setBounds (takeLeft (knobs, 62));
        curveKnob.setBounds (takeLeft (knobs, 62));
    }
    else
    {
        rateKnob.setBounds (takeLeft (knobs, 75));
    }
    depthKnob.setBounds (knobs);

    takeRight (body, 6);
    // The width is measured once the toggles and knobs are taken, so COPY and PASTE each get a
    // third of the middle column and BAKE gets the rest.
    const int c = body.getWidth();
    // Trims 2 px at each side, or half the width when it is under 4 px.
    const auto inset = [] (Rect r) { return r.reduced (std::min (2, r.getWidth() / 2), 0); };
    shapeBox.setBounds (inset (takeTop (body, 24)));
    takeTop (body, 8);
    auto buttons = takeTop (body, 24);
    copyButton.setBounds (inset (takeLeft (buttons, c / 3)));
    pasteButton.setBounds (inset (takeLeft (buttons, c / 3)));
    bakeButton.setBounds (inset (buttons));
}

void LfoPage::layoutModSection()
{
    auto body = bodyOf (modArea);
    modTiles.setBounds (takeTop (body, 44));
    takeTop (body, 4);

    auto knobs = takeLeft (body, 180);
    const int k = knobs.getWidth();
    for (auto* knob : { &modDepthKnob, &modFromKnob, &modToKnob })
    {
        // The last knob takes what the first two leave, so rounding goes to it. For k = 100 the
        // columns are 33, 33 and 34 px.
        auto column = knob == &modToKnob ? knobs : takeLeft (knobs, k / 3);
        knob->caption.setBounds (takeTop (column, 17));
        knob->slider.setBounds (column);
    }

    // Each combo says what it sets, as the knobs beside them do.
    auto column = takeRight (body, 150);
    // Captions sit in a 16 px row above their boxes, shape on the left and target on the right.
    placeHalves (takeTop (column, 16), modShapeCombo.caption, modTargetCombo.caption);
    placeHalves (takeTop (column, 24), modShapeCombo.box, modTargetCombo.box);
    takeTop (column, 4);
    modSyncToggle.setBounds (takeTop (column, 22));
    takeTop (column, 4);
    placeHalves (takeTop (column, 24), depthLaneButton, rateLaneButton);

    takeRight (body, 6);
    // The scope fills what is left between the knob columns and the combo column, after a 6 px
    // gap.
    scope.setBounds (body);
}
