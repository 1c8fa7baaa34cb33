#include "ui/NameDialog.h"

namespace ui
{

juce::Component* dialogOwner (juce::Component* over)
{
    if (over == nullptr)
        over = juce::Component::getCurrentlyFocusedComponent();
    if (over == nullptr)
        over = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    return over != nullptr ? over->getTopLevelComponent() : nullptr;
}

std::unique_ptr<juce::AlertWindow> makeNameDialog (const juce::String& title, const juce::String& message,
                                                   const juce::String& defaultName, const juce::StringArray& categories,
                                                   const juce::String& defaultCategory, juce::Component* over)
{
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, dialogOwner (over));
    dialog->addTextEditor ("name", defaultName, "Name");

    // The buttons ask for the focus first; the fields come before them, so the name field is
    // what the window focuses when it opens, and Tab goes on to the category.
    dialog->getTextEditor ("name")->setExplicitFocusOrder (1);

    if (! categories.isEmpty())
    {
        dialog->addComboBox ("cat", categories, "Category");
        auto* box = dialog->getComboBoxComponent ("cat");
        box->setEditableText (true); // a new category can be typed
        box->setText (defaultCategory.isNotEmpty() ? defaultCategory : categories[0], juce::dontSendNotification);
        box->setExplicitFocusOrder (1);
    }

    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

void answerNameDialog (const juce::AlertWindow& dialog, int result, const NameCallback& onSave)
{
    if (result != 1 || onSave == nullptr)
        return;

    const auto* box = dialog.getComboBoxComponent ("cat");
    onSave (dialog.getTextEditorContents ("name"), box != nullptr ? box->getText() : juce::String());
}

void askName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
              const juce::StringArray& categories, const juce::String& defaultCategory, NameCallback onSave,
              juce::Component* over)
{
    auto* dialog = makeNameDialog (title, message, defaultName, categories, defaultCategory, over).release();

    // The window deletes itself once dismissed, after this callback has run.
    juce::Component::SafePointer<juce::AlertWindow> window (dialog);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([window, onSave = std::move (onSave)] (int result)
                                                                  {
                                                                      if (window != nullptr)
                                                                          answerNameDialog (*window, result, onSave);
                                                                  }),
                             true);

    // Typing goes to the name at once. Where the window manager gives the new window the focus
    // only later, the window hands it to the name field then, by the focus order above.
    if (auto* name = dialog->getTextEditor ("name"))
    {
        name->grabKeyboardFocus();
        name->selectAll();
    }
}

} // namespace ui
