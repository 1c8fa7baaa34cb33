// The render button: renders the build on a drag (then drags the file out) or on a click (then
// shows the file), and paints its caption and last outcome.

#include "ui/DragOutButton.h"

#include "ui/DesktopWindows.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

namespace ui
{

DragOutButton::DragOutButton (QuillonAudioProcessor& p) : processor (p)
{
    render = [this] { return processor.renderBuild(); };
    dragFiles = [] (const juce::StringArray& files, juce::Component& source) { return dragFilesOut (files, source); };
    reveal = [] (const juce::File& file) { return revealInFileManager (file); };
}

DragOutButton::~DragOutButton() = default;

juce::File DragOutButton::renderFile()
{
    const auto result = render ? render() : QuillonAudioProcessor::BounceResult {};

    if (result && result.file.existsAsFile())
        return result.file;

    status = result.reason.isNotEmpty() ? result.reason : juce::String (noSoundText);
    return {};
}

void DragOutButton::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        return; // one render per press

    if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) < dragThreshold)
        return;

    dragging = true;
    renderAndDrag();
}

void DragOutButton::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        renderAndReveal();

    dragging = false;
}

void DragOutButton::renderAndDrag()
{
    const auto file = renderFile();
    if (file != juce::File())
        status = file.getFileName();
    repaint();

    // The file is in the library before the drag starts: a refused drop still leaves it there.
    if (file != juce::File() && dragFiles)
        dragFiles (juce::StringArray (file.getFullPathName()), *this);
}

void DragOutButton::renderAndReveal()
{
    const auto file = renderFile();
    if (file != juce::File())
    {
        // Without a file manager to show it, the status says where it went.
        const bool shown = reveal && reveal (file);
        status = "saved: " + (shown ? file.getFileName() : pathForUser (file));
    }
    repaint();
}

void DragOutButton::paint (juce::Graphics& g)
{
    const auto& theme = themeOf (*this);
    const auto W = (float) std::max (getWidth() - 2, 0), H = (float) std::max (getHeight() - 2, 0);
    const auto accent = theme.accentColour();

    g.setGradientFill (juce::ColourGradient (accent, 1.0f, 1.0f, accent.darker (0.5f), 1.0f + W, 1.0f + H, false));
    g.fillRoundedRectangle (1.0f, 1.0f, W, H, 8.0f);

    g.setColour (juce::Colours::black);
    g.setFont (title (19.0f));
    g.drawText ("DRAG BUILD TO DAW", juce::Rectangle<float> (1.0f, 1.0f, W, std::max (0.5f * H, 0.0f)),
                juce::Justification::centredBottom, true);

    const auto top = 0.5f * H + 7.0f;
    g.setFont (text (11.0f, true));
    g.drawFittedText (status.isEmpty() ? juce::String (instructions) : status,
                      juce::Rectangle<int> (9, juce::roundToInt (top), juce::roundToInt (std::max (W - 16.0f, 0.0f)),
                                            juce::roundToInt (std::max (H + 1.0f - top, 0.0f))),
                      juce::Justification::centredTop, 2, 1.0f); // wraps to a second line before squeezing
}

} // namespace ui
