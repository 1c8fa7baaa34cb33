#include "editor/CurveEditor.h"

#include "ui/Look.h"
#include "ui/Section.h"

#include <algorithm>

CurveEditor::CurveEditor (QuillonAudioProcessor& p) : processor (p)
{
}

CurveEditor::~CurveEditor() = default;

juce::Rectangle<int> CurveEditor::plotArea() const
{
    return { 88, 28, std::max (getWidth() - 102, 0), std::max (getHeight() - 126, 0) };
}

void CurveEditor::refreshButtons() {}
void CurveEditor::selectAllPoints() {}
void CurveEditor::copyLine() {}
void CurveEditor::pasteLine() {}
void CurveEditor::deleteSelectedPoints() {}

void CurveEditor::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "LANE EDITOR", theme.accentColour(), {});
}

void CurveEditor::resized()
{
    // The gutter left of the plot, below the header; too short a gutter is hidden.
    if (gutterComponent != nullptr)
    {
        const auto plot = plotArea();
        const bool fits = plot.getHeight() >= 50;
        gutterComponent->setBounds (fits ? juce::Rectangle<int> (14, plot.getBottom() - 40, 70, 40) : juce::Rectangle<int>());
    }
}
