#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

QuillonAudioProcessorEditor::QuillonAudioProcessorEditor (QuillonAudioProcessor& p)
    : juce::AudioProcessorEditor (p), quillon (p)
{
    title.setText (quillon.getName(), juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (juce::Font (28.0f, juce::Font::bold));
    addAndMakeVisible (title);

    setResizable (false, false);
    setSize (defaultWidth, defaultHeight);
}

QuillonAudioProcessorEditor::~QuillonAudioProcessorEditor() = default;

void QuillonAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
}

void QuillonAudioProcessorEditor::resized()
{
    title.setBounds (getLocalBounds());
}
