// The lane knobs' menu: the lane's switch, the effect choices of that lane, three line
// operations and MIDI learn.

#include "editor/LaneStrip.h"

#include "editor/MidiLearnMouse.h"

#include "engine/ChoiceTables.h"
#include "engine/Records.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Ranges offered under "Bend range"; each item's id is Id::bendRange plus the range itself, so the
// handler recovers the range by subtraction.
constexpr int bendRanges[] { 1, 2, 3, 5, 7, 12, 24, 36, 48 };
// Paired by index with decayNames; the handler writes decaySizes[id - Id::decay] to revSize.
constexpr float decaySizes[] { 0.2f, 0.5f, 0.75f, 1.0f };
constexpr const char* decayNames[] { "Short", "Medium", "Long", "Huge" };
// Paired by index with feedbackNames; the handler writes feedbackAmounts[id - Id::feedback] to
// echoFb.
constexpr float feedbackAmounts[] { 0.15f, 0.4f, 0.6f, 0.8f };
constexpr const char* feedbackNames[] { "Low", "Medium", "High", "Endless" };
// Appended to slotModeNames by the same index m, so this array needs at least as many entries as
// the mode list.
constexpr const char* pitchModeSuffixes[] { "", " (keeps the length)", " (keeps the voice)" };
// Slots whose Mode parameter the "Pitch mode" choice writes together; the selected slot is clamped
// to this range before its mode is read for the tick.
constexpr int numSlots = 5;
constexpr float nearEnough = 0.02f;

// The line operations' transform numbers.
constexpr int flipVertical = 0, stretchToFull = 7;

using Id = LaneStrip::KnobMenuId;

/** A submenu of a choice parameter's items, ticked at its index. */
template <size_t n>
juce::PopupMenu choiceMenu (const std::array<const char*, n>& names, int firstId, int index)
{
    // Item ids run from firstId to firstId + n - 1, so the chosen index is the id minus firstId.
    juce::PopupMenu menu;
    for (size_t i = 0; i < n; ++i)
        menu.addItem (firstId + (int) i, names[i], true, index == (int) i);
    return menu;
}

/** A submenu of fixed amounts, ticked when the value lies within 0.02 of one. */
template <size_t n>
juce::PopupMenu amountMenu (const char* const (&names)[n], const float (&amounts)[n], int firstId, float value)
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < n; ++i)
        menu.addItem (firstId + (int) i, names[i], true, std::abs (value - amounts[i]) <= nearEnough);
    return menu;
}

// Inclusive at both ends.
bool within (int id, int first, int last) { return id >= first && id <= last; }
} // namespace

void LaneStrip::setPlain (const juce::String& id, float value)
{
    setPlainValue (processor.apvts.getParameter (id), value);
}

ContextMenu<LaneStrip::KnobMenuHandler> LaneStrip::buildKnobMenu (int lane, const juce::String& paramId)
{
    // The clamped lane is used to index tables and call the processor, while the raw lane picks
    // the lane's own section and goes to the handler; a lane outside the range gets only the
    // common items.
    const int safeLane = juce::jlimit (0, ql::numLanes - 1, lane);
    ContextMenu<KnobMenuHandler> built { {}, { this, lane, paramId } };
    auto& menu = built.menu;
    menu.addSectionHeader (juce::String (ql::laneNames[(size_t) safeLane]).toUpperCase());
    menu.addItem (Id::laneOn, "Lane on", true, processor.isLaneOn (safeLane));

    if (lane == ql::lanePitch)
    {
        juce::PopupMenu bend;
        // The tick compares the rounded pitch value with each range; e.g. 11.6 rounds to 12 and
        // ticks that item.
        const int range = juce::roundToInt (processor.plainValueOf ("pitch"));
        for (int r : bendRanges)
            bend.addItem (Id::bendRange + r, juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (r) + " st", true, range == r);
        menu.addSubMenu ("Bend range", bend);

        int slot = 0;
        {
            // selectedSlot is read under the state lock and clamped before it names a parameter.
            const auto lock = processor.lockState();
            slot = juce::jlimit (0, numSlots - 1, processor.selectedSlot);
        }
        // The tick shows the selected slot's mode, though choosing a mode writes it to every slot.
        const int mode = processor.choiceOf (QuillonAudioProcessor::slotParamId (slot, "Mode"));
        juce::PopupMenu modes;
        for (int m = 0; m < (int) ql::slotModeNames.size(); ++m)
            modes.addItem (Id::pitchMode + m, juce::String (ql::slotModeNames[(size_t) m]) + pitchModeSuffixes[m], true, mode == m);
        menu.addSubMenu ("Pitch mode (all sounds)", modes);

        menu.addItem (Id::glide, "Glide: running sounds follow the line", true, processor.isParameterOn ("glide"));
    }
    else if (lane == ql::laneReverb)
    {
        menu.addSubMenu ("Reverb type", choiceMenu (ql::reverbTypeNames, Id::reverbType, processor.choiceOf ("revType")));
        menu.addSubMenu ("Decay", amountMenu (decayNames, decaySizes, Id::decay, processor.plainValueOf ("revSize")));
    }
    else if (lane == ql::laneDelay)
    {
        menu.addSubMenu ("Echo type", choiceMenu (ql::echoTypeNames, Id::echoType, processor.choiceOf ("echoType")));
        menu.addSubMenu ("Time", choiceMenu (ql::echoTimeNames, Id::echoTime, processor.choiceOf ("echoTime")));
        menu.addSubMenu ("Feedback", amountMenu (feedbackNames, feedbackAmounts, Id::feedback, processor.plainValueOf ("echoFb")));
    }
    else if (lane == ql::laneWidth)
    {
        menu.addSubMenu ("Width type", choiceMenu (ql::widthTypeNames, Id::widthType, processor.choiceOf ("widthType")));
    }

    menu.addSeparator();
    menu.addItem (Id::stretchLine, "Line: stretch to 0 - 100%");
    menu.addItem (Id::flipLine, "Line: flip vertical");
    menu.addItem (Id::resetLine, "Line: reset (flat)");

    // The MIDI learn items appear only when the knob names a parameter.
    if (paramId.isNotEmpty())
    {
        menu.addSeparator();
        MidiLearnMouse::addItems (menu, processor, paramId, Id::learn);
    }
    return built;
}

// With no strip the answer is dropped.
void LaneStrip::KnobMenuHandler::operator() (int id) const
{
    if (strip != nullptr)
        strip->handleKnobMenu (lane, paramId, id);
}

void LaneStrip::handleKnobMenu (int lane, const juce::String& paramId, int result)
{
    // The learn answers return early, so they neither refresh the knob text nor call
    // onKnobMenuAnswered.
    if (result == Id::learn + MidiLearnMouse::learnOffset)
    {
        processor.toggleLearn (paramId);
        return;
    }
    if (result == Id::learn + MidiLearnMouse::clearOffset)
    {
        processor.clearLearn (paramId);
        return;
    }

    const int safeLane = juce::jlimit (0, ql::numLanes - 1, lane);

    // The handler takes wider ranges than the menu offers; the value is the id past the base.
    if (result == Id::laneOn)
        processor.setLaneOn (safeLane, ! processor.isLaneOn (safeLane));
    else if (within (result, Id::bendRange + 1, Id::bendRange + 48))
        setPlain ("pitch", (float) (result - Id::bendRange));
    else if (within (result, Id::pitchMode, Id::pitchMode + 2))
        for (int slot = 0; slot < numSlots; ++slot)
            setPlain (QuillonAudioProcessor::slotParamId (slot, "Mode"), (float) (result - Id::pitchMode));
    else if (result == Id::glide)
        setPlain ("glide", processor.isParameterOn ("glide") ? 0.0f : 1.0f);
    else if (within (result, Id::reverbType, Id::reverbType + 19))
        setPlain ("revType", (float) (result - Id::reverbType));
    else if (within (result, Id::decay, Id::decay + 3))
        setPlain ("revSize", decaySizes[result - Id::decay]);
    else if (within (result, Id::echoType, Id::echoType + 19))
        setPlain ("echoType", (float) (result - Id::echoType));
    else if (within (result, Id::echoTime, Id::echoTime + 19))
        setPlain ("echoTime", (float) (result - Id::echoTime));
    else if (within (result, Id::feedback, Id::feedback + 3))
        setPlain ("echoFb", feedbackAmounts[result - Id::feedback]);
    else if (within (result, Id::widthType, Id::widthType + 9))
        setPlain ("widthType", (float) (result - Id::widthType));
    else if (result == Id::stretchLine)
        processor.transformLane (safeLane, stretchToFull);
    else if (result == Id::flipLine)
        processor.transformLane (safeLane, flipVertical);
    else if (result == Id::resetLine)
        processor.resetLane (safeLane);

    // Also after a dismissal: the knob's lane is selected and every view shows the outcome.
    for (auto& knob : laneKnobs)
        knob->slider.updateText();
    // Receives the clamped lane, so listeners never see an index outside 0..numLanes - 1.
    if (onKnobMenuAnswered)
        onKnobMenuAnswered (safeLane);
}

void LaneStrip::showKnobMenu (int lane, const juce::String& paramId)
{
    auto built = buildKnobMenu (lane, paramId);
    // The handler is moved into learnMouse, which shows the menu and runs the handler with the
    // chosen id.
    learnMouse.showMenu (built.menu, *this, std::move (built.handler));
}
