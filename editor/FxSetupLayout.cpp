// Where the FX page's controls sit (six sections in two rows of three) and what the page paints
// around them: the section panels, the band-row labels, the help texts and the two meters.

#include "editor/FxSetupPage.h"

#include "processor/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Section.h"

namespace
{
using Rect = juce::Rectangle<int>;

constexpr int sectionGap = 10;
constexpr int titleHeight = 30, bottomMargin = 8, sideMargin = 12, controlInset = 14;
constexpr int captionHeight = 16, comboHeight = 26;
constexpr int knobSlot = 110, knobHeight = 118, knobCaption = 17;
constexpr int bandRowHeight = 26, bandLabelColumn = 96;

/** The part of a section under its title, inside its side and bottom margins. */
Rect contentOf (Rect section)
{
    return { section.getX() + sideMargin, section.getY() + titleHeight, std::max (0, section.getWidth() - 2 * sideMargin),
             std::max (0, section.getHeight() - titleHeight - bottomMargin) };
}

/** The same rows, for what starts 14 px in from the section's edge. */
Rect insetOf (Rect section)
{
    const auto c = contentOf (section);
    return { section.getX() + controlInset, c.getY(), std::max (0, section.getWidth() - 2 * controlInset), c.getHeight() };
}

/** A caption line over a combo box, cut from the top of `area`; the block's height. */
int placeCombo (ui::Combo& combo, Rect area)
{
    const int top = area.getY();
    combo.caption.setBounds (area.removeFromTop (std::min (captionHeight, area.getHeight())));
    combo.box.setBounds (area.removeFromTop (std::min (comboHeight, area.getHeight())));
    return combo.box.getBottom() - top;
}

/** A knob of width `width`, caption on top, at most 118 px high, centred in `space`. */
void placeKnob (ui::Knob& knob, Rect space, int width)
{
    const int h = std::min (knobHeight, space.getHeight());
    Rect r (space.getCentreX() - width / 2, space.getY() + (space.getHeight() - h) / 2, std::max (0, width), h);
    knob.caption.setBounds (r.removeFromTop (std::min (knobCaption, r.getHeight())));
    knob.slider.setBounds (r);
}

/** Knobs side by side in equal slots of at most 110 px, the row centred in `band`. */
void placeKnobRow (std::initializer_list<ui::Knob*> knobs, Rect band, int shift = 0)
{
    const int n = (int) knobs.size();
    const int slot = std::min (band.getWidth() / n, knobSlot);
    int x = band.getX() + (band.getWidth() - slot * n) / 2 + shift;
    for (auto* knob : knobs)
    {
        placeKnob (*knob, { x, band.getY(), slot, band.getHeight() }, std::max (0, slot - 4));
        x += slot;
    }
}

/** The band toggles along the bottom of `content`, after a label column; the row's top. */
int placeBandRow (std::array<juce::ToggleButton, 3>& toggles, Rect content)
{
    auto row = content.removeFromBottom (std::min (bandRowHeight, content.getHeight()));
    row.removeFromLeft (std::min (bandLabelColumn, row.getWidth()));
    const int third = row.getWidth() / 3;
    for (int i = 0; i < 3; ++i)
        toggles[(size_t) i].setBounds (i < 2 ? row.removeFromLeft (third) : row);
    return row.getY();
}

/** The space between a combo block (and a gap) and the band row. */
Rect knobBand (Rect inset, int blockBottom, int gap, int rowTop)
{
    const int top = std::min (blockBottom + gap, rowTop);
    return { inset.getX(), top, inset.getWidth(), std::max (0, rowTop - top) };
}
} // namespace

void FxSetupPage::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c1 = std::max (0, std::min (w, (w - 2 * sectionGap) / 3));
    const int c2 = std::max (0, std::min (c1, w - c1 - sectionGap));
    const int c3 = std::max (0, w - c1 - c2 - 2 * sectionGap);
    const int r1 = std::max (0, std::min (h, (h - sectionGap) / 2));
    const int r2 = std::max (0, h - r1 - sectionGap);
    const int x2 = c1 + sectionGap, x3 = x2 + c2 + sectionGap, y2 = r1 + sectionGap;

    sections = { Rect (0, 0, c1, r1), Rect (x2, 0, c2, r1), Rect (x3, 0, c3, r1),
                 Rect (0, y2, c1, r2), Rect (x2, y2, c2, r2), Rect (x3, y2, c3, r2) };

    {
        const auto s = sections[reverbSection];
        const auto c = contentOf (s);
        const int block = placeCombo (reverbType, c.withWidth (std::min (200, c.getWidth())));
        const int rowTop = placeBandRow (reverbSends, c);
        placeKnobRow ({ &reverbAmount, &reverbDecay, &reverbTone, &reverbPreDelay },
                      knobBand (insetOf (s), c.getY() + block, 6, rowTop));
    }
    {
        const auto s = sections[echoSection];
        const auto c = contentOf (s), in = insetOf (s);
        const int half = c.getWidth() / 2;
        const int block = std::max (placeCombo (echoType, { in.getX(), in.getY(), std::max (0, half - 4), in.getHeight() }),
                                    placeCombo (echoTime, { in.getX() + half, in.getY(), std::max (0, c.getWidth() - half - 4), in.getHeight() }));
        const int rowTop = placeBandRow (echoSends, c);
        placeKnobRow ({ &echoAmount, &echoFeedback, &echoTone, &echoLowCut, &echoHighCut },
                      knobBand (in, c.getY() + block, 6, rowTop));
    }
    {
        const auto s = sections[bandsSection];
        const auto c = contentOf (s);
        const int block = placeCombo (widthType, c.withWidth (std::min (200, c.getWidth())));
        const int rowTop = placeBandRow (widthBands, c);
        placeKnobRow ({ &bandSplitLow, &bandSplitHigh, &widthKnob }, knobBand (insetOf (s), c.getY() + block, 4, rowTop));
    }
    {
        const auto c = contentOf (sections[tapeSection]);
        const int half = c.getWidth() / 2;
        placeCombo (tapeStop, c.withWidth (half));
        tapeStop.box.setSize (std::min (200, tapeStop.box.getWidth()), tapeStop.box.getHeight());
        const Rect right (c.getX() + half, c.getY(), c.getWidth() - half, c.getHeight());
        placeKnob (bendRange, right, std::max (0, std::min (right.getWidth(), knobSlot) - 4));
    }
    {
        auto c = contentOf (sections[dynamicsSection]);
        const int half = c.getWidth() / 2;
        auto top = c.removeFromTop (std::min (24, c.getHeight()));
        compToggle.setBounds (top.removeFromLeft (half));
        limToggle.setBounds (top);
        meterStrip = c.removeFromBottom (std::min (22, c.getHeight()));
        compMeterArea = meterStrip.withWidth (half);
        limMeterArea = meterStrip.withTrimmedLeft (half);
        placeKnobRow ({ &compThreshold, &compRatio, &limiterCeiling }, c, 2);
    }
    {
        const auto s = sections[lastSection];
        const auto in = insetOf (s);
        const int half = in.getWidth() / 2;
        const int block = placeCombo (themeCombo, in.withWidth (std::max (0, half - 4)));
        placeCombo (runMode, { in.getX() + half, in.getY(), std::max (0, in.getWidth() - half - 4), in.getHeight() });

        const int top = std::min (in.getY() + block + 6, in.getBottom());
        const Rect below (in.getX(), top, in.getWidth(), in.getBottom() - top);
        const int twoThirds = below.getWidth() * 2 / 3;
        placeKnobRow ({ &inputKnob, &startBarKnob }, below.withWidth (twoThirds));
        const Rect third (below.getX() + twoThirds, below.getY(), below.getWidth() - twoThirds, below.getHeight());
        buildOnToggle.setBounds (third.getX(), third.getCentreY() - 13, third.getWidth(), std::min (26, third.getHeight()));
    }
}

juce::Colour FxSetupPage::meterColour (float db, float redAtDb, juce::Colour accent)
{
    if (db < 1.0f)
        return juce::Colour (0xff4cd964);
    return db < redAtDb ? accent : juce::Colour (0xffff4d4d);
}

namespace
{
/** A reduction as the meters show it: 0 and up, anything unreadable 0. */
float shownDb (float db)
{
    return std::isfinite (db) ? std::max (0.0f, db) : 0.0f;
}

/** The width of a meter's bar in `area`: its right third, at most 64 px. */
int barWidth (Rect area)
{
    return std::min (std::min (area.getWidth() / 3, 64), area.getWidth());
}

float levelWidth (Rect area, float db)
{
    return std::max (0.0f, (float) barWidth (area) * std::min (db / 12.0f, 1.0f));
}

constexpr int textGap = 8; // between a meter's reading and its bar

/** One gain-reduction meter: the text on the left, the bar in the right third (at most 64 px). */
void drawMeter (juce::Graphics& g, const ui::Theme& theme, Rect area, const juce::String& label, float db, float redAt)
{
    db = shownDb (db);
    const int bar = barWidth (area);
    const juce::Rectangle<float> track ((float) (area.getRight() - bar), (float) area.getY() + 3.0f, (float) bar,
                                        (float) std::max (0, area.getHeight() - 6));
    g.setColour (theme.outlineColour());
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (FxSetupPage::meterColour (db, redAt, theme.accentColour()));
    g.fillRoundedRectangle (track.withWidth (levelWidth (area, db)), 3.0f);

    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (11.0f, true));
    // The text ends a gap before the bar (trailing blanks would be trimmed away).
    g.drawFittedText (label + " " + juce::String (db, 1) + " dB", area.withTrimmedRight (std::min (bar + textGap, area.getWidth())),
                      juce::Justification::centredRight, 1, 0.7f);
}
} // namespace

juce::String FxSetupPage::meterFace (Rect area, float db, float redAtDb)
{
    db = shownDb (db);
    // The renderer places edges to 1/256 px: a bar that moves less draws the same.
    return juce::String (db, 1) + " " + juce::String (juce::roundToInt (levelWidth (area, db) * 256.0f)) + " "
           + juce::String (db < 1.0f ? 0 : db < redAtDb ? 1 : 2);
}

void FxSetupPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const bool effect = processor.isEffectEdition();
    const struct
    {
        const char* title;
        juce::uint32 colour;
        const char* subtitle;
    } titles[numSections] = {
        { "REVERB", 0xffa78bfa, "the Reverb lane rides the amount" },
        { "ECHO", 0xff2dd4bf, "the Echo lane rides the amount" },
        { "BANDS & WIDTH", 0xffffd23f, "split shared with SIDECHAIN" },
        { "TAPE STOP + PITCH", 0xffff6b6b, "pitch: right click the Pitch knob for mode / glide" },
        { "DYNAMICS", 0xffffffff, "" },
        { effect ? "ON YOUR TRACK" : "LOOK", 0xffffffff, "" },
    };
    for (int i = 0; i < numSections; ++i)
        ui::drawSection (g, theme, sections[(size_t) i], titles[i].title, juce::Colour (titles[i].colour), titles[i].subtitle);

    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.0f, true));
    for (auto [row, label] : { std::pair { &reverbSends, "send bands:" }, std::pair { &echoSends, "send bands:" },
                               std::pair { &widthBands, "widen:" } })
    {
        const auto first = (*row)[0].getBounds();
        g.drawText (label, Rect (first.getX() - 2 - 90, first.getY(), 90, first.getHeight()), juce::Justification::centredRight, false);
    }

    g.setFont (ui::text (11.0f, true));
    const auto tape = sections[tapeSection], last = sections[lastSection];
    g.drawFittedText ("Chops are painted on the rows under the lanes (BUILD page): left = add, right = delete, right click on "
                      "an empty row = chop presets. A tape stop can also be painted on the TAPE row.",
                      { tape.getX() + 14, tape.getY() + 90, std::max (0, tape.getWidth() / 2 - 14), std::max (0, tape.getHeight() - 100) },
                      juce::Justification::topLeft, 6);
    g.drawFittedText ("Your presets, lines, patterns, chops and shapes: Music / Vellicor.",
                      { last.getX() + 14, last.getY() + 90, std::max (0, last.getWidth() - 28), std::max (0, last.getHeight() - 100) },
                      juce::Justification::topLeft, 3);

    drawMeter (g, theme, compMeterArea, "COMP", compMeter, compRedDb);
    drawMeter (g, theme, limMeterArea, "LIMIT", limMeter, limitRedDb);
}
