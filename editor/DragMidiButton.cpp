/*
 * Exports a MIDI file and starts a file drag of it once a press has moved far enough, and paints
 * the button as a gold rounded box holding its label. mouseDrag runs the export and the drag at
 * most once per gesture, and mouseUp clears the flag for the next one. startFileDrag can be
 * replaced before use.
 */
#include "editor/DragMidiButton.h"

#include "processor/PluginProcessor.h"
#include "ui/DesktopWindows.h"
#include "ui/Fonts.h"

namespace
{
const juce::Colour gold (0xffffd23f);
}

DragMidiButton::DragMidiButton (QuillonAudioProcessor& p, bool pattern, const juce::String& text)
    : startFileDrag ([] (const juce::File& file, juce::Component& source)
                     { ui::dragFilesOut (juce::StringArray (file.getFullPathName()), source); }),
      processor (p), patternMode (pattern), label (text)
{
}

DragMidiButton::~DragMidiButton() = default;

void DragMidiButton::mouseDrag (const juce::MouseEvent& e)
{
    // Once a drag has started, later moves do nothing until mouseUp clears the flag, and moves
    // shorter than dragThreshold are ignored.
    if (dragStarted || juce::roundToInt (e.getDistanceFromDragStart()) < dragThreshold)
        return;

    // The flag is set before the export, so a failed export is not retried within the same
    // gesture.
    dragStarted = true;
    const auto file = processor.exportMidi (patternMode);
    // The drag starts only for an export that names an existing file, and only when a callback is
    // set.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile() && startFileDrag)
        startFileDrag (file, *this);
}

void DragMidiButton::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

void DragMidiButton::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (gold.withAlpha ((juce::uint8) 0x40));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (gold);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setFont (ui::title (11.0f));
    // Buttons 41 px or taller may wrap the label onto up to five lines.
    g.drawFittedText (label, getLocalBounds().reduced (5, 3), juce::Justification::centred, getHeight() >= 41 ? 5 : 1,
                      0.8f);
}
