// Where the window puts its parts: the reference layout at the starting size, the size limits,
// the effect edition and MIDI Only, which hide the PATTERN tab and let the top strip re-flow.

#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;
using Access = EditorTestAccess;
using Rect = juce::Rectangle<int>;

struct Placed
{
    const char* what;
    // Takes the editor as an argument so the table can be built before any fixture exists, and
    // each row reads its part from whichever editor it is given.
    std::function<Rect (QuillonAudioProcessorEditor&)> bounds;
    Rect expected;
};

// Converts to window coordinates through editorkit::boundsInWindow, so nested parts such as lane
// knobs compare against window-level numbers rather than their parent's.
Rect of (const juce::Component& c) { return editorkit::boundsInWindow (c); }

// Rows give positions at the 1280x800 starting size; the meter and BOMBER areas are already
// rectangles from the editor, so they skip of(). Margins are 16 px, so every page is 1248 wide
// (1280 - 32) and ends at 784 (800 - 16).
std::vector<Placed> referenceLayout()
{
    using E = QuillonAudioProcessorEditor;
    // Each helper captures its index by value and returns the per-row accessor, keeping the rows
    // one line each; tabs are indexed with size_t, hence the cast.
    const auto tab = [] (int i) { return [i] (E& e) { return of (Access::tabs (e)[(size_t) i]); }; };
    // Lane knobs are held by pointer, so these dereference with ->; the fixture must have built at
    // least nine of them for index 8 below.
    const auto knob = [] (int i) { return [i] (E& e) { return of (Access::laneKnobs (e)[(size_t) i]->slider); }; };
    const auto caption = [] (int i) { return [i] (E& e) { return of (Access::laneKnobs (e)[(size_t) i]->caption); }; };

    // Tabs sit 4 px apart and SETUP ends at 1264, the right margin. The preset bar ends at 608 and
    // the meter area starts at 616. The lane editor ends at 624 and BOMBER starts 10 px lower at
    // 634. Lane knobs step 94 px, from 17 to 769 over eight cells.
    return {
        { "BUILD tab", tab (0), { 854, 22, 56, 30 } },
        { "PATTERN tab", tab (1), { 914, 22, 70, 30 } },
        { "LFO tab", tab (2), { 988, 22, 40, 30 } },
        { "MOD tab", tab (3), { 1032, 22, 44, 30 } },
        { "FX tab", tab (4), { 1080, 22, 36, 30 } },
        { "SIDECHAIN tab", tab (5), { 1120, 22, 84, 30 } },
        { "SETUP tab", tab (6), { 1208, 22, 56, 30 } },
        { "meter area", [] (E& e) { return Access::meterArea (e); }, { 616, 16, 226, 42 } },
        { "compressor knob", [] (E& e) { return of (Access::compThreshKnob (e)); }, { 617, 18, 38, 38 } },
        { "ceiling knob", [] (E& e) { return of (Access::ceilingKnob (e)); }, { 729, 18, 38, 38 } },
        { "preset bar", [] (E& e) { return of (Access::presetBar (e)); }, { 182, 16, 426, 42 } },
        { "pattern page", [] (E& e) { return of (Access::patternPage (e)); }, { 16, 68, 1248, 716 } },
        { "fx page", [] (E& e) { return of (Access::fxPage (e)); }, { 16, 68, 1248, 716 } },
        { "sidechain page", [] (E& e) { return of (Access::sidechainPage (e)); }, { 16, 68, 1248, 716 } },
        { "setup page", [] (E& e) { return of (Access::setupPage (e)); }, { 16, 68, 1248, 716 } },
        { "mod page", [] (E& e) { return of (Access::modPage (e)); }, { 16, 68, 1248, 716 } },
        { "lfo page", [] (E& e) { return of (Access::lfoPage (e)); }, { 16, 68, 1248, 190 } },
        { "sample slots", [] (E& e) { return of (Access::sampleSlots (e)); }, { 16, 68, 330, 190 } },
        { "animation", [] (E& e) { return of (Access::animation (e)); }, { 832, 68, 220, 190 } },
        { "drag out", [] (E& e) { return of (Access::dragOut (e)); }, { 1064, 68, 200, 118 } },
        { "preview", [] (E& e) { return of (Access::previewToggle (e)); }, { 1064, 196, 200, 26 } },
        { "midi only", [] (E& e) { return of (Access::midiOnlyToggle (e)); }, { 1064, 222, 200, 24 } },
        { "pattern caption", [] (E& e) { return of (Access::patternCombo (e).caption); }, { 362, 68, 165, 18 } },
        { "pattern lock", [] (E& e) { return of (Access::patternLock (e)); }, { 527, 68, 58, 18 } },
        { "pattern combo", [] (E& e) { return of (Access::patternCombo (e).box); }, { 362, 86, 223, 28 } },
        { "length caption", [] (E& e) { return of (Access::lengthCombo (e).caption); }, { 593, 68, 68, 18 } },
        { "length lock", [] (E& e) { return of (Access::lengthLock (e)); }, { 661, 68, 58, 18 } },
        { "length combo", [] (E& e) { return of (Access::lengthCombo (e).box); }, { 593, 86, 126, 28 } },
        { "start caption", [] (E& e) { return of (Access::offsetCombo (e).caption); }, { 727, 68, 89, 18 } },
        { "start combo", [] (E& e) { return of (Access::offsetCombo (e).box); }, { 727, 86, 89, 28 } },
        { "line shape combo", [] (E& e) { return of (Access::lineShapeCombo (e).box); }, { 362, 149, 223, 28 } },
        { "tape stop combo", [] (E& e) { return of (Access::tapeStopCombo (e).box); }, { 593, 149, 223, 28 } },
        { "tail toggle", [] (E& e) { return of (Access::tailToggle (e)); }, { 527, 194, 58, 18 } },
        { "drop gap combo", [] (E& e) { return of (Access::dropGapCombo (e).box); }, { 362, 212, 223, 28 } },
        { "end fill combo", [] (E& e) { return of (Access::endFillCombo (e).box); }, { 593, 212, 223, 28 } },
        { "lane bar", [] (E& e) { return of (Access::laneBar (e)); }, { 16, 268, 1248, 30 } },
        { "lane editor", [] (E& e) { return of (Access::curveEditor (e)); }, { 16, 304, 1248, 320 } },
        { "bomber area", [] (E& e) { return Access::bomberArea (e); }, { 874, 634, 390, 150 } },
        { "bomber knob", [] (E& e) { return of (Access::bomberKnob (e).slider); }, { 884, 664, 112, 114 } },
        { "bomber tick 0", [] (E& e) { return of (Access::bomberTicks (e)[0]); }, { 1006, 667, 62, 32 } },
        { "bomber bar 0", [] (E& e) { return of (Access::bomberBars (e)[0]); }, { 1068, 668, 59, 30 } },
        { "bomber tick 3", [] (E& e) { return of (Access::bomberTicks (e)[3]); }, { 1131, 667, 62, 32 } },
        { "bomber bar 3", [] (E& e) { return of (Access::bomberBars (e)[3]); }, { 1193, 668, 59, 30 } },
        { "first lane knob", knob (0), { 17, 655, 92, 125 } },
        { "first lane caption", caption (0), { 37, 638, 72, 17 } },
        { "first lane dot", [] (E& e) { return of (*Access::laneDots (e)[0]); }, { 19, 638, 20, 18 } },
        { "output knob", knob (8), { 769, 655, 92, 125 } },
        { "output caption", caption (8), { 769, 638, 92, 17 } },
    };
}

// At the default size, every row of the reference table must match exactly.
TEST (EditorLayout, ReferenceLayoutAtTheStartingSize)
{
    // The fixture opens the editor at its starting size, which the next two checks pin to
    // 1280x800.
    EditorFixture f;
    auto& editor = f.editor();
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 800);

    // On a mismatch, the row's label is streamed after the failure, so the message names the part.
    for (const auto& p : referenceLayout())
        EXPECT_EQ (p.bounds (editor), p.expected) << p.what;

    // The BOMBER knob has no caption, the gate and glitch targets have no place; the output knob
    // has no dot.
    EXPECT_TRUE (Access::bomberKnob (editor).caption.getBounds().isEmpty());
    // Index 5 tick and index 7 bar exist but get empty bounds, which is how these lanes are left
    // unplaced.
    EXPECT_TRUE (Access::bomberTicks (editor)[5].getBounds().isEmpty());
    EXPECT_TRUE (Access::bomberBars (editor)[7].getBounds().isEmpty());
    // The dots vector holds pointers and slot 8 is null, so code indexing dots by knob must not
    // dereference it.
    EXPECT_EQ (Access::laneDots (editor)[8], nullptr);
}

TEST (EditorLayout, SizeLimitsAndTheirLayouts)
{
    EditorFixture f;
    auto& editor = f.editor();

    // The host may not go beyond the limits.
    auto* constrainer = editor.getConstrainer();
    // ASSERT rather than EXPECT, so a missing constrainer stops the test before the dereferences
    // below.
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1200);
    EXPECT_EQ (constrainer->getMinimumHeight(), 760);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1300);
    EXPECT_TRUE (editor.isResizable());

    // At the minimum, the preset bar loses exactly the 80 px the window lost (426 to 346), keeping
    // its left edge at 182.
    f.resize (1200, 760);
    EXPECT_EQ (Access::presetBar (editor).getBounds(), Rect (182, 16, 346, 42));
    const auto& knobs = Access::laneKnobs (editor);
    EXPECT_EQ (knobs[1]->slider.getX() - knobs[0]->slider.getX(), 85); // 766 px over nine cells

    // At the maximum, the preset bar moves to 415 and is capped at 600 wide. The curve editor
    // grows to 1888 (1920 - 32) by 820, so 304 + 820 + 10 + 150 + 16 = 1300. The SETUP tab stays
    // right-aligned at 1904.
    f.resize (1920, 1300);
    EXPECT_EQ (Access::presetBar (editor).getBounds(), Rect (415, 16, 600, 42));
    EXPECT_EQ (of (Access::curveEditor (editor)), Rect (16, 304, 1888, 820));
    EXPECT_EQ (Access::tabs (editor)[6].getBounds(), Rect (1848, 22, 56, 30));
}

TEST (EditorLayout, AWindowHoldingTheEditorTakesItsLimits)
{
    // As in the Standalone app: a window whose content shows a 30 px notice under the editor.
    EditorFixture f;
    // The holder is 30 px taller than the editor to leave room for the notice under it.
    juce::Component holder;
    holder.setSize (1280, 830);
    holder.addAndMakeVisible (f.editor());
    // The last argument keeps the window off the desktop, so no native window is created.
    juce::DocumentWindow window ("Vellicor", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setResizable (true, false);
    // The second argument resizes the window to fit the holder; the window's limits are then
    // expected to be derived from the editor's.
    window.setContentNonOwned (&holder, true);

    const auto frame = window.getContentComponentBorder();
    // Frame sizes plus the 30 px notice; with a zero border, for example, the minimum would be
    // 1200x790.
    const int w = frame.getLeftAndRight(), h = frame.getTopAndBottom() + 30;
    const auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1200 + w);
    EXPECT_EQ (limits->getMinimumHeight(), 760 + h);
    EXPECT_EQ (limits->getMaximumWidth(), 1920 + w);
    EXPECT_EQ (limits->getMaximumHeight(), 1300 + h);

    // A resize beyond them stops at the editor's largest and smallest size.
    window.setBoundsConstrained ({ 0, 0, 3000, 2000 });
    EXPECT_EQ (window.getWidth(), 1920 + w);
    EXPECT_EQ (window.getHeight(), 1300 + h);
    window.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_EQ (window.getWidth(), 1200 + w);
    EXPECT_EQ (window.getHeight(), 760 + h);

    // The window does not own the holder, and the holder does not own the editor. Both are
    // detached before the locals are destroyed in reverse order, so the fixture's editor is not
    // left as a child of a dead holder.
    window.clearContentComponent();
    holder.removeChildComponent (&f.editor());
}

TEST (EditorLayout, WithoutThePatternTabTheTopStripReflows)
{
    // The effect edition never has the tab; MIDI Only takes it away in the instrument.
    EditorFixture effect (Edition::effect);
    EditorFixture midiOnly;
    // The editor picks up the parameter change on its next tick, not at once.
    midiOnly.setParameter ("midiOnly", 1.0f);
    midiOnly.tick();

    for (auto* f : { &effect, &midiOnly })
    {
        auto& editor = f->editor();
        SCOPED_TRACE (f == &effect ? "effect" : "MIDI Only");
        EXPECT_FALSE (Access::tabs (editor)[1].isVisible());
        // BUILD moves from 854 to 928, 74 px right: the PATTERN tab's 70 px plus its 4 px gap. The
        // meter area and the preset bar's width grow by the same 74.
        EXPECT_EQ (Access::tabs (editor)[0].getBounds(), Rect (928, 22, 56, 30));
        EXPECT_EQ (Access::meterArea (editor), Rect (690, 16, 226, 42));
        EXPECT_EQ (Access::presetBar (editor).getBounds(), Rect (182, 16, 500, 42));
    }

    // The effect edition has no slot strip: the combos start at the left.
    EXPECT_EQ (Access::sampleSlots (effect.editor()).getWidth(), 0);
    // With the strip's width at 0, the combo starts at x = 32 and spans where the pattern and
    // length combos stood.
    EXPECT_EQ (of (Access::patternCombo (effect.editor()).box), Rect (32, 86, 388, 28));

    // MIDI Only leaves the pattern combo's place empty.
    EXPECT_EQ (of (Access::patternCombo (midiOnly.editor()).box), Rect (362, 86, 223, 28));
}

// The parameter is set before reopening, so the new editor must lay out without the tab from its
// first layout, with no tick.
TEST (EditorLayout, MidiOnlyOpenedWithTheWindowLaysTheTabsOutWithout)
{
    EditorFixture f;
    f.setParameter ("midiOnly", 1.0f);
    f.reopen();
    EXPECT_FALSE (Access::tabs (f.editor())[1].isVisible());
    EXPECT_EQ (Access::tabs (f.editor())[0].getBounds(), Rect (928, 22, 56, 30));
}

TEST (EditorLayout, NothingGoesNegativeBelowTheLimits)
{
    // A host may size a window it cannot constrain; the layout still holds together.
    EditorFixture f;
    // The sizes include 0x0 and a 640x90 window, wide but shorter than the top strip plus its
    // margins.
    for (auto [w, h] : { std::pair { 0, 0 }, { 10, 10 }, { 300, 200 }, { 640, 90 } })
    {
        // setBounds bypasses the constrainer, as a host that ignores the limits would.
        f.editor().setBounds (0, 0, w, h);
        // Only direct children are checked, not their descendants.
        for (auto* child : f.editor().getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << w << "x" << h;
            EXPECT_GE (child->getHeight(), 0) << w << "x" << h;
        }
    }
}
} // namespace
