#include "editor/FxSetupPage.h"

#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Section.h"

FxSetupPage::FxSetupPage (QuillonAudioProcessor& p) : processor (p)
{
}

FxSetupPage::~FxSetupPage() = default;

void FxSetupPage::showMeters (float compDb, float limitDb)
{
    compMeter = compDb;
    limMeter = limitDb;
    repaint (meterStrip);
}

void FxSetupPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "FX", theme.accentColour(), {});

    g.setFont (ui::text (11.0f, true));
    g.setColour (theme.dimTextColour());
    g.drawText ("COMP " + juce::String (compMeter, 1) + " dB   LIMIT " + juce::String (limMeter, 1) + " dB",
                meterStrip, juce::Justification::centredLeft);
}

void FxSetupPage::resized()
{
    meterStrip = getLocalBounds().reduced (12).removeFromBottom (22);
}
