// The name dialog behind every save command. Its window needs a display: this folder's tests
// run under a virtual X server.

#include "support/DisplayEnvironment.h"
#include "support/XKeyboard.h"
#include "ui/NameDialog.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// What the save callback received, kept so a test can check whether it was called and with what.
struct Answer
{
    juce::String name, category;
};

TEST (NameDialog, CategoryBoxOnlyWithCategories)
{
    // The arguments are title, message, proposed name, category list and chosen category; with an
    // empty list there must be no "cat" box at all.
    auto plain = ui::makeNameDialog ("Save line", "Name this line", "Riser", {}, {});
    EXPECT_EQ (plain->getTextEditorContents ("name"), "Riser");
    EXPECT_EQ (plain->getComboBoxComponent ("cat"), nullptr);
    juce::StringArray buttons;
    for (auto* child : plain->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button->getButtonText());
    // Exactly two text buttons, Save then Cancel.
    EXPECT_EQ (buttons, juce::StringArray ({ "Save", "Cancel" }));

    // With categories but none chosen, the box shows the first one and can be typed into, so a new
    // category can be named.
    auto firstCategory = ui::makeNameDialog ("Save preset", "", "My preset", { "User", "Leads" }, {});
    auto* box = firstCategory->getComboBoxComponent ("cat");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "User");
    EXPECT_TRUE (box->isTextEditable());

    // A chosen category that is not in the list is still shown as the box's text.
    auto chosen = ui::makeNameDialog ("Save preset", "", "My preset", { "User", "Leads" }, "Risers");
    EXPECT_EQ (chosen->getComboBoxComponent ("cat")->getText(), "Risers");
}

TEST (NameDialog, SaveReportsNameAsTypedAndCategory)
{
    std::optional<Answer> answer;
    const ui::NameCallback onSave = [&] (juce::String n, juce::String c) { answer = Answer { n, c }; };

    auto withCategories = ui::makeNameDialog ("Save preset", "", "x", { "User", "Leads" }, {});
    withCategories->getTextEditor ("name")->setText ("  Big Riser ");
    withCategories->getComboBoxComponent ("cat")->setText ("Leads", juce::dontSendNotification);

    // Result 0 is a cancel and must not call back.
    ui::answerNameDialog (*withCategories, 0, onSave);
    EXPECT_FALSE (answer.has_value());

    ui::answerNameDialog (*withCategories, 1, onSave);
    ASSERT_TRUE (answer.has_value());
    // The name is reported exactly as typed, leading and trailing spaces kept.
    EXPECT_EQ (answer->name, "  Big Riser ");
    EXPECT_EQ (answer->category, "Leads");

    answer.reset();
    auto plain = ui::makeNameDialog ("Save line", "", "Line", {}, {});
    ui::answerNameDialog (*plain, 1, onSave);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->name, "Line");
    // Without a category box the category comes back empty.
    EXPECT_EQ (answer->category, "");
}

TEST (NameDialog, OpensWithTheNameFocusedAndSelectedSoTypingReplacesIt)
{
    std::optional<Answer> answer;
    ui::askName ("Save preset", "Your presets", "Classic Snare Roll (my)", { "User", "Leads" }, "Leads",
                 [&] (juce::String n, juce::String c) { answer = Answer { n, c }; });
    // askName returns with the dialog up; the only handle on it is the current modal component.
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    auto* name = dialog->getTextEditor ("name");
    ASSERT_NE (name, nullptr);

    // Focus arrives only once the message loop has run, hence the pumping.
    ASSERT_TRUE (testaudio::pumpUntil ([&] { return name->hasKeyboardFocus (false); })) << "the name field has the keyboard";
    // The whole proposed name is highlighted, which is what lets the first typed key replace it.
    EXPECT_EQ (name->getHighlightedText(), "Classic Snare Roll (my)");

    // Keys from the keyboard replace the proposed name; Return saves what was typed.
    ASSERT_TRUE (xkeyboard::type (*dialog, "big riser 2"));
    EXPECT_TRUE (xkeyboard::pumpUntil (*dialog, [&] { return name->getText() == "big riser 2"; })) << name->getText();
    ASSERT_TRUE (xkeyboard::press (*dialog, xkeyboard::returnKey));
    ASSERT_TRUE (xkeyboard::pumpUntil (*dialog, [&] { return answer.has_value(); }));
    EXPECT_EQ (answer->name, "big riser 2");
    EXPECT_EQ (answer->category, "Leads");
}

TEST (NameDialog, AskNameAnswersAfterTheDialogCloses)
{
    // Result 1 stands for Save and must call back; result 0 stands for Cancel and must not.
    const struct { int result; bool saved; } cases[] = { { 1, true }, { 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        std::optional<Answer> answer;
        ui::askName ("Save chops", "Name these chops", "Stutter", { "User" }, "User",
                     [&] (juce::String n, juce::String cat) { answer = Answer { n, cat }; });

        // It returns at once, with the dialog up.
        EXPECT_FALSE (answer.has_value());
        auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isOnDesktop());

        // The SafePointer turns null once the dialog is deleted, so its self-deletion can be
        // watched without holding a dangling pointer.
        juce::Component::SafePointer<juce::Component> window (dialog);
        dialog->exitModalState (c.result);
        EXPECT_TRUE (testaudio::pumpUntil ([&] { return window == nullptr; })) << "the dialog deletes itself";

        // The callback has run, or not, by the time the dialog is gone.
        EXPECT_EQ (answer.has_value(), c.saved);
        if (answer)
        {
            EXPECT_EQ (answer->name, "Stutter");
            EXPECT_EQ (answer->category, "User");
        }
    }
}
} // namespace
