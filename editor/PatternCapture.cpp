// Clip capture, the page's side of the handshake with the audio callback: the page arms (0 -> 1),
// cancels (any -> 0) and takes a finished recording (3 -> 0); the audio callback records (1 -> 2)
// and finishes (2 -> 3). The events are read only after the page has exchanged 3 for 0, when the
// audio side no longer writes them.

#include "editor/PatternPage.h"

#include "editor/ClipCapture.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr int idle = 0, armed = 1, recording = 2, finished = 3;
constexpr int watchMs = 100;
} // namespace

void PatternPage::showCaptureText (const juce::String& text)
{
    if (captureButton.getButtonText() != text)
    {
        captureButton.setButtonText (text);
        captureButton.repaint();
    }
}

void PatternPage::captureClicked()
{
    const int state = processor.captureState.load();
    if (state != idle)
    {
        processor.captureState.exchange (idle);
        showCaptureText ("CAPTURE");
        captureButton.setToggleState (false, juce::dontSendNotification);
        captureWatch.stopTimer();
        return;
    }

    int bars = 1;
    {
        const auto lock = processor.lockState();
        if (processor.notePattern != nullptr)
            bars = std::max (1, processor.notePattern->bars);
    }
    processor.captureBars.exchange (bars);
    processor.captureCount.exchange (0);
    processor.captureState.exchange (armed);
    showCaptureText ("PLAY CLIP...");
    captureButton.setToggleState (true, juce::dontSendNotification);
    captureWatch.startTimer (watchMs);
}

void PatternPage::captureTick()
{
    const int before = processor.captureState.load();
    if (before == recording)
        showCaptureText ("RECORDING...");

    bool converted = false;
    int expected = finished;
    if (processor.captureState.compare_exchange_strong (expected, idle))
        converted = convertCapture();

    if (before == idle || converted)
    {
        captureWatch.stopTimer();
        showCaptureText ("CAPTURE");
        captureButton.setToggleState (false, juce::dontSendNotification);
        refreshSeqControls();
    }
}

bool PatternPage::convertCapture()
{
    const int bars = processor.captureBars.load();
    const int count = processor.captureCount.load();
    if (count <= 0)
        return false;

    const auto pattern = ClipCapture::convert (processor.captureEvents.data(), count, bars);
    if (! pattern)
        return false;

    processor.setNotes (*pattern);
    setPlainValue (processor.apvts.getParameter ("seqMode"), 1.0f);
    setPlainValue (processor.apvts.getParameter ("seqOn"), 1.0f);
    return true;
}
