#pragma once

#include "ui/Fonts.h"
#include "ui/Themes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    The editor's look-and-feel: one theme's colours as the framework's colour scheme and colour
    IDs, the fonts of buttons, menus and combo boxes, and the painter of every rotary slider
    (knobs with their live-modulation arcs, and horizontal value bars).

    The theme belongs to the look, so each editor (each plug-in instance) owns its own; widgets
    read it through themeOf(). Slider properties the painter reads: "bar" (paint as a bar),
    "live" (live position 0..1), "liveBipolar" (live arc from the middle) and "off" (dimmed).
*/
class Look : public juce::LookAndFeel_V4
{
public:
    /** Starts on the given theme (clamped to the table). */
    explicit Look (int themeIndex = 0);
    ~Look() override;

    /** Switches to a theme (clamped to the table) and rebuilds the colours. Components show
        it at their next repaint; send them a look-and-feel change for what they cache. */
    void setTheme (int themeIndex);
    int getThemeIndex() const noexcept { return themeIndex; }
    const Theme& theme() const noexcept { return themes[(size_t) themeIndex]; }

    /** Rebuilds the colour scheme and colour IDs from the current theme. */
    void refresh();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** Combo boxes keep their arrow in the last comboArrowWidth px and give the text all the
        rest, so a short box cuts its item later. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    static constexpr int comboArrowWidth = 21;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;

    /** Captions (see styleCaption) that have no text colour of their own paint in the theme's
        dim text, so they follow a theme change; every other label paints as usual. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Sizes of a knob painted into a slider area of width x height. */
    struct KnobGeometry
    {
        float radius = 0;         // the arcs
        float centreX = 0, centreY = 0;
        float trackWidth = 0, glowWidth = 0;
        float liveRadius = 0;     // the live-modulation arc
        float bodyRadius = 0;
        float pointerRadius = 0;  // distance of the pointer dot from the centre
    };

    static KnobGeometry knobGeometry (int x, int y, int width, int height) noexcept;

    /** What of a knob changes when its live arc moves from position `from` to `to` (0..1, the
        same kind of arc): the arc between them and both end dots, in the slider's pixels. */
    static juce::Rectangle<int> liveArcChange (juce::Slider& slider, double from, double to);

private:
    void drawBar (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);
    void drawKnob (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                   float startAngle, float endAngle, juce::Slider&);

    int themeIndex = 0;
    EmbeddedFontScope fonts;
};

/** The theme `component` paints with: that of the ui::Look it (or a parent) uses, or the
    first theme when there is none above it. */
const Theme& themeOf (const juce::Component& component);

} // namespace ui
