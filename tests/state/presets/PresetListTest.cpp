// The preset list: Init and the factory rows, a user library scanned by category, the current row
// across rescans, and saving preset files with the names a user may type.

#include "support/ProcessorTestAccess.h"
#include "PresetKit.h"

#include "state/FactoryPresets.h"

#include <sys/stat.h>

#include <climits>

using namespace presetkit;

namespace
{
using Outcome = QuillonAudioProcessor::PresetSaveResult::Outcome;

struct PresetList : PresetFixture
{
};

TEST_F (PresetList, EmptyLibraryGivesInitAndTheFactoryRows)
{
    ASSERT_EQ (p.presetList.size(), (size_t) firstUserRow);
    EXPECT_EQ (p.presetList[0].name, "INIT");
    EXPECT_EQ (p.presetList[0].category, "Init");
    EXPECT_EQ (p.presetList[0].kind, QuillonAudioProcessor::initPresetKind);

    for (int i = 0; i < factoryRows; ++i)
    {
        const auto& row = p.presetList[(size_t) i + 1];
        ASSERT_EQ (row.kind, i);
        EXPECT_EQ (row.name, ql::presets()[(size_t) i].name);
        EXPECT_EQ (row.category, ql::presets()[(size_t) i].category);
        EXPECT_EQ (row.file, juce::File());
    }
    EXPECT_EQ (p.presetList[117].name, "3-3-2 Octave Hook Rise");

    // Looking for presets writes nothing into the user's folders.
    EXPECT_FALSE (folder().exists());

    EXPECT_EQ (p.getCurrentPresetName(), "Classic Snare Roll");
    for (const auto& [index, name] : std::vector<std::pair<int, const char*>> {
             { 0, "INIT" }, { -1, "Init" }, { firstUserRow, "Init" }, { 9999, "Init" }, { INT_MIN, "Init" } })
    {
        ProcessorTestAccess::model (p).presetIndex = index;
        EXPECT_EQ (p.getCurrentPresetName(), name) << index;
    }
}

TEST_F (PresetList, ScansPresetFilesDirectlyInTheFolderAndOneLevelOfCategories)
{
    const auto root = folder();
    for (const auto* path : { "b.vlpreset", "A.VLPRESET", "c.txt", "broken.vlpreset", "Risers/x.vlpreset",
                              "Risers/Big/deep.vlpreset", "bass/z.vlpreset", "Bass2/Y.vlpreset", "Risers/notes.xml" })
        writeFile (root.getChildFile (path), juce::String (path) == "broken.vlpreset" ? "not xml" : "<Quillon/>");
    root.getChildFile ("Empty").createDirectory();
    root.getChildFile ("folder.vlpreset").createDirectory(); // a folder, not a preset
    ASSERT_EQ (::mkfifo (root.getChildFile ("pipe.vlpreset").getFullPathName().toRawUTF8(), 0600), 0);

    p.rescanUserPresets();

    // Files by path ignoring case; then each subfolder's, the folders also by path ignoring case.
    EXPECT_EQ (userRows (p), (std::vector<std::string> { "User/A", "User/b", "User/broken", "User/pipe", "bass/z",
                                                         "Bass2/Y", "Risers/x" }));
    ASSERT_EQ (p.presetList.size(), (size_t) firstUserRow + 7);
    EXPECT_EQ (p.presetList[firstUserRow].file, root.getChildFile ("A.VLPRESET"));
    EXPECT_EQ (p.presetList[firstUserRow + 6].file, root.getChildFile ("Risers/x.vlpreset"));
    EXPECT_EQ (p.presetList[firstUserRow].kind, QuillonAudioProcessor::userPresetKind);
    EXPECT_EQ (p.presetList[1].kind, 0); // the factory rows do not move
}

TEST_F (PresetList, CurrentRowFollowsItsFileAcrossRescans)
{
    const auto root = folder();
    const auto mine = writeFile (root.getChildFile ("m.vlpreset"), "<Quillon/>");
    const auto twin = writeFile (root.getChildFile ("User/m.vlpreset"), "<Quillon/>"); // same name and category
    p.rescanUserPresets();

    // Factory and Init rows keep their numbers; an index beyond the list goes to its last row.
    ProcessorTestAccess::model (p).presetIndex = 17;
    p.rescanUserPresets();
    EXPECT_EQ (p.presetIndex, 17);
    ProcessorTestAccess::model (p).presetIndex = 9999;
    p.rescanUserPresets();
    EXPECT_EQ (p.presetIndex, (int) p.presetList.size() - 1);

    // A user row stays on its own file, not on another of the same name and category, and moves
    // with it when files sort in before it.
    ProcessorTestAccess::model (p).presetIndex = rowOfFile (p, mine);
    ASSERT_EQ (p.presetIndex, firstUserRow);
    writeFile (root.getChildFile ("a.vlpreset"), "<Quillon/>");
    p.rescanUserPresets();
    EXPECT_EQ (p.presetIndex, firstUserRow + 1);
    EXPECT_EQ (p.presetList[(size_t) p.presetIndex].file, mine);
    EXPECT_EQ (rowOfFile (p, twin), firstUserRow + 2);

    // Its file gone, no row is current rather than whichever preset now has its number.
    ASSERT_TRUE (mine.deleteFile());
    p.rescanUserPresets();
    EXPECT_EQ (p.presetIndex, -1);
    EXPECT_EQ (p.getCurrentPresetName(), "Init");
    p.rescanUserPresets();
    EXPECT_EQ (p.presetIndex, -1);
}

TEST_F (PresetList, SavingPlacesTheFileByNameAndCategory)
{
    const auto root = folder();
    const struct
    {
        const char* name;
        const char* category;
        const char* path;            // inside the presets folder
        const char* listedCategory;
    } cases[] {
        { "Riser One", "", "Riser One.vlpreset", "User" },
        { "  Blank Edges \t", "User", "Blank Edges.vlpreset", "User" },
        { "Blanks", "   ", "Blanks.vlpreset", "User" },
        { "Lower", "user", "user/Lower.vlpreset", "user" },
        { "x", " Risers ", "Risers/x.vlpreset", "Risers" },
        { "a:b?c*", "Big<Room>", "BigRoom/abc.vlpreset", "BigRoom" },
        { "~home", "~", "~/~home.vlpreset", "~" }, // names, never paths from the home folder
        { "...", "..a", "..a/....vlpreset", "..a" },
        // Separators are dropped like every other character a file name cannot hold.
        { "Build 1/4", "Drums/Perc", "DrumsPerc/Build 14.vlpreset", "DrumsPerc" },
        { "../escape", "", "..escape.vlpreset", "User" },
        { "a\\b", "/tmp", "tmp/ab.vlpreset", "tmp" },
        { "Up", "../Music", "..Music/Up.vlpreset", "..Music" },
        { "Trailing /", "Us/er", "Trailing.vlpreset", "User" },
    };

    float reverb = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int counter = p.stateCounter.load();
        setParam (p, "reverb", reverb += 0.05f); // a change, so the save has something to mark as saved
        ASSERT_FALSE (p.savedKey == p.compareKey());

        const auto saved = p.savePreset (c.name, c.category);
        ASSERT_TRUE (saved);
        const juce::File expected (root.getFullPathName() + "/" + c.path); // "~" is no home folder here
        EXPECT_EQ (saved.file, expected);
        EXPECT_TRUE (expected.existsAsFile());

        ASSERT_GE (p.presetIndex, firstUserRow);
        const auto& row = p.presetList[(size_t) p.presetIndex];
        EXPECT_EQ (row.file, expected);
        EXPECT_EQ (row.category, c.listedCategory);
        EXPECT_EQ (row.name, expected.getFileNameWithoutExtension());
        EXPECT_TRUE (p.savedKey == p.compareKey());
        EXPECT_EQ (p.stateCounter.load(), counter + 1);

        // The preset-file form of the state: no theme or locks, the name and category as given.
        const auto doc = juce::parseXML (expected);
        ASSERT_NE (doc, nullptr);
        EXPECT_EQ (doc->getTagName(), "Quillon");
        EXPECT_FALSE (doc->hasAttribute ("theme"));
        EXPECT_FALSE (doc->hasAttribute ("locks"));
        EXPECT_EQ (doc->getStringAttribute ("presetName"), row.name);
        EXPECT_EQ (doc->getStringAttribute ("presetCategory"), juce::String (c.category).isEmpty() ? "User" : c.category);
        EXPECT_TRUE (expected.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    }

    // Nothing was written anywhere else, and no temporary file was left behind.
    const auto everything = home.home().findChildFiles (juce::File::findFiles, true, "*");
    EXPECT_EQ (everything.size(), (int) std::size (cases));
    for (const auto& file : everything)
        EXPECT_TRUE (file.isAChildOf (root)) << file.getFullPathName();
}

TEST_F (PresetList, SavingTwiceReplacesTheFile)
{
    setParam (p, "reverb", 0.2f);
    const auto first = p.savePreset ("Twice", "Cat");
    setParam (p, "reverb", 0.7f);
    const auto second = p.savePreset ("Twice", "Cat");
    ASSERT_TRUE (first && second);
    EXPECT_EQ (first.file, second.file);
    EXPECT_EQ (userRows (p), (std::vector<std::string> { "Cat/Twice" }));
    EXPECT_EQ (juce::parseXML (second.file)->getChildByAttribute ("id", "reverb")->getDoubleAttribute ("value"), 0.7f);
}

TEST_F (PresetList, NamesThatCannotBeOneFileNameAreRefusedWithNothingChanged)
{
    const auto root = folder();
    writeFile (root.getChildFile ("Blocked"), "a file where a category folder would go");
    writeFile (root.getChildFile ("Taken.vlpreset/inside"), "a folder where the file would go");
    p.rescanUserPresets();
    setParam (p, "reverb", 0.4f);

    const struct
    {
        const char* name;
        const char* category;
        Outcome outcome;
    } cases[] {
        { "..", "", Outcome::nameNotAFileName },
        { "./.", "", Outcome::nameNotAFileName }, // ".." once made legal
        { " . ", "", Outcome::nameNotAFileName },
        { ".:.", "", Outcome::nameNotAFileName }, // ".." once made legal
        { "", "", Outcome::emptyName },
        { " \t ", "User", Outcome::emptyName },
        { "?*:", "User", Outcome::emptyName },
        { "/", "User", Outcome::emptyName },
        { "ok", "..", Outcome::categoryNotAFolder },
        { "ok", "/../", Outcome::categoryNotAFolder },
        { "ok", ".", Outcome::categoryNotAFolder },
        { "ok", "..:", Outcome::categoryNotAFolder },
        { "ok", "Blocked", Outcome::writeFailed },
        { "Taken", "User", Outcome::writeFailed },
    };

    const auto list = userRows (p);
    const int index = p.presetIndex;
    const auto key = p.savedKey;
    const int counter = p.stateCounter.load();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " in " + c.category);
        const auto result = p.savePreset (c.name, c.category);
        EXPECT_FALSE (result);
        EXPECT_EQ (result.outcome, c.outcome);
        EXPECT_EQ (userRows (p), list);
        EXPECT_EQ (p.presetIndex, index);
        EXPECT_TRUE (p.savedKey == key);
        EXPECT_EQ (p.stateCounter.load(), counter);
    }

    EXPECT_TRUE (root.getChildFile ("Taken.vlpreset").isDirectory());
    const auto everything = home.home().findChildFiles (juce::File::findFiles, true, "*");
    EXPECT_EQ (everything.size(), 2); // the file named Blocked and the one in Taken.vlpreset
}
} // namespace
