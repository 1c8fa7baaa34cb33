// The slot menu, the choosers behind their seam, files dropped on the strip, and PAD.

#include "SlotsKit.h"

#include "engine/sounds/Builtins.h"
#include "state/SettingsFile.h"

namespace
{
using Strip = ui::SampleSlots;
using slotskit::Access;

struct Item
{
    juce::String text;
    int id = 0;
    bool enabled = true;
    bool header = false;
    std::vector<Item> sub;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        Item item { i.text, i.itemID, i.isEnabled, i.isSectionHeader, {} };
        if (i.subMenu != nullptr)
            item.sub = itemsOf (*i.subMenu);
        items.push_back (std::move (item));
    }
    return items;
}

const Item* find (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

const Item* findId (const std::vector<Item>& items, int id)
{
    for (const auto& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

TEST (SlotLibrary, MenuListsTheBuiltinsByCategoryAndTheUsersLibrary)
{
    slotskit::StripFixture s;
    s.processor().setSlotSample (0, nullptr, {});
    const auto menu = s.strip.buildLibraryMenu (0);
    const auto items = itemsOf (menu.menu);

    ASSERT_FALSE (items.empty());
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "Vellicor sounds (107)");

    const std::pair<const char*, int> categories[] { { "Snares", 20 }, { "Claps", 15 }, { "Drums", 18 }, { "Synth", 13 },
                                                     { "Vox", 22 },    { "FX", 9 },     { "Keys", 10 } };
    int total = 0;
    for (size_t k = 0; k < std::size (categories); ++k)
    {
        const auto& item = items[k + 1];
        EXPECT_EQ (item.text, categories[k].first);
        EXPECT_EQ ((int) item.sub.size(), categories[k].second) << item.text;
        int last = -1;
        for (const auto& sound : item.sub)
        {
            const int n = sound.id - Strip::firstBuiltinItem;
            EXPECT_GT (n, last); // in id order
            EXPECT_EQ (sound.text, ql::builtinDisplayName (n));
            EXPECT_EQ (juce::String (ql::defs[(size_t) n].category), item.text);
            last = n;
        }
        total += (int) item.sub.size();
    }
    EXPECT_EQ (total, 107);

    // An empty slot, the only one in use, with no folder and no recent files.
    EXPECT_NE (find (items, "Browse my samples..."), nullptr);
    EXPECT_NE (find (items, "Set my library folder..."), nullptr);
    EXPECT_EQ (find (items, "Recent"), nullptr);
    EXPECT_FALSE (findId (items, Strip::emptySlotItem)->enabled);
    EXPECT_FALSE (findId (items, Strip::removeLayerItem)->enabled);
    EXPECT_TRUE (findId (items, Strip::loadFileItem)->enabled);

    // A slot with a sound can be emptied and removed.
    s.processor().loadBuiltin (0, 5);
    const auto full = itemsOf (s.strip.buildLibraryMenu (0).menu);
    EXPECT_TRUE (findId (full, Strip::emptySlotItem)->enabled);
    EXPECT_TRUE (findId (full, Strip::removeLayerItem)->enabled);
}

TEST (SlotLibrary, AnswersLoadEmptyAndRemoveForTheSlotTheMenuWasBuiltFor)
{
    slotskit::StripFixture s;

    s.strip.libraryChosen (Strip::firstBuiltinItem + 42, 1, {}, {});
    EXPECT_EQ (s.source (1), "builtin:42");
    EXPECT_EQ (s.used(), 2);

    // Ids past the built-ins, and a dismissed menu, change nothing.
    for (int id : { Strip::firstBuiltinItem + 107, 999, 0, -1, 6 })
        s.strip.libraryChosen (id, 1, {}, {});
    EXPECT_EQ (s.source (1), "builtin:42");

    // Emptying slot 0 while slot 2 holds a sound keeps three in use.
    s.processor().loadBuiltin (2, 7);
    s.strip.libraryChosen (Strip::emptySlotItem, 0, {}, {});
    EXPECT_EQ (s.source (0), "");
    EXPECT_EQ (s.used(), 3);

    // Emptying the highest filled slot lowers the count and pulls the selection down.
    s.select (2);
    s.strip.libraryChosen (Strip::emptySlotItem, 2, {}, {});
    EXPECT_EQ (s.used(), 2);
    EXPECT_EQ (s.selected(), 1);

    s.strip.libraryChosen (Strip::removeLayerItem, 0, {}, {});
    EXPECT_EQ (s.source (0), "builtin:42");
    EXPECT_EQ (s.used(), 1);

    // Empty for a slot outside 0..4 does nothing.
    s.strip.libraryChosen (Strip::emptySlotItem, 5, {}, {});
    EXPECT_EQ (s.source (0), "builtin:42");
}

TEST (SlotLibrary, RecentFilesLoadFromTheListTheMenuWasBuiltWith)
{
    slotskit::StripFixture s;
    slotskit::TempFolder dir;
    const auto kick = slotskit::writeWav (dir / "Kick One.wav");
    ASSERT_TRUE (s.processor().loadSample (3, kick));
    s.processor().setSlotSample (3, nullptr, {});

    const auto menu = s.strip.buildLibraryMenu (0);
    const auto items = itemsOf (menu.menu);
    const auto* recent = find (items, "Recent");
    ASSERT_NE (recent, nullptr);
    ASSERT_EQ (recent->sub.size(), 1u);
    EXPECT_EQ (recent->sub[0].text, "Kick One");
    EXPECT_EQ (recent->sub[0].id, Strip::firstRecentItem);

    // The list changes after the menu was built: the answer still acts on the old one.
    ql::saveSettings (juce::XmlElement ("QuillonSettings"));
    s.strip.libraryChosen (Strip::firstRecentItem, menu.slot, menu.recent, menu.folder);
    EXPECT_EQ (s.source (0), "file:" + kick.getFullPathName());
    EXPECT_TRUE (s.soundsLocked());

    // An entry beyond the list, or a file that has gone, loads nothing and leaves the lock alone.
    s.processor().setLock (QuillonAudioProcessor::lockSounds, false);
    s.strip.libraryChosen (Strip::firstRecentItem + 5, 0, menu.recent, {});
    kick.deleteFile();
    s.strip.libraryChosen (Strip::firstRecentItem, 0, menu.recent, {});
    EXPECT_EQ (s.source (0), "file:" + kick.getFullPathName());
    EXPECT_FALSE (s.soundsLocked());
}

TEST (SlotLibrary, FolderChoiceIsRememberedAndOpensTheFileChooserInIt)
{
    slotskit::StripFixture s;
    slotskit::TempFolder dir;
    juce::OggVorbisAudioFormat ogg;
    const auto vocal = slotskit::writeTone (dir / "Vocal Hit.ogg", ogg, 16, 0.5);

    std::vector<Strip::ChooserRequest> requests;
    std::function<void (const juce::File&)> answer;
    s.strip.openChooser = [&] (const Strip::ChooserRequest& r, std::function<void (const juce::File&)> onChosen)
    {
        requests.push_back (r);
        answer = std::move (onChosen);
    };

    // Cancelling the folder chooser changes nothing.
    s.strip.libraryChosen (Strip::libraryFolderItem, 0, {}, {});
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Your sample folder");
    EXPECT_TRUE (requests[0].folders);
    answer ({});
    EXPECT_EQ (requests.size(), 1u);
    EXPECT_EQ (ql::sampleFolder(), juce::File());

    // A folder is remembered and the file chooser opens in it at once.
    s.strip.libraryChosen (Strip::libraryFolderItem, 0, {}, {});
    answer (dir.folder);
    EXPECT_EQ (ql::sampleFolder(), dir.folder);
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[2].title, "Choose a one-shot");
    EXPECT_EQ (requests[2].startFolder, dir.folder);
    EXPECT_FALSE (requests[2].folders);
    EXPECT_EQ (requests[2].patterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg");

    // The Ogg file chosen there loads and locks the sounds.
    answer (vocal);
    EXPECT_EQ (s.source (0), "file:" + vocal.getFullPathName());
    EXPECT_TRUE (s.soundsLocked());
    EXPECT_EQ (Access::sampleName (s.strip), "Vocal Hit");

    const auto items = itemsOf (s.strip.buildLibraryMenu (0).menu);
    EXPECT_NE (find (items, "Browse " + dir.folder.getFileName() + "..."), nullptr);
    EXPECT_NE (find (items, "Change my library folder..."), nullptr);

    // "Browse" opens at the folder; "Load a file..." at the sample folder too.
    s.strip.libraryChosen (Strip::browseItem, 0, {}, dir.folder);
    EXPECT_EQ (requests.back().startFolder, dir.folder);
    s.strip.libraryChosen (Strip::loadFileItem, 0, {}, {});
    EXPECT_EQ (requests.back().startFolder, dir.folder);

    // A chooser answer that is no audio file keeps the slot.
    answer (dir / "missing.wav");
    answer (dir.folder);
    EXPECT_EQ (s.source (0), "file:" + vocal.getFullPathName());
}

TEST (SlotLibrary, DroppedFilesFillSlotsFromTheTabTheyLandOn)
{
    using Files = juce::StringArray;
    slotskit::TempFolder dir;
    std::vector<juce::File> wavs;
    for (auto* name : { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav" })
        wavs.push_back (slotskit::writeWav (dir / name));
    const auto broken = dir / "broken.wav";
    broken.replaceWithText ("RIFF not really");
    const auto midi = dir / "beat.mid";
    midi.replaceWithText ("MThd");
    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };

    {
        slotskit::StripFixture s;
        EXPECT_FALSE (s.strip.isInterestedInFileDrag (Files { path (midi), "/x/y.MIDI" }));
        EXPECT_TRUE (s.strip.isInterestedInFileDrag (Files { path (midi), path (wavs[0]) }));
        EXPECT_TRUE (s.strip.isInterestedInFileDrag (Files { "/x/y.mid.wav" }));

        s.strip.fileDragEnter ({}, 0, 0);
        EXPECT_TRUE (Access::dragOver (s.strip));
        s.strip.fileDragExit ({});
        EXPECT_FALSE (Access::dragOver (s.strip));

        // Three files on the second tab: slots 1, 2 and 3, which come into use.
        const auto at = s.cell (1);
        s.strip.filesDropped (Files { path (wavs[0]), path (wavs[1]), path (wavs[2]) }, (int) at.x, (int) at.y);
        EXPECT_EQ (s.source (0), "builtin:0");
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ (s.source (k), "file:" + path (wavs[(size_t) k - 1]));
        EXPECT_EQ (s.used(), 4);
        EXPECT_TRUE (s.soundsLocked());
    }
    {
        // Six on the first tab: five slots filled, the sixth ignored.
        slotskit::StripFixture s;
        Files six;
        for (const auto& f : wavs)
            six.add (path (f));
        const auto at = s.cell (0);
        s.strip.filesDropped (six, (int) at.x, (int) at.y);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (s.source (k), "file:" + path (wavs[(size_t) k]));
        EXPECT_EQ (s.used(), 5);
    }
    {
        // A broken file, then a MIDI file, then a good one: the good one takes the aimed-at slot.
        // Off the tabs, the drop aims at the selected slot.
        slotskit::StripFixture s;
        s.strip.filesDropped (Files { path (broken), path (midi), path (wavs[4]) }, 100, 80);
        EXPECT_EQ (s.source (0), "file:" + path (wavs[4]));
        EXPECT_EQ (s.used(), 1);
    }
    {
        // Nothing that loads: the slot and the lock stay.
        slotskit::StripFixture s;
        s.strip.filesDropped (Files { path (broken), "relative/name.wav", "" }, 100, 80);
        EXPECT_EQ (s.source (0), "builtin:0");
        EXPECT_FALSE (s.soundsLocked());
    }
}

TEST (SlotLibrary, PadLoopsTheSelectedSlotAndHoldsOneLongHit)
{
    slotskit::StripFixture s;
    s.processor().loadBuiltin (1, 3);
    s.select (1);

    for (int pass = 0; pass < 2; ++pass) // a second PAD with Loop already on still sets the hit
    {
        s.processor().setHits ({ ql::Hit {}, ql::Hit { 1.0 } });
        Access::padButton (s.strip).triggerClick();
        testaudio::pumpUntil ([&] { return s.processor().getHits().size() == 1; });

        EXPECT_GT (s.processor().apvts.getRawParameterValue ("s1Loop")->load(), 0.5f);
        EXPECT_LT (s.processor().apvts.getRawParameterValue ("s0Loop")->load(), 0.5f);
        const auto hits = s.processor().getHits();
        ASSERT_EQ (hits.size(), 1u);
        EXPECT_EQ (hits[0].time, 0.0);
        const auto s2 = s.processor().makeSettings();
        EXPECT_NEAR (hits[0].duration, 4.0 * s2.bars - s2.dropGap, 1e-9);
    }
}

TEST (SlotLibrary, PrevAndNextStepTheSelectedSlotsSound)
{
    slotskit::StripFixture s;
    Access::nextButton (s.strip).triggerClick();
    testaudio::pumpUntil ([&] { return s.source (0) != "builtin:0"; });
    EXPECT_EQ (s.source (0), "builtin:1");
    Access::prevButton (s.strip).triggerClick();
    Access::prevButton (s.strip).triggerClick();
    testaudio::pumpUntil ([&] { return s.source (0) == "builtin:106"; });
    EXPECT_EQ (s.source (0), "builtin:106");
}
} // namespace
