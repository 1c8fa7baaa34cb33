// The seven tabs and what each page shows, in both editions and under MIDI Only, and the
// window as a drop target for MIDI files.

#include "support/EditorKit.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;
using Access = EditorTestAccess;
using E = QuillonAudioProcessorEditor;

// Every entry goes through the same editorkit helper, so all rows compare one notion of "shown".
bool shown (const juce::Component& c) { return editorkit::visibleInWindow (c); }

/** What shows, by name, for one page. */
std::map<std::string, bool> visibility (E& e)
{
    // expectVisible checks every key here on every row, so adding a part means each Row must list
    // it if it should show. Index 3 is used because its dot pointer is non-null. bomberTick5 and
    // bomberBar7 appear in no row's list, so they must never show.
    return {
        { "lfoPage", shown (Access::lfoPage (e)) },
        { "patternPage", shown (Access::patternPage (e)) },
        { "modPage", shown (Access::modPage (e)) },
        { "fxPage", shown (Access::fxPage (e)) },
        { "sidechainPage", shown (Access::sidechainPage (e)) },
        { "setupPage", shown (Access::setupPage (e)) },
        { "sampleSlots", shown (Access::sampleSlots (e)) },
        { "dragOut", shown (Access::dragOut (e)) },
        { "animation", shown (Access::animation (e)) },
        { "patternCombo", shown (Access::patternCombo (e).box) },
        { "patternCaption", shown (Access::patternCombo (e).caption) },
        { "patternLock", shown (Access::patternLock (e)) },
        { "lengthCombo", shown (Access::lengthCombo (e).box) },
        { "endFillCaption", shown (Access::endFillCombo (e).caption) },
        { "previewToggle", shown (Access::previewToggle (e)) },
        { "midiOnlyToggle", shown (Access::midiOnlyToggle (e)) },
        { "dragMidi", shown (Access::dragMidi (e)) },
        { "laneBar", shown (Access::laneBar (e)) },
        { "curveEditor", shown (Access::curveEditor (e)) },
        { "bomberKnob", shown (Access::bomberKnob (e).slider) },
        { "laneKnob", shown (Access::laneKnobs (e)[3]->slider) },
        { "laneDot", shown (*Access::laneDots (e)[3]) },
        { "bomberTick0", shown (Access::bomberTicks (e)[0]) },
        { "bomberTick5", shown (Access::bomberTicks (e)[5]) },
        { "bomberBar7", shown (Access::bomberBars (e)[7]) },
        { "compThresh", shown (Access::compThreshKnob (e)) },
        { "presetBar", shown (Access::presetBar (e)) },
        { "patternTab", shown (Access::tabs (e)[1]) },
    };
}

struct Row
{
    // The page passed to showPage.
    int page;
    int shown; // the page actually shown
    // Names expected to show; every other name in visibility() is expected hidden.
    std::vector<std::string> visible;
};

// Shown on every page in both editions.
const std::vector<std::string> always { "compThresh", "presetBar" };
// The lane strip, shown on BUILD and LFO only.
const std::vector<std::string> lanes { "laneBar", "curveEditor", "bomberKnob", "laneKnob", "laneDot", "bomberTick0" };
// Instrument BUILD parts that the effect edition or MIDI Only drop in part.
const std::vector<std::string> buildOnly { "sampleSlots", "dragOut", "animation", "patternCombo", "patternCaption", "patternLock",
                                           "lengthCombo", "endFillCaption", "previewToggle", "midiOnlyToggle" };

// Concatenates in order and keeps duplicates, which is harmless because lookups use find.
std::vector<std::string> join (std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

// Checks both ways for each mapped name. A name in the visible list that visibility() does not
// know is ignored, so a misspelt name passes silently.
void expectVisible (E& editor, const std::vector<std::string>& visible)
{
    for (const auto& [name, shown] : visibility (editor))
        EXPECT_EQ (shown, std::find (visible.begin(), visible.end(), name) != visible.end()) << name;
}

// dragMidi shows only on BUILD and LFO, while the PATTERN tab shows on every instrument page.
TEST (EditorPages, InstrumentShowsEachPagesParts)
{
    EditorFixture f;
    const std::vector<Row> rows {
        { 0, 0, join ({ always, lanes, buildOnly, { "dragMidi", "patternTab" } }) },
        { 1, 1, join ({ always, { "patternPage", "patternTab" } }) },
        { 2, 2, join ({ always, lanes, { "lfoPage", "dragMidi", "patternTab" } }) },
        { 3, 3, join ({ always, { "modPage", "patternTab" } }) },
        { 4, 4, join ({ always, { "fxPage", "patternTab" } }) },
        { 5, 5, join ({ always, { "sidechainPage", "patternTab" } }) },
        { 6, 6, join ({ always, { "setupPage", "patternTab" } }) },
    };

    // One fixture serves all rows, so each page is entered from the previous row's page.
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("page " + std::to_string (row.page));
        f.editor().showPage (row.page);
        EXPECT_EQ (f.editor().getCurrentPage(), row.shown);
        // Exactly one tab is toggled on: the one for the page actually shown.
        for (int i = 0; i < E::numPages; ++i)
            EXPECT_EQ (Access::tabs (f.editor())[(size_t) i].getToggleState(), i == row.shown) << "tab " << i;
        expectVisible (f.editor(), row.visible);
    }
}

// Row { 1, 0 } asks for PATTERN and lands on BUILD. effectBuild lacks the slot strip, render
// button, pattern controls, MIDI Only toggle, dragMidi and the PATTERN tab.
TEST (EditorPages, EffectEditionNeverShowsWhatBelongsToTheOneShotsOrThePattern)
{
    EditorFixture f (Edition::effect);
    const auto effectBuild = join ({ always, lanes, { "animation", "lengthCombo", "endFillCaption", "previewToggle" } });
    const std::vector<Row> rows {
        { 0, 0, effectBuild },
        { 1, 0, effectBuild },
        { 2, 2, join ({ always, lanes, { "lfoPage" } }) },
        { 4, 4, join ({ always, { "fxPage" } }) },
        { 5, 5, join ({ always, { "sidechainPage" } }) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("page " + std::to_string (row.page));
        f.editor().showPage (row.page);
        EXPECT_EQ (f.editor().getCurrentPage(), row.shown);
        expectVisible (f.editor(), row.visible);
    }
    // The effect edition's reflow is not flagged as the MIDI Only layout.
    EXPECT_FALSE (Access::midiOnlyLayout (f.editor()));
}

TEST (EditorPages, MidiOnlyTakesThePatternPageAway)
{
    EditorFixture f;
    f.editor().showPage (1);
    // Starting on PATTERN makes the forced move to BUILD observable.
    ASSERT_EQ (f.editor().getCurrentPage(), 1);

    // Switched on from outside (automation): the next tick shows BUILD with its tab on.
    f.setParameter ("midiOnly", 1.0f);
    f.tick();
    EXPECT_EQ (f.editor().getCurrentPage(), 0);
    EXPECT_TRUE (Access::tabs (f.editor())[0].getToggleState());
    // This is BUILD without the pattern combo, caption and lock, dragMidi or the PATTERN tab.
    expectVisible (f.editor(), join ({ always, lanes,
                                       { "sampleSlots", "dragOut", "animation", "lengthCombo", "endFillCaption",
                                         "previewToggle", "midiOnlyToggle" } }));

    // The LFO page keeps the lanes but not the MIDI drag button.
    f.editor().showPage (2);
    EXPECT_FALSE (shown (Access::dragMidi (f.editor())));
    f.editor().showPage (1);
    // With MIDI Only on, asking for PATTERN falls back to BUILD.
    EXPECT_EQ (f.editor().getCurrentPage(), 0);

    // Off again: the tab comes back and moves left.
    f.setParameter ("midiOnly", 0.0f);
    f.tick();
    EXPECT_TRUE (shown (Access::tabs (f.editor())[1]));
    // 854 is the reference position, undoing the 74 px shift.
    EXPECT_EQ (Access::tabs (f.editor())[0].getX(), 854);
}

TEST (EditorPages, EachTabCarriesItsPagesCaptionAndOpensThatPage)
{
    EditorFixture f;
    auto& e = f.editor();
    const std::pair<const char*, juce::Component*> pages[] {
        { "BUILD", &Access::sampleSlots (e) }, { "PATTERN", &Access::patternPage (e) },
        { "LFO", &Access::lfoPage (e) },       { "MOD", &Access::modPage (e) },
        { "FX", &Access::fxPage (e) },         { "SIDECHAIN", &Access::sidechainPage (e) },
        { "SETUP", &Access::setupPage (e) },
    };
    // Equal sizes keep pages[i] in range for every tab.
    ASSERT_EQ (Access::tabs (e).size(), std::size (pages));

    // Backwards, so every click changes the page.
    for (int i = (int) std::size (pages) - 1; i >= 0; --i)
    {
        auto& tab = Access::tabs (e)[(size_t) i];
        EXPECT_EQ (tab.getButtonText(), pages[i].first) << "tab " << i;
        tab.triggerClick();
        // triggerClick posts the click asynchronously, so the page changes only after messages are
        // pumped; ASSERT stops the loop if it never does.
        ASSERT_TRUE (testaudio::pumpUntil ([&] { return e.getCurrentPage() == i; })) << "tab " << i;
        for (const auto& [caption, page] : pages)
            EXPECT_EQ (shown (*page), page == pages[i].second) << "tab " << i << ", " << caption;
    }
}

TEST (EditorPages, TabsSwitchPagesAndReopeningStartsOnBuild)
{
    EditorFixture f;
    Access::tabs (f.editor())[4].triggerClick();
    testaudio::pumpUntil ([&] { return f.editor().getCurrentPage() == 4; });
    EXPECT_EQ (f.editor().getCurrentPage(), 4);
    EXPECT_TRUE (shown (Access::fxPage (f.editor())));

    // The lane is set on the processor, which outlives the editor across reopen.
    f.processor().setSelectedLane (7);
    f.reopen();
    // A reopened editor starts on BUILD whatever page the previous one showed, while the lane
    // selection survives.
    EXPECT_EQ (f.editor().getCurrentPage(), 0);
    EXPECT_TRUE (Access::tabs (f.editor())[0].getToggleState());
    EXPECT_EQ (f.processor().selectedLane, 7);
}

TEST (EditorPages, SelectLaneClamps)
{
    EditorFixture f;
    // 20 clamps to 14 and -1 to 0, so selectable lanes run 0 to 14.
    for (auto [asked, selected] : { std::pair { 20, 14 }, { -1, 0 }, { 5, 5 } })
    {
        f.editor().selectLane (asked);
        EXPECT_EQ (f.processor().selectedLane, selected) << asked;
        EXPECT_EQ (Access::lineShapeSeen (f.editor()), -3);
    }
}

TEST (EditorPages, ThemeComesFromTheProcessorClamped)
{
    for (auto [stored, shown] : { std::pair { -4, 0 }, { 3, 3 }, { 9, 5 } })
    {
        // A fresh fixture per case, so no theme carries over.
        EditorFixture f;
        // The editor is closed before the model is written, so the reopened editor reads the
        // stored value at construction.
        f.close();
        {
            // The lock lives only in this block and is released before reopen.
            const auto lock = f.processor().lockState();
            // This writes the model directly, bypassing setTheme, so out-of-range values reach the
            // editor unfiltered.
            ProcessorTestAccess::model (f.processor()).theme = stored; // as a stored state may hold it
        }
        f.reopen();
        // -4 clamps to 0 and 9 to 5, so theme indices run 0 to 5.
        EXPECT_EQ (Access::look (f.editor()).getThemeIndex(), shown) << stored;
        EXPECT_EQ (&f.editor().getLookAndFeel(), &Access::look (f.editor()));
    }
}
} // namespace
