#include "editor/LfoPage.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"
#include "ui/PercentText.h"
#include "ui/Section.h"

LfoPage::LfoPage (QuillonAudioProcessor& p) : scope (p), processor (p)
{
    addAndMakeVisible (scope);
    ui::setupKnob (*this, modDepthKnob, processor.apvts, "lfoDepth", "Depth", ql::laneLfoDepth);
    ui::setupKnob (*this, modFromKnob, processor.apvts, "lfoFrom", "Rate From", ql::laneLfoRate);
    ui::setupKnob (*this, modToKnob, processor.apvts, "lfoTo", "Rate To", ql::laneLfoRate);
    for (auto* knob : { &modDepthKnob, &modFromKnob, &modToKnob })
        ui::percentText (knob->slider, 1.0f, "%", {});
}

LfoPage::~LfoPage() = default;

void LfoPage::refresh()
{
    repaint();
}

void LfoPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "LFO", theme.accentColour(), {});
}

void LfoPage::resized()
{
    auto area = getLocalBounds().reduced (12).withTrimmedTop (24);
    auto knobs = area.removeFromRight (juce::jmin (area.getWidth() / 2, 3 * 84));
    scope.setBounds (area.withTrimmedRight (12));
    const int cell = knobs.getWidth() / 3;
    for (auto* knob : { &modDepthKnob, &modFromKnob, &modToKnob })
    {
        auto column = knobs.removeFromLeft (cell);
        knob->caption.setBounds (column.removeFromTop (juce::jmin (17, column.getHeight())));
        knob->slider.setBounds (column);
    }
}
