// What the window paints itself, under its children: the background, the product name, the logo,
// the tempo and the two gain-reduction meters of the top bar.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"
#include "ui/DecimalText.h"
#include "ui/Fonts.h"

#include <BinaryData.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <locale>
#include <sstream>

namespace
{
using Rect = juce::Rectangle<int>;

constexpr int fullMeterWidth = 70;
constexpr int knobClearance = 6; // between the COMP meter and the limiter knob's arc
constexpr int tempoGap = 12;     // between the tempo and the preset bar
constexpr float meterFullDb = 12.0f;

/** The logo, decoded once per process and kept. */
const juce::Image& logo()
{
    static const juce::Image image = juce::ImageCache::getFromMemory (BinaryData::vellicorlogo_png,
                                                                      BinaryData::vellicorlogo_pngSize);
    return image;
}

/** A number as short as it can be written with up to six significant digits ("-18", "-12.5"),
    whatever the C++ locale. */
juce::String shortNumber (double value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << value;
    return out.str();
}

/** What one top-bar meter draws, from the held reduction in dB. */
struct MeterLook
{
    juce::String captionLine;
    int width = 0;    // px of the meter
    float bar = 0.0f; // px of the level bar
    juce::Colour colour;
    juce::String reading;
};

/** The caption line of the COMP meter (threshold in the default number format) or the LIMIT
    meter (ceiling with one decimal). */
juce::String meterCaption (double setting, bool limiter)
{
    const auto value = limiter ? juce::String (setting, 1) : shortNumber (setting);
    return juce::String (limiter ? "LIMIT " : "COMP ") + value + " dB";
}

/** The COMP meter (red from 8 dB) or the LIMIT meter (red from 3 dB) beside its slider, ending by
    `right`, at a held reduction. */
MeterLook meterLook (const ui::Theme& theme, const juce::Slider& slider, const juce::String& caption, int right, bool limiter, float db)
{
    db = std::isfinite (db) ? std::max (0.0f, db) : 0.0f;
    MeterLook look;
    look.captionLine = caption;
    look.width = std::clamp (right - (slider.getRight() + 4), 0, fullMeterWidth);
    look.bar = std::max (0.0f, std::min (db / meterFullDb, 1.0f) * (float) look.width);
    look.colour = FxSetupPage::meterColour (db, limiter ? FxSetupPage::limitRedDb : FxSetupPage::compRedDb, theme.accentColour());
    look.reading = "GR " + ui::oneDecimal (db) + " dB";
    return look;
}

/** The three lines of a top-bar meter in `area` (the meter area's height, the meter's width): the
    caption with the value, the level bar and the reduction text. */
struct MeterRows
{
    Rect caption, bar, reading;
};

MeterRows meterRows (Rect area)
{
    int y = area.getY() + 4;
    int room = std::max (0, area.getHeight() - 8);
    MeterRows rows;
    const int captionHeight = std::min (16, room);
    rows.caption = { area.getX(), y, area.getWidth(), captionHeight };
    y += captionHeight;
    room -= captionHeight;
    const int barHeight = std::min (8, room);
    rows.bar = { area.getX(), y, area.getWidth(), barHeight };
    y += barHeight;
    room -= barHeight;
    rows.reading = { area.getX(), y, area.getWidth(), room };
    return rows;
}

/** One top-bar meter beside its slider: caption and value, level bar, reduction text. Each line
    draws within its own row, and only the rows the clip reaches are drawn: a tick that moves
    the bar alone draws no letters. */
void drawTopMeter (juce::Graphics& g, const ui::Theme& theme, Rect area, const juce::Slider& slider, const MeterLook& look)
{
    const int x = slider.getRight() + 4;
    const int meterWidth = look.width;

    // Drawn clipped close around itself (the margin keeps its shapes' edges off the clip's
    // edge): a repaint elsewhere in the window costs it nothing.
    const Rect bounds (x, area.getY(), meterWidth, area.getHeight());
    if (! g.clipRegionIntersects (bounds))
        return;
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (bounds.expanded (2));

    const auto rows = meterRows (bounds);
    const auto reaches = [&g] (Rect row) { return g.clipRegionIntersects (row); };

    if (reaches (rows.caption))
    {
        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (10.0f, true));
        g.drawFittedText (look.captionLine, rows.caption, juce::Justification::centredLeft, 1, 0.8f);
    }

    if (reaches (rows.bar))
    {
        const auto bar = rows.bar.toFloat();
        g.setColour (theme.outlineColour());
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (look.colour);
        g.fillRoundedRectangle (bar.withWidth (look.bar), 3.0f);
    }

    if (reaches (rows.reading))
    {
        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (9.0f, true));
        g.drawText (look.reading, rows.reading, juce::Justification::centredLeft, true);
    }
}
} // namespace

int QuillonAudioProcessorEditor::meterRight (bool limiter) const
{
    return limiter ? meterArea.getRight() : ceilingKnob.getX() - knobClearance;
}

const juce::String& QuillonAudioProcessorEditor::captionOf (bool limiter) const
{
    // Asked at every tick and every paint of a meter; written again only for a new setting.
    auto& caption = limiter ? limitCaption : compCaption;
    const double setting = (limiter ? ceilingKnob : compThreshKnob).getValue();
    if (std::memcmp (&setting, &caption.setting, sizeof setting) != 0 || caption.text.isEmpty())
        caption = { setting, meterCaption (setting, limiter) };
    return caption.text;
}

QuillonAudioProcessorEditor::MeterFace QuillonAudioProcessorEditor::meterFace (bool limiter) const
{
    const auto shown = limiter ? meterLook (look.theme(), ceilingKnob, captionOf (true), meterRight (true), true, limiterHold)
                               : meterLook (look.theme(), compThreshKnob, captionOf (false), meterRight (false), false, compHold);
    // The renderer places edges to 1/256 px: a bar that moves less draws the same.
    return { shown.captionLine, shown.reading, juce::roundToInt (shown.bar * 256.0f), shown.colour.getARGB() };
}

QuillonAudioProcessorEditor::MeterSource QuillonAudioProcessorEditor::meterSource (bool limiter) const
{
    const auto& slider = limiter ? ceilingKnob : compThreshKnob;
    return { slider.getValue(), slider.getRight(), meterRight (limiter), limiter ? limiterHold : compHold,
             look.theme().accentColour().getARGB() };
}

bool QuillonAudioProcessorEditor::MeterSource::operator== (const MeterSource& o) const
{
    // Bitwise, so a value that is not a number still compares equal to itself.
    const auto same = [] (const auto& x, const auto& y) { return std::memcmp (&x, &y, sizeof x) == 0; };
    return same (setting, o.setting) && sliderRight == o.sliderRight && right == o.right && same (hold, o.hold) && accent == o.accent;
}

juce::Rectangle<int> QuillonAudioProcessorEditor::meterBounds (bool limiter) const
{
    const auto& slider = limiter ? ceilingKnob : compThreshKnob;
    return Rect (slider.getRight() + 4, meterArea.getY(), fullMeterWidth, meterArea.getHeight()).getIntersection (meterArea);
}

juce::RectangleList<int> QuillonAudioProcessorEditor::meterChange (bool limiter, const MeterFace& was, const MeterFace& now) const
{
    // A meter that ends where its area ends is repainted a column wider: the renderer draws a
    // shape that reaches the right edge of what is repainted one level short in its last column.
    const auto& slider = limiter ? ceilingKnob : compThreshKnob;
    auto reach = meterBounds (limiter);
    const int drawnRight = slider.getRight() + 4 + std::clamp (meterRight (limiter) - (slider.getRight() + 4), 0, fullMeterWidth);
    if (drawnRight >= reach.getRight())
        reach = reach.withWidth (reach.getWidth() + 1).getIntersection (getLocalBounds());
    const auto rows = meterRows (reach.withY (meterArea.getY()).withHeight (meterArea.getHeight()));
    juce::RectangleList<int> changed;
    const auto add = [&] (bool differs, Rect row)
    {
        if (differs)
            changed.add (row.getIntersection (reach));
    };
    add (now.caption != was.caption, rows.caption);
    add (now.bar != was.bar || now.colour != was.colour, rows.bar);
    add (now.reading != was.reading, rows.reading);
    return changed;
}

juce::String QuillonAudioProcessorEditor::tempoText() const
{
    const double bpm = processorRef.hostBpm.load();
    const int shownBpm = std::isfinite (bpm) ? juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, bpm)) : 0;
    return juce::String (shownBpm) + " BPM" + (processorRef.isPlaying.load() ? " >" : "");
}

juce::Rectangle<int> QuillonAudioProcessorEditor::tempoBounds() const
{
    // Right-aligned a gap before the preset bar, however the bar is centred.
    const int tempoRight = std::min (178, presetBar.getX() - tempoGap);
    return Rect (18, 31, std::max (0, tempoRight - 18), 26);
}

void QuillonAudioProcessorEditor::paint (juce::Graphics& g)
{
    windowLimits.painted();

    const auto& theme = look.theme();
    const int w = getWidth(), h = getHeight();
    g.fillAll (theme.windowColour());

    // A tick repaints the meters and the tempo alone: what their repaint does not reach is not
    // laid out at all (with a margin for the letters' edges).
    const auto reaches = [&g] (Rect area) { return g.clipRegionIntersects (area.expanded (8)); };

    if (const Rect brand (18, 0, std::max (0, w - 36), std::max (std::min (h, 58), 24) - 24); reaches (brand))
    {
        g.setColour (juce::Colours::white);
        g.setFont (ui::brand (17.0f));
        g.drawText ("VELLICOR", brand, juce::Justification::centredLeft, true);
    }

    if (const auto& image = logo(); image.getWidth() >= 1 && image.getHeight() >= 1)
    {
        const float logoWidth = 26.0f * (float) image.getWidth() / (float) image.getHeight();
        const juce::Rectangle<float> logoArea { 18.0f, 31.0f, logoWidth, 26.0f };
        if (reaches (logoArea.getSmallestIntegerContainer()))
            g.drawImage (image, logoArea, juce::RectanglePlacement::stretchToFit);
    }

    // The tempo as the timer last read it.
    if (reaches (tempoBounds()))
    {
        g.setColour (theme.accentColour());
        g.setFont (ui::text (10.0f, true));
        g.drawText (tempoShown, tempoBounds(), juce::Justification::centredRight, true);
    }

    // A meter draws within its full width beside its slider.
    const auto meterReached = [&] (const juce::Slider& slider)
    { return reaches (Rect (slider.getRight() + 4, meterArea.getY(), fullMeterWidth, meterArea.getHeight())); };
    if (meterReached (compThreshKnob))
        drawTopMeter (g, theme, meterArea, compThreshKnob, meterLook (theme, compThreshKnob, captionOf (false), meterRight (false), false, compHold));
    if (meterReached (ceilingKnob))
        drawTopMeter (g, theme, meterArea, ceilingKnob, meterLook (theme, ceilingKnob, captionOf (true), meterRight (true), true, limiterHold));
}
