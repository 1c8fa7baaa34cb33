#include "ui/NameDialog.h"

namespace ui
{

std::unique_ptr<juce::AlertWindow> makeNameDialog (const juce::String& title, const juce::String& message,
                                                   const juce::String& defaultName, const juce::StringArray& categories,
                                                   const juce::String& defaultCategory)
{
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", defaultName, "Name");

    if (! categories.isEmpty())
    {
        dialog->addComboBox ("cat", categories, "Category");
        auto* box = dialog->getComboBoxComponent ("cat");
        box->setEditableText (true); // a new category can be typed
        box->setText (defaultCategory.isNotEmpty() ? defaultCategory : categories[0], juce::dontSendNotification);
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
              const juce::StringArray& categories, const juce::String& defaultCategory, NameCallback onSave)
{
    auto* dialog = makeNameDialog (title, message, defaultName, categories, defaultCategory).release();

    // The window deletes itself once dismissed, after this callback has run.
    juce::Component::SafePointer<juce::AlertWindow> window (dialog);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([window, onSave = std::move (onSave)] (int result)
                                                                  {
                                                                      if (window != nullptr)
                                                                          answerNameDialog (*window, result, onSave);
                                                                  }),
                             true);
}

} // namespace ui
