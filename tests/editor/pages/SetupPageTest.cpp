// The SETUP page: the row layout and its hidden rows, value texts of bars and knobs, the combo
// lists, the trigger tooltip, bindings in both editions and the help text.

#include "editor/SetupPage.h"
#include "engine/Settings.h"
#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
using Edition = editorkit::Edition;
// These two rows are hidden on the page but still exist and stay bound.
constexpr int gateRow = 5, chopRow = 7;

struct SetupFixture : ::testing::Test
{
    editorkit::EditorFixture f { Edition::instrument, 1280, 800 };
    SetupPage& page = EditorTestAccess::setupPage (f.editor());

    SetupFixture() { f.editor().showPage (QuillonAudioProcessorEditor::pageSetup); }
};

// At 1000 x 600 the left column is 600 wide, and the shown rows start at y 70, 40 apart, with
// controls 26 high inset 7 from each row's top.
TEST_F (SetupFixture, RowsStackTheShownTargetsUnderTheHeader)
{
    page.setSize (1000, 600);
    EXPECT_EQ (SetupPage::leftColumnWidth (1000), 600);

    int y = 70;
    for (int i = 0; i < SetupPage::numRows; ++i)
    {
        const auto& row = page.rows[(size_t) i];
        const bool shown = i != gateRow && i != chopRow;
        EXPECT_EQ (row.toggle.isVisible(), shown) << i;
        EXPECT_EQ (row.low.isVisible(), shown);
        if (! shown)
            continue;
        SCOPED_TRACE (i);
        EXPECT_EQ (row.toggle.getBounds(), juce::Rectangle<int> (20, y + 7, 140, 26));
        EXPECT_EQ (row.low.getBounds(), juce::Rectangle<int> (168, y + 7, 214, 26));
        EXPECT_EQ (row.high.getBounds(), juce::Rectangle<int> (398, y + 7, 214, 26));
        y += 40;
    }
    // Six shown rows take 6 * 40 pixels, so the hidden rows leave no gap.
    EXPECT_EQ (y, 70 + 6 * 40);

    // The pitch counts all eight rows, though only six show: (400 - 40 - 50) / 8 = 38.
    page.setSize (1000, 400);
    EXPECT_EQ (page.rows[1].toggle.getY() - page.rows[0].toggle.getY(), 38);
    // Rows 4 and 6 are one pitch apart because hidden row 5 takes no slot, even though the pitch
    // is worked out for all eight rows.
    EXPECT_EQ (page.rows[6].toggle.getY() - page.rows[4].toggle.getY(), 38);

    // A short page shrinks the rows instead of overlapping the header.
    page.setSize (1000, 200);
    for (const auto& row : page.rows)
        if (row.toggle.isVisible())
            EXPECT_GE (row.toggle.getY(), 20 + 50);
    page.setSize (10, 10);
    for (const auto& row : page.rows)
        EXPECT_GE (row.low.getWidth(), 0);
}

// Parameters of the hidden gate and chop rows still reach their controls.
TEST_F (SetupFixture, HiddenRowsStayBound)
{
    f.setParameter ("tk_on_gate", 1.0f);
    f.setParameter ("tk_hi_glitch", 0.3f);
    EXPECT_TRUE (page.rows[gateRow].toggle.getToggleState());
    EXPECT_FLOAT_EQ ((float) page.rows[chopRow].high.getValue(), 0.3f);
}

TEST_F (SetupFixture, EachBarAndSwitchMovesItsOwnParameter)
{
    auto& apvts = f.processor().apvts;
    juce::StringArray ids;
    // Builds the on, low and high parameter id for every transition target, so any control moving
    // a wrong parameter is caught.
    for (const auto* target : ql::transitionTargetId)
        for (const auto* prefix : { "tk_on_", "tk_lo_", "tk_hi_" })
            ids.add (prefix + juce::String (target));
    const auto values = [&]
    {
        std::vector<float> v;
        for (const auto& id : ids)
            v.push_back (apvts.getParameter (id)->getValue());
        return v;
    };

    for (size_t i = 0; i < page.rows.size(); ++i)
    {
        auto& row = page.rows[i];
        const juce::String target = ql::transitionTargetId[i];
        for (auto [slider, prefix] : { std::pair { &row.low, "tk_lo_" }, std::pair { &row.high, "tk_hi_" } })
        {
            const auto before = values();
            // The new value is always 0.25 away from the current one, so the move is a real
            // change.
            const double value = slider->getValue() > 0.5 ? 0.25 : 0.75;
            slider->setValue (value, juce::sendNotificationSync);
            const auto after = values();
            for (int k = 0; k < ids.size(); ++k)
            {
                if (ids[k] == prefix + target)
                    EXPECT_NEAR (apvts.getParameter (ids[k])->getValue(), apvts.getParameter (ids[k])->convertTo0to1 ((float) value), 1.0e-4f) << ids[k];
                else
                    EXPECT_EQ (after[(size_t) k], before[(size_t) k]) << "moving " << prefix << target << " moved " << ids[k];
            }
        }

        const auto before = values();
        // Flipping a row's switch must change only that target's tk_on_ parameter.
        row.toggle.setToggleState (! row.toggle.getToggleState(), juce::sendNotificationSync);
        const auto after = values();
        for (int k = 0; k < ids.size(); ++k)
            EXPECT_EQ (after[(size_t) k] != before[(size_t) k], ids[k] == "tk_on_" + target) << "switching " << target << ": " << ids[k];
    }
}

TEST_F (SetupFixture, ValueTexts)
{
    auto& pitch = page.rows[0];
    struct Case { juce::Slider* slider; double value; const char* text; };
    // The pitch row's 0 to 1 range is shown as 0 to 24 semitones, so 0.5 gives 12.0 st. 0.125
    // shows as 12.5 rounded down to "12%".
    for (const auto c : { Case { &pitch.low, 0.0, "0.0 st" }, Case { &pitch.high, 1.0, "24.0 st" }, Case { &pitch.high, 0.5, "12.0 st" },
                          Case { &page.rows[3].low, 0.7, "70%" }, Case { &page.rows[6].high, 0.125, "12%" },
                          Case { &page.hostBuildKnob.slider, 0.35, "35%" },
                          Case { &page.tempoKnob.slider, 126.0, "126.00 BPM" },
                          Case { &page.thresholdKnob.slider, -24.0, "-24.0 dB" } })
        EXPECT_EQ (c.slider->getTextFromValue (c.value), c.text);
}

TEST_F (SetupFixture, CombosListTheChoices)
{
    const auto items = [] (juce::ComboBox& box)
    {
        juce::StringArray a;
        for (int i = 0; i < box.getNumItems(); ++i)
            a.add (box.getItemText (i));
        return a;
    };
    EXPECT_EQ (items (page.triggerCombo.box), (juce::StringArray { "Synced (song position)", "MIDI Trigger", "Audio Trigger (sidechain)" }));
    EXPECT_EQ (items (page.lineSourceCombo.box), (juce::StringArray { "Drawn Line", "Host Automation" }));
    const auto offsets = items (page.offsetCombo.box);
    // 8 bar steps back, 3 beat steps back, on grid, 3 beat steps forward and 8 bar steps forward
    // make 23 items. So index 7 is -1 bar, 8 is -3 beats, 11 is on grid and 15 is +1 bar.
    ASSERT_EQ (offsets.size(), 23);
    EXPECT_EQ (offsets[0], "-8 bars");
    EXPECT_EQ (offsets[7], "-1 bar");
    EXPECT_EQ (offsets[8], "-3 beats");
    EXPECT_EQ (offsets[11], "On grid");
    EXPECT_EQ (offsets[15], "+1 bar");
    EXPECT_EQ (offsets[22], "+8 bars");

    EXPECT_EQ (page.triggerCombo.caption.getText(), "Trigger (where the build runs)");
    EXPECT_EQ (page.lineSourceCombo.caption.getText(), "Dry/Wet Line Source");
    EXPECT_EQ (page.offsetCombo.caption.getText(), "Grid Offset / Start (-8 .. +8 bars)");

    // The combo follows the trigger mode parameter without any message pumping in between.
    f.setParameter ("trigMode", 2.0f);
    EXPECT_EQ (page.triggerCombo.box.getSelectedItemIndex(), 2);
}

TEST_F (SetupFixture, TriggerTooltipShowsOnTheBoxAndItsText)
{
    const auto tip = page.triggerCombo.box.getTooltip();
    // The tooltip has three lines, one per trigger mode, and begins with the synced one.
    EXPECT_EQ (juce::StringArray::fromLines (tip).size(), 3);
    EXPECT_TRUE (tip.startsWith ("Synced: "));

    int labels = 0;
    // A ComboBox shows its text in a Label child, which gets the same tooltip so hovering the text
    // shows it too. Exactly one such label must exist.
    for (auto* child : page.triggerCombo.box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getTooltip(), tip);
            ++labels;
        }
    EXPECT_EQ (labels, 1);
}

// Every row, knob and combo has its attachment in both editions, and the tempo knob follows its
// parameter.
TEST (SetupPage, EveryControlIsBoundInBothEditions)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        editorkit::EditorFixture f (edition, 1280, 800);
        auto& page = EditorTestAccess::setupPage (f.editor());
        for (const auto& row : page.rows)
        {
            EXPECT_NE (row.toggleAttachment, nullptr);
            EXPECT_NE (row.lowAttachment, nullptr);
            EXPECT_NE (row.highAttachment, nullptr);
        }
        for (auto* knob : { &page.hostBuildKnob, &page.tempoKnob, &page.thresholdKnob })
            EXPECT_NE (knob->attachment, nullptr);
        for (auto* combo : { &page.triggerCombo, &page.lineSourceCombo, &page.offsetCombo })
            EXPECT_NE (combo->attachment, nullptr);

        f.setParameter ("tempo", 140.0f);
        EXPECT_DOUBLE_EQ (page.tempoKnob.slider.getValue(), 140.0);
    }
}

TEST (SetupPage, HelpTextHasSixParagraphsAndPromisesTheKnobGestures)
{
    const auto help = SetupPage::helpText();
    // Paragraphs are split on blank lines by turning each "\n\n" into "|" and tokenising on it.
    EXPECT_EQ (juce::StringArray::fromTokens (help.replace ("\n\n", "|"), "|", {}).size(), 6);
    EXPECT_TRUE (help.contains ("All values: drag up / down (shift = fine, double-click = reset)."));
    EXPECT_TRUE (help.contains ("With the song stopped, a MIDI note always plays the build from its start."));
    // The help text must mention no host application by name.
    for (const char* host : { "Ableton", "Logic", "Cubase", "Bitwig", "Reaper", "Ardour", "FL Studio", "Studio One" })
        EXPECT_FALSE (help.containsIgnoreCase (host)) << host;
}
} // namespace
