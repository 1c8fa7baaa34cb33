// Clip capture as the page shows it: CAPTURE arms or cancels, and a watch timer shows the
// recording and converts a finished one into the sequencer's notes.

#include "editor/PatternPage.h"

#include "editor/ClipCapture.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"

namespace
{
// The capture states this page tells apart: 0 means nothing is armed and 2 means a clip is
// recording; any other nonzero state is shown as armed. watchMs gives the watch ten ticks a
// second.
constexpr int idle = 0, recording = 2;
constexpr int watchMs = 100;
} // namespace

void PatternPage::showCaptureText (const juce::String& text)
{
    // Comparing first skips a repaint when the text is unchanged, which is most ticks since
    // captureTick calls this every 100 ms.
    if (captureButton.getButtonText() != text)
    {
        captureButton.setButtonText (text);
        captureButton.repaint();
    }
}

void PatternPage::captureClicked()
{
    // Any nonzero state counts as running, so a click while armed or while recording cancels the
    // capture instead of arming again.
    if (processor.captureState.load() != idle)
    {
        processor.cancelCapture();
        showCaptureText ("CAPTURE");
        captureButton.setToggleState (false, juce::dontSendNotification);
        captureWatch.stopTimer();
        return;
    }

    processor.armCapture();
    showCaptureText ("PLAY CLIP...");
    captureButton.setToggleState (true, juce::dontSendNotification);
    captureWatch.startTimer (watchMs);
}

void PatternPage::captureTick()
{
    // The state is read before takeCapture, so the watch stops once the capture has gone back to
    // idle or a clip was converted.
    const int before = processor.captureState.load();
    if (before == recording)
        showCaptureText ("RECORDING...");

    bool converted = false;
    if (const auto clip = processor.takeCapture())
        converted = convertCapture (*clip);

    if (before == idle || converted)
    {
        captureWatch.stopTimer();
        showCaptureText ("CAPTURE");
        captureButton.setToggleState (false, juce::dontSendNotification);
        refreshSeqControls();
    }
}

bool PatternPage::convertCapture (const ql::CapturedClip& clip)
{
    // An empty clip changes nothing and reports false, so the watch goes on running.
    if (clip.events.empty())
        return false;

    const auto pattern = ClipCapture::convert (clip.events.data(), (int) clip.events.size(), clip.bars);
    if (! pattern)
        return false;

    // The notes are stored first, then seqMode is set to plain value 1 and seqOn is switched on,
    // so the captured notes are what the sequencer plays.
    processor.setNotes (*pattern);
    setPlainValue (processor.apvts.getParameter ("seqMode"), 1.0f);
    setPlainValue (processor.apvts.getParameter ("seqOn"), 1.0f);
    return true;
}
