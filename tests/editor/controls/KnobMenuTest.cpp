// The lane knobs' menu (builder walked item by item, handler by table), the learn menu of every
// other bound control, and MIDI learn carried out by the audio callback.

#include "support/EditorKit.h"

#include "engine/ChoiceTables.h"
#include "engine/Records.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using editorkit::EditorFixture;
using editorkit::operator|;
using Access = EditorTestAccess;
using Id = LaneStrip::KnobMenuId;

/** What the menu shows of an item. */
struct Item
{
    // The walk fills every field from the menu item it finds, so these defaults only matter for an
    // Item built elsewhere.
    juce::String text, parent; // parent: the submenu's title, empty at the top
    bool ticked = false, enabled = true;
};

/** Every item with an id, by id, and the section headers, walked as the menu holds them. */
struct Walked
{
    // Keyed by item id, so tests look items up through the menu's id constants; walk fails the
    // test on an id met twice.
    std::map<int, Item> items;
    // Headers and submenu titles are kept in the order met at every nesting level, so a test
    // compares them as whole lists.
    juce::StringArray headers, submenus;
};

// Depth first: a section header is recorded as a header, a submenu's title is recorded and its
// items are walked with that title as their parent, and items with id 0 are skipped.
void walk (const juce::PopupMenu& menu, const juce::String& parent, Walked& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            out.headers.add (item.text);
        else if (item.subMenu != nullptr)
        {
            out.submenus.add (item.text);
            walk (*item.subMenu, item.text, out);
        }
        else if (item.itemID != 0)
        {
            // Without this check a repeated id would quietly overwrite the earlier entry in the
            // map.
            EXPECT_EQ (out.items.count (item.itemID), 0u) << "id " << item.itemID << " twice";
            out.items[item.itemID] = { item.text, parent, item.isTicked, item.isEnabled };
        }
    }
}

// Builds the knob menu through the lane strip and walks it from the top with an empty parent;
// nothing of the menu itself is kept.
Walked walkKnobMenu (EditorFixture& f, int lane, const juce::String& paramId)
{
    Walked w;
    walk (Access::laneStrip (f.editor()).buildKnobMenu (lane, paramId).menu, {}, w);
    return w;
}

// Expected label of a bend range item: a fixed prefix, the range, then " st", so r = 12 ends in
// "12 st".
juce::String plusMinus (int r) { return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (r) + " st"; }

// For each lane this checks one upper-case header, the lane's own submenus and the six shared
// items, then the contents and ticks of pitch, reverb, delay and width.
TEST (KnobMenu, EachLaneOffersItsOwnItems)
{
    EditorFixture f;
    // Pitch 12 is the bend range that the loop below expects ticked.
    f.setParameter ("pitch", 12.0f);
    f.setParameter ("glide", 0.0f);

    // Each row holds the lane, its knob's parameter id and its expected submenu titles in order;
    // an empty list means no submenus.
    const std::tuple<int, const char*, juce::StringArray> lanes[] = {
        { ql::lanePitch, "pitchAmt", { "Bend range", "Pitch mode (all sounds)" } },
        { ql::laneHp, "hp", {} },
        { ql::laneLp, "lp", {} },
        { ql::laneReverb, "reverb", { "Reverb type", "Decay" } },
        { ql::laneDelay, "delay", { "Echo type", "Time", "Feedback" } },
        { ql::laneVol, "volStart", {} },
        { ql::laneWidth, "width", { "Width type" } },
        { ql::lanePan, "pan", {} },
    };
    for (const auto& [lane, paramId, submenus] : lanes)
    {
        const auto w = walkKnobMenu (f, lane, paramId);
        EXPECT_EQ (w.headers, juce::StringArray (juce::String (ql::laneNames[(size_t) lane]).toUpperCase())) << lane;
        EXPECT_EQ (w.submenus, submenus) << lane;
        // These six ids are shared by every lane; Clear MIDI sits at learn + 1.
        for (auto [id, text] : { std::pair { (int) Id::laneOn, "Lane on" }, { Id::stretchLine, "Line: stretch to 0 - 100%" },
                                 { Id::flipLine, "Line: flip vertical" }, { Id::resetLine, "Line: reset (flat)" },
                                 { Id::learn, "MIDI Learn" }, { Id::learn + 1, "Clear MIDI" } })
        {
            // ASSERT stops here, because at() throws on a missing id.
            ASSERT_EQ (w.items.count (id), 1u) << lane << " " << id;
            EXPECT_EQ (w.items.at (id).text, text) << lane;
        }
        // The lane-on tick follows the processor's state rather than a fixed value.
        EXPECT_TRUE (w.items.at (Id::laneOn).ticked == f.processor().isLaneOn (lane)) << lane;
        // A fresh fixture has no controller learned, so the clear item is greyed.
        EXPECT_FALSE (w.items.at (Id::learn + 1).enabled) << "nothing to clear";
    }

    // Pitch: the bend ranges, the pitch modes of every sound, glide.
    auto w = walkKnobMenu (f, ql::lanePitch, "pitchAmt");
    // A bend range item's id is bendRange plus the range, so the id itself carries the range.
    for (int r : { 1, 2, 3, 5, 7, 12, 24, 36, 48 })
    {
        const auto& item = w.items.at (Id::bendRange + r);
        EXPECT_EQ (item.text, plusMinus (r));
        EXPECT_EQ (item.parent, "Bend range");
        EXPECT_EQ (item.ticked, r == 12);
    }
    EXPECT_EQ (w.items.at (Id::pitchMode).text, "Repitch");
    EXPECT_EQ (w.items.at (Id::pitchMode + 1).text, "Warp (keeps the length)");
    EXPECT_EQ (w.items.at (Id::pitchMode + 2).text, "Formant (keeps the voice)");
    EXPECT_EQ (w.items.at (Id::glide).text, "Glide: running sounds follow the line");
    // Six shared items, nine ranges, three modes and glide make 19, so any extra item on the pitch
    // menu fails here.
    EXPECT_EQ (w.items.size(), 6u + 9u + 3u + 1u);

    // Ticks: the modes by the selected slot; glide only above 0.5; decay and feedback within 0.02.
    f.setParameter ("s2Mode", 2.0f);
    f.setParameter ("pitch", 11.6f); // rounds to 12
    // With three slots in use and slot 2 selected, slot 2's mode 2 decides the tick: Formant is
    // ticked and Repitch is not.
    f.processor().setUsedSlots (3);
    f.processor().setSelectedSlot (2);
    w = walkKnobMenu (f, ql::lanePitch, "pitchAmt");
    EXPECT_TRUE (w.items.at (Id::pitchMode + 2).ticked);
    EXPECT_FALSE (w.items.at (Id::pitchMode).ticked);
    EXPECT_TRUE (w.items.at (Id::bendRange + 12).ticked);

    f.setParameter ("revType", 3.0f);
    // Each pair holds a revSize and the decay id expected ticked, or -1 for none; 0.98 lies within
    // 0.02 of the 1.0 that decay + 3 sets in the handler test, while 0.53 is near no level.
    for (auto [size, ticked] : { std::pair { 0.51f, Id::decay + 1 }, { 0.53f, -1 }, { 0.2f, (int) Id::decay }, { 0.98f, Id::decay + 3 } })
    {
        f.setParameter ("revSize", size);
        w = walkKnobMenu (f, ql::laneReverb, "reverb");
        // Across the four decay items, at most one is ticked.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (w.items.at (Id::decay + i).ticked, Id::decay + i == ticked) << size << " " << i;
        // The seven reverb types are labelled from ql::reverbTypeNames in table order; revType 3
        // ticks the fourth.
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ (w.items.at (Id::reverbType + i).text, ql::reverbTypeNames[(size_t) i]);
            EXPECT_EQ (w.items.at (Id::reverbType + i).ticked, i == 3);
        }
    }

    // echoTime 6 ticks the seventh time item; echoFb 0.4 is the value feedback + 1 sets, so Medium
    // is ticked.
    f.setParameter ("echoTime", 6.0f);
    f.setParameter ("echoFb", 0.4f);
    w = walkKnobMenu (f, ql::laneDelay, "delay");
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (w.items.at (Id::echoTime + i).text, ql::echoTimeNames[(size_t) i]);
        EXPECT_EQ (w.items.at (Id::echoTime + i).ticked, i == 6);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (w.items.at (Id::echoType + i).text, ql::echoTypeNames[(size_t) i]);
    EXPECT_EQ (w.items.at (Id::feedback + 1).text, "Medium");
    EXPECT_TRUE (w.items.at (Id::feedback + 1).ticked);
    EXPECT_EQ (w.items.at (Id::feedback + 3).text, "Endless");

    w = walkKnobMenu (f, ql::laneWidth, "width");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (w.items.at (Id::widthType + i).text, ql::widthTypeNames[(size_t) i]);

    // Without a parameter ID there is nothing to learn.
    w = walkKnobMenu (f, ql::laneHp, {});
    EXPECT_EQ (w.items.count (Id::learn), 0u);
}

// Calls the handler directly with chosen result ids and checks the parameter each one sets, the
// lane it selects, and that unknown ids only select and refresh.
TEST (KnobMenu, HandlerSetsWhatEachItemNames)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    // Reads the parameter's plain value as the processor holds it, not the normalised host value.
    const auto raw = [&] (const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); };

    struct Case
    {
        int lane, result;
        const char* paramId;
        float expected;
    };
    // bendRange + 4 is not on the menu but still sets 4, and reverbType + 19 expects 6, the last
    // of the seven types.
    const Case cases[] = {
        { ql::lanePitch, Id::bendRange + 24, "pitch", 24 }, { ql::lanePitch, Id::bendRange + 48, "pitch", 48 },
        { ql::lanePitch, Id::bendRange + 4, "pitch", 4 },   // wider than the menu: any 101..148
        { ql::laneReverb, Id::reverbType + 5, "revType", 5 }, { ql::laneReverb, Id::reverbType + 19, "revType", 6 },
        { ql::laneReverb, Id::decay + 2, "revSize", 0.75f }, { ql::laneReverb, Id::decay + 3, "revSize", 1.0f },
        { ql::laneDelay, Id::echoType + 3, "echoType", 3 },  { ql::laneDelay, Id::echoTime + 7, "echoTime", 7 },
        { ql::laneDelay, Id::feedback + 1, "echoFb", 0.4f }, { ql::laneDelay, Id::feedback, "echoFb", 0.15f },
        { ql::laneWidth, Id::widthType + 2, "widthType", 2 },
    };
    for (const auto& c : cases)
    {
        // Every case passes "hp" as the knob's id, so only the result id decides which parameter
        // changes.
        Access::laneStrip (e).handleKnobMenu (c.lane, "hp", c.result);
        EXPECT_NEAR (raw (c.paramId), c.expected, 1e-4f) << c.result;
        // Any handled result also makes the knob's lane the selected one.
        EXPECT_EQ (p.selectedLane, c.lane) << c.result;
    }

    // Ids no item has change nothing but still select and refresh.
    f.setParameter ("pitch", 7.0f);
    // Zero, a negative id, gaps between the id ranges and a far value; 100 and 149 sit just
    // outside the bend range's 101 to 148.
    for (int nothing : { 0, 100, 149, 203, 424, 544, 610, 703, 12345, -1 })
    {
        // Seeded with 5 so that the reset to -3 can only come from this call.
        Access::lineShapeSeen (e) = 5;
        Access::laneStrip (e).handleKnobMenu (ql::laneWidth, "width", nothing);
        EXPECT_EQ (raw ("pitch"), 7.0f) << nothing;
        EXPECT_EQ (p.selectedLane, ql::laneWidth);
        EXPECT_EQ (Access::lineShapeSeen (e), -3) << "the next tick re-reads the Line Shape combo";
    }

    // A pitch mode goes to every slot, whatever each had.
    f.setParameter ("s0Mode", 2.0f);
    f.setParameter ("s3Mode", 0.0f);
    Access::laneStrip (e).handleKnobMenu (ql::lanePitch, "pitchAmt", Id::pitchMode + 1);
    // Slot parameter ids are built by slotParamId from the slot index and "Mode".
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (raw (QuillonAudioProcessor::slotParamId (slot, "Mode")), 1.0f) << slot;

    // Glide flips (a switch: it holds 0 or 1, never 0.5).
    f.setParameter ("glide", 1.0f);
    // Each glide choice moves the value between 0 and 1, and the menu tick follows each change.
    Access::laneStrip (e).handleKnobMenu (ql::lanePitch, "pitchAmt", Id::glide);
    EXPECT_EQ (raw ("glide"), 0.0f);
    EXPECT_FALSE (walkKnobMenu (f, ql::lanePitch, "pitchAmt").items.at (Id::glide).ticked);
    Access::laneStrip (e).handleKnobMenu (ql::lanePitch, "pitchAmt", Id::glide);
    EXPECT_EQ (raw ("glide"), 1.0f);
    EXPECT_TRUE (walkKnobMenu (f, ql::lanePitch, "pitchAmt").items.at (Id::glide).ticked);

    // The lane switch, and the line operations on the knob's lane.
    const bool wasOn = p.isLaneOn (ql::laneReverb);
    // Compared with the earlier state instead of a constant, so the check holds whatever the
    // lane's default is.
    Access::laneStrip (e).handleKnobMenu (ql::laneReverb, "reverb", Id::laneOn);
    EXPECT_NE (p.isLaneOn (ql::laneReverb), wasOn);

    // Shape 1 gives the first point a known value; a flip maps each value v to 1 - v.
    p.applyLaneShape (ql::laneHp, 1); // a rise
    const float before = p.laneCurve[ql::laneHp][0].load();
    Access::laneStrip (e).handleKnobMenu (ql::laneHp, "hp", Id::flipLine);
    EXPECT_NEAR (p.laneCurve[ql::laneHp][0].load(), 1.0f - before, 1e-4f);
    // A reset clears the drawn flag and puts the first point back at 1.0.
    Access::laneStrip (e).handleKnobMenu (ql::laneHp, "hp", Id::resetLine);
    EXPECT_FALSE (p.laneDrawn[ql::laneHp].load());
    EXPECT_EQ (p.laneCurve[ql::laneHp][0].load(), 1.0f);
}

// The slot strip shows new model state only after a refresh, so the model's lock is set to
// disagree with the toggle and the pitch-mode choice must bring them back in step.
TEST (KnobMenu, PitchModeRefreshesTheSlotStrip)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();

    // The strip re-reads the model only when told: its lock shows whether it was.
    juce::ToggleButton* stripLock = nullptr;
    // The strip's lock is taken to be its ToggleButton with empty text; if there are several, the
    // last one found is used.
    for (auto* child : Access::sampleSlots (e).getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child); toggle != nullptr && toggle->getButtonText().isEmpty())
            stripLock = toggle;
    ASSERT_NE (stripLock, nullptr);
    // The model's sound lock is set opposite to what the toggle shows, so the two agree afterwards
    // only if the strip re-read the model.
    p.setLock (QuillonAudioProcessor::lockSounds, ! stripLock->getToggleState());
    Access::laneStrip (e).handleKnobMenu (ql::lanePitch, "pitchAmt", Id::pitchMode + 1);
    const auto lock = p.lockState();
    EXPECT_EQ (stripLock->getToggleState(), p.locks[QuillonAudioProcessor::lockSounds]);
}

TEST (KnobMenu, RightClickOnALaneKnobSelectsItsLaneAndOpensItsMenu)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& learn = Access::learnMouse (e);
    int opened = 0;
    std::function<void (int)> answer;
    // Replaces showMenu so no real pop-up opens; the answer callback is kept so it can be called
    // later, even after the window closes.
    learn.showMenu = [&] (const juce::PopupMenu& menu, juce::Component&, std::function<void (int)> a)
    {
        ++opened;
        Walked w;
        walk (menu, {}, w);
        EXPECT_EQ (w.headers[0], "ECHO");
        answer = std::move (a);
    };

    // Lane 0 is selected first so the switch to the delay lane made by the right click can be
    // seen.
    e.selectLane (0);
    auto& echo = Access::laneKnobs (e)[4]->slider;
    f.setParameter ("delay", 0.3f);
    // A right-button drag of 30 pixels up over the knob; the value check below shows that it does
    // not turn the knob.
    editorkit::Gesture g (echo, { 30, 30 }, editorkit::right);
    g.dragTo ({ 30, 0 });
    g.release();
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (f.processor().selectedLane, ql::laneDelay);
    EXPECT_NEAR (f.processor().apvts.getRawParameterValue ("delay")->load(), 0.3f, 1e-6f) << "a right drag moves nothing";

    // Dismissed: still the knob's lane, nothing else.
    e.selectLane (0);
    // The lane was reset just before this, so finding delay selected again shows that answering
    // selects the knob's lane itself.
    answer (0);
    EXPECT_EQ (f.processor().selectedLane, ql::laneDelay);

    // An answer after the window closed is dropped.
    f.close();
    // If this answer were still handled it would set echoType to 2; the value stays at 0.
    answer (Id::echoType + 2);
    EXPECT_EQ (f.processor().apvts.getRawParameterValue ("echoType")->load(), 0.0f);
}

//==============================================================================
TEST (MidiLearnMenu, FindsTheBoundControlAndLeavesCombosAndLaneKnobsAlone)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& learn = Access::learnMouse (e);
    // A menu without a header pushes "-", so an unexpected menu still shows up in the failure
    // message.
    std::vector<juce::String> headers;
    learn.showMenu = [&] (const juce::PopupMenu& menu, juce::Component&, std::function<void (int)>)
    {
        Walked w;
        walk (menu, {}, w);
        headers.push_back (w.headers.isEmpty() ? juce::String ("-") : w.headers[0]);
    };

    auto& out = Access::laneKnobs (e).back()->slider; // Output: no menu of its own
    juce::Component* textBox = nullptr;
    // Output's text box is found as its Label child; two plain components nested below it give
    // targets one, two and three levels under the slider.
    for (auto* child : out.getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            textBox = child;
    ASSERT_NE (textBox, nullptr);
    juce::Component deep;
    textBox->addChildComponent (deep);
    juce::Component deeper;
    deep.addChildComponent (deeper);

    // The bomber bar's header comes from its parameter's name, cut to 40 characters and
    // upper-cased.
    const auto bar = f.processor().apvts.getParameter ("tk_hi_pitch")->getName (40).toUpperCase();
    struct Case
    {
        juce::Component* target;
        juce::ModifierKeys mods;
        juce::String header; // empty: no menu
    };
    const Case cases[] = {
        { &out, editorkit::right, "OUTPUT" },
        { textBox, editorkit::right, "OUTPUT" }, // the bound control is its parent
        { &deep, editorkit::right, "OUTPUT" },   // ... its grandparent
        { &deeper, editorkit::right, {} },       // three levels up: too far
        { &out, editorkit::left, {} },
        { &out, editorkit::left | editorkit::ctrl, {} }, // Ctrl is the command key here
        { &Access::patternCombo (e).box, editorkit::right, {} },
        { &Access::laneKnobs (e)[0]->slider, editorkit::right, {} },
        { &Access::tailToggle (e), editorkit::right, "DROP GAP TAIL" },
        { &Access::bomberBars (e)[0], editorkit::right, bar },
        { &e, editorkit::right, {} },
    };
    for (const auto& c : cases)
    {
        headers.clear();
        // mouseDown is called directly with an event at (1, 1) in the target, so hit testing plays
        // no part.
        learn.mouseDown (editorkit::mouseEvent (*c.target, { 1, 1 }, c.mods));
        if (c.header.isEmpty())
            EXPECT_TRUE (headers.empty()) << headers.front();
        else
            EXPECT_EQ (headers, std::vector<juce::String> { c.header });
    }
}

TEST (MidiLearnMenu, LearnItemsArmDisarmAndClear)
{
    EditorFixture f;
    auto& p = f.processor();
    auto& learn = EditorTestAccess::learnMouse (f.editor());
    // pendingLearn and learnMap hold these parameter indices, and -1 means none.
    const int outIndex = p.indexOfParameter ("out");
    const int hpIndex = p.indexOfParameter ("hp");
    ASSERT_GE (outIndex, 0);
    EXPECT_EQ (p.indexOfParameter ("noSuchId"), -1);

    const auto items = [&] (const juce::String& id)
    {
        Walked w;
        walk (learn.buildMenu (id).menu, {}, w);
        return w;
    };

    // The handler takes menuBase for learn and menuBase + 1 for clear, while the walked menu shows
    // these items as ids 1 and 2.
    learn.buildMenu ("out").handler (MidiLearnMouse::menuBase);
    EXPECT_EQ (p.pendingLearn.load(), outIndex);
    auto w = items ("out");
    EXPECT_EQ (w.items.at (1).text, "MIDI Learn: move a knob on your controller...");
    EXPECT_TRUE (w.items.at (1).ticked);
    // Only the armed parameter's menu ticks its learn item.
    EXPECT_FALSE (items ("hp").items.at (1).ticked);

    // Arming another parameter moves the arm there; the same one again disarms.
    learn.buildMenu ("hp").handler (MidiLearnMouse::menuBase);
    EXPECT_EQ (p.pendingLearn.load(), hpIndex);
    learn.buildMenu ("hp").handler (MidiLearnMouse::menuBase);
    EXPECT_EQ (p.pendingLearn.load(), -1);
    // An unknown id gives index -1, so the arm stays off.
    p.toggleLearn ("noSuchId");
    EXPECT_EQ (p.pendingLearn.load(), -1);

    // Learned on two controllers: the lower one shows, clearing removes both.
    p.learnMap[80] = outIndex;
    p.learnMap[74] = outIndex;
    w = items ("out");
    EXPECT_EQ (w.items.at (2).text, "Clear MIDI (CC 74)");
    EXPECT_TRUE (w.items.at (2).enabled);
    // 0 is a dismissal and 7 matches no item; the check below shows both leave the bindings in
    // place.
    learn.buildMenu ("out").handler (0);
    learn.buildMenu ("out").handler (7);
    EXPECT_EQ (p.learnMap[74].load(), outIndex) << "dismissal and unknown ids change nothing";
    learn.buildMenu ("out").handler (MidiLearnMouse::menuBase + 1);
    EXPECT_EQ (p.learnMap[74].load(), -1);
    EXPECT_EQ (p.learnMap[80].load(), -1);

    // The same two items end the knob menu, from 900.
    Access::laneStrip (f.editor()).handleKnobMenu (ql::laneHp, "hp", Id::learn);
    // Id::learn on the knob menu arms the same way, and choosing it a second time disarms.
    EXPECT_EQ (p.pendingLearn.load(), hpIndex);
    EXPECT_EQ (walkKnobMenu (f, ql::laneHp, "hp").items.at (Id::learn).ticked, true);
    Access::laneStrip (f.editor()).handleKnobMenu (ql::laneHp, "hp", Id::learn);
    EXPECT_EQ (p.pendingLearn.load(), -1);
}

TEST (MidiLearnMenu, TheAudioCallbackBindsTheNextControllerAndThenFollowsIt)
{
    EditorFixture f;
    auto& p = f.processor();
    auto& out = Access::laneKnobs (f.editor()).back()->slider;
    // Prepares the processor so that processBlock can run.
    f.play (0.0, 128.0, false); // prepared

    const auto block = [&] (int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, EditorFixture::blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
        p.processBlock (buffer, midi);
    };

    // Arming out makes the next controller to arrive, CC 20, the bound one, and the arm is
    // cleared.
    Access::learnMouse (f.editor()).buildMenu ("out").handler (MidiLearnMouse::menuBase);
    block (20, 100);
    EXPECT_EQ (p.learnMap[20].load(), p.indexOfParameter ("out"));
    EXPECT_EQ (p.pendingLearn.load(), -1);
    EXPECT_EQ (p.learnedController (p.indexOfParameter ("out")), 20);

    // Value 0 maps to out's bottom of -24 and 127 to its top of 6; the knob updates through the
    // message loop, so the test pumps it.
    block (20, 0);
    EXPECT_EQ (p.apvts.getRawParameterValue ("out")->load(), -24.0f);
    testaudio::pumpUntil ([&] { return out.getValue() == -24.0; });
    EXPECT_EQ (out.getValue(), -24.0);
    block (20, 127);
    EXPECT_EQ (p.apvts.getRawParameterValue ("out")->load(), 6.0f);
}
} // namespace
