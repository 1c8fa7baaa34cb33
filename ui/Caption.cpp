/*
 * Styles a label as a centred bold 12 px caption, marked with the "caption" property, with its own
 * text colour removed and mouse clicks passed through.
 */
#include "ui/Caption.h"

#include "ui/Fonts.h"

namespace ui
{

void styleCaption (juce::Label& label, const juce::String& captionText)
{
    label.setText (captionText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.getProperties().set ("caption", true);
    label.removeColour (juce::Label::textColourId);
    label.setFont (text (12.0f, true));
    label.setInterceptsMouseClicks (false, false);
}

} // namespace ui
