#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{

/** What a render produced, or why it failed (the output file is then left as it was). */
struct RenderResult
{
    bool ok = false;
    juce::String error;
    juce::int64 samplesWritten = 0;
    double sampleRate = 0.0;
    double bpm = 0.0;
    int bars = 0;
    int latencySamples = 0;
};

/** Creates the processor of an edition exactly as the plug-in entry does. */
std::unique_ptr<QuillonAudioProcessor> createProcessor (QuillonAudioProcessor::Edition edition);

/** Runs a processor over the build and its tail with a simulated transport
    (and the MIDI file's events, if any) and writes the latency-compensated
    output as a 24-bit stereo WAV file. Inputs are all read before the
    processor is touched, so a failure leaves it as it was.
    Message thread only: it sets parameters and prepares the processor. */
RenderResult renderToFile (const RenderOptions& options);

/** The same with a processor the caller has set up (state, parameters); any
    processor with the buses of options.edition will do. */
RenderResult renderToFile (juce::AudioProcessor& processor, const RenderOptions& options);

} // namespace render
