// What the window paints itself, under its children: the background, the product name, the logo,
// the tempo and the two gain-reduction meters of the top bar.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"
#include "ui/Fonts.h"

#include <BinaryData.h>

#include <algorithm>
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

/** One top-bar meter beside its slider, ending by `right`: caption and value, level bar,
    reduction text. */
void drawTopMeter (juce::Graphics& g, const ui::Theme& theme, Rect area, const juce::Slider& slider, int right,
                   const juce::String& caption, const juce::String& valueText, float db, float redAtDb)
{
    db = std::isfinite (db) ? std::max (0.0f, db) : 0.0f;
    const int x = slider.getRight() + 4;
    const int meterWidth = std::clamp (right - x, 0, fullMeterWidth);
    int y = area.getY() + 4;
    int room = std::max (0, area.getHeight() - 8);

    const int captionHeight = std::min (16, room);
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.0f, true));
    g.drawFittedText (caption + " " + valueText, { x, y, meterWidth, captionHeight }, juce::Justification::centredLeft, 1, 0.8f);
    y += captionHeight;
    room -= captionHeight;

    const int barHeight = std::min (8, room);
    g.setColour (theme.outlineColour());
    g.fillRoundedRectangle ((float) x, (float) y, (float) meterWidth, (float) barHeight, 3.0f);
    g.setColour (FxSetupPage::meterColour (db, redAtDb, theme.accentColour()));
    g.fillRoundedRectangle ((float) x, (float) y, std::max (0.0f, std::min (db / meterFullDb, 1.0f) * meterWidth),
                            (float) barHeight, 3.0f);
    y += barHeight;
    room -= barHeight;

    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (9.0f, true));
    g.drawText ("GR " + juce::String (db, 1) + " dB", Rect (x, y, meterWidth, room), juce::Justification::centredLeft, true);
}
} // namespace

void QuillonAudioProcessorEditor::paint (juce::Graphics& g)
{
    windowLimits.painted();

    const auto& theme = look.theme();
    const int w = getWidth(), h = getHeight();
    g.fillAll (theme.windowColour());

    g.setColour (juce::Colours::white);
    g.setFont (ui::brand (17.0f));
    g.drawText ("VELLICOR", Rect (18, 0, std::max (0, w - 36), std::max (std::min (h, 58), 24) - 24),
                juce::Justification::centredLeft, true);

    if (const auto& image = logo(); image.getWidth() >= 1 && image.getHeight() >= 1)
    {
        const float logoWidth = 26.0f * (float) image.getWidth() / (float) image.getHeight();
        g.drawImage (image, { 18.0f, 31.0f, logoWidth, 26.0f }, juce::RectanglePlacement::stretchToFit);
    }

    const double bpm = processorRef.hostBpm.load();
    const int shownBpm = std::isfinite (bpm) ? juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, bpm)) : 0;
    g.setColour (theme.accentColour());
    g.setFont (ui::text (10.0f, true));
    // Right-aligned a gap before the preset bar, however the bar is centred.
    const int tempoRight = std::min (178, presetBar.getX() - tempoGap);
    g.drawText (juce::String (shownBpm) + " BPM" + (processorRef.isPlaying.load() ? " >" : ""),
                Rect (18, 31, std::max (0, tempoRight - 18), 26), juce::Justification::centredRight, true);

    drawTopMeter (g, theme, meterArea, compThreshKnob, ceilingKnob.getX() - knobClearance, "COMP",
                  shortNumber (compThreshKnob.getValue()) + " dB", compHold, 8.0f);
    drawTopMeter (g, theme, meterArea, ceilingKnob, meterArea.getRight(), "LIMIT", juce::String (ceilingKnob.getValue(), 1) + " dB",
                  limiterHold, 3.0f);
}
