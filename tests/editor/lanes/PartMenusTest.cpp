// The chop rows' and the hit row's context menus: what they list, and what their answers do to
// the chops, the hits and the saved parts in the user's library (under a temporary HOME).

#include "MenuRows.h"

#include "editor/ChopMenu.h"
#include "editor/HitMenu.h"
#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
using Rows = std::vector<std::string>;

struct PartMenuFixture : ::testing::Test
{
    editorkit::EditorFixture f { editorkit::Edition::instrument, 1280, 800 };
    QuillonAudioProcessor& p = f.processor();
    int done = 0;
    std::vector<juce::String> dialogs; // "title|message|name" of every name dialog opened
    std::vector<juce::File> revealed;
    juce::String typed = "Mine";
    ui::NameCallback pendingSave;      // the open dialog's save callback

    MenuSeams seams()
    {
        MenuSeams s;
        s.askName = [this] (const juce::String& title, const juce::String& message, const juce::String& name, ui::NameCallback onSave)
        {
            dialogs.push_back (title + "|" + message + "|" + name);
            pendingSave = std::move (onSave);
        };
        s.reveal = [this] (const juce::File& folder) { revealed.push_back (folder); };
        return s;
    }

    // Builds a fresh chop menu for the given row and answers it straight away with `id` through
    // the returned handler, as a click on that item would. Each call reads the processor state at
    // that moment, so it sees the effects of earlier answers. Every answer is expected to call the
    // done callback once, which bumps `done`.
    void chop (int row, int id) { ChopMenu::build (p, row, [this] { ++done; }, seams()).handler (id); }
    void hit (double grid, int id) { HitMenu::build (p, grid, [this] { ++done; }, seams()).handler (id); }

    // `param` reads the plain parameter value, not the normalised one. `set` writes a plain value
    // through `setPlainValue`, so tests use menu-sized units such as tapeStop 3 or pattern 12.
    float param (const char* id) const { return p.apvts.getRawParameterValue (id)->load(); }
    void set (const char* id, float plain) { setPlainValue (p.apvts.getParameter (id), plain); }

    // The processor's pointer is copied under the state lock. A null result means there are no
    // chops, which the tests compare against.
    std::shared_ptr<const ql::ChopPattern> chops() const
    {
        const auto lock = p.lockState();
        return p.chopPattern;
    }
    std::shared_ptr<const ql::CustomPattern> custom() const
    {
        const auto lock = p.lockState();
        return p.customPattern;
    }

    // Writes raw XML text straight into the user folder as `<name>.xml`, bypassing the save
    // dialog. This lets tests list and load odd, foreign or broken files.
    static juce::File writePart (const char* folder, const juce::String& name, const juce::String& xml)
    {
        auto file = QuillonAudioProcessor::userFolder (folder).getChildFile (name + ".xml");
        file.replaceWithText (xml);
        return file;
    }
};

//==============================================================================
TEST_F (PartMenuFixture, ChopMenuWithoutChops)
{
    // With no chops, Clear (401) and Save (402) are disabled. "My chops" holds only the disabled
    // 999 placeholder. No done callback is passed, since nothing is answered here.
    const auto built = ChopMenu::build (p, 0, {}, seams());
    EXPECT_EQ (menurows::rowsOf (built.menu), (Rows { "# CHOPS", "> Build chops (grow to the drop)", "> Groove chops (every bar)",
                                                      "> This row paints", "> Tape stop before the drop", "> End fill (last bar)",
                                                      "400 Random (same style)", "401 Clear all chops (off)", "---", "> My chops",
                                                      "402 Save these chops... (off)", "403 Open my folder" }));

    // The style ids run on across both submenus: 301 to 312, then 313 to 322, for 22 styles. That
    // makes style equal to id minus 300, which is why 317 gives style 17 below.
    const auto build = menurows::rowsOf (menurows::submenu (built.menu, "Build chops (grow to the drop)"));
    const auto groove = menurows::rowsOf (menurows::submenu (built.menu, "Groove chops (every bar)"));
    ASSERT_EQ (build.size(), 12u);
    ASSERT_EQ (groove.size(), 10u);
    EXPECT_EQ (build.front(), "301 Stutter Climb");
    EXPECT_EQ (build.back(), "312 Drop Switch");
    EXPECT_EQ (groove.front(), "313 Melodic Techno Chop");
    EXPECT_EQ (groove.back(), "322 Glitch Groove");

    // Tape stop ids are 600 plus the value and end fill ids are 700 plus the value. The Off entry
    // of each is ticked while its parameter is 0.
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (built.menu, "Tape stop before the drop")),
               (Rows { "600 Off [x]", "601 1/4", "602 1/2", "603 1 Bar", "604 2 Bars" }));
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (built.menu, "End fill (last bar)")),
               (Rows { "700 Off [x]", "701 Tape stop (last bar)", "702 +12 then -12 (last bar)", "703 Roll 1/32 (last bar)",
                       "704 Stutter 1/16 (last 2 beats)", "705 Reverse (last beat)", "706 Break (mute last beat)" }));
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (built.menu, "My chops")), Rows { "999 (nothing saved yet) (off)" });
}

TEST_F (PartMenuFixture, ChopMenuRowsStylesAndSavedChops)
{
    // Each chop row has its own choice of effect, with one ticked for the row's current setting.
    // Row 3 holds the decay, mute and fade options.
    const Rows paints[] = { { "501 Repeat 1/8", "502 Repeat 1/16 [x]", "503 Repeat 1/32", "504 Repeat 1/64" },
                            { "505 Pitch -12 [x]", "506 Pitch +12" },
                            { "507 Reverse [x]" },
                            { "508 Short Decay [x]", "509 Mute", "511 Release (fade out)", "512 Swell (fade in)" },
                            { "510 Tape Slow [x]" } };
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ (menurows::rowsOf (menurows::submenu (ChopMenu::build (p, row, {}).menu, "This row paints")), paints[row]) << row;

    // Answering 509 on row 3 moves the tick from 508 Short Decay to 509 Mute. Answering it again
    // leaves Mute ticked.
    chop (3, 509);
    chop (3, 509); // the ticked one again: no change
    EXPECT_EQ (menurows::rowStarting (menurows::submenu (ChopMenu::build (p, 3, {}).menu, "This row paints"), "509"), "509 Mute [x]");

    // Each setting here shows up as a tick. randomiseChops(5) gives style 5, ticked as 305.
    // tapeStop 3 ticks 603 (600 + 3) and endFill 2 ticks 702.
    p.randomiseChops (5);
    set ("tapeStop", 3.0f);
    set ("endFill", 2.0f);
    // The listing needs only the file: its name appears as item 1000, even though "<x/>" holds no
    // chops.
    writePart ("Chops", "one", "<x/>");
    const auto built = ChopMenu::build (p, 0, {});
    EXPECT_EQ (menurows::rowStarting (menurows::submenu (built.menu, "Build chops (grow to the drop)"), "305"), "305 Glitch Mix [x]");
    EXPECT_EQ (menurows::rowStarting (menurows::submenu (built.menu, "Tape stop before the drop"), "603"), "603 1 Bar [x]");
    EXPECT_EQ (menurows::rowStarting (menurows::submenu (built.menu, "End fill (last bar)"), "702"), "702 +12 then -12 (last bar) [x]");
    EXPECT_EQ (menurows::rowStarting (built.menu, "401"), "401 Clear all chops");
    EXPECT_EQ (menurows::rowStarting (built.menu, "402"), "402 Save these chops...");
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (built.menu, "My chops")), Rows { "1000 one" });
}

TEST_F (PartMenuFixture, ChopAnswersByRange)
{
    struct Case
    {
        int id;
        float tapeStop, endFill; // after the answer, from 1 and 1
    };
    // Each case starts from tapeStop 1 and endFill 1. 706 sets endFill to 6 and 700 sets it to 0,
    // while 604 sets tapeStop to 4. 999, 707, 605 and 0 change neither, yet every case still
    // finishes the menu once.
    const Case cases[] = { { 999, 1, 1 }, { 706, 1, 6 }, { 700, 1, 0 }, { 707, 1, 1 }, { 604, 4, 1 }, { 605, 1, 1 }, { 0, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        set ("tapeStop", 1.0f);
        set ("endFill", 1.0f);
        const int was = done;
        chop (0, c.id);
        EXPECT_EQ (param ("tapeStop"), c.tapeStop);
        EXPECT_EQ (param ("endFill"), c.endFill);
        EXPECT_EQ (done, was + 1);
    }
    // None of the answers above creates chops.
    EXPECT_EQ (chops(), nullptr);

    // With no chops, 400 picks a random style in 1..22. With chops, it keeps the style and only
    // draws a new seed.
    chop (0, 400); // no chops yet: a random style
    ASSERT_NE (chops(), nullptr);
    EXPECT_GE (chops()->style, 1);
    EXPECT_LE (chops()->style, 22);

    chop (0, 317);
    EXPECT_EQ (chops()->style, 17);
    const auto seed = chops()->seed;
    chop (0, 400);
    EXPECT_EQ (chops()->style, 17);
    EXPECT_NE (chops()->seed, seed);

    // 401 drops the chops entirely, and 403 passes the Chops user folder to the reveal seam.
    chop (0, 401);
    EXPECT_EQ (chops(), nullptr);

    chop (0, 403);
    EXPECT_EQ (revealed, std::vector<juce::File> { QuillonAudioProcessor::userFolder ("Chops") });
}

TEST_F (PartMenuFixture, SavesAndLoadsChops)
{
    // With 4 bars the chops hold 64 steps, 16 a bar. These are the steps compared after the load
    // below.
    set ("length", 2.0f); // 4 bars
    p.randomiseChops (1);
    set ("tapeStop", 2.0f);

    // The dialog's default name is the current preset name. `done` counts once when the dialog
    // opens, not when the user confirms.
    chop (0, 402);
    ASSERT_EQ (dialogs, std::vector<juce::String> { "Save chops|The chop rows + the tape stop|" + p.getCurrentPresetName() });
    EXPECT_EQ (done, 1) << "the menu is done once the dialog is open";
    // Answering the stored callback writes one file tagged VellicorChops. It holds tapeStop as the
    // plain value "2" and the chops as an attribute.
    pendingSave ("Four bars", "");
    const auto saved = QuillonAudioProcessor::userParts ("Chops");
    ASSERT_EQ (saved.size(), 1);
    const auto xml = juce::parseXML (saved[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VellicorChops");
    EXPECT_EQ (xml->getStringAttribute ("tapeStop"), "2");
    EXPECT_TRUE (xml->hasAttribute ("chops"));
    const auto steps = chops()->steps;
    ASSERT_EQ (steps.size(), 64u);

    // Into a 1-bar build: its first 16 steps, the tape stop from the file.
    set ("length", 0.0f);
    // tapeStop is set to 4 first, so the check below shows that the file's 2 replaces it.
    set ("tapeStop", 4.0f);
    // Item 1000 is the first saved part. Loading it into a 1-bar build keeps only the first 16 of
    // its 64 steps.
    chop (0, 1000);
    ASSERT_EQ (chops()->steps.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (chops()->steps[i].rows, steps[i].rows) << i;
    EXPECT_EQ (param ("tapeStop"), 2.0f);

    // Without "tapeStop" the tape stop goes off; a file without chops changes nothing.
    writePart ("Chops", "no tape", "<Other chops=\"" + xml->getStringAttribute ("chops") + "\"/>");
    // The names sort as Four bars, no tape, zz empty. That gives ids 1000, 1001 and 1002 in the
    // handler below.
    writePart ("Chops", "zz empty", "<VellicorChops tapeStop=\"3\"/>");
    const auto names = QuillonAudioProcessor::userParts ("Chops");
    ASSERT_EQ (names.size(), 3);
    // A handler made directly from a part list, for row 0, with no done callback. Id 1000 + i
    // loads names[i].
    ChopMenu::Handler handler { &p, names, 0, {}, seams() };
    set ("tapeStop", 4.0f);
    // The tag name is not checked. A file whose chops come without a tapeStop attribute turns the
    // tape stop off (0).
    handler (1001);
    EXPECT_EQ (param ("tapeStop"), 0.0f);
    set ("tapeStop", 4.0f);
    const auto before = chops();
    // A file without a chops attribute changes nothing at all, not even the tape stop, despite its
    // tapeStop="3".
    handler (1002);
    EXPECT_EQ (param ("tapeStop"), 4.0f);
    EXPECT_EQ (chops(), before);
    handler (1003); // past the list
    EXPECT_EQ (chops(), before);

    // No chops when the user confirms: nothing written.
    chop (0, 402);
    p.clearChops();
    pendingSave ("Later", "");
    EXPECT_EQ (QuillonAudioProcessor::userParts ("Chops").size(), 3);
}

//==============================================================================
TEST_F (PartMenuFixture, HitMenuTable)
{
    // Pattern ids are 300 plus the pattern value, so pattern 7 ticks 307 among the 25 entries, 300
    // to 324.
    set ("pattern", 7.0f);
    auto built = HitMenu::build (p, 1.0, {}, seams());
    EXPECT_EQ (menurows::rowsOf (built.menu),
               (Rows { "# HITS", "> Pattern", "400 One long hit (pads: the whole build)", "401 Fill all at the grid", "402 Clear all hits",
                       "403 Reset to the pattern (off)", "---", "> My patterns", "404 Save this pattern...", "405 Open my folder" }));
    const auto patterns = menurows::rowsOf (menurows::submenu (built.menu, "Pattern"));
    ASSERT_EQ (patterns.size(), 25u);
    EXPECT_EQ (patterns[0], "300 Roll Accelerate");
    EXPECT_EQ (patterns[7], "307 Echo Tunnel [x]");
    EXPECT_EQ (patterns[24], "324 Rate Pattern (LFO)");
    EXPECT_EQ (menurows::rowsOf (menurows::submenu (built.menu, "My patterns")), Rows { "999 (nothing saved yet) (off)" });

    // Edits of the current pattern and length can be reset; after a pattern change they are not played.
    p.setHits ({ { 1.0 } });
    // Editing the hits enables Reset (403). Choosing another pattern disables it again, although
    // the custom pattern object is still held.
    EXPECT_EQ (menurows::rowStarting (HitMenu::build (p, 1.0, {}).menu, "403"), "403 Reset to the pattern");
    set ("pattern", 8.0f);
    EXPECT_EQ (menurows::rowStarting (HitMenu::build (p, 1.0, {}).menu, "403"), "403 Reset to the pattern (off)");
    EXPECT_NE (custom(), nullptr);
}

TEST_F (PartMenuFixture, HitAnswers)
{
    // 1 bar is 4 beats, so filling at a grid of 1.0 below gives hits at beats 0, 1, 2 and 3. `own`
    // keeps the pattern's hits for the reset check.
    set ("length", 0.0f); // 1 bar
    const auto own = p.getHits();

    hit (1.0, 402);
    EXPECT_TRUE (p.getHits().empty());
    hit (1.0, 401);
    const auto filled = p.getHits();
    ASSERT_EQ (filled.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ (filled[i].time, (double) i);

    // Reset drops the custom pattern and restores the pattern's own hit count.
    hit (1.0, 403);
    EXPECT_EQ (custom(), nullptr);
    EXPECT_EQ (p.getHits().size(), own.size());

    // The pattern already chosen still drops the edits.
    hit (1.0, 402);
    // Re-choosing the current pattern's id also drops the edits. 312 then switches to pattern 12.
    hit (1.0, 300 + (int) param ("pattern"));
    EXPECT_EQ (custom(), nullptr);
    hit (1.0, 312);
    EXPECT_EQ (param ("pattern"), 12.0f);

    // 400 leaves a single hit at time 0.
    hit (1.0, 400);
    ASSERT_EQ (p.getHits().size(), 1u);
    EXPECT_EQ (p.getHits()[0].time, 0.0);

    // A grid that is no number fills at the finest grid, and ends.
    hit (1.0, 402);
    // A NaN grid falls back to a grid finer than a beat, so the bar gets more than 4 hits.
    hit (std::numeric_limits<double>::quiet_NaN(), 401);
    EXPECT_GT (p.getHits().size(), 4u);

    const int was = done;
    // Ids outside every range change nothing checked here, but each one still finishes the menu
    // once.
    for (int id : { 0, 999, 406, 299 })
        hit (1.0, id);
    EXPECT_EQ (done, was + 4);

    hit (1.0, 405);
    EXPECT_EQ (revealed, std::vector<juce::File> { QuillonAudioProcessor::userFolder ("Patterns") });
}

TEST_F (PartMenuFixture, SavesAndLoadsPatterns)
{
    // 8 bars span 32 beats, so the hits at beats 0, 20 and 30 all fit. Only the second hit carries
    // a length (2.0).
    set ("length", 3.0f); // 8 bars
    set ("pattern", 4.0f);
    p.setHits ({ { 0.0 }, { 20.0, 0.0, 1.0f, 2.0 }, { 30.0 } });
    set ("seqOn", 1.0f);

    hit (1.0, 404);
    ASSERT_EQ (dialogs, std::vector<juce::String> { "Save pattern|Hits (with their lengths) + the sequence|" + p.getCurrentPresetName() });
    EXPECT_EQ (done, 1);
    pendingSave ("Eight", "");
    // The callback is still held after the first save. Calling it again with an empty name must
    // not add a second file.
    pendingSave ("", ""); // an empty name writes nothing
    const auto saved = QuillonAudioProcessor::userParts ("Patterns");
    ASSERT_EQ (saved.size(), 1);
    const auto xml = juce::parseXML (saved[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VellicorPattern");
    EXPECT_EQ (xml->getStringAttribute ("pattern"), "4");
    EXPECT_EQ (xml->getStringAttribute ("length"), "3");
    // Hit times are written with four decimals and joined by commas. A length is appended as
    // ":length" only for the hit that has one.
    EXPECT_EQ (xml->getStringAttribute ("hits"), "0.0000,20.0000:2.0000,30.0000");
    EXPECT_EQ (xml->getStringAttribute ("seqOn"), "1");

    // With the Length lock on, an 8-bar pattern loads into 4 bars, its hits past beat 16 dropped.
    set ("length", 2.0f);
    set ("pattern", 0.0f);
    set ("seqOn", 0.0f);
    p.setLock (QuillonAudioProcessor::lockLength, true);
    hit (1.0, 1000);
    EXPECT_EQ (param ("length"), 2.0f);
    EXPECT_EQ (param ("pattern"), 4.0f);
    EXPECT_EQ (param ("seqOn"), 1.0f);
    ASSERT_EQ (p.getHits().size(), 1u);
    EXPECT_EQ (p.seqPatternIndex, -1);

    // Without it the length comes from the file; a "seq" of 20 values sets the 16 steps.
    p.setLock (QuillonAudioProcessor::lockLength, false);
    // The values are i - 7.6 written to three decimals: -7.600 for i = 0 and 7.400 for i = 15.
    // They round to the -8 and 7 checked below. The four values past the 16 steps are ignored.
    juce::StringArray seq;
    for (int i = 0; i < 20; ++i)
        seq.add (juce::String (i - 7.6f, 3));
    // Any tag name loads. seqOn is absent here, and the load leaves it at 0.
    writePart ("Patterns", "long seq", "<Anything pattern=\"2\" length=\"5\" hits=\"1.0000\" seq=\"" + seq.joinIntoString (",") + "\"/>");
    // The unterminated tag does not parse as XML. Loading it leaves the pattern from the previous
    // load in place.
    writePart ("Patterns", "zz broken", "<VellicorPattern pattern=\"3\"");
    const auto files = QuillonAudioProcessor::userParts ("Patterns");
    ASSERT_EQ (files.size(), 3);
    HitMenu::Handler handler { &p, files, 1.0, {}, seams() };
    handler (1001); // "long seq", after "Eight"
    EXPECT_EQ (param ("length"), 5.0f);
    EXPECT_EQ (param ("pattern"), 2.0f);
    EXPECT_EQ (param ("seqOn"), 0.0f);
    EXPECT_EQ (p.seqSteps[0].load(), -8);
    EXPECT_EQ (p.seqSteps[15].load(), 7);
    handler (1002); // broken: nothing
    EXPECT_EQ (param ("pattern"), 2.0f);
}
} // namespace
