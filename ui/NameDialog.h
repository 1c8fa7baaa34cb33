#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ui
{

/** Receives the name as typed (untrimmed) and the category, empty when the dialog had none. */
using NameCallback = std::function<void (juce::String name, juce::String category)>;

/** The window a dialog opens centred over: the top-level window of `over`; without one, the
    window that holds the keyboard focus, else the one under the mouse; null when there is none
    (the dialog then centres on the screen). */
juce::Component* dialogOwner (juce::Component* over);

/**
    Asks for a name, and a category when `categories` is not empty, in a modal dialog with
    "Save" (return) and "Cancel" (escape), centred over the window of `over` (see dialogOwner),
    and returns at once. The name field has the keyboard focus with its text selected, so typing
    replaces it. `onSave` is called later, on the message thread, only when the user saves;
    checking the name is the caller's job.
*/
void askName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
              const juce::StringArray& categories, const juce::String& defaultCategory, NameCallback onSave,
              juce::Component* over = nullptr);

/** The dialog askName shows, not yet shown: a text editor "name" and, with categories, an
    editable combo box "cat" holding defaultCategory or the first category; the name comes first
    in the keyboard's focus order. Creating a window needs a display. */
std::unique_ptr<juce::AlertWindow> makeNameDialog (const juce::String& title, const juce::String& message,
                                                   const juce::String& defaultName, const juce::StringArray& categories,
                                                   const juce::String& defaultCategory, juce::Component* over = nullptr);

/** What askName does when `dialog` closes with `result`: 1 reports its name and category. */
void answerNameDialog (const juce::AlertWindow& dialog, int result, const NameCallback& onSave);

} // namespace ui
