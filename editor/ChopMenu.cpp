// A chop row's context menu: what it lists and what each item does.

#include "editor/ChopMenu.h"

#include "engine/ChoiceTables.h"
#include "engine/ChopPatterns.h"
#include "processor/ParameterRefs.h"

namespace
{
// The style submenus: build chops grow towards the drop, groove chops repeat every bar.
constexpr int firstStyle = 1, lastBuildStyle = 12, lastStyle = 22;

// The actions each chop row paints (code 0, Erase, is in no row).
const std::vector<int>& rowActions (int row)
{
    // One list of action codes per chop row. Out-of-range rows fall back to the first or last list
    // through the clamp.
    static const std::vector<int> actions[ql::numChopRows] { { 1, 2, 3, 4 }, { 5, 6 }, { 7 }, { 8, 9, 11, 12 }, { 10 } };
    return actions[juce::jlimit (0, ql::numChopRows - 1, row)];
}

// Item ids run from idBase, so the handler recovers the index by subtracting it. A current value
// outside 0..count-1 ticks no item.
template <typename Names>
juce::PopupMenu choiceSubmenu (const Names& names, int count, int idBase, int current)
{
    juce::PopupMenu menu;
    for (int i = 0; i < count; ++i)
        menu.addItem (idBase + i, names[i], true, i == current);
    return menu;
}
} // namespace

ContextMenu<ChopMenu::Handler> ChopMenu::build (QuillonAudioProcessor& p, int row, std::function<void()> done,
                                                 MenuSeams seams)
{
    row = juce::jlimit (0, ql::numChopRows - 1, row);

    std::shared_ptr<const ql::ChopPattern> chops;
    int paintKind = 0;
    {
        // The pattern and paint kind are copied while the value returned by lockState() is in
        // scope. The rest of the menu uses these copies.
        const auto lock = p.lockState();
        chops = p.chopPattern;
        paintKind = p.chopPaintKind[(size_t) row];
    }
    // With no pattern the style is -1, which matches no submenu item, so none is ticked.
    const int style = chops != nullptr ? chops->style : -1;

    juce::PopupMenu buildStyles, grooveStyles;
    // Styles 1–12 go to the build submenu and 13–22 to the groove one, each with id styleIdBase +
    // style.
    for (int s = firstStyle; s <= lastStyle; ++s)
        (s <= lastBuildStyle ? buildStyles : grooveStyles).addItem (styleIdBase + s, ql::chopStyleNames[s], true, s == style);

    juce::PopupMenu paints;
    for (int code : rowActions (row))
        paints.addItem (paintIdBase + code, ql::chopActionNames[code], true, code == paintKind);

    juce::PopupMenu mine;
    ContextMenu<Handler> result;
    // The handler carries the processor, the saved "Chops" parts listed under My chops, the
    // clamped row, the done callback and the seams it uses to ask for a name and open the folder.
    result.handler = { &p, QuillonAudioProcessor::userParts ("Chops"), row, std::move (done), std::move (seams) };
    addSavedParts (mine, result.handler.saved);

    auto& m = result.menu;
    m.addSectionHeader ("CHOPS");
    m.addSubMenu ("Build chops (grow to the drop)", buildStyles);
    m.addSubMenu ("Groove chops (every bar)", grooveStyles);
    m.addSubMenu ("This row paints", paints);
    m.addSubMenu ("Tape stop before the drop",
                  choiceSubmenu (ql::tapeStopNames, (int) ql::tapeStopNames.size(), tapeStopIdBase, p.choiceOf ("tapeStop")));
    m.addSubMenu ("End fill (last bar)", choiceSubmenu (ql::endFillNames, ql::numEndFills, endFillIdBase, p.choiceOf ("endFill")));
    m.addItem (randomId, "Random (same style)");
    // Clear and Save are greyed out while there is no chop pattern.
    m.addItem (clearId, "Clear all chops", chops != nullptr);
    m.addSeparator();
    m.addSubMenu ("My chops", mine);
    m.addItem (saveId, "Save these chops...", chops != nullptr);
    m.addItem (openFolderId, "Open my folder");
    return result;
}

void ChopMenu::Handler::operator() (int id) const
{
    auto& p = *processor;

    // Saved parts first: their ids lie above every other range.
    if (id >= savedPartIdBase)
        p.loadChopPart (savedPartOf (saved, id));
    else if (id >= endFillIdBase && id < endFillIdBase + ql::numEndFills)
        setPlainValue (p.apvts.getParameter ("endFill"), (float) (id - endFillIdBase));
    else if (id >= tapeStopIdBase && id < tapeStopIdBase + (int) ql::tapeStopNames.size())
        setPlainValue (p.apvts.getParameter ("tapeStop"), (float) (id - tapeStopIdBase));
    else if (id >= paintIdBase && id < paintIdBase + ql::numChopActions)
        p.setChopPaintKind (row, id - paintIdBase);
    else if (id >= styleIdBase + firstStyle && id <= styleIdBase + lastStyle)
        p.randomiseChops (id - styleIdBase);
    else if (id == randomId)
        p.randomiseChops (-1);
    else if (id == clearId)
        p.clearChops();
    else if (id == saveId)
        seams.askName ("Save chops", "The chop rows + the tape stop", p.getCurrentPresetName(),
                       [processor = processor] (juce::String name, juce::String) { processor->saveChops (name); });
    else if (id == openFolderId)
        seams.reveal (QuillonAudioProcessor::userFolder ("Chops"));

    // done runs after whichever branch was taken, and also for an id no branch matches.
    if (done)
        done();
}
