// The page table: each page's tab, its view, where the view sits and when the page is there.

#include "editor/PluginEditor.h"

namespace
{
using E = QuillonAudioProcessorEditor;
using P = E::Placement;
} // namespace

// In tab order; tab widths in px. PATTERN edits the instrument's own hits, which neither the
// effect edition nor MIDI Only plays.
const std::array<E::Page, E::numPages> E::pages { {
    { pageBuild, "BUILD", 56, P::overLanes, true, true, [] (E& e) -> juce::Component& { return e.buildPage; }, nullptr },
    { pagePattern, "PATTERN", 70, P::wholeArea, false, false, [] (E& e) -> juce::Component& { return e.patternPage; },
      [] (E& e) { e.patternPage.refresh(); } },
    { pageLfo, "LFO", 40, P::overLanes, true, true, [] (E& e) -> juce::Component& { return e.lfoPage; },
      [] (E& e) { e.lfoPage.refresh(); } },
    { pageMod, "MOD", 44, P::wholeArea, true, true, [] (E& e) -> juce::Component& { return e.modPage; }, nullptr },
    { pageFx, "FX", 36, P::wholeArea, true, true, [] (E& e) -> juce::Component& { return e.fxPage; }, nullptr },
    { pageSidechain, "SIDECHAIN", 84, P::wholeArea, true, true, [] (E& e) -> juce::Component& { return e.sidechainPage; },
      [] (E& e) { e.sidechainPage.refresh(); } },
    { pageSetup, "SETUP", 56, P::wholeArea, true, true, [] (E& e) -> juce::Component& { return e.setupPage; }, nullptr },
} };

bool QuillonAudioProcessorEditor::hasPage (int page) const
{
    if (page < 0 || page >= numPages)
        return false;
    const auto& row = pages[(size_t) page];
    return processorRef.isEffectEdition() ? row.inEffectEdition : (row.underMidiOnly || ! isMidiOnly());
}
