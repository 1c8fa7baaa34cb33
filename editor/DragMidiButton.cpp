#include "editor/DragMidiButton.h"

#include "ui/Fonts.h"
#include "ui/Look.h"

DragMidiButton::DragMidiButton (QuillonAudioProcessor& p, bool pattern, const juce::String& text)
    : processor (p), patternMode (pattern), label (text)
{
}

DragMidiButton::~DragMidiButton() = default;

void DragMidiButton::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (theme.panel2Colour());
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (theme.outlineColour());
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.0f, true));
    g.drawFittedText (label, getLocalBounds().reduced (4), juce::Justification::centred, 3);
}
