#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class QuillonAudioProcessor;

namespace gallery
{

/** What exhibits may bind their controls to: a live instrument and its parameter state. Views
    that take the processor are built with it. */
struct Context
{
    juce::AudioProcessorValueTreeState& state;
    QuillonAudioProcessor& processor;
};

/** One picture: a component at its final size, built afresh for every theme. */
struct Exhibit
{
    juce::String name; // file name stem, e.g. "knob-live"
    std::function<std::unique_ptr<juce::Component> (Context&)> make;
};

/** The shared widgets in each of their states. */
std::vector<Exhibit> widgetExhibits();

/** Paints an exhibit on the theme's window colour, in a ui::Look of that theme. */
juce::Image render (const Exhibit& exhibit, Context& context, int themeIndex);

/** Renders every exhibit in every theme into `folder` as "<theme>-<exhibit>.png" (theme in
    lower case). Returns the files written, or an empty list with `error` set. */
juce::Array<juce::File> writeAll (const juce::File& folder, const std::vector<Exhibit>& exhibits, Context& context,
                                  juce::String& error);

} // namespace gallery
