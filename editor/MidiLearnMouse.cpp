#include "editor/MidiLearnMouse.h"

#include "processor/PluginProcessor.h"
#include "ui/KnobSlider.h"
#include "ui/Modifiers.h"

namespace
{
constexpr int headerNameLength = 40;

void showAtMouse (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> answer)
{
    juce::PopupMenu shown (menu);
    shown.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMousePosition(), std::move (answer));
}
} // namespace

MidiLearnMouse::MidiLearnMouse (QuillonAudioProcessor& p) : showMenu (showAtMouse), processor (p)
{
}

MidiLearnMouse::~MidiLearnMouse() = default;

juce::Component* MidiLearnMouse::boundControl (juce::Component* c)
{
    juce::Component* control = nullptr;
    for (int level = 0; level < 3 && c != nullptr && control == nullptr; ++level, c = c->getParentComponent())
        if (c->getProperties().contains ("paramId"))
            control = c;

    if (control == nullptr || dynamic_cast<juce::ComboBox*> (control) != nullptr)
        return nullptr;
    if (auto* knob = dynamic_cast<ui::KnobSlider*> (control); knob != nullptr && knob->onRightClick != nullptr)
        return nullptr;
    return control;
}

void MidiLearnMouse::mouseDown (const juce::MouseEvent& e)
{
    if (! ui::isSecondaryClick (e.mods))
        return;

    auto* control = boundControl (e.eventComponent);
    if (control == nullptr)
        return;

    // A button pressed by this click would stay lit under the menu.
    if (auto* button = dynamic_cast<juce::Button*> (control); button != nullptr && button->getState() != juce::Button::buttonNormal)
        button->setState (juce::Button::buttonNormal);

    const auto paramId = control->getProperties()["paramId"].toString();
    juce::Component::SafePointer<juce::Component> alive (control);
    showMenu (buildMenu (paramId), *control, [this, alive, paramId] (int result)
    {
        // The editor, and this listener with it, may have closed while the menu was open.
        if (alive != nullptr)
            handleResult (paramId, result);
    });
}

juce::PopupMenu MidiLearnMouse::buildMenu (const juce::String& paramId) const
{
    juce::PopupMenu menu;
    if (const auto* parameter = processor.apvts.getParameter (paramId))
        menu.addSectionHeader (parameter->getName (headerNameLength).toUpperCase());
    addItems (menu, processor, paramId, menuBase);
    return menu;
}

void MidiLearnMouse::handleResult (const juce::String& paramId, int result)
{
    if (result == menuBase + learnOffset)
        processor.toggleLearn (paramId);
    else if (result == menuBase + clearOffset)
        processor.clearLearn (paramId);
}

void MidiLearnMouse::addItems (juce::PopupMenu& menu, const QuillonAudioProcessor& processor, const juce::String& paramId,
                               int baseId)
{
    const bool armed = processor.isLearnArmed (paramId);
    const int controller = processor.learnedController (processor.indexOfParameter (paramId));

    menu.addItem (baseId + learnOffset, armed ? "MIDI Learn: move a knob on your controller..." : "MIDI Learn", true, armed);
    menu.addItem (baseId + clearOffset, controller >= 0 ? "Clear MIDI (CC " + juce::String (controller) + ")" : "Clear MIDI",
                  controller >= 0, false);
}
