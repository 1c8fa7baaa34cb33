// Saved parts of the user library: lines, patterns, chops and sidechain shapes written and read
// back, file names made legal, the folder listing, part files written by hand in the forms the
// reading rules name, and bad files and failed writes that change nothing. HOME points at a
// temporary folder.

#include "support/ProcessorTestAccess.h"
#include "processor/model/ModelTestKit.h"
#include "support/TempHome.h"

#include "processor/PluginProcessor.h"
#include "state/UserFolders.h"

#include <gtest/gtest.h>

namespace
{
using modelkit::param;
using modelkit::setParam;
using Edition = QuillonAudioProcessor::Edition;

// Each test gets a fresh TempHome, so the user library lives under a temporary HOME; p is the
// instrument-edition processor the tests save from or load into.
struct SavedParts : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor p { Edition::instrument };

    // Joins a library subfolder, made on first use by userFolder, with a file name; the file
    // itself is not created.
    static juce::File part (const char* folder, const juce::String& fileName)
    {
        return QuillonAudioProcessor::userFolder (folder).getChildFile (fileName);
    }

    /** A part file written by hand. */
    static juce::File handWritten (const char* folder, const char* name, const juce::String& text)
    {
        // EXPECT_TRUE rather than ASSERT_TRUE because the helper returns a value; a failed write
        // is reported and the file is still returned.
        auto file = part (folder, name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Builds n copies of v joined by commas, e.g. flat (3, "0.5") gives "0.5,0.5,0.5", so shape
    // bands of an exact length can be written.
    static juce::String flat (int n, const char* v)
    {
        juce::StringArray values;
        for (int i = 0; i < n; ++i)
            values.add (v);
        return values.joinIntoString (",");
    }

    // Reads one point of p's lane curve.
    float point (int lane, int i) const { return p.laneCurve[(size_t) lane][(size_t) i].load(); }
};

TEST_F (SavedParts, EachKindComesBackIntoAnotherInstance)
{
    // Every kind is saved from p and loaded into a second instance q; the line goes from the
    // reverb lane into the delay lane, so a line part is not tied to the lane it came from.
    p.applyLaneShape (ql::laneReverb, 5);
    setParam (p, "length", 2.0f);
    setParam (p, "pattern", 7.0f);
    p.setHits ({ modelkit::hitAt (0.0), modelkit::hitAt (2.5, 1.0), modelkit::hitAt (9.0) });
    p.applySeqPattern (3);
    p.paintChops (2, 5, 3, -1);
    setParam (p, "tapeStop", 2.0f);
    // Band 2 falls from 1 at point 0 to 0 at point 255, so point 64 should read 1 - 64/255, about
    // 0.749, after the round trip.
    for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
        ProcessorTestAccess::model (p).shaperCurve[2][i] = 1.0f - (float) i / 255.0f;
    setParam (p, "scDepth2", 0.4f);
    setParam (p, "scMulti", 1.0f);
    setParam (p, "scLen", 5.0f);
    setParam (p, "bandLow", 220.0f);
    setParam (p, "bandHigh", 4000.0f);

    ASSERT_TRUE (p.saveLine (ql::laneReverb, "Wave"));
    ASSERT_TRUE (p.savePattern ("Groove"));
    ASSERT_TRUE (p.saveChops ("Cuts"));
    ASSERT_TRUE (p.saveShaper ("Pump"));

    QuillonAudioProcessor q (Edition::instrument);
    ASSERT_TRUE (q.loadLinePart (ql::laneDelay, part ("Lines", "Wave.xml")));
    ASSERT_TRUE (q.loadPatternPart (part ("Patterns", "Groove.xml")));
    ASSERT_TRUE (q.loadChopPart (part ("Chops", "Cuts.xml")));
    ASSERT_TRUE (q.loadShapePart (part ("Sidechain", "Pump.xml")));

    // Every 37th point is checked within 5e-4, half the step of the three decimals a line value is
    // written with.
    for (int i = 0; i < ql::laneResolution; i += 37)
        ASSERT_NEAR (q.laneCurve[ql::laneDelay][(size_t) i].load(), point (ql::laneReverb, i), 5e-4f);
    EXPECT_TRUE (q.laneDrawn[ql::laneDelay].load());
    // A loaded line counts as hand-drawn and selects no preset shape.
    EXPECT_EQ (q.laneShape[ql::laneDelay], -1);

    EXPECT_EQ (param (q, "pattern"), 7.0f);
    EXPECT_EQ (param (q, "length"), 2.0f);
    modelkit::expectTimes (modelkit::timesOf (q.getHits()), { 0.0, 2.5, 9.0 });
    EXPECT_DOUBLE_EQ (q.getHits()[1].duration, 1.0);
    for (size_t k = 0; k < q.seqSteps.size(); ++k)
        EXPECT_EQ (q.seqSteps[k].load(), p.seqSteps[k].load()) << k;
    // The loaded steps form no numbered pattern, so seqPatternIndex is -1, and the sequencer is
    // expected on.
    EXPECT_EQ (q.seqPatternIndex, -1);
    EXPECT_EQ (param (q, "seqOn"), 1.0f);

    ASSERT_NE (q.chopPattern, nullptr);
    EXPECT_EQ (q.chopPattern->steps[3].rows[0], 3);
    EXPECT_EQ (q.chopPattern->steps[6].rows[0], 0);
    EXPECT_EQ (param (q, "tapeStop"), 2.0f);

    EXPECT_NEAR (q.shaperCurve[2][64].load(), 1.0f - 64.0f / 255.0f, 5e-4f);
    EXPECT_NEAR (param (q, "scDepth2"), 0.4f, 1e-6f);
    // After loading, the sidechain is expected on and no numbered shaper is selected.
    EXPECT_EQ (param (q, "scOn"), 1.0f);
    EXPECT_EQ (param (q, "scMulti"), 1.0f);
    EXPECT_EQ (param (q, "scLen"), 5.0f);
    EXPECT_NEAR (param (q, "bandLow"), 220.0f, 0.01f);
    EXPECT_NEAR (param (q, "bandHigh"), 4000.0f, 0.01f);
    EXPECT_EQ (q.shaperIndex, -1);
}

TEST_F (SavedParts, NamesAreTrimmedAndMadeLegal)
{
    // Surrounding spaces are trimmed: "  Rise  " is saved as Rise.xml.
    ASSERT_TRUE (p.saveLine (0, "  Rise  "));
    EXPECT_TRUE (part ("Lines", "Rise.xml").existsAsFile());

    // The same name replaces the part.
    p.applyLaneShape (0, 3);
    ASSERT_TRUE (p.saveLine (0, "Rise"));
    const auto saved = juce::parseXML (part ("Lines", "Rise.xml"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "VellicorLine");
    // The root tag is VellicorLine and values are written with three decimals, e.g. a point of
    // 0.12345 is stored as "0.123".
    EXPECT_EQ (saved->getStringAttribute ("values").upToFirstOccurrenceOf (",", false, false),
               juce::String (point (0, 0), 3));

    // Characters a file name cannot hold are dropped: "a/b:c" becomes abc.xml.
    ASSERT_TRUE (p.savePattern ("a/b:c"));
    EXPECT_TRUE (part ("Patterns", "abc.xml").existsAsFile());

    // A name left empty after dropping characters or trimming is refused and writes nothing.
    EXPECT_FALSE (p.savePattern ("*??*"));
    EXPECT_FALSE (p.savePattern ("   "));

    // A name the framework would take for a home folder stays a name inside the library.
    ASSERT_TRUE (p.saveShaper ("~root"));
    const auto shapes = QuillonAudioProcessor::userParts ("Sidechain");
    ASSERT_EQ (shapes.size(), 1);
    EXPECT_EQ (shapes[0].getFileName(), "~root.xml");
    EXPECT_EQ (shapes[0].getParentDirectory(), QuillonAudioProcessor::userFolder ("Sidechain"));

    // Only abc.xml is there, since the two refused names wrote no file.
    EXPECT_EQ (QuillonAudioProcessor::userParts ("Patterns").size(), 1);
    EXPECT_FALSE (p.saveChops ("Nothing")); // no chops to save
    EXPECT_EQ (QuillonAudioProcessor::userParts ("Chops").size(), 0);
}

TEST_F (SavedParts, ListingSortsIgnoringCaseAndSkipsOtherFiles)
{
    // .hidden.xml is listed; notes.txt is not an .xml file, sub/inner.xml sits in a subfolder and
    // folder.xml is a directory, so none of those three is listed.
    for (const auto* name : { "Gamma.xml", "beta.xml", "Alpha.xml", "notes.txt", ".hidden.xml" })
        handWritten ("Lines", name, "<VellicorLine/>");
    ASSERT_TRUE (part ("Lines", "sub").createDirectory());
    handWritten ("Lines", "sub/inner.xml", "<VellicorLine/>");
    ASSERT_TRUE (part ("Lines", "folder.xml").createDirectory());

    juce::StringArray names;
    for (const auto& file : QuillonAudioProcessor::userParts ("Lines"))
        names.add (file.getFileName());
    // Sorting ignores case, so beta falls between Alpha and Gamma, and the leading "." sorts
    // before the letters.
    EXPECT_EQ (names.joinIntoString (" "), ".hidden.xml Alpha.xml beta.xml Gamma.xml");
}

TEST_F (SavedParts, LinePartsStretchAndClamp)
{
    juce::StringArray values;
    // 512 values alternating -2 and 7: loaded, each is clamped into 0..1 and here covers two
    // points, so points 0 and 1 read 0 and points 2 and 3 read 1.
    for (int i = 0; i < 512; ++i)
        values.add (i % 2 == 0 ? "-2" : "7");
    const auto line = handWritten ("Lines", "Half.xml", "<Other values=\"" + values.joinIntoString (",") + "\"/>");

    p.applyLaneShape (ql::laneBuild, 4);
    ASSERT_TRUE (p.loadLinePart (ql::laneBuild, line)); // the root's name is not examined
    EXPECT_EQ (point (0, 0), 0.0f);
    EXPECT_EQ (point (0, 1), 0.0f);
    EXPECT_EQ (point (0, 2), 1.0f);
    EXPECT_EQ (point (0, 3), 1.0f);
    // Loading a line also clears masterShape to -1.
    EXPECT_EQ (p.masterShape, -1);
}

TEST_F (SavedParts, PatternPartsAsTheRulesRead)
{
    const auto file = handWritten ("Patterns", "Hand.xml",
                                   "<VellicorPattern pattern=\"4\" length=\"1\" hits=\"0.5,1.5:1\" seq=\"3.6,2.5,-99,1e40\"/>");

    // With the Length lock on, the file's length is ignored and the current value stays.
    p.setLock (0, true); // "Length" kept
    setParam (p, "seqOn", 1.0f);
    // Step 5 lies beyond the four values the file gives, so its 9 should survive the load.
    ProcessorTestAccess::model (p).seqSteps[5] = 9;
    const float length = param (p, "length");

    ASSERT_TRUE (p.loadPatternPart (file));
    EXPECT_EQ (param (p, "pattern"), 4.0f);
    EXPECT_EQ (param (p, "length"), length);
    EXPECT_EQ (param (p, "seqOn"), 0.0f); // absent: off
    // Step values are rounded and clamped: 3.6 gives 4, 2.5 gives 2 (half to even), -99 is clamped
    // to -24, and 1e40 is beyond a float and reads 0.
    EXPECT_EQ (p.seqSteps[0].load(), 4);
    EXPECT_EQ (p.seqSteps[1].load(), 2);  // halves to even
    EXPECT_EQ (p.seqSteps[2].load(), -24);
    EXPECT_EQ (p.seqSteps[3].load(), 0);  // beyond a float reads 0
    EXPECT_EQ (p.seqSteps[5].load(), 9);  // beyond the values read: kept
    modelkit::expectTimes (modelkit::timesOf (p.getHits()), { 0.5, 1.5 });

    // With the lock off, the file's length of 1 is applied.
    p.setLock (0, false);
    ASSERT_TRUE (p.loadPatternPart (file));
    EXPECT_EQ (param (p, "length"), 1.0f);
}

TEST_F (SavedParts, ShapePartsFallBackPerBand)
{
    // Band 1's value before the load, for checking that its 255-value list, one short of 256, is
    // skipped.
    const auto before = p.shaperCurve[1][10].load();
    const auto file = handWritten ("Sidechain", "Hand.xml",
                                   "<VellicorShape sc0=\"" + flat (256, "0.25") + "\" sc1=\"" + flat (255, "0.5")
                                       + "\" depth1=\"0.3\" sc2=\"" + flat (256, "9") + "\"/>");
    // scLen and bandLow are moved off the values the file implies, so the checks show a file
    // without them sets scLen 2, bandLow 150 and bandHigh 2500.
    setParam (p, "scLen", 6.0f);
    setParam (p, "bandLow", 300.0f);

    ASSERT_TRUE (p.loadShapePart (file));
    EXPECT_EQ (p.shaperCurve[0][10].load(), 0.25f);
    EXPECT_EQ (p.shaperCurve[1][10].load(), before); // 255 values: kept
    EXPECT_EQ (p.shaperCurve[2][10].load(), 1.0f);   // clamped
    EXPECT_NEAR (param (p, "scDepth1"), 0.3f, 1e-6f);
    // A depth the file does not give reads 1.
    EXPECT_EQ (param (p, "scDepth0"), 1.0f);
    EXPECT_EQ (param (p, "scOn"), 1.0f);
    EXPECT_EQ (param (p, "scLen"), 2.0f);
    EXPECT_NEAR (param (p, "bandLow"), 150.0f, 0.01f);
    EXPECT_NEAR (param (p, "bandHigh"), 2500.0f, 0.01f);
}

TEST_F (SavedParts, BadPartFilesChangeNothing)
{
    // The state is made distinct and checkpointed; every refused load below must leave compareKey
    // and lanesCounter unchanged.
    p.randomiseChops (5);
    p.checkpoint();
    const auto key = p.compareKey();
    const int lanes = p.lanesCounter.load();

    // Failing inputs: text with no root element, a cut-short document, an empty file, a line with
    // one value or none, chops with two entries, a missing file and a directory named like a part.
    const auto notXml = handWritten ("Lines", "Broken.xml", "values=\"0,1\"");
    const auto cutShort = handWritten ("Patterns", "Cut.xml", "<VellicorPattern pattern=\"4\" hits=\"0.5");
    const auto empty = handWritten ("Sidechain", "Empty.xml", "");
    const auto oneValue = handWritten ("Lines", "One.xml", "<VellicorLine values=\"0.5\"/>");
    const auto noValues = handWritten ("Lines", "None.xml", "<VellicorLine/>");
    const auto noChops = handWritten ("Chops", "Few.xml", "<VellicorChops chops=\"1;2\" tapeStop=\"3\"/>");
    const auto missing = part ("Chops", "Gone.xml");
    const auto folder = part ("Patterns", "Dir.xml");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_FALSE (p.loadLinePart (0, notXml));
    EXPECT_FALSE (p.loadLinePart (0, oneValue));
    EXPECT_FALSE (p.loadLinePart (3, noValues));
    // Lane 99 is tried with the one-value file, which is refused whatever the lane.
    EXPECT_FALSE (p.loadLinePart (99, oneValue));
    EXPECT_FALSE (p.loadPatternPart (cutShort));
    EXPECT_FALSE (p.loadPatternPart (folder));
    EXPECT_FALSE (p.loadShapePart (empty));
    EXPECT_FALSE (p.loadChopPart (noChops));
    EXPECT_FALSE (p.loadChopPart (missing));

    EXPECT_EQ (p.compareKey(), key);
    EXPECT_EQ (p.lanesCounter.load(), lanes);
}

TEST_F (SavedParts, FailedWritesLeaveWhatWasThere)
{
    // A folder where the part would go: the temporary file cannot replace it.
    const auto blocked = part ("Lines", "Taken.xml");
    // create() makes Taken.xml as a folder holding keep.txt, so the part's place is taken by a
    // directory.
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").create());
    EXPECT_FALSE (p.saveLine (0, "Taken"));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_TRUE (blocked.getChildFile ("keep.txt").existsAsFile());

    // Nothing but the folder and its content is left behind.
    EXPECT_EQ (part ("Lines", "").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A file where the library folder would be: nothing can be written.
    const auto chops = ql::userLibraryRoot().getChildFile ("Chops");
    // The Chops folder is replaced by a plain file; randomiseChops gives chops to save, so the
    // refusal comes from the missing folder, not from empty chops.
    ASSERT_TRUE (chops.deleteRecursively());
    ASSERT_TRUE (chops.replaceWithText ("not a folder"));
    p.randomiseChops (2);
    EXPECT_FALSE (p.saveChops ("Anything"));
}
} // namespace
