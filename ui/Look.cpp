/*
 * Supplies the plug-in's LookAndFeel: colours taken from the current theme, fonts, and custom
 * drawing for combo boxes, caption labels and rotary sliders. refresh() sets every colour ID once,
 * and paints read them back through findColour, so it must run on each theme change. A rotary
 * slider draws as a filled bar or as a dial, chosen by its "bar", "live", "liveBipolar" and "off"
 * properties. knobGeometry serves both drawKnob and liveArcChange, so the area liveArcChange
 * reports lines up with what drawKnob paints.
 */
#include "ui/Look.h"

#include <cmath>

namespace ui
{
namespace
{
// Packed ARGB values: the first for text in general through the colour scheme, the second for
// slider text boxes.
constexpr juce::uint32 defaultTextArgb = 0xFFE8ECF2;
constexpr juce::uint32 sliderTextArgb = 0xFFD8DDE6;

// Curved joints and rounded caps, so arc ends are rounded rather than square.
juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Angles are in radians, clockwise from twelve o'clock, as addCentredArc takes them; rotation is 0
// and each arc starts its own sub-path.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle, float width)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, roundStroke (width));
}

// Centres a circle of the given diameter on (cx, cy).
void fillDot (juce::Graphics& g, float cx, float cy, float diameter)
{
    g.fillEllipse (cx - 0.5f * diameter, cy - 0.5f * diameter, diameter, diameter);
}

/** The "live" property as a position on the knob's travel; anything unreadable is the start. */
float livePosition (const juce::var& value)
{
    // Values past the ends are clamped: 1.3 gives 1 and -0.2 gives 0, while NaN or infinity gives
    // 0.
    const auto live = (double) value;
    return std::isfinite (live) ? (float) juce::jlimit (0.0, 1.0, live) : 0.0f;
}
} // namespace

// The index is clamped before refresh reads the theme, so theme() always has a valid entry.
Look::Look (int index) : themeIndex (clampThemeIndex (index))
{
    refresh();
}

Look::~Look() = default;

// Sets the colours again for the new theme; views read them only when they next paint.
void Look::setTheme (int index)
{
    themeIndex = clampThemeIndex (index);
    refresh();
}

void Look::refresh()
{
    const auto& t = theme();
    const auto panel = t.panelColour();
    const auto accent = t.accentColour();
    const auto white = juce::Colour (0xFFFFFFFF);
    const auto black = juce::Colour (0xFF000000);
    const auto transparent = juce::Colour (0x00000000);

    // The scheme first: it resets every framework colour ID, so the IDs below must follow it
    // (this is what gives menus the plain panel colour rather than the scheme's menu colour).
    setColourScheme ({ t.windowColour(), panel, panel.brighter (0.08f), t.outlineColour().brighter (0.3f),
                       juce::Colour (defaultTextArgb), panel.brighter (0.08f), white, accent, white });

    // The default dial colour; setupKnob replaces it per slider with a lane colour when the lane
    // is 0 or more.
    setColour (juce::Slider::rotarySliderFillColourId, accent);
    setColour (juce::Slider::thumbColourId, white);
    setColour (juce::Slider::trackColourId, accent.withAlpha ((juce::uint8) 0x8C));
    // A transparent outline and background let the value text sit straight on the view behind it.
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::backgroundColourId, t.outlineColour());
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (sliderTextArgb));
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::TextButton::buttonColourId, panel);
    setColour (juce::TextButton::buttonOnColourId, accent);
    setColour (juce::TextButton::textColourOnId, black);
    setColour (juce::ComboBox::backgroundColourId, panel.brighter (0.05f));
    setColour (juce::ComboBox::outlineColourId, t.outlineColour());
    setColour (juce::PopupMenu::backgroundColourId, panel);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0xD9));
    setColour (juce::PopupMenu::highlightedTextColourId, black);
}

// 62% of the button height, capped at 14: a 20 px button gets 12.4 and a 30 px one gets 14.
juce::Font Look::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return title (juce::jmin (0.62f * (float) buttonHeight, 14.0f));
}

juce::Font Look::getPopupMenuFont()
{
    return text (14.0f, false);
}

juce::Font Look::getComboBoxFont (juce::ComboBox&)
{
    return text (13.0f, false);
}

// The pressed state and the button area go unused: the box is a rounded rectangle with a chevron
// drawn at the right.
void Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    // The chevron ends 7 px inside the right edge.
    const float right = (float) width - 7.0f, left = right - 12.0f, cy = 0.5f * (float) height;
    juce::Path chevron;
    chevron.startNewSubPath (left, cy - 2.0f);
    chevron.lineTo (0.5f * (left + right), cy + 3.0f);
    chevron.lineTo (right, cy - 2.0f);
    // A disabled box keeps its chevron faintly visible at alpha 0.2.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, juce::PathStrokeType (2.0f));
}

void Look::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the box minus the arrow area and a 1 px frame; jmax keeps the size from
    // going negative when a box is narrower than the arrow.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - comboArrowWidth - 1), juce::jmax (0, box.getHeight() - 2));
    label.setBorderSize ({ 1, 6, 1, 1 });
    label.setFont (getComboBoxFont (box));
}

void Look::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only caption labels draw in the theme's dim text colour. A label given its own text colour,
    // or one being edited, falls back to the standard drawing.
    if (! label.getProperties().contains ("caption") || label.isColourSpecified (juce::Label::textColourId)
        || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // A disabled caption draws text and outline at half alpha.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    g.setColour (theme().dimTextColour().withMultipliedAlpha (alpha));
    g.setFont (font);
    // As many lines as whole font heights fit, at least one: a 30 px area with a 14 px font allows
    // 2.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

// Dial measures from the slider's box. For a 40 x 50 box: radius 16, which is not small, so track
// 3 and glow 7; live radius 10, body 10.56, pointer 7.18.
Look::KnobGeometry Look::knobGeometry (int x, int y, int width, int height) noexcept
{
    KnobGeometry k;
    // A box of 8 px or less on its shorter side gives a radius of 0 or below, which drawKnob
    // treats as no room.
    k.radius = (float) juce::jmin (width, height) * 0.5f - 4.0f;
    k.centreX = (float) x + 0.5f * (float) width;
    k.centreY = (float) y + 0.5f * (float) height;

    const bool small = k.radius < 14.0f;
    k.trackWidth = small ? 2.2f : 3.0f;
    k.glowWidth = small ? 5.0f : 7.0f;
    k.liveRadius = k.radius - (small ? 4.0f : 6.0f);
    k.bodyRadius = 0.66f * k.radius;
    k.pointerRadius = 0.68f * k.bodyRadius;
    return k;
}

// The pixel area of the live arc that changes between two live positions, to be repainted. Only
// the span between the positions changes, whether the arc starts at the start angle or at the
// middle. It uses the same slider bounds and geometry as drawKnob.
juce::Rectangle<int> Look::liveArcChange (juce::Slider& slider, double from, double to)
{
    const auto area = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds;
    const auto k = knobGeometry (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const auto rotary = slider.getRotaryParameters();
    const auto angle = [&] (double position)
    { return rotary.startAngleRadians + livePosition (position) * (rotary.endAngleRadians - rotary.startAngleRadians); };
    const float a = std::min (angle (from), angle (to)), b = std::max (angle (from), angle (to));

    // The ends, and every quarter turn between them, where the arc reaches furthest out.
    float left = k.centreX, right = k.centreX, top = k.centreY, bottom = k.centreY;
    bool first = true;
    const auto reach = [&] (float theta)
    {
        // Twelve o'clock is angle 0 and angles run clockwise, so x uses sin and y uses minus cos.
        const float x = k.centreX + k.liveRadius * std::sin (theta), y = k.centreY - k.liveRadius * std::cos (theta);
        // The first point sets the bounds outright; otherwise the centre they start at would
        // always count as part of the arc.
        left = first ? x : std::min (left, x);
        right = first ? x : std::max (right, x);
        top = first ? y : std::min (top, y);
        bottom = first ? y : std::max (bottom, y);
        first = false;
    };
    reach (a);
    reach (b);
    constexpr float quarter = juce::MathConstants<float>::halfPi;
    // Adds each multiple of a quarter turn strictly between the ends. For a = -2.4 and b = 0.3
    // this adds -pi/2 (the leftmost point) and 0 (the top).
    for (float theta = std::ceil (a / quarter) * quarter; theta < b; theta += quarter)
        reach (theta);

    // The end dot (6 px) and the stroke's smoothed edge.
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom)
        .expanded (5.0f)
        .getSmallestIntegerContainer()
        .getIntersection (slider.getLocalBounds());
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float startAngle, float endAngle, juce::Slider& slider)
{
    // A slider with the "bar" property draws as a horizontal fill bar; any other draws as a dial.
    if (slider.getProperties().contains ("bar"))
        drawBar (g, x, y, width, height, sliderPos, slider);
    else
        drawKnob (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
}

void Look::drawBar (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, juce::Slider& slider)
{
    // A 1 px inset on every side, clamped so a tiny slider gives an empty box rather than a
    // negative one.
    const juce::Rectangle<float> box ((float) x + 1.0f, (float) y + 1.0f,
                                      (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0));

    g.setColour (theme().outlineColour().withAlpha ((juce::uint8) 0xCC));
    g.fillRoundedRectangle (box, 4.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // The filled width follows sliderPos across the inset box, and jmax keeps it from going
    // negative.
    g.fillRoundedRectangle (box.withWidth (juce::jmax (sliderPos * box.getWidth(), 0.0f)), 4.0f);

    g.setColour (juce::Colours::white);
    // The value text is 62% of the height, capped at 12.5, with 4 px side padding, and may shrink
    // to 80% width to fit on one line.
    g.setFont (text (juce::jmin (0.62f * (float) height, 12.5f), true));
    const juce::Rectangle<float> textArea (box.getX() + 4.0f, box.getY(), juce::jmax (box.getWidth() - 8.0f, 0.0f), box.getHeight());
    g.drawFittedText (slider.getTextFromValue (slider.getValue()), textArea.toNearestInt(),
                      juce::Justification::centred, 1, 0.8f);
}

void Look::drawKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                     float startAngle, float endAngle, juce::Slider& slider)
{
    const auto k = knobGeometry (x, y, width, height);

    if (k.radius <= 0.0f)
        return; // no room for a dial

    const auto& t = theme();
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto& props = slider.getProperties();
    const auto cx = k.centreX, cy = k.centreY;
    const auto valueAngle = startAngle + sliderPos * (endAngle - startAngle);

    // Paint order matters because later strokes cover earlier ones: the full track, a wide faint
    // glow and then the value arc, followed by the body and the pointer.
    g.setColour (t.outlineColour());
    strokeArc (g, cx, cy, k.radius, startAngle, endAngle, k.trackWidth);

    g.setColour (fill.withAlpha ((juce::uint8) 0x40));
    strokeArc (g, cx, cy, k.radius, startAngle, valueAngle, k.glowWidth);
    g.setColour (fill);
    strokeArc (g, cx, cy, k.radius, startAngle, valueAngle, k.trackWidth);

    const auto rb = k.bodyRadius;
    const juce::Rectangle<float> body (cx - rb, cy - rb, 2.0f * rb, 2.0f * rb);
    // Lighter at the top of the body and darker at the bottom.
    g.setGradientFill (juce::ColourGradient (t.panelColour().brighter (0.18f), cx, cy - rb,
                                             t.panelColour().darker (0.2f), cx, cy + rb, false));
    g.fillEllipse (body);
    g.setColour (t.outlineColour().brighter (0.25f));
    g.drawEllipse (body, 1.0f);

    g.setColour (fill);
    fillDot (g, cx + k.pointerRadius * std::sin (valueAngle), cy - k.pointerRadius * std::cos (valueAngle), 5.0f);

    // The live arc sits inside the track. With "liveBipolar" it runs from the middle of the
    // travel, otherwise from the start. The angles are ordered so the arc always runs from the
    // smaller to the larger.
    if (props.contains ("live") && k.liveRadius > 0.0f)
    {
        const auto liveAngle = startAngle + livePosition (props["live"]) * (endAngle - startAngle);
        const auto from = props.contains ("liveBipolar") ? 0.5f * (startAngle + endAngle) : startAngle;
        const auto lr = k.liveRadius;

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xD9));
        strokeArc (g, cx, cy, lr, juce::jmin (liveAngle, from), juce::jmax (liveAngle, from), 2.0f);
        fillDot (g, cx + lr * std::sin (liveAngle), cy - lr * std::cos (liveAngle), 6.0f);
    }

    // An "off" knob is covered by a translucent disc in the window colour, 4 px wider than the
    // track radius, so it also dims the strokes.
    if (props.contains ("off"))
    {
        const auto dim = k.radius + 4.0f;
        g.setColour (t.windowColour().withAlpha ((juce::uint8) 0x8C));
        g.fillEllipse (cx - dim, cy - dim, 2.0f * dim, 2.0f * dim);
    }
}

const Theme& themeOf (const juce::Component& component)
{
    // A component whose LookAndFeel is not a Look gets the first theme.
    if (auto* look = dynamic_cast<const Look*> (&component.getLookAndFeel()))
        return look->theme();

    return themes[0];
}

} // namespace ui
