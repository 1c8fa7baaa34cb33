// The lane plot's context menu: what it lists for each kind of lane, and what its answers do
// to the lane, the saved lines and the line clipboard.

#include "LaneViewKit.h"
#include "MenuRows.h"

#include "editor/CurveEditor.h"
#include "engine/LaneShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using LaneAccess = CurveEditorTestAccess;
using Rows = std::vector<std::string>;
using View = laneviews::Standalone<CurveEditor>;

// Builds one 1248 x 520 editor for each test. The fixture counts onChange calls, records the names
// the save dialog proposes, and answers that dialog with the name in typed.
struct LaneMenuFixture : ::testing::Test
{
    View v { 1248, 520 };
    QuillonAudioProcessor& p = v.processor();
    CurveEditor& editor = v.view;
    int changes = 0;
    std::vector<juce::String> asked; // default names the name dialog was opened with
    juce::String typed = "Mine";

    // The line clipboard is reached through a static accessor and is cleared at set-up and
    // tear-down, so no test sees another test's copy.
    void SetUp() override
    {
        CurveEditor::lineClipboard().clear();
        editor.onChange = [this] { ++changes; };
        // The seam takes the dialog's place and calls onSave right away with typed. Saving a line
        // therefore finishes inside the menu answer, and the title and message are checked each
        // time.
        editor.menuSeams.askName = [this] (const juce::String& title, const juce::String& message, const juce::String& name,
                                           ui::NameCallback onSave)
        {
            EXPECT_EQ (title, "Save line");
            EXPECT_EQ (message, "Saved lines can go on any lane");
            asked.push_back (name);
            onSave (typed, {});
        };
    }
    void TearDown() override { CurveEditor::lineClipboard().clear(); }

    // The answer gets the current listing of the user's Lines folder, the same list the menu's
    // saved-line ids index into.
    void answer (int lane, int id) { editor.laneMenuChosen (lane, QuillonAudioProcessor::userParts ("Lines"), id); }

    float value (int lane, int i) const { return p.laneCurve[(size_t) lane][(size_t) i].load(); }

    // Writes all laneResolution values of the lane through storeLaneValue.
    void fill (int lane, const std::function<float (int)>& f)
    {
        for (int i = 0; i < ql::laneResolution; ++i)
            p.storeLaneValue (lane, i, f (i));
    }

    // The shape index is read under the state lock, like every other direct read of the model
    // here.
    int shapeOf (int lane) const
    {
        const auto lock = p.lockState();
        return p.laneShape[(size_t) lane];
    }

    juce::File writeLine (const juce::String& name, const juce::String& xml) const
    {
        auto file = QuillonAudioProcessor::userFolder ("Lines").getChildFile (name + ".xml");
        file.replaceWithText (xml);
        return file;
    }
};

// The rows are written as "id text". "> " opens a submenu, "---" is a separator, "# " is a header,
// " [x]" marks a ticked item and " (off)" a disabled one. Each lane gets its name in upper case as
// the header, followed by the same items.
TEST_F (LaneMenuFixture, MainMenuPerLane)
{
    const Rows common1 { "> Shape",
                         "300 Flip Vertical",
                         "301 Flip Horizontal",
                         "302 Mirror (there and back)",
                         "303 Double Speed",
                         "304 Half Speed",
                         "305 Shift Left",
                         "306 Shift Right",
                         "307 Stretch to 0 - 100%",
                         "---",
                         "> My lines",
                         "200 Save this line...",
                         "---" };
    const Rows common2 { "100 Smooth", "101 Reset line (flat)", "105 Copy line", "106 Paste line (off)", "---",
                         "102 Reset pattern edits (off)" };

    struct Case
    {
        int lane;
        std::string header;
        std::string laneOn; // "" when the lane has no such item
    };
    // Lanes 0, 11 and 13 have no "Lane on" item. Lanes 1 and 10 have it, ticked when the lane is
    // on.
    const Case cases[] = { { 0, "# DRY/WET", "" },
                           { 1, "# " + juce::String (ql::laneNames[1]).toUpperCase().toStdString(), "103 Lane on" },
                           { 10, "# " + juce::String (ql::laneNames[10]).toUpperCase().toStdString(), "103 Lane on" },
                           { 11, "# LFO RATE", "" },
                           { 13, "# HIT RATE", "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lane);
        v.selectLane (c.lane);
        const auto built = editor.buildLaneMenu();
        EXPECT_EQ (built.handler.lane, c.lane);

        Rows expected { c.header };
        expected.insert (expected.end(), common1.begin(), common1.end());
        if (! c.laneOn.empty())
            expected.push_back (c.laneOn + (p.isLaneOn (c.lane) ? " [x]" : ""));
        expected.push_back ("104 Dry/Wet line on (scales every lane)");
        expected.insert (expected.end(), common2.begin(), common2.end());
        EXPECT_EQ (menurows::rowsOf (built.menu), expected);
    }
}

// Turning the lane on, setting masterOn, copying a line and editing hits tick items 103 and 104
// and enable items 106 and 102.
TEST_F (LaneMenuFixture, TicksAndEnabledStatesFollowTheModel)
{
    v.selectLane (1);
    p.setLaneOn (1, true);
    setPlainValue (p.apvts.getParameter ("masterOn"), 1.0f);
    editor.copyLine();
    p.setHits ({ { 1.0, 0.0 } }); // edited hits of the current pattern and length

    auto menu = editor.buildLaneMenu().menu;
    EXPECT_EQ (menurows::rowStarting (menu, "103"), "103 Lane on [x]");
    EXPECT_EQ (menurows::rowStarting (menu, "104"), "104 Dry/Wet line on (scales every lane) [x]");
    EXPECT_EQ (menurows::rowStarting (menu, "106"), "106 Paste line");
    EXPECT_EQ (menurows::rowStarting (menu, "102"), "102 Reset pattern edits");

    // Edits made for another length are still held, but not played: nothing to reset.
    setPlainValue (p.apvts.getParameter ("length"), 0.0f);
    // Taking one value off the copied line leaves 1023 of 1024, and that is enough to disable
    // Paste.
    CurveEditor::lineClipboard().pop_back();
    menu = editor.buildLaneMenu().menu;
    EXPECT_EQ (menurows::rowStarting (menu, "102"), "102 Reset pattern edits (off)");
    EXPECT_EQ (menurows::rowStarting (menu, "106"), "106 Paste line (off)");
}

// The shape ids are the shape index plus one, and the Rhythmic header comes after id 17. The list
// jumps from 25 to 27, so 26 is not offered.
TEST_F (LaneMenuFixture, ShapeAndSavedLineSubmenus)
{
    const auto built = editor.buildLaneMenu();
    const auto shapes = menurows::rowsOf (menurows::submenu (built.menu, "Shape"));
    ASSERT_EQ (shapes.size(), 29u); // 28 shapes and the header
    EXPECT_EQ (shapes[0], "1 Linear");
    EXPECT_EQ (shapes[16], "17 Flat Full");
    EXPECT_EQ (shapes[17], "# Rhythmic");
    EXPECT_EQ (shapes[18], "18 On / Off per Bar");
    EXPECT_EQ (shapes[25], "25 Scratch (zigzag)");
    EXPECT_EQ (shapes[26], "27 Stretch (speed up, dip, back up)");
    EXPECT_EQ (shapes[28], "29 Flat Zero");
    // With no saved lines, the submenu holds only the disabled placeholder 999.
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (built.menu, "My lines")), Rows { "999 (nothing saved yet) (off)" });

    writeLine ("b ramp", "<VellicorLine values=\"0,1\"/>");
    writeLine ("A dip", "<VellicorLine values=\"1,0\"/>");
    // Saved lines are listed by name, with ids counting up from 1000.
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (editor.buildLaneMenu().menu, "My lines")), (Rows { "1000 A dip", "1001 b ramp" }));
}

// Every answer here has no action: 0, the placeholder 999, an id past the list, and a negative id.
// Each one must still clear the selection and raise exactly one onChange, while leaving the line
// as it was.
TEST_F (LaneMenuFixture, EveryAnswerRefreshesAndDropsTheSelection)
{
    v.selectLane (3);
    const auto before = value (3, 100);
    for (int id : { 0, 999, 5000, -7 })
    {
        SCOPED_TRACE (id);
        editor.selectAllPoints();
        ASSERT_FALSE (LaneAccess::selected (editor).empty());
        const int was = changes;
        answer (3, id);
        EXPECT_TRUE (LaneAccess::selected (editor).empty());
        EXPECT_EQ (changes, was + 1);
        EXPECT_EQ (value (3, 100), before);
    }
}

// Each value becomes the mean of the 33 values from i - 16 to i + 16, with the end values repeated
// past the edges. For a step at 512, the window at 511 holds sixteen ones (16 / 33) and the window
// at 512 holds seventeen. For a spike at 0, index 0 counts seventeen times (17 / 33), and at 1 it
// counts sixteen times.
TEST_F (LaneMenuFixture, SmoothIsA33ValueMeanWithRepeatedEnds)
{
    struct Case
    {
        std::function<float (int)> line;
        std::vector<std::pair<int, float>> expected;
    };
    const Case cases[] = {
        { [] (int i) { return i < 512 ? 0.0f : 1.0f; }, { { 495, 0.0f }, { 511, 16.0f / 33 }, { 512, 17.0f / 33 }, { 528, 1.0f } } },
        { [] (int i) { return i == 0 ? 1.0f : 0.0f; }, { { 0, 17.0f / 33 }, { 1, 16.0f / 33 }, { 17, 0.0f } } },
    };
    for (int lane : { 0, 4 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (lane);
            fill (lane, c.line);
            answer (lane, 100);
            for (auto [i, v] : c.expected)
                EXPECT_NEAR (value (lane, i), v, 1e-6f) << i;
            // Smoothing turns the line into a free edit, so the shape index goes to -1. Lane 0 has
            // no on switch, so it is skipped by the check that follows.
            EXPECT_EQ (shapeOf (lane), -1);
            EXPECT_TRUE (lane == 0 || p.isLaneOn (lane)) << "an edited lane is heard";
        }
    const auto lock = p.lockState();
    // After smoothing lane 0, masterShape is also found at -1.
    EXPECT_EQ (p.masterShape, -1);
}

// Saving proposes "<lane name> line" as the name and writes the file under the name typed. Empty
// or blank names write nothing, and a "/" is dropped from the file name.
TEST_F (LaneMenuFixture, SavesLinesUnderTheTypedName)
{
    struct Case
    {
        int lane;
        juce::String typed, proposed, file; // file "" when nothing is written
    };
    const Case cases[] = { { 0, "Mine", "Dry/Wet line", "Mine.xml" },
                           { 6, "", juce::String (ql::laneNames[6]) + " line", "" },
                           { 6, "   ", juce::String (ql::laneNames[6]) + " line", "" },
                           { 0, "Dry/Wet line", "Dry/Wet line", "DryWet line.xml" } };
    const auto folder = QuillonAudioProcessor::userFolder ("Lines");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        folder.deleteRecursively();
        // The ramp i / 1023 runs from 0 to 1, which the file records with three decimals as
        // "0.000" and "1.000".
        fill (c.lane, [] (int i) { return (float) i / 1023.0f; });
        asked.clear();
        typed = c.typed;
        answer (c.lane, 200);
        // The dialog opens exactly once per save, with the proposed name.
        ASSERT_EQ (asked, std::vector<juce::String> { c.proposed });

        const auto files = QuillonAudioProcessor::userParts ("Lines");
        if (c.file.isEmpty())
        {
            EXPECT_TRUE (files.isEmpty());
            continue;
        }
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getFileName(), c.file);
        const auto xml = juce::parseXML (files[0]);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "VellicorLine");
        const auto values = juce::StringArray::fromTokens (xml->getStringAttribute ("values"), ",", "");
        ASSERT_EQ (values.size(), 1024);
        EXPECT_EQ (values[0], "0.000");
        EXPECT_EQ (values[1023], "1.000");
    }
}

// Each of the 1024 lane slots takes the saved value at floor(i * n / 1024). For n = 3: 341 * 3 =
// 1023 gives 0, 342 gives 1, 682 gives 1 and 683 gives 2. For n = 2048 only even samples are read,
// so the line is all 0. Values are clamped to 0..1. The root tag name is not checked.
TEST_F (LaneMenuFixture, LoadsSavedLinesByNearestLowerSample)
{
    auto list = [] (int n, const std::function<float (int)>& f)
    {
        juce::StringArray items;
        for (int i = 0; i < n; ++i)
            items.add (juce::String (f (i), 4));
        return "<AnyRoot values=\"" + items.joinIntoString (",") + "\"/>";
    };

    struct Case
    {
        const char* name;
        juce::String xml;
        std::vector<std::pair<int, float>> expected; // empty: the lane keeps its line
    };
    // With one value, no values attribute or broken XML, the lane keeps its 0.33 line and its
    // shape 3.
    const Case cases[] = {
        { "three", list (3, [] (int i) { return 0.2f + 0.3f * (float) i; }),
          { { 0, 0.2f }, { 341, 0.2f }, { 342, 0.5f }, { 682, 0.5f }, { 683, 0.8f }, { 1023, 0.8f } } },
        { "double", list (2048, [] (int i) { return (float) (i % 2); }), { { 0, 0.0f }, { 1, 0.0f }, { 1023, 0.0f } } },
        { "clamped", list (2, [] (int i) { return i == 0 ? -3.0f : 7.0f; }), { { 0, 0.0f }, { 511, 0.0f }, { 512, 1.0f } } },
        { "one", list (1, [] (int) { return 0.9f; }), {} },
        { "none", "<VellicorLine/>", {} },
        { "broken", "<VellicorLine values=\"0,1", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor::userFolder ("Lines").deleteRecursively();
        const auto file = writeLine (c.name, c.xml);
        fill (5, [] (int) { return 0.33f; });
        p.setLaneShape (5, 3);
        // Id 1000 picks the first listed file, which is the only file in the folder.
        answer (5, 1000);
        if (c.expected.empty())
        {
            EXPECT_EQ (value (5, 700), 0.33f);
            EXPECT_EQ (shapeOf (5), 3);
        }
        for (auto [i, v] : c.expected)
            EXPECT_NEAR (value (5, i), v, 1e-4f) << i;
        if (! c.expected.empty())
            EXPECT_EQ (shapeOf (5), -1);
    }
    // An id past the menu's list loads nothing.
    fill (5, [] (int) { return 0.33f; });
    // With an empty list, id 1000 points past its end and nothing is loaded.
    editor.laneMenuChosen (5, {}, 1000);
    EXPECT_EQ (value (5, 0), 0.33f);
}

// Answers 104 and 103 toggle masterOn and the lane's switch, an id from 1 to 29 applies shape id -
// 1, 300 flips the line, 101 resets it flat, and 102 drops the custom hit pattern.
TEST_F (LaneMenuFixture, SwitchesShapesTransformsAndEdits)
{
    // "Dry/Wet line on" twice: as it was, the lanes counted twice.
    const auto master = p.apvts.getRawParameterValue ("masterOn")->load();
    const int counter = p.lanesCounter.load();
    answer (2, 104);
    EXPECT_NE (p.apvts.getRawParameterValue ("masterOn")->load(), master);
    answer (2, 104);
    EXPECT_EQ (p.apvts.getRawParameterValue ("masterOn")->load(), master);
    // Each of the two toggles raises the lanes counter at least once.
    EXPECT_GE (p.lanesCounter.load(), counter + 2);

    const bool on = p.isLaneOn (2);
    answer (2, 103);
    EXPECT_NE (p.isLaneOn (2), on);

    answer (2, 1 + 13); // shape 13
    EXPECT_EQ (shapeOf (2), 13);

    fill (2, [] (int i) { return (float) i / 1023.0f; });
    // A ramp flipped vertically starts at 1.
    answer (2, 300); // flip vertical
    EXPECT_NEAR (value (2, 0), 1.0f, 1e-6f);

    answer (2, 101); // reset
    EXPECT_NEAR (value (2, 0), value (2, 1023), 1e-6f);

    p.setHits ({ { 2.0, 0.0 } });
    answer (2, 102);
    const auto lock = p.lockState();
    EXPECT_EQ (p.customPattern, nullptr);
}

// Pasting with an empty clipboard or one a value short of a full line changes nothing. Called
// directly it raises no onChange, so the single change counted comes from the menu answer's own
// refresh.
TEST_F (LaneMenuFixture, CopyAndPasteCarryWholeLines)
{
    // Paste before anything was copied, or with a clipboard one value short: nothing at all.
    fill (7, [] (int) { return 0.25f; });
    for (int size : { 0, 1023 })
    {
        CurveEditor::lineClipboard().assign ((size_t) size, 0.9f);
        v.selectLane (7);
        editor.pasteLine();
        answer (7, 106);
        EXPECT_EQ (value (7, 0), 0.25f);
        EXPECT_EQ (changes, 1) << "only the menu's own refresh";
        changes = 0;
    }

    fill (3, [] (int i) { return (float) (i % 17) / 16.0f; });
    v.selectLane (3);
    editor.copyLine();
    // Copying raises no onChange.
    EXPECT_EQ (changes, 0);
    p.setLaneOn (7, false);
    v.selectLane (7);
    editor.pasteLine();
    // One paste raises one onChange, copies the values one for one, switches the lane on and
    // clears its shape.
    EXPECT_EQ (changes, 1);
    for (int i : { 0, 5, 16, 1023 })
        EXPECT_EQ (value (7, i), value (3, i));
    EXPECT_TRUE (p.isLaneOn (7));
    EXPECT_EQ (shapeOf (7), -1);

    // Values outside 0..1 are clamped when pasted; the clipboard keeps them.
    CurveEditor::lineClipboard().assign (1024, 5.0f);
    // A NaN in the clipboard is pasted as 0 and 5 is pasted as 1. The clipboard keeps its own
    // values.
    CurveEditor::lineClipboard()[1] = std::nanf ("");
    answer (3, 106); // acts on the lane selected now, 7
    EXPECT_EQ (value (7, 0), 1.0f);
    EXPECT_EQ (value (7, 1), 0.0f);
    EXPECT_EQ (CurveEditor::lineClipboard()[0], 5.0f);
}

// Select all works from DRAW: it goes back to POINTS, swaps the toggles and selects every point
// without notifying. Deleting then removes only the middle point, since both end points stay.
TEST_F (LaneMenuFixture, SelectAllThenDeleteKeepsTheEndPoints)
{
    v.selectLane (4);
    p.setPoints (4, { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } });

    LaneAccess::mode (editor) = CurveEditor::modeDraw;
    editor.drawButton.setToggleState (true, juce::dontSendNotification);
    // Outside POINTS, delete does nothing, and the change count shows it raised no onChange.
    editor.deleteSelectedPoints(); // outside POINTS: nothing
    editor.selectAllPoints();
    EXPECT_EQ (LaneAccess::mode (editor), (int) CurveEditor::modePoints);
    EXPECT_TRUE (editor.pointsButton.getToggleState());
    EXPECT_FALSE (editor.drawButton.getToggleState());
    EXPECT_EQ (LaneAccess::selected (editor), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (changes, 0);

    editor.deleteSelectedPoints();
    EXPECT_TRUE (LaneAccess::selected (editor).empty());
    EXPECT_EQ (changes, 1);
    const auto points = p.getPoints (4);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_EQ (points[0].x, 0.0f);
    EXPECT_EQ (points[1].x, 1.0f);
    // With the peak gone, the line runs flat between the two end points at 0, so the middle value
    // is 0.
    EXPECT_NEAR (value (4, 512), 0.0f, 1e-6f);

    // With nothing selected, delete raises no further onChange.
    editor.deleteSelectedPoints(); // nothing selected: nothing
    EXPECT_EQ (changes, 1);
}
} // namespace
