// Whole-window pictures of the LFO, MOD and SETUP pages in use.
#include "ModulationGallery.h"

#include "editor/PluginEditor.h"
#include "engine/Lfo.h"

namespace gallery
{
namespace
{
using Editor = QuillonAudioProcessorEditor;
// Index of the LFO preset that lfoAtWork applies to the global LFO through applyLfoPreset.
constexpr int stretchPreset = 17;

// Takes a plain (unnormalised) value, converts it into the parameter's 0..1 range and sets it,
// notifying the host; an id with no parameter is silently skipped.
void setPlain (QuillonAudioProcessor& p, const juce::String& id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** The pitch lane's LFO gliding from 1/4 to 1/16, the global LFO on its stretch preset. */
void lfoAtWork (QuillonAudioProcessor& p, Editor& editor)
{
    ql::LaneLfo lfo;
    lfo.on = true;
    lfo.shape = ql::lfoTriangle;
    lfo.rate = 2.0f / 9.0f;
    lfo.depth = 0.7f;
    // With ramp on, the rate moves from rate towards to, with curve shaping the glide.
    lfo.ramp = true;
    lfo.to = 5.0f / 9.0f;
    lfo.curve = 0.4f;
    p.setLaneLfo (ql::lanePitch, lfo);
    // Applied after the lane LFO is stored, so the picture has both the lane LFO and the global
    // one running.
    p.applyLfoPreset (-1, stretchPreset);
    editor.showPage (Editor::pageLfo);
    editor.selectLane (ql::lanePitch);
}

/** Two slots on (one synced, one free and pulling down), the third off. */
void modAtWork (QuillonAudioProcessor& p, Editor& editor)
{
    // A negative depth makes a slot pull its target down rather than up.
    const struct { bool on, sync; float rate, depth; int shape; } slots[] {
        { true, true, 4.0f / 9.0f, 0.6f, ql::lfoTriangle },
        { true, false, 0.35f, -0.45f, ql::lfoRandom },
        { false, true, 2.0f / 9.0f, 0.3f, ql::lfoPump },
    };
    // Builds ids "mod1On" to "mod3Shape"; booleans go in as 1 or 0, and the shape index as a plain
    // float so convertTo0to1 maps it onto the choice.
    for (int k = 0; k < 3; ++k)
    {
        const juce::String prefix = "mod" + juce::String (k + 1);
        setPlain (p, prefix + "On", slots[k].on ? 1.0f : 0.0f);
        setPlain (p, prefix + "Sync", slots[k].sync ? 1.0f : 0.0f);
        setPlain (p, prefix + "Rate", slots[k].rate);
        setPlain (p, prefix + "Depth", slots[k].depth);
        setPlain (p, prefix + "Shape", (float) slots[k].shape);
    }
    editor.showPage (Editor::pageMod);
}

// Returns a setup that only switches page and changes nothing in the processor, so the page shows
// whatever state the processor already holds.
auto showing (int page)
{
    return [page] (QuillonAudioProcessor&, Editor& editor) { editor.showPage (page); };
}
} // namespace

void addModulationExhibits (std::vector<EditorExhibit>& exhibits)
{
    using Edition = QuillonAudioProcessor::Edition;
    // Turns a window size into the name suffix, e.g. size (800, 500) gives "800x500".
    const auto size = [] (int w, int h) { return juce::String (w) + "x" + juce::String (h); };

    // The same lfoAtWork setup is reused at three window sizes; it sets every value it shows each
    // time, so reruns give the same picture.
    exhibits.push_back ({ "instrument-lfo-active", Edition::instrument, Editor::defaultWidth, Editor::defaultHeight, lfoAtWork });
    exhibits.push_back ({ "instrument-lfo-" + size (Editor::minWidth, Editor::minHeight), Edition::instrument, Editor::minWidth,
                          Editor::minHeight, lfoAtWork });
    exhibits.push_back ({ "instrument-lfo-" + size (Editor::maxWidth, Editor::maxHeight), Edition::instrument, Editor::maxWidth,
                          Editor::maxHeight, lfoAtWork });
    exhibits.push_back ({ "instrument-mod-" + size (Editor::minWidth, Editor::minHeight), Edition::instrument, Editor::minWidth,
                          Editor::minHeight, modAtWork });
    exhibits.push_back ({ "instrument-setup-" + size (Editor::minWidth, Editor::minHeight), Edition::instrument, Editor::minWidth,
                          Editor::minHeight, showing (Editor::pageSetup) });
}
} // namespace gallery
