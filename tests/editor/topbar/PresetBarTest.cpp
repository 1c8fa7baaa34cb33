// The preset strip of the top bar: its layout, the texts it shows, stepping, random picks,
// saving into the user library, the question before unsaved changes are dropped, and its two
// menus. Dialogs and menus go through the bar's seams; the real question is in the display folder.

#include "support/EditorKit.h"

#include "engine/Settings.h"
#include "state/FactoryPresets.h"
#include "ui/Themes.h"

#include "support/Pixels.h"

#include "ui/Fonts.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using editorkit::EditorFixture;
using Access = EditorTestAccess;
using Rect = juce::Rectangle<int>;

/** An editor whose preset bar records its questions, name dialogs, menus and folders. */
struct BarRig
{
    // Declared first because the members after it are initialised from it, and members are built
    // in declaration order.
    EditorFixture f;
    // A reference into the fixture's editor, valid only as long as `f` lives.
    ui::PresetBar& bar = Access::presetBar (f.editor());
    QuillonAudioProcessor& p = f.processor();

    // Each seam below bumps one of these counters and keeps its last arguments, so a test can
    // check what was asked before it replies.
    int questions = 0;
    juce::String askedAbout;
    // The bar's reply callback, kept and not called; tests answer 0 for cancel, 1 for save and 2
    // for don't save.
    std::function<void (int)> answer;
    int nameDialogs = 0;
    // Handed over by the name dialog seam; calling it with a name and category stands for the user
    // confirming the dialog.
    ui::NameCallback saveName;
    juce::String defaultName, defaultCategory;
    int menus = 0;
    juce::Component* menuTarget = nullptr;
    std::function<void (int)> menuAnswer;
    // Empty until the reveal seam runs, then the last folder it was asked to show.
    std::optional<juce::File> revealed;
    // What the reveal seam reports back; setting it false stands for a system with no file
    // manager, and the bar then writes the folder's path into its status.
    bool fileManager = true;

    BarRig()
    {
        // The question is only recorded, so the bar's pending preset change waits until the test
        // calls `answer`.
        bar.seams.askToSave = [this] (const juce::String& name, std::function<void (int)> a)
        {
            ++questions;
            askedAbout = name;
            answer = std::move (a);
        };
        // The first two strings and the string array are ignored; only the proposed name and
        // category are kept, with the save callback.
        bar.seams.askName = [this] (const juce::String&, const juce::String&, const juce::String& name,
                                    const juce::StringArray&, const juce::String& category, ui::NameCallback onSave)
        {
            ++nameDialogs;
            defaultName = name;
            defaultCategory = category;
            saveName = std::move (onSave);
        };
        // No menu is shown; the target and the reply are kept so the test can pick an item with
        // `menuAnswer`.
        bar.seams.showMenu = [this] (const juce::PopupMenu&, juce::Component& target, std::function<void (int)> a)
        {
            ++menus;
            menuTarget = &target;
            menuAnswer = std::move (a);
        };
        bar.seams.reveal = [this] (const juce::File& folder)
        {
            revealed = folder;
            return fileManager;
        };
    }

    // Read under the processor's state lock; -1 means the current state matches no row of the
    // list.
    int index()
    {
        const auto lock = p.lockState();
        return p.presetIndex;
    }

    int rows()
    {
        const auto lock = p.lockState();
        return (int) p.presetList.size();
    }

    /** The first row of a kind (or, for factory rows, whose category is or is not `category`). */
    int rowWhere (const std::function<bool (const QuillonAudioProcessor::PresetEntry&)>& pick)
    {
        // Scans rows in order and returns the first match, or -1 if none; callers assert the
        // result is not negative.
        const auto lock = p.lockState();
        for (size_t i = 0; i < p.presetList.size(); ++i)
            if (pick (p.presetList[i]))
                return (int) i;
        return -1;
    }

    /** An edit that changes the comparison key. */
    void edit()
    {
        // The reverb moves to whichever side of 0.5 it is not on (0.3 becomes 0.9, 0.9 becomes
        // 0.1), so every call really changes the state. The refresh makes the bar read its
        // modified mark again.
        f.setParameter ("reverb", p.apvts.getRawParameterValue ("reverb")->load() > 0.5f ? 0.1f : 0.9f);
        bar.refresh();
    }

    // Root of the user library; a category other than "User" or empty becomes a subfolder of it.
    juce::File presets() const { return QuillonAudioProcessor::userFolder ("Presets"); }
};

TEST (PresetBar, LayoutAndNameAreaAt426x42)
{
    BarRig r;
    auto& b = r.bar;
    // The child rectangles below are relative to the bar, so they only hold at this size.
    ASSERT_EQ (b.getBounds(), Rect (182, 16, 426, 42)) << "the editor's default size gives this bar";

    // Presets/Save, Lock/Help and Undo/Redo each stack as two 19 px rows at y 1 and y 22 in the 42
    // px height; the arrows and RND take the full height.
    const std::pair<juce::TextButton*, Rect> expected[] = {
        { &b.presetsButton, { 0, 1, 64, 19 } },   { &b.saveButton, { 0, 22, 64, 19 } },
        { &b.prevPresetButton, { 68, 0, 26, 42 } }, { &b.nextPresetButton, { 258, 0, 26, 42 } },
        { &b.randomButton, { 288, 0, 38, 42 } },  { &b.lockButton, { 330, 1, 46, 19 } },
        { &b.helpButton, { 330, 22, 46, 19 } },   { &b.undoButton, { 380, 1, 46, 19 } },
        { &b.redoButton, { 380, 22, 46, 19 } },
    };
    for (const auto& [button, rect] : expected)
        EXPECT_EQ (button->getBounds(), rect) << button->getButtonText();

    // A click between "<" and ">" opens the preset menu; the arrows' own area does not.
    EXPECT_EQ (b.nameClickArea(), Rect (94, 0, 164, 42));
    // The name area runs from x 94 up to but not including 258 (94 + 164). So 257 is its last
    // pixel, 258 is the left edge of ">", and 93 lies inside "<" (68 to 93).
    for (auto [x, opens] : { std::pair { 94, true }, std::pair { 257, true }, std::pair { 258, false }, std::pair { 93, false } })
    {
        // Only the change in the menu count for this one click is compared.
        const int before = r.menus;
        b.mouseUp (editorkit::mouseEvent (b, { (float) x, 20.0f }, editorkit::none));
        EXPECT_EQ (r.menus - before, opens ? 1 : 0) << x;
    }

    // Narrow bars keep every piece inside, none with a negative size; below 263 px there is no name area.
    for (int width : { 262, 120, 0 })
    {
        // 262 is one pixel under the width at which the name area appears.
        b.setSize (width, 42);
        EXPECT_TRUE (b.nameClickArea().isEmpty()) << width;
        // Below 64 px the Presets and Save column may stand out to x 64, so the bound is the
        // larger of the width and 64.
        for (auto* child : b.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getRight() <= std::max (width, 64)) << width;
    }
}

TEST (PresetBar, SubtitleAndTitleFollowTheRow)
{
    BarRig r;
    // Rows with a kind of 0 or more are factory rows, and their kind indexes the factory preset
    // table.
    const int init = r.rowWhere ([] (const auto& row) { return row.kind == QuillonAudioProcessor::initPresetKind; });
    const int classic = r.rowWhere ([] (const auto& row) { return row.kind >= 0 && row.category == "Classic"; });
    const int other = r.rowWhere ([] (const auto& row) { return row.kind >= 0 && row.category != "Classic"; });
    ASSERT_GE (init, 0);
    ASSERT_GE (classic, 0);
    ASSERT_GE (other, 0);

    juce::String otherCategory, otherName;
    int otherBars = 0;
    {
        const auto lock = r.p.lockState();
        const auto& row = r.p.presetList[(size_t) other];
        otherCategory = row.category;
        otherName = row.name;
        // The expected bar count comes from the factory table entry that the row's kind points to.
        otherBars = ql::barsFromLengthIndex (ql::presets()[(size_t) row.kind].length);
    }

    ASSERT_TRUE (r.p.applyPreset (init));
    // Subtitle parts are upper-cased and joined with two spaces, a dash and two spaces.
    EXPECT_EQ (r.bar.subtitleText(), "FLAT  -  NO EFFECT  -  START HERE");
    ASSERT_TRUE (r.p.applyPreset (classic));
    // A Classic row shows "NO BUILD" where other factory rows show their bar count.
    EXPECT_EQ (r.bar.subtitleText(), "CLASSIC  -  NO BUILD");
    ASSERT_TRUE (r.p.applyPreset (other));
    // For example, a row in a category "Risers" with 8 bars would be expected to read "RISERS  -
    // 8 BARS".
    EXPECT_EQ (r.bar.subtitleText(), otherCategory.toUpperCase() + "  -  " + juce::String (otherBars) + " BARS");
    r.bar.refresh();
    EXPECT_EQ (r.bar.titleText(), otherName);
    r.edit();
    // An edit appends " *" to the name.
    EXPECT_EQ (r.bar.titleText(), otherName + " *");

    // A user preset's subtitle is "MY PRESET" and its upper-cased category.
    ASSERT_TRUE (r.bar.answerSave ("Mine", "leads", {}));
    EXPECT_EQ (r.bar.subtitleText(), "MY PRESET  -  LEADS");
    EXPECT_EQ (r.bar.titleText(), "Mine") << "saving clears the mark";

    // The user file goes away: the row is gone, the bar says Init / USER.
    ASSERT_TRUE (r.presets().getChildFile ("leads").getChildFile ("Mine.vlpreset").deleteFile());
    // After the rescan no row matches, so the index drops to -1.
    r.p.rescanUserPresets();
    ASSERT_EQ (r.index(), -1);
    r.bar.refresh();
    EXPECT_EQ (r.bar.subtitleText(), "USER");
    // Only the first word is compared, so the test does not depend on what follows "Init".
    EXPECT_EQ (r.bar.titleText().upToFirstOccurrenceOf (" ", false, false), "Init");
}

TEST (PresetBar, ALongSubtitleTakesThePanelBeforeItIsCut)
{
    BarRig r;
    // The factory row with the longest subtitle, in the default window's 426 px bar.
    int row = -1;
    juce::String longest;
    // Because the test is `>`, the first of several equally long subtitles is kept.
    for (int i = 0; i < r.rows(); ++i)
    {
        ASSERT_TRUE (r.p.applyPreset (i));
        if (r.bar.subtitleText().length() > longest.length())
        {
            longest = r.bar.subtitleText();
            row = i;
        }
    }
    // The search loop left the last row current, so the chosen row is applied again.
    ASSERT_TRUE (r.p.applyPreset (row));
    r.bar.refresh();
    ASSERT_EQ (r.bar.getWidth(), 426);

    // The subtitle's ink, in the accent, across the top of the panel: the whole text, squeezed a
    // little at most, not cut at the 24 px margins (112 px).
    const auto image = r.bar.createComponentSnapshot (r.bar.getLocalBounds(), true, 1.0f);
    const auto accent = EditorTestAccess::look (r.f.editor()).theme().accentColour();
    // With no accent pixel found, right stays at -1 and the span is negative, so the test fails.
    int left = 1000, right = -1;
    // Rows 2 to 16 and x 96 to 255 cover the top of the 160 px name panel, where the subtitle is
    // drawn.
    for (int y = 2; y < 17; ++y)
        for (int x = 96; x < 96 + 160; ++x)
            if (testpixels::distance (image.getPixelAt (x, y), accent) < 90)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }
    // The width the whole subtitle would take in the font `ui::text (10.0f, true)` returns.
    const float whole = ui::text (10.0f, true).getStringWidthFloat (longest);
    SCOPED_TRACE (longest);
    // The ink must span at least 85 % of that width, less 2 px of slack. Text cut at the 24 px
    // margins could not be wider than 112 px.
    EXPECT_GE ((float) (right - left + 1), 0.85f * whole - 2.0f);
    // The right edge must stay left of x 248, keeping the panel's last 8 px free.
    EXPECT_LT (right, 96 + 160 - 8) << "clear of the menu mark";
}

TEST (PresetBar, StepsWrapAndComeBackFromOutsideTheList)
{
    BarRig r;
    const int n = r.rows();

    // From a row of the list (by true modulo), and from -1 (a user file that went away).
    const struct { int from, dir, to; } cases[] = { { 1, 1, 2 }, { 0, -1, n - 1 }, { n - 1, 1, 0 }, { -1, 1, 0 }, { -1, -1, n - 1 } };
    for (const auto& c : cases)
    {
        if (c.from >= 0)
            ASSERT_TRUE (r.p.applyPreset (c.from));
        else
        {
            // A user preset saved under "User" lands in the library root. Deleting it and
            // rescanning leaves no matching row, which gives the -1 state.
            ASSERT_TRUE (r.bar.answerSave ("Gone", "User", {}));
            r.presets().getChildFile ("Gone.vlpreset").deleteFile();
            r.p.rescanUserPresets();
            ASSERT_EQ (r.index(), -1);
        }
        r.bar.step (c.dir);
        EXPECT_EQ (r.index(), c.to) << c.from << " " << c.dir;
        // The save set the saved key, so the bar has nothing unsaved to ask about.
        EXPECT_EQ (r.questions, 0) << "nothing unsaved, nothing asked";
    }
}

TEST (PresetBar, SaveWritesTheUserPresetAndSelectsIt)
{
    BarRig r;
    ASSERT_TRUE (r.p.applyPreset (3));
    // Theme and lock are set so the file can be checked for not carrying them.
    r.p.setTheme (4);
    r.p.setLock (QuillonAudioProcessor::lockLength, true);
    r.edit();
    // Every successful save below must raise this counter.
    const auto counter = r.p.stateCounter.load();

    // The dialog proposes the factory name with " (my)" in its category.
    r.bar.savePreset ({});
    ASSERT_EQ (r.nameDialogs, 1);
    juce::String factoryName, factoryCategory;
    {
        const auto lock = r.p.lockState();
        factoryName = r.p.presetList[3].name;
        factoryCategory = r.p.presetList[3].category;
    }
    // A factory row proposes its own name with " (my)" appended, in its own category.
    EXPECT_EQ (r.defaultName, factoryName + " (my)");
    EXPECT_EQ (r.defaultCategory, factoryCategory);

    // "User" and the empty category both map to the library root, but "user" in lower case gets
    // its own folder. The folder mapping is case-sensitive.
    const struct { juce::String category; juce::String folder; } cases[] = {
        { "Risers", "Risers" }, { "user", "user" }, { "User", "" }, { "", "" },
    };
    for (const auto& c : cases)
    {
        bool thenRan = false;
        // Leading and trailing spaces are trimmed, and the colon and question mark dropped, so "
        // Big: Riser? " becomes "Big Riser".
        ASSERT_TRUE (r.bar.answerSave ("  Big: Riser? ", c.category, [&] { thenRan = true; })) << c.category;
        const auto folder = c.folder.isEmpty() ? r.presets() : r.presets().getChildFile (c.folder);
        const auto file = folder.getChildFile ("Big Riser.vlpreset");
        ASSERT_TRUE (file.existsAsFile()) << c.category;
        EXPECT_TRUE (thenRan);

        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_FALSE (xml->hasAttribute ("theme"));
        EXPECT_FALSE (xml->hasAttribute ("locks"));
        EXPECT_EQ (xml->getStringAttribute ("presetName"), "Big Riser");
        // An empty category is written into the file as "User".
        EXPECT_EQ (xml->getStringAttribute ("presetCategory"), c.category.isEmpty() ? "User" : c.category);

        // The lock is held to the end of this iteration and is released before the next case.
        const auto lock = r.p.lockState();
        ASSERT_GE (r.p.presetIndex, 0);
        // The current row must point at the file just written; the paths are compared without
        // regard to case.
        EXPECT_TRUE (r.p.presetList[(size_t) r.p.presetIndex].file.getFullPathName().equalsIgnoreCase (file.getFullPathName()));
        // The saved key equal to the compare key is what clears the modified mark.
        EXPECT_EQ (r.p.savedKey, r.p.compareKey());
        EXPECT_FALSE (r.bar.isModified());
        EXPECT_GT (r.p.stateCounter.load(), counter);
        // Removed so the next case finds only its own file.
        file.deleteFile();
    }

    // A user row proposes itself, so Save overwrites it.
    ASSERT_TRUE (r.bar.answerSave ("Keeper", "Leads", {}));
    r.bar.savePreset ({});
    EXPECT_EQ (r.defaultName, "Keeper");
    EXPECT_EQ (r.defaultCategory, "Leads");

    // Names that cannot be a file write nothing, run nothing and keep the row.
    const int row = r.index();
    r.edit();
    // A name of spaces only, "..", and an empty name are each refused: no file, no callback, the
    // same row, and the mark kept.
    for (const juce::String name : { "   ", "..", "" })
    {
        bool thenRan = false;
        EXPECT_FALSE (r.bar.answerSave (name, "User", [&] { thenRan = true; })) << name;
        EXPECT_FALSE (thenRan);
        EXPECT_EQ (r.index(), row);
        EXPECT_TRUE (r.bar.isModified());
    }
}

TEST (PresetBar, UnsavedChangesAskBeforeAnyPresetChange)
{
    // The answer to "Save your changes?", then what the name dialog does after "Save".
    enum class Name { none, cancelled, saved, refused };
    const struct
    {
        const char* what;
        int answer;
        Name name;
        bool switched, stillModified, fileWritten;
    } cases[] = {
        { "cancel", 0, Name::none, false, true, false },
        { "don't save", 2, Name::none, true, false, false },
        { "save, dialog cancelled", 1, Name::cancelled, false, true, false },
        { "save, refused name", 1, Name::refused, false, true, false },
        { "save", 1, Name::saved, true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh rig per case, so the counters start at zero.
        BarRig r;
        ASSERT_TRUE (r.p.applyPreset (5));
        r.edit();
        ASSERT_TRUE (r.bar.isModified());

        // With an unsaved edit, a step only asks the question.
        r.bar.step (1);
        ASSERT_EQ (r.questions, 1);
        juce::String name;
        {
            const auto lock = r.p.lockState();
            name = r.p.presetList[5].name;
        }
        EXPECT_EQ (r.askedAbout, name);
        EXPECT_EQ (r.index(), 5) << "nothing moves before the answer";

        r.answer (c.answer);
        // Only the "save" answer (1) opens the name dialog.
        EXPECT_EQ (r.nameDialogs, c.answer == 1 ? 1 : 0);
        if (c.name == Name::saved)
            r.saveName ("Kept edit", "User");
        else if (c.name == Name::refused)
            r.saveName ("..", "User");

        const auto file = r.presets().getChildFile ("Kept edit.vlpreset");
        EXPECT_EQ (file.existsAsFile(), c.fileWritten);
        // After a real save, the step went ahead once the file had been written.
        if (c.name == Name::saved)
            EXPECT_NE (r.index(), 5) << "the step runs after the file was written";
        else
            EXPECT_EQ (r.index() != 5, c.switched);
        // Refreshed so `isModified` reflects the state after the reply.
        r.bar.refresh();
        EXPECT_EQ (r.bar.isModified(), c.stillModified);

        // A save that wrote nothing says so in the bar, and that the preset stayed.
        if (c.name == Name::refused)
            EXPECT_EQ (r.bar.statusText(), "Not saved: \".\" and \"..\" cannot be a preset name - the preset did not change");
        else
            EXPECT_EQ (r.bar.statusText(), "");

        if (c.stillModified)
        {
            const auto& theme = ui::themes[(size_t) Access::look (r.f.editor()).getThemeIndex()];
            // The modified look is the theme accent with alpha 0xD9.
            EXPECT_EQ (r.bar.saveButton.findColour (juce::TextButton::buttonColourId), theme.accentColour().withAlpha ((juce::uint8) 0xD9))
                << "SAVE keeps its modified look";
        }
    }
}

TEST (PresetBar, AReloadedEditShowsItsMarkAndAsksBeforeItIsDropped)
{
    // Edited, then saved by the host with the project.
    juce::MemoryBlock block;
    {
        // This rig is destroyed at the end of the block; only the state block outlives it.
        BarRig before;
        ASSERT_TRUE (before.p.applyPreset (5));
        before.edit();
        ASSERT_TRUE (before.bar.isModified());
        before.p.getStateInformation (block);
    }

    // The project opens again: a new instance restores the block, then its editor opens.
    BarRig r;
    r.p.setStateInformation (block.getData(), (int) block.getSize());
    // The tick lets the already open editor take in the restored state.
    r.f.tick();
    juce::String name;
    {
        const auto lock = r.p.lockState();
        name = r.p.presetList[5].name;
    }
    EXPECT_EQ (r.index(), 5);
    // The mark comes back after the restore, so the state block carries enough to tell the edit
    // apart from the factory row.
    EXPECT_EQ (r.bar.titleText(), name + " *");
    const auto& theme = ui::themes[(size_t) Access::look (r.f.editor()).getThemeIndex()];
    EXPECT_EQ (r.bar.saveButton.findColour (juce::TextButton::buttonColourId), theme.accentColour().withAlpha ((juce::uint8) 0xD9));

    // Every switch asks first; cancelled, nothing moves and the mark stays.
    for (const auto& change : std::vector<std::function<void()>> { [&] { r.bar.step (1); }, [&] { r.bar.step (-1); },
                                                                   [&] { r.bar.randomPreset(); },
                                                                   [&] { r.bar.handlePresetMenu (9); } })
    {
        const int asked = r.questions;
        change();
        ASSERT_EQ (r.questions, asked + 1);
        EXPECT_EQ (r.askedAbout, name);
        // Cancel (0) leaves the row and the mark as they were.
        r.answer (0);
        EXPECT_EQ (r.index(), 5);
        r.bar.refresh();
        EXPECT_TRUE (r.bar.isModified());
    }

    // "Don't save" switches, and the new preset is not marked.
    r.bar.step (1);
    // "Don't save" (2) lets the step go through, from row 5 to 6.
    r.answer (2);
    EXPECT_EQ (r.index(), 6);
    EXPECT_FALSE (r.bar.isModified());
}

TEST (PresetBar, NamesAndCategoriesAreMadeFileNamesWhenSaved)
{
    BarRig r;
    ASSERT_TRUE (r.p.applyPreset (5));
    r.edit();
    bool thenRan = false;
    // Slashes are dropped from both parts, so "Build 1/4" becomes "Build 14" and "Drums/Perc"
    // becomes the folder "DrumsPerc".
    ASSERT_TRUE (r.bar.answerSave ("Build 1/4", "Drums/Perc", [&] { thenRan = true; }));
    EXPECT_TRUE (thenRan);
    EXPECT_TRUE (r.presets().getChildFile ("DrumsPerc").getChildFile ("Build 14.vlpreset").existsAsFile());
    EXPECT_EQ (r.bar.titleText(), "Build 14");
    EXPECT_EQ (r.bar.subtitleText(), "MY PRESET  -  DRUMSPERC");
    EXPECT_EQ (r.bar.statusText(), "");
}

TEST (PresetBar, ASaveThatWritesNothingSaysWhyUntilTheNextChange)
{
    using Outcome = ql::PresetSaveResult::Outcome;
    const struct
    {
        Outcome outcome;
        const char* text;
    } texts[] {
        { Outcome::emptyName, "Not saved: the name has no letter a file name can hold" },
        { Outcome::nameNotAFileName, "Not saved: \".\" and \"..\" cannot be a preset name" },
        { Outcome::categoryNotAFolder, "Not saved: \".\" and \"..\" cannot be a category" },
        { Outcome::writeFailed, "Not saved: Music / Vellicor / Presets cannot be written" },
    };
    for (const auto& t : texts)
    {
        // Only the outcome is set; the texts depend on it and on the second argument alone.
        ql::PresetSaveResult result;
        result.outcome = t.outcome;
        EXPECT_EQ (ui::PresetBar::saveFailureText (result, false), t.text);
        // With true, the text also says the preset change that waited on the save did not happen.
        EXPECT_EQ (ui::PresetBar::saveFailureText (result, true), juce::String (t.text) + " - the preset did not change");
    }

    BarRig r;
    ASSERT_TRUE (r.p.applyPreset (5));
    r.edit();

    // A category that cannot be a folder: the bar says so in place of the name.
    EXPECT_FALSE (r.bar.answerSave ("Fine", "..", {}));
    EXPECT_EQ (r.bar.statusText(), "Not saved: \".\" and \"..\" cannot be a category");
    EXPECT_TRUE (r.bar.isModified());

    // A save that works takes it away; so does a preset change of the bar.
    ASSERT_TRUE (r.bar.answerSave ("Fine", "User", {}));
    EXPECT_EQ (r.bar.statusText(), "");
    r.edit();
    // An empty name fails again. A step answered with "don't save" then clears the status as well.
    EXPECT_FALSE (r.bar.answerSave ("", "User", {}));
    ASSERT_NE (r.bar.statusText(), "");
    r.bar.step (1);
    r.answer (2);
    EXPECT_EQ (r.bar.statusText(), "");

    // Left alone, it goes after a few seconds, and the name shows again where it was.
    r.bar.statusMs = 20;
    r.edit();
    EXPECT_FALSE (r.bar.answerSave ("..", "User", {}));
    ASSERT_NE (r.bar.statusText(), "");
    // The same 96 to 256 strip as the ink scan, in the coordinates of the bar's parent.
    const auto panel = r.bar.getBoundsInParent().withTrimmedLeft (96).withWidth (160);
    const auto withStatus = r.f.snapshot().getClippedImage (panel);
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return r.bar.statusText().isEmpty(); }));
    const auto withName = r.f.snapshot().getClippedImage (panel);
    // Counts the pixels that changed once the status went away; more than 200 means the name was
    // really painted back.
    int differing = 0;
    for (int y = 0; y < panel.getHeight(); ++y)
        for (int x = 0; x < panel.getWidth(); ++x)
            differing += withStatus.getPixelAt (x, y) != withName.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 200) << "the status is painted in place of the name";
}

TEST (PresetBar, RandomNeverPicksTheCurrentRowOrInit)
{
    BarRig r;
    ASSERT_TRUE (r.p.applyPreset (7));
    // Fixed seeds make each pick repeatable. A pick must be above 0 (Init is row 0), inside the
    // list, and not the current row 7.
    for (juce::int64 seed = 0; seed < 300; ++seed)
    {
        juce::Random random (seed);
        const int pick = r.bar.randomTarget (random);
        ASSERT_TRUE (pick > 0 && pick < r.rows() && pick != 7) << seed << " " << pick;
    }

    r.bar.randomButton.triggerClick();
    // A tick is needed because the click arrives asynchronously; the loop is then pumped until the
    // row changes.
    r.f.tick(); // the click is delivered asynchronously
    testaudio::pumpUntil ([&] { return r.index() != 7; });
    EXPECT_NE (r.index(), 7);
    EXPECT_NE (r.index(), 0);

    // With unsaved changes RND asks first.
    r.edit();
    const int before = r.index();
    r.bar.randomPreset();
    EXPECT_EQ (r.questions, 1);
    EXPECT_EQ (r.index(), before);
}

/** The items of a menu, one line each: "id text [x]" with submenus indented. */
juce::StringArray itemsOf (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators become "---", headers "# text", and items "id text", with " [x]" when ticked
        // and " (off)" when disabled. A submenu's lines follow its item, indented two more spaces.
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.isSectionHeader)
            lines.add (indent + "# " + item.text);
        else
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "")
                       + (item.isEnabled ? "" : " (off)"));
        if (item.subMenu != nullptr)
            lines.addArray (itemsOf (*item.subMenu, indent + "  "));
    }
    return lines;
}

TEST (PresetBar, PresetMenuListsCategoriesAndTheUsersOwn)
{
    BarRig r;
    const int other = r.rowWhere ([] (const auto& row) { return row.kind >= 0 && row.category != "Classic"; });
    juce::String category;
    {
        const auto lock = r.p.lockState();
        category = r.p.presetList[(size_t) other].category;
    }

    // Nothing of the user's own yet: MY PRESETS says so.
    auto lines = itemsOf (r.bar.buildPresetMenu());
    const int myPresets = lines.indexOf ("# MY PRESETS");
    ASSERT_GE (myPresets, 0);
    // With no user presets, a disabled placeholder item with ID -1 follows the header.
    EXPECT_EQ (lines[myPresets + 1], "-1 (none yet - SAVE makes one) (off)");

    // A user preset filed under a factory category appears there under MINE, and under MY
    // PRESETS in a submenu of that category; the "none yet" line is gone.
    r.presets().getChildFile (category).createDirectory();
    ASSERT_TRUE (r.p.applyPreset (other));
    ASSERT_TRUE (r.bar.answerSave ("Filed", category, {}));
    lines = itemsOf (r.bar.buildPresetMenu());
    // The row the save just made current.
    const int filed = r.index();

    // Menu IDs are the row plus one, so INIT, row 0, is item 1.
    EXPECT_EQ (lines[0], "1 INIT  (every line flat, no effect)");
    EXPECT_EQ (lines[1], "# PRESETS");
    // Category submenus carry ID 0 and are ticked while the current row lies inside them.
    const int categoryLine = lines.indexOf ("0 " + category + " [x]");
    ASSERT_GE (categoryLine, 0) << lines.joinIntoString ("\n");
    // The search starts at the category's line, so the MINE header found is the one inside that
    // submenu.
    const int mine = lines.indexOf ("  # MINE", false, categoryLine);
    ASSERT_GT (mine, categoryLine);
    EXPECT_EQ (lines[mine + 1], "  " + juce::String (filed + 1) + " Filed [x]");
    EXPECT_FALSE (lines.contains ("-1 (none yet - SAVE makes one) (off)"));
    // The same category is searched again after the MY PRESETS header, to find its copy there.
    const int ownLine = lines.indexOf ("0 " + category + " [x]", false, lines.indexOf ("# MY PRESETS"));
    ASSERT_GT (ownLine, lines.indexOf ("# MY PRESETS")) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[ownLine + 1], "  " + juce::String (filed + 1) + " Filed [x]");
    EXPECT_EQ (lines.strings.getLast(), "100002 Rescan my presets");

    // Factory items show their bars, Classic ones their name alone.
    const int classic = r.rowWhere ([] (const auto& row) { return row.kind >= 0 && row.category == "Classic"; });
    juce::String classicName;
    {
        const auto lock = r.p.lockState();
        classicName = r.p.presetList[(size_t) classic].name;
    }
    // A Classic item has no bar count, only its ID and name.
    EXPECT_TRUE (lines.contains ("  " + juce::String (classic + 1) + " " + classicName));

    // A category of the user's own gets a submenu under MY PRESETS; the factory category's
    // submenu there is ticked only while one of the user's presets in it is current.
    ASSERT_TRUE (r.bar.answerSave ("Own", "Zed", {}));
    lines = itemsOf (r.bar.buildPresetMenu());
    EXPECT_FALSE (lines.contains ("-1 (none yet - SAVE makes one) (off)"));
    EXPECT_GT (lines.indexOf ("0 Zed [x]"), lines.indexOf ("# MY PRESETS"));
    // Matched exactly, so the factory category's copy under MY PRESETS must now be unticked while
    // the current preset is in "Zed".
    EXPECT_GT (lines.indexOf ("0 " + category, false, lines.indexOf ("# MY PRESETS")), lines.indexOf ("# MY PRESETS"));

    // Results.
    r.bar.handlePresetMenu (2);
    EXPECT_EQ (r.index(), 1);
    r.bar.handlePresetMenu (ui::PresetBar::openFolder);
    ASSERT_TRUE (r.revealed.has_value());
    EXPECT_EQ (*r.revealed, r.presets());
    // When the reveal seam succeeds, no status is shown.
    EXPECT_EQ (r.bar.statusText(), "");

    // Without a file manager the bar says where the folder is.
    r.fileManager = false;
    r.bar.handlePresetMenu (ui::PresetBar::openFolder);
    EXPECT_EQ (r.bar.statusText(), "Your presets are in ~/Music/Vellicor/Presets");
    r.bar.handlePresetMenu (ui::PresetBar::savePresetItem);
    // The save item opens the name dialog straight away, without the unsaved-changes question.
    EXPECT_EQ (r.nameDialogs, 1);
    EXPECT_EQ (r.questions, 0) << "saving asks nothing first";
    // IDs 0 and -1, a dismissal and the placeholder, change nothing.
    for (int ignored : { 0, -1 })
    {
        r.bar.handlePresetMenu (ignored);
        EXPECT_EQ (r.index(), 1);
    }
    r.edit();
    // Item 4, row 3, asks first because of the edit, and the row stays at 1.
    r.bar.handlePresetMenu (4);
    EXPECT_EQ (r.questions, 1) << "a preset from the menu asks about unsaved changes";
    EXPECT_EQ (r.index(), 1);
}

TEST (PresetBar, LockMenuTogglesAndReopens)
{
    BarRig r;
    int told = 0;
    // The editor's own handler is kept and chained, so its reaction, such as the BUILD page's Lock
    // following, still runs.
    auto editorsOwn = r.bar.onLocks;
    r.bar.onLocks = [&]
    {
        ++told;
        editorsOwn();
    };
    // A copy of the six lock flags, taken under the state lock.
    const auto locks = [&]
    {
        const auto lock = r.p.lockState();
        return r.p.locks;
    };
    const auto lockColour = [&] { return r.bar.lockButton.findColour (juce::TextButton::buttonColourId); };
    const auto& theme = ui::themes[(size_t) Access::look (r.f.editor()).getThemeIndex()];
    // With no lock set, the button shows the panel colour.
    EXPECT_EQ (lockColour(), theme.panelColour());

    r.bar.showLocks();
    ASSERT_EQ (r.menus, 1);
    EXPECT_EQ (r.menuTarget, &r.bar.lockButton);

    // Lock item IDs are the flag index plus one, so item 3 toggles flag 2. Every answer other than
    // 0 reopens the menu.
    r.menuAnswer (3);
    EXPECT_TRUE (locks()[2]);
    EXPECT_EQ (r.menus, 2) << "opens again at once";
    EXPECT_EQ (told, 1);
    // Any lock that is set turns the button to the accent with alpha 0xD9.
    EXPECT_EQ (lockColour(), theme.accentColour().withAlpha ((juce::uint8) 0xD9));
    EXPECT_TRUE (itemsOf (r.bar.buildLockMenu()).contains ("3 Sounds (one-shots) [x]"));

    r.menuAnswer (1);
    EXPECT_TRUE (locks()[0]);
    EXPECT_TRUE (Access::lengthLock (r.f.editor()).getToggleState()) << "the BUILD page's Lock follows";
    r.menuAnswer (3);
    EXPECT_FALSE (locks()[2]);
    // "Unlock all" (item 100) clears all six flags.
    r.menuAnswer (ui::PresetBar::unlockAll);
    EXPECT_EQ (locks(), (std::array<bool, 6> {}));
    EXPECT_EQ (lockColour(), theme.panelColour());
    // One opening from `showLocks` plus one reopening for each of the four answers makes five.
    EXPECT_EQ (r.menus, 5);

    r.menuAnswer (0);
    EXPECT_EQ (r.menus, 5) << "a dismissal closes it";
    // Nothing is ticked here, because every flag was cleared just before.
    EXPECT_EQ (itemsOf (r.bar.buildLockMenu()),
               juce::StringArray ({ "# KEEP WHEN THE PRESET CHANGES", "1 Length", "2 Pattern + sequence", "3 Sounds (one-shots)",
                                    "4 Chops + tape stop", "5 Sidechain", "6 Reverb / echo / dynamics", "---", "100 Unlock all" }));
}

TEST (PresetBar, UndoRedoEnabledByTheLists)
{
    BarRig r;
    // The expected enabled state of Undo is read from the undo stack itself, not assumed.
    r.p.checkpoint();
    r.bar.refresh();
    bool undoable = false;
    {
        const auto lock = r.p.lockState();
        undoable = ! r.p.undoStack.empty();
    }
    EXPECT_EQ (r.bar.undoButton.isEnabled(), undoable);
    EXPECT_FALSE (r.bar.redoButton.isEnabled());

    int undos = 0, redos = 0;
    r.bar.onUndo = [&] { ++undos; };
    r.bar.onRedo = [&] { ++redos; };
    // Both buttons are forced on so the clicks reach the callbacks. Those clicks arrive
    // asynchronously, hence the pump.
    r.bar.undoButton.setEnabled (true);
    r.bar.redoButton.setEnabled (true);
    r.bar.undoButton.triggerClick();
    r.bar.redoButton.triggerClick();
    testaudio::pumpUntil ([&] { return undos == 1 && redos == 1; });
    EXPECT_EQ (undos, 1);
    EXPECT_EQ (redos, 1);
}
} // namespace
