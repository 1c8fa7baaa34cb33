// Clip capture, the message side's part of the handshake with the audio callback: arming,
// cancelling and taking over a finished recording.

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
constexpr int idle = 0, armed = 1, finished = 3;
} // namespace

void QuillonAudioProcessor::armCapture()
{
    int bars = 1;
    {
        const auto held = lockState();
        if (model.notePattern != nullptr)
            bars = std::max (1, model.notePattern->bars);
    }
    captureBars.exchange (bars);
    captureCount.exchange (0);
    captureState.exchange (armed);
}

void QuillonAudioProcessor::cancelCapture()
{
    captureState.exchange (idle);
}

std::optional<QuillonAudioProcessor::CapturedClip> QuillonAudioProcessor::takeCapture()
{
    int expected = finished;
    if (! captureState.compare_exchange_strong (expected, idle))
        return std::nullopt;

    // Once idle the audio side writes no event until the capture is armed again.
    CapturedClip clip;
    clip.bars = captureBars.load();
    const int count = std::clamp (captureCount.load(), 0, maxCaptureEvents);
    clip.events.assign (model.captureEvents.begin(), model.captureEvents.begin() + count);
    return clip;
}
