// The right click that offers MIDI learn on any bound control, and the learn items every menu shares.

#include "editor/MidiLearnMouse.h"

#include "processor/PluginProcessor.h"
#include "ui/KnobSlider.h"
#include "ui/Modifiers.h"

namespace
{
// Longest parameter name, in characters, asked of getName for the menu's section header.
constexpr int headerNameLength = 40;

// The default showMenu: wraps the menu and its answer in a ContextMenu so showAtMouse opens it at
// the mouse over the target.
void showMenuAtMouse (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> answer)
{
    showAtMouse (ContextMenu<std::function<void (int)>> { menu, std::move (answer) }, &target);
}
} // namespace

// showMenu starts as the real popup; it is a public member, so it can be swapped after
// construction.
MidiLearnMouse::MidiLearnMouse (QuillonAudioProcessor& p) : showMenu (showMenuAtMouse), processor (p)
{
}

MidiLearnMouse::~MidiLearnMouse() = default;

// Walks at most three levels up: c, its parent, its grandparent. For example, a press on a child
// drawn inside a slider finds the slider when the slider carries "paramId". The search stops at
// the first carrier, so a combo box found first yields null instead of a control further up.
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
    // Primary clicks pass through untouched, so ordinary knob and button handling is unaffected.
    if (! ui::isSecondaryClick (e.mods))
        return;

    auto* control = boundControl (e.eventComponent);
    if (control == nullptr)
        return;

    // A button pressed by this click would stay lit under the menu.
    if (auto* button = dynamic_cast<juce::Button*> (control); button != nullptr && button->getState() != juce::Button::buttonNormal)
        button->setState (juce::Button::buttonNormal);

    auto built = buildMenu (control->getProperties()["paramId"].toString());
    // The SafePointer turns null once the control is deleted, so an answer that arrives after the
    // editor is gone is dropped.
    juce::Component::SafePointer<juce::Component> alive (control);
    showMenu (built.menu, *control, [alive, handler = std::move (built.handler)] (int result)
    {
        // The editor may have closed while the menu was open.
        if (alive != nullptr)
            handler (result);
    });
}

// The handler holds the processor's address and its own copy of paramId, so it never touches the
// control. An id unknown to apvts gets no header but still gets both learn items.
ContextMenu<MidiLearnMouse::Handler> MidiLearnMouse::buildMenu (const juce::String& paramId) const
{
    ContextMenu<Handler> built { {}, { &processor, paramId } };
    if (const auto* parameter = processor.apvts.getParameter (paramId))
        built.menu.addSectionHeader (parameter->getName (headerNameLength).toUpperCase());
    addItems (built.menu, processor, paramId, menuBase);
    return built;
}

// With menuBase 1, id 1 toggles learning and id 2 clears; 0 (dismissed) matches neither and
// changes nothing.
void MidiLearnMouse::Handler::operator() (int id) const
{
    if (id == menuBase + learnOffset)
        processor->toggleLearn (paramId);
    else if (id == menuBase + clearOffset)
        processor->clearLearn (paramId);
}

void MidiLearnMouse::addItems (juce::PopupMenu& menu, const QuillonAudioProcessor& processor, const juce::String& paramId,
                               int baseId)
{
    // A controller below 0 means none is learned: "Clear MIDI" is then disabled. A learned CC 74
    // reads "Clear MIDI (CC 74)". While armed, the learn item is ticked and shows the prompt text.
    const bool armed = processor.isLearnArmed (paramId);
    const int controller = processor.learnedController (processor.indexOfParameter (paramId));

    menu.addItem (baseId + learnOffset, armed ? "MIDI Learn: move a knob on your controller..." : "MIDI Learn", true, armed);
    menu.addItem (baseId + clearOffset, controller >= 0 ? "Clear MIDI (CC " + juce::String (controller) + ")" : "Clear MIDI",
                  controller >= 0, false);
}
