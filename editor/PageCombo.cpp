// The captioned combo every page and the BUILD page's controls share.
#include "editor/PageCombo.h"

#include "ui/Attach.h"
#include "ui/Caption.h"

void addPageCombo (juce::Component& page, ui::Combo& combo, const juce::String& caption, const juce::StringArray& items,
                   juce::AudioProcessorValueTreeState& state, const juce::String& paramId)
{
    combo.box.addItemList (items, 1);
    ui::styleCaption (combo.caption, caption);
    combo.caption.setJustificationType (juce::Justification::centredLeft);
    page.addAndMakeVisible (combo.box);
    page.addAndMakeVisible (combo.caption);

    // The old binding goes first, so a box bound again never has two.
    combo.attachment.reset();
    if (paramId.isNotEmpty())
        combo.attachment = ui::attach<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, paramId, combo.box);
}

juce::StringArray choicesOf (juce::AudioProcessorValueTreeState& state, const char* paramId)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (paramId)))
        return choice->choices;
    return {};
}
