// Saving into the user library never writes through a folder that leads out of it, names are
// cut to what the file system takes, and a settings file kept as a link is written through.

#include "outside/OutsideKit.h"

#include "processor/SafeFileWrite.h"
#include "state/SettingsFile.h"
#include "state/UserFolders.h"

#include <gtest/gtest.h>

namespace
{
using namespace outsidekit;
using Outcome = QuillonAudioProcessor::PresetSaveResult::Outcome;

struct LibraryWrites : Fixture
{
    juce::File outside() const { return home.home().getChildFile ("outside"); }

    void linkOut (const juce::File& link)
    {
        outside().createDirectory();
        hostile::linkTo (link, outside().getFullPathName().toRawUTF8());
    }

    /** Every way of saving; each must fail without writing anything. */
    void expectNothingSaved (const juce::String& category)
    {
        const auto listed = p.presetList.size();
        const auto key = p.savedKey;
        EXPECT_EQ (p.savePreset ("x", category).outcome, Outcome::writeFailed);
        EXPECT_EQ (p.presetList.size(), listed);
        EXPECT_EQ (p.savedKey, key);
        EXPECT_EQ (hostile::entriesIn (outside()), 0);
    }
};

TEST_F (LibraryWrites, NeverThroughAFolderThatLeadsOutOfTheLibrary)
{
    const auto presets = library().getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());

    // A category folder that is a link out.
    linkOut (presets.getChildFile ("Linked"));
    expectNothingSaved ("Linked");

    // The presets folder itself, and each part's folder.
    presets.deleteRecursively();
    linkOut (presets);
    expectNothingSaved ("User");
    expectNothingSaved ("Risers");

    p.paintChops (2, 5, 3, -1);
    for (const char* folder : { "Lines", "Patterns", "Chops", "Sidechain" })
        linkOut (library().getChildFile (folder));
    EXPECT_FALSE (p.saveLine (2, "x"));
    EXPECT_FALSE (p.savePattern ("x"));
    EXPECT_FALSE (p.saveChops ("x"));
    EXPECT_FALSE (p.saveShaper ("x"));
    EXPECT_EQ (hostile::entriesIn (outside()), 0);

    // Rendered builds.
    linkOut (library().getChildFile ("Bounces"));
    p.prepareToPlay (48000.0, 512);
    const auto bounce = p.renderBuild();
    EXPECT_EQ (bounce.failure, QuillonAudioProcessor::BounceResult::Failure::cannotWrite);
    EXPECT_EQ (hostile::entriesIn (outside()), 0);
}

TEST_F (LibraryWrites, LinksThatStayInsideAndALinkedLibraryAreWrittenThrough)
{
    // The whole library on another drive.
    const auto drive = home.home().getChildFile ("Drive").getChildFile ("Vellicor");
    ASSERT_TRUE (drive.createDirectory());
    library().getParentDirectory().createDirectory();
    hostile::linkTo (library(), drive.getFullPathName().toRawUTF8());

    const auto saved = p.savePreset ("On the drive", "User");
    ASSERT_TRUE (saved);
    EXPECT_TRUE (drive.getChildFile ("Presets").getChildFile ("On the drive.vlpreset").existsAsFile());
    EXPECT_EQ (p.getCurrentPresetName(), "On the drive"); // its row is the current one

    // A category folder that is a link to another folder inside the library.
    const auto real = drive.getChildFile ("Presets").getChildFile ("Real");
    ASSERT_TRUE (real.createDirectory());
    hostile::linkTo (drive.getChildFile ("Presets").getChildFile ("Alias"), real.getFullPathName().toRawUTF8());
    EXPECT_TRUE (p.savePreset ("Aliased", "Alias"));
    EXPECT_TRUE (real.getChildFile ("Aliased.vlpreset").existsAsFile());

    EXPECT_TRUE (p.saveLine (1, "line"));
    EXPECT_TRUE (drive.getChildFile ("Lines").getChildFile ("line.xml").existsAsFile());
}

TEST_F (LibraryWrites, NamesAreCutToWholeCharactersWithinTheFileSystemsBytes)
{
    const struct
    {
        juce::String name;
        int characters; // what is left of the name
    } cases[] {
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128), 123 },           // é: 2 bytes
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 100), 82 },        // €: 3 bytes
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 100), 61 },    // a 4-byte note
        { "a" + juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 100), 62 },
        { juce::String::repeatedString ("x", 300), 128 },                                          // cut by characters first
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.substring (0, 4));
        const auto saved = p.savePreset (c.name, "User");
        ASSERT_TRUE (saved);
        const auto fileName = saved.file.getFileName();
        EXPECT_LE (fileName.getNumBytesAsUTF8(), 255u);
        EXPECT_EQ (saved.file.getFileNameWithoutExtension().length(), c.characters);
        EXPECT_TRUE (c.name.startsWith (saved.file.getFileNameWithoutExtension()));
        EXPECT_EQ (p.getCurrentPresetName(), saved.file.getFileNameWithoutExtension());

        ASSERT_TRUE (p.saveLine (0, c.name));
        const auto lines = QuillonAudioProcessor::userParts ("Lines");
        ASSERT_EQ (lines.size(), 1);
        EXPECT_LE (lines[0].getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_TRUE (c.name.startsWith (lines[0].getFileNameWithoutExtension()));
        lines[0].deleteFile();
    }

    // A category is one folder name, cut the same way.
    const auto longCategory = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128);
    const auto inCategory = p.savePreset ("short", longCategory);
    ASSERT_TRUE (inCategory);
    EXPECT_LE (inCategory.file.getParentDirectory().getFileName().getNumBytesAsUTF8(), 255u);
}

//==============================================================================
TEST_F (LibraryWrites, ALinkedSettingsFileIsWrittenThroughToWhatItLeadsTo)
{
    const auto settings = home.home().getChildFile (".config").getChildFile ("Vellicor").getChildFile ("settings.xml");
    const auto dotfile = home.home().getChildFile ("dotfiles").getChildFile ("vellicor.xml");
    dotfile.getParentDirectory().createDirectory();
    ASSERT_TRUE (dotfile.replaceWithText ("<QuillonSettings mine=\"kept\"/>"));
    hostile::linkTo (settings, dotfile.getFullPathName().toRawUTF8());

    const auto samples = home.home().getChildFile ("samples");
    ASSERT_TRUE (samples.createDirectory());
    ql::rememberSampleFolder (samples.getFullPathName());
    ql::rememberRecentSample ("/x/kick.wav");

    EXPECT_TRUE (settings.isSymbolicLink());
    const auto written = juce::parseXML (dotfile);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("mine"), "kept");
    EXPECT_EQ (written->getStringAttribute ("recent"), "/x/kick.wav");
    EXPECT_EQ (ql::sampleFolder(), samples);

    // What it leads to does not parse: that file is kept aside beside it, and written anew.
    ASSERT_TRUE (dotfile.replaceWithText ("<QuillonSettings"));
    ql::rememberRecentSample ("/x/snare.wav");
    EXPECT_TRUE (settings.isSymbolicLink());
    EXPECT_EQ (juce::File (dotfile.getFullPathName() + ".bad").loadFileAsString(), "<QuillonSettings");
    EXPECT_EQ (ql::recentSamples(), juce::StringArray ("/x/snare.wav"));

    // A link that leads nowhere is moved aside itself, and a regular file written in its place.
    ::unlink (settings.getFullPathName().toRawUTF8());
    hostile::linkTo (settings, home.home().getChildFile ("nowhere.xml").getFullPathName().toRawUTF8());
    ql::rememberRecentSample ("/x/hat.wav");
    EXPECT_EQ (SafeFileWrite::kindOf (settings, false), SafeFileWrite::PathKind::regular);
    EXPECT_TRUE (juce::File (settings.getFullPathName() + ".bad").isSymbolicLink());
    EXPECT_FALSE (home.home().getChildFile ("nowhere.xml").exists());
}
} // namespace
