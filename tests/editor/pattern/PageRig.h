#pragma once

// A PATTERN page on its own, in a look, with its own processor under a temporary HOME, and a
// button press that returns once the button's handler has run.

#include "editor/PatternPage.h"
#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/TempHome.h"
#include "ui/Look.h"

namespace patternrig
{
using Edition = QuillonAudioProcessor::Edition;

struct PageRig
{
    explicit PageRig (Edition edition = Edition::instrument, int w = 1400, int h = 800) : processor (edition)
    {
        page.setLookAndFeel (&look);
        page.setSize (w, h);
    }
    ~PageRig() { page.setLookAndFeel (nullptr); }

    /** Sets a parameter as the host's automation would. */
    void set (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    float get (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    testaudio::TempHome home;
    QuillonAudioProcessor processor;
    ui::Look look { 0 };
    PatternPage page { processor };
};

/** Clicks a button as the user does (toggling it where it toggles) and waits for its handler. */
inline void press (juce::Button& button)
{
    bool done = false;
    auto handler = button.onClick;
    button.onClick = [&]
    {
        if (handler)
            handler();
        done = true;
    };
    button.triggerClick();
    testaudio::pumpUntil ([&] { return done; });
    button.onClick = handler;
}
} // namespace patternrig
