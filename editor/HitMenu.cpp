// The hit menu: what it lists and what each item does.

#include "editor/HitMenu.h"

#include "processor/ParameterRefs.h"

namespace
{
// Reads the processor's custom pattern pointer under the state lock and returns a shared copy, so
// callers can test and compare it after the lock is released.
std::shared_ptr<const ql::CustomPattern> customPatternOf (QuillonAudioProcessor& p)
{
    const auto lock = p.lockState();
    return p.customPattern;
}
} // namespace

// Publishes a null custom pattern only when one is held, so resetting with no edits changes
// nothing.
void HitMenu::dropEdits (QuillonAudioProcessor& p)
{
    if (customPatternOf (p) != nullptr)
        p.setCustomPattern (nullptr);
}

// True only when edits exist and were made for the pattern and bar count that the current settings
// name; e.g. edits made on pattern 3 over 8 bars stop applying once the pattern is 4, and "Reset
// to the pattern" is then disabled.
bool HitMenu::editsApply (QuillonAudioProcessor& p)
{
    const auto custom = customPatternOf (p);
    const auto s = p.makeSettings();
    return custom != nullptr && custom->pattern == s.pattern && custom->bars == s.bars;
}

ContextMenu<HitMenu::Handler> HitMenu::build (QuillonAudioProcessor& p, double gridBeats, std::function<void()> done,
                                               MenuSeams seams)
{
    const int current = p.makeSettings().pattern;

    juce::PopupMenu patterns;
    for (int i = 0; i < ql::numPatterns; ++i)
        patterns.addItem (patternIdBase + i, ql::patternNames[(size_t) i], true, i == current);

    ContextMenu<Handler> result;
    result.handler = { &p, QuillonAudioProcessor::userParts ("Patterns"), gridBeats, std::move (done), std::move (seams) };

    juce::PopupMenu mine;
    // The same file list fills "My patterns" and is kept in the handler, so a chosen id maps back
    // to the file the menu showed.
    addSavedParts (mine, result.handler.saved);

    auto& m = result.menu;
    m.addSectionHeader ("HITS");
    m.addSubMenu ("Pattern", patterns);
    m.addItem (longHitId, "One long hit (pads: the whole build)");
    m.addItem (fillId, "Fill all at the grid");
    m.addItem (clearId, "Clear all hits");
    // Enabled only while editsApply holds, since resetting otherwise has nothing to drop.
    m.addItem (resetId, "Reset to the pattern", editsApply (p));
    m.addSeparator();
    m.addSubMenu ("My patterns", mine);
    m.addItem (saveId, "Save this pattern...");
    m.addItem (openFolderId, "Open my folder");
    return result;
}

void HitMenu::Handler::operator() (int id) const
{
    auto& p = *processor;

    // Saved-part ids are tested first: any id at or above savedPartIdBase loads a saved file, and
    // only lower ids reach the fixed items.
    if (id >= savedPartIdBase)
        p.loadPatternPart (savedPartOf (saved, id));
    else if (id >= patternIdBase && id < patternIdBase + ql::numPatterns)
    {
        // The pattern index is the id past the base; e.g. 305 selects pattern 5.
        setPlainValue (p.apvts.getParameter ("pattern"), (float) (id - patternIdBase));
        dropEdits (p); // even for the pattern already chosen: its own hits play again
    }
    else if (id == longHitId)
        p.oneLongHit();
    else if (id == fillId)
        p.fillHits (gridBeats);
    else if (id == clearId)
        p.setHits ({});
    else if (id == resetId)
        dropEdits (p);
    else if (id == saveId)
        seams.askName ("Save pattern", "Hits (with their lengths) + the sequence", p.getCurrentPresetName(),
                       [processor = processor] (juce::String name, juce::String) { processor->savePattern (name); });
    else if (id == openFolderId)
        seams.reveal (QuillonAudioProcessor::userFolder ("Patterns"));

    // No branch returns early, so done runs for every id, including 0 from a dismissal.
    if (done)
        done();
}
