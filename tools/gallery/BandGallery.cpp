// Gallery pictures of the one-shot strip, the render button and the energy animation.
#include "BandGallery.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/DjAnimation.h"
#include "ui/DragOutButton.h"
#include "ui/SampleSlots.h"

#include <cmath>

namespace gallery
{
namespace
{
using Made = std::unique_ptr<juce::Component>;

// The value is given in the parameter's own units and converted to the 0-to-1 form the host sees;
// an id the processor lacks is skipped silently.
void setPlain (QuillonAudioProcessor& p, const juce::String& id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** Twenty seconds of a slowly swelling, fading pad, as a long recording the user loaded. */
std::shared_ptr<const ql::SampleData> longRecording()
{
    auto sample = std::make_shared<ql::SampleData>();
    // 20 x 48000 gives 960,000 frames per channel, which is twenty seconds at 48 kHz.
    const int n = 20 * 48000;
    sample->audio.setSize (2, n);
    for (int i = 0; i < n; ++i)
    {
        // t runs from 0 to just under 1 across the take.
        const auto t = (float) i / (float) n;
        // sin(pi t) rises from 0 to 1 at the midpoint and falls back, giving the swell and fade.
        // The second factor ripples between 0.2 and 1.0 about six times over the take.
        const auto envelope = std::sin (juce::MathConstants<float>::pi * t) * (0.6f + 0.4f * std::sin (40.0f * t));
        // The carrier advances 0.05 radians per frame, a period of about 126 frames.
        const auto v = envelope * std::sin (0.05f * (float) i);
        sample->audio.setSample (0, i, v);
        // The right channel is the left at 80 %, so the two channels are not identical.
        sample->audio.setSample (1, i, 0.8f * v);
    }
    sample->name = "Evening Choir Long Take (Room Mic)";
    return sample;
}

/** The strip at the band's size, over slots set up by `prepare`. */
class StripExhibit : public juce::Component
{
public:
    // The processor and strip already exist here. prepare fills the slots first, and refresh then
    // makes the strip read what prepare left.
    explicit StripExhibit (const std::function<void (QuillonAudioProcessor&)>& prepare)
    {
        prepare (processor);
        strip.setBounds (0, 0, 330, 190);
        addAndMakeVisible (strip);
        strip.refresh();
        setSize (330, 190);
    }

private:
    // This is declared before strip, so it is constructed first and is already there when the
    // strip is built from it.
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::SampleSlots strip { processor };
};

Made strip (std::function<void (QuillonAudioProcessor&)> prepare)
{
    return std::make_unique<StripExhibit> (prepare);
}

/** The render button after a render that wrote `fileName` (saved or dragged), or failed. */
class DragOutExhibit : public juce::Component
{
public:
    // For idle, no render runs. saved and failed go through renderAndReveal, while dragged goes
    // through renderAndDrag.
    enum Outcome { idle, saved, dragged, failed };

    explicit DragOutExhibit (Outcome outcome)
    {
        // A fresh UUID in the folder name keeps each exhibit's file apart from any other run.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-gallery-" + juce::Uuid().toString());
        folder.createDirectory();
        const auto file = folder.getChildFile ("Snare Tight - Classic Snare Roll - 126.0 BPM - 8 bar.wav");
        // An empty file is enough, because the render stub below only names it and no audio is
        // written.
        file.replaceWithText ("");

        // This stub stands in for the processor's bounce. For failed it returns a noSound failure
        // with its reason, and otherwise it returns a result naming the file.
        button.render = [&, outcome]
        {
            QuillonAudioProcessor::BounceResult result;
            if (outcome == failed)
            {
                result.failure = QuillonAudioProcessor::BounceResult::Failure::noSound;
                result.reason = "load a one-shot into a slot";
            }
            else
            {
                result.file = file;
            }
            return result;
        };
        // No real drag or file browser is started. The drag reports false and the reveal reports
        // true, and the button draws whichever state follows.
        button.dragFiles = [] (const juce::StringArray&, juce::Component&) { return false; };
        button.reveal = [] (const juce::File&) { return true; };

        // The render runs in the constructor so the button is pictured in its after-render state.
        if (outcome == dragged)
            button.renderAndDrag();
        else if (outcome != idle)
            button.renderAndReveal();
        // The folder is removed right after the render, so only what the button itself kept
        // appears in the picture.
        folder.deleteRecursively();

        button.setBounds (0, 0, 200, 118);
        addAndMakeVisible (button);
        setSize (200, 118);
    }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    ui::DragOutButton button { processor };
};

class EnergyExhibit : public juce::Component
{
public:
    // The clock and beat phase are fixed so every render draws the same frame. The animation runs
    // only when energy is above 0, so energy-0 pictures it stopped.
    explicit EnergyExhibit (float energy)
    {
        animation.energy = energy;
        animation.clock = 7.3;
        animation.beatPhase = 0.1;
        animation.running = energy > 0.0f;
        animation.setBounds (0, 0, 220, 118);
        addAndMakeVisible (animation);
        setSize (220, 118);
    }

private:
    ui::DjAnimation animation;
};
} // namespace

// Every strip row calls strip(), which builds a new StripExhibit and so a new processor; settings
// never leak between the three strips.
std::vector<Exhibit> bandExhibits()
{
    return {
        { "slot-strip-empty", [] (Context&) { return strip ([] (QuillonAudioProcessor& p) { p.setSlotSample (0, nullptr, {}); }); } },
        { "slot-strip-one", [] (Context&)
          {
              return strip ([] (QuillonAudioProcessor& p)
              {
                  // The values are plain amounts in each parameter's units, here for slot 0 and
                  // the shared length.
                  setPlain (p, "s0Att", 0.02f);
                  setPlain (p, "s0Rel", 0.04f);
                  setPlain (p, "smpLength", 0.7f);
              });
          } },
        { "slot-strip-five", [] (Context&)
          {
              return strip ([] (QuillonAudioProcessor& p)
              {
                  p.loadBuiltin (0, 0);
                  // Slot 1 gets the long synthetic take with a file source, beside built-in sounds
                  // in slots 0, 2, 3 and 4.
                  p.setSlotSample (1, longRecording(), "file:/home/user/Music/Samples/Evening Choir Long Take (Room Mic).wav");
                  p.loadBuiltin (2, 60);
                  p.loadBuiltin (3, 25);
                  p.loadBuiltin (4, 90);
                  // The long file, reversed, trimmed and faded, as the selected slot.
                  setPlain (p, "s1Start", 0.15f);
                  setPlain (p, "s1Length", 0.7f);
                  setPlain (p, "s1Rev", 1.0f);
                  setPlain (p, "s1Loop", 1.0f);
                  setPlain (p, "s1Att", 1.2f);
                  setPlain (p, "s1Rel", 2.5f);
                  setPlain (p, "s1Dec", 9.99f);
                  // Slot 1 is made the selected slot after its parameters are set.
                  p.setSelectedSlot (1);
                  // The sounds lock is turned on, so the strip is pictured with it engaged.
                  p.setLock (QuillonAudioProcessor::lockSounds, true);
              });
          } },
        { "drag-out", [] (Context&) -> Made { return std::make_unique<DragOutExhibit> (DragOutExhibit::idle); } },
        { "drag-out-saved", [] (Context&) -> Made { return std::make_unique<DragOutExhibit> (DragOutExhibit::saved); } },
        { "drag-out-dragged", [] (Context&) -> Made { return std::make_unique<DragOutExhibit> (DragOutExhibit::dragged); } },
        { "drag-out-no-sound", [] (Context&) -> Made { return std::make_unique<DragOutExhibit> (DragOutExhibit::failed); } },
        { "energy-0", [] (Context&) -> Made { return std::make_unique<EnergyExhibit> (0.0f); } },
        { "energy-50", [] (Context&) -> Made { return std::make_unique<EnergyExhibit> (0.5f); } },
        { "energy-100", [] (Context&) -> Made { return std::make_unique<EnergyExhibit> (1.0f); } },
    };
}

} // namespace gallery
