// The padlock switch of a preset lock group.
#include "ui/PadlockButton.h"

#include "ui/Look.h"

#include <cmath>

namespace ui
{

// The body is 11 × 8, from top + 6 to top + 14. The shackle is a half circle of radius 3 centred
// at top + 4, rising to top + 1, with its legs at bx + 2.5 and bx + 8.5.
void drawPadlock (juce::Graphics& g, juce::Rectangle<float> area, bool locked)
{
    const auto top = area.getY() + (area.getHeight() - 14.0f) / 2.0f;
    const auto bx = area.getX() + (area.getWidth() - 11.0f) / 2.0f;
    g.fillRoundedRectangle (bx, top + 6.0f, 11.0f, 8.0f, 2.0f);

    juce::Path shackle;
    const auto cx = bx + 5.5f, cy = top + 4.0f;
    shackle.startNewSubPath (bx + 2.5f, top + 6.5f);
    shackle.lineTo (bx + 2.5f, top + 4.0f);
    for (float a = -juce::MathConstants<float>::halfPi; a < juce::MathConstants<float>::halfPi; a += 0.05f)
        shackle.lineTo (cx + 3.0f * std::sin (a), cy - 3.0f * std::cos (a));
    shackle.lineTo (bx + 8.5f, top + 4.0f);
    // Closed, the right leg runs down to top + 6.5, half a pixel into the body; open, it stops at
    // top + 4 and leaves a gap.
    shackle.lineTo (bx + 8.5f, locked ? top + 6.5f : top + 4.0f);
    g.strokePath (shackle, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

PadlockButton::PadlockButton()
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PadlockButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = themeOf (*this);
    const bool locked = getToggleState();
    const auto bounds = getLocalBounds().toFloat();

    if (highlighted || down)
    {
        // Pressing brightens the frame more than hovering does. The bounds are reduced by half a
        // pixel so the 1 px stroke stays inside them.
        g.setColour (theme.outlineColour().brighter (down ? 0.5f : 0.3f));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    }

    g.setColour (locked ? theme.accentColour() : theme.dimTextColour());
    drawPadlock (g, bounds, locked);
}

} // namespace ui
