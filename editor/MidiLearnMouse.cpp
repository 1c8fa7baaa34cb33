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
        toggleLearn (processor, paramId);
    else if (result == menuBase + clearOffset)
        processor.clearLearn (paramId);
}

void MidiLearnMouse::addItems (juce::PopupMenu& menu, const QuillonAudioProcessor& processor, const juce::String& paramId,
                               int baseId)
{
    const bool armed = isArmed (processor, paramId);
    const int controller = controllerOf (processor, parameterIndex (processor, paramId));

    menu.addItem (baseId + learnOffset, armed ? "MIDI Learn: move a knob on your controller..." : "MIDI Learn", true, armed);
    menu.addItem (baseId + clearOffset, controller >= 0 ? "Clear MIDI (CC " + juce::String (controller) + ")" : "Clear MIDI",
                  controller >= 0, false);
}

void MidiLearnMouse::toggleLearn (QuillonAudioProcessor& processor, const juce::String& paramId)
{
    const int next = isArmed (processor, paramId) ? -1 : parameterIndex (processor, paramId);
    processor.pendingLearn.exchange (next);
}

int MidiLearnMouse::parameterIndex (const QuillonAudioProcessor& processor, const juce::String& paramId)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[i]);
            withId != nullptr && withId->paramID == paramId)
            return i;
    return -1;
}

int MidiLearnMouse::controllerOf (const QuillonAudioProcessor& processor, int index)
{
    if (index < 0)
        return -1;
    for (size_t c = 0; c < processor.learnMap.size(); ++c)
        if (processor.learnMap[c].load() == index)
            return (int) c;
    return -1;
}

bool MidiLearnMouse::isArmed (const QuillonAudioProcessor& processor, const juce::String& paramId)
{
    const int armed = processor.pendingLearn.load();
    const auto& parameters = processor.getParameters();
    if (armed < 0 || armed >= parameters.size())
        return false;
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[armed]);
    return withId != nullptr && withId->paramID == paramId;
}
