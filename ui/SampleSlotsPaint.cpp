// The strip's painting: panel, padlock, tabs, and the selected slot's peaks with its region,
// fades, handles and labels. It reads no sample data: the peaks were measured on refresh.

#include "ui/SampleSlots.h"

#include "ui/Fonts.h"
#include "ui/Look.h"

namespace ui
{

// Draws in a fixed order so later layers sit on top: panel, tabs, then, only when peaks exist, the
// bars, region edges, fade ramps, handles and the label strip. One readSlots() snapshot feeds
// every tab, so they all agree within a frame.
void SampleSlots::paint (juce::Graphics& g)
{
    const auto& theme = themeOf (*this);
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto accent = theme.accentColour(), dim = theme.dimTextColour();
    const auto slots = readSlots();

    // Inset by a pixel so that half of the 1.5 px outline stroke is not clipped off at the
    // component's edge.
    const juce::Rectangle<float> panel (1.0f, 1.0f, W - 2.0f, H - 2.0f);
    g.setColour (dragOver ? theme.panelColour().brighter (0.15f) : theme.panelColour());
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (dragOver ? accent : theme.outlineColour());
    g.drawRoundedRectangle (panel, 8.0f, 1.5f);

    // Tabs: one per slot in use, then "+" while there is room for another. (The padlock is the
    // lock's own button.)
    const auto t = (float) tabHeight();
    const auto boxes = tabBoxes (slots);
    // Runs to slots.used inclusive, so the index just past the used tabs draws "+". For example,
    // used = 3 draws tabs 0 to 2 and "+" at 3. With all 5 used the loop stops at 4 and no "+"
    // appears.
    for (int i = 0; i < 5 && i <= slots.used; ++i)
    {
        const auto box = boxes[(size_t) i];
        if (i == slots.used)
        {
            g.setColour (dim);
            g.drawRoundedRectangle (box, 5.0f, 1.0f);
            g.setFont (title (17.0f));
            g.drawText ("+", box, juce::Justification::centred, false);
            continue;
        }

        const bool selected = i == slots.selected;
        g.setColour (selected ? accent : theme.windowColour().withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (selected ? accent : theme.outlineColour());
        g.drawRoundedRectangle (box, 5.0f, 1.0f);

        // Black text on the accent fill of the selected tab. Other tabs are white when their slot
        // holds a sample and dim when it is empty.
        g.setColour (selected ? juce::Colours::black : (slots.hasSample[i] ? juce::Colours::white : dim));
        g.setFont (tabFont());
        const auto label = tabLabel (i, slots);
        // Keeps 3 px of margin each side, and the selected tab gives up 12 px more on the right
        // for its close cross. Clamped at 0 so a narrow box never yields a negative width.
        const auto width = std::max (0, juce::roundToInt (box.getWidth()) - 6 - (selected ? 12 : 0));
        // One line, squeezed down to 70% width before the text is truncated.
        g.drawFittedText (label, juce::roundToInt (box.getX() + 3.0f), 6, width, (int) t, juce::Justification::centred, 1, 0.7f);

        if (selected)
        {
            // The close cross is two 1.5 px strokes spanning 8 × 6 px, from 13 to 5 px inside the
            // tab's right edge, centred on the label row.
            const auto right = box.getRight(), cy = 6.0f + t / 2.0f;
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
            g.drawLine (right - 13.0f, cy - 3.0f, right - 5.0f, cy + 3.0f, 1.5f);
            g.drawLine (right - 13.0f, cy + 3.0f, right - 5.0f, cy - 3.0f, 1.5f);
        }
    }

    const auto v = (float) waveWidth(), c = (float) waveHeight(), b = (float) barHeight();

    if (peaks.empty())
    {
        g.setColour (dim);
        g.setFont (text (12.5f, false));
        g.drawFittedText ("Drop a one-shot here or click for the\nbuilt-in library (snares, claps, vox, synths...)\n+ layers up to 5 sounds on every hit",
                          juce::Rectangle<int> (10, 32, (int) v, (int) c), juce::Justification::centred, 3);
        return;
    }

    const auto region = shownRegion();
    const bool reversed = revToggle.getToggleState();
    const auto n = (int) peaks.size();
    // q is each peak's column width. For example, v = 400 with 200 peaks gives q = 2, so each bar
    // is 1 px wide with a 1 px gap. Narrower columns still get 1 px bars.
    const auto q = v / (float) n;
    const auto inside = accent.withAlpha ((juce::uint8) 0xd9), outside = accent.withAlpha ((juce::uint8) 0x2e);
    for (int j = 0; j < n; ++j)
    {
        // Reversed reads the peaks from the end, mirroring the waveform. `at` stays in screen
        // order, so the region shading follows screen position.
        const auto peak = peaks[(size_t) (reversed ? n - 1 - j : j)];
        // At least 1 px tall so silence still shows as a line. Bars are centred on the middle of
        // the b-high band.
        const auto h = std::max (1.0f, peak * b);
        const auto at = (double) j / n;
        // The 0.001 slack counts columns that land exactly on a region edge as inside despite
        // rounding. With 200 peaks and a start of 0.25, column 50 (at = 0.25) is shaded as inside.
        g.setColour (at >= region.getStart() - 0.001 && at <= region.getEnd() + 0.001 ? inside : outside);
        g.fillRect (10.0f + (float) j * q, 32.0f + b / 2.0f - h / 2.0f, std::max (1.0f, q - 1.0f), h);
    }

    const auto xL = (float) edgeX (region.getStart()), xR = (float) edgeX (region.getEnd());
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.fillRect (xL - 1.0f, 32.0f, 2.0f, b);
    g.fillRect (xR - 1.0f, 32.0f, 2.0f, b);

    const auto h0 = fadeHandle (0), h1 = fadeHandle (1);
    // A ramp is drawn only when its handle sits more than half a pixel inside its region edge, so
    // an unfaded end draws nothing.
    const bool fadeIn = h0.x > xL + 0.5f, fadeOut = h1.x < xR - 0.5f;
    juce::Path ramps;
    // Each triangle spans the part a fade mutes and is shaded in translucent panel colour. A white
    // line from the bottom edge corner to the handle then traces the fade's slope.
    if (fadeIn)
        ramps.addTriangle (xL, 32.0f, h0.x, 32.0f, xL, 32.0f + b);
    if (fadeOut)
        ramps.addTriangle (xR, 32.0f, h1.x, 32.0f, xR, 32.0f + b);
    g.setColour (theme.panelColour().withAlpha ((juce::uint8) 0xb2));
    g.fillPath (ramps);
    g.setColour (juce::Colours::white);
    if (fadeIn)
        g.drawLine (xL, 32.0f + b, h0.x, 32.0f, 1.5f);
    if (fadeOut)
        g.drawLine (h1.x, 32.0f, xR, 32.0f + b, 1.5f);

    for (const auto handle : { h0, h1 })
    {
        const juce::Rectangle<float> dot (handle.x - 4.0f, handle.y - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (dot);
        g.setColour (accent);
        g.drawEllipse (dot, 1.2f);
    }

    // The name takes what the LOOP and REVERSED labels leave, so a long name never runs into them.
    const auto labelHeight = std::min (c, 14.0f);
    const juce::Rectangle<float> strip (10.0f, 32.0f + c - labelHeight, v, labelHeight);
    auto nameRight = strip.getRight();
    const auto labelFont = text (11.5f, true);
    if (reversed)
    {
        const auto width = labelFont.getStringWidthFloat ("REVERSED");
        const auto textArea = strip.withLeft (std::max (strip.getX(), strip.getRight() - width));
        const auto arrowX = textArea.getX() - 9.0f, cy = strip.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (arrowX, cy, arrowX + 6.0f, cy - 4.0f, arrowX + 6.0f, cy + 4.0f);
        g.setColour (accent);
        g.fillPath (arrow);
        g.setFont (labelFont);
        g.drawText ("REVERSED", textArea, juce::Justification::centredRight, true);
        // The name must end 6 px left of the arrow, which itself sits 9 px left of the REVERSED
        // text.
        nameRight = arrowX - 6.0f;
    }
    if (loopToggle.getToggleState())
    {
        const auto loopFont = text (10.5f, true);
        const auto width = loopFont.getStringWidthFloat ("LOOP");
        g.setColour (accent);
        g.setFont (loopFont);
        g.drawText ("LOOP", strip, juce::Justification::centred, true);
        // min keeps whichever limit lies further left, so the name clears both LOOP and the
        // REVERSED arrow.
        nameRight = std::min (nameRight, strip.getCentreX() - width / 2.0f - 6.0f);
    }
    g.setColour (juce::Colours::white);
    g.setFont (labelFont);
    // The max keeps the rectangle from inverting when the labels leave no room. The name is then
    // cut short with an ellipsis instead.
    g.drawText (sampleName, strip.withRight (std::max (strip.getX(), nameRight)), juce::Justification::centredLeft, true);
}

} // namespace ui
