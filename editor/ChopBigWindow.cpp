/*
 * Builds the big hits editor and the window that carries it. ChopBigView stacks two panels. The
 * upper one holds a gate roll inside a viewport whose width grows with the zoom, under a row of
 * edit buttons and the snap box. The lower one holds the sequencer with its rhythm switch and mode
 * buttons. Each button writes through the processor and then runs edited(), which re-reads the
 * toggles from the processor and calls onChange. ChopBigWindow, once belongTo gives it an owner,
 * checks that owner every 250 ms to hide and reshow with it, defers its close to the message loop,
 * and works out its opening size and place from screen rectangles alone.
 */
#include "editor/ChopBigWindow.h"

#include "editor/HitMenu.h"

#include "engine/Records.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/DesktopWindows.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"
#include "ui/Section.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared radio group for STEPS and MIDI, so turning one on turns the other off.
constexpr int modeRadioGroup = 77;
// Keeps a float step that lands a hair under the build's end from adding one more note. With 1/3
// steps over 8 beats, k = 24 comes to about 8.0 and is left out.
constexpr double tolerance = 1.0e-6;
constexpr int defaultSnapItem = 3; // "1/16"
// Taken off the roll's height while zoomed in, so the viewport's horizontal scroll bar does not
// cover the roll's bottom.
constexpr int scrollBarHeight = 10;

/** A strip of `width` from the left of a row, never more than what is left. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int width) { return row.removeFromLeft (std::min (width, row.getWidth())); }
// The right-hand twin of takeLeft, clamped the same way, so a narrow row yields a short strip and
// never a negative width.
juce::Rectangle<int> takeRight (juce::Rectangle<int>& row, int width) { return row.removeFromRight (std::min (width, row.getWidth())); }
} // namespace

//==============================================================================
ChopBigView::ChopBigView (QuillonAudioProcessor& p) : processor (p), roll (p), seq (p)
{
    // Both rolls sit on their sections' panels.
    for (auto* layer : { &roll.layer, &seq.layer })
        layer->setBackdrop ([this] { return ui::themeOf (*this).panelColour(); });

    // The false leaves ownership with this view, since roll is a member and the viewport must not
    // delete it.
    rollView.setViewedComponent (&roll, false);
    // Only the horizontal bar, because zoom widens the roll but never makes it taller than the
    // viewport.
    rollView.setScrollBarsShown (false, true);
    addAndMakeVisible (rollView);
    addAndMakeVisible (seq);

    rateButton.setClickingTogglesState (true);
    // The button's new toggle state switches the hit-rate lane on or off in the processor.
    rateButton.onClick = [this]
    {
        processor.setLaneOn (ql::laneHitRate, rateButton.getToggleState());
        edited();
    };
    resetButton.setTooltip ("Forget the drawn notes: back to the pattern as it comes");
    resetButton.onClick = [this]
    {
        HitMenu::dropEdits (processor);
        edited();
    };
    fillButton.setTooltip ("A note on every snap step (then stretch / delete)");
    fillButton.onClick = [this] { fill(); };
    clearButton.setTooltip ("No hits: draw your own");
    clearButton.onClick = [this]
    {
        // An empty hit list, so the roll starts with no notes.
        processor.setHits ({});
        edited();
    };
    zoomOutButton.onClick = [this] { zoomBy (0.5f); };
    zoomInButton.onClick = [this] { zoomBy (2.0f); };

    // Mode 0 is STEPS and 1 is MIDI, matching syncControls, which reads a seqMode choice of 1 as
    // MIDI.
    for (auto [button, mode] : { std::pair { &stepsButton, 0 }, std::pair { &midiButton, 1 } })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (modeRadioGroup);
        button->onClick = [this, mode = mode] { setMode (mode); };
    }
    rhythmAttachment = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, "seqOn", rhythmOn);

    // Item ids are the index plus 1, because a ComboBox id of 0 means nothing is selected.
    for (int i = 0; i < numSnaps; ++i)
        snapBox.addItem (snapNames[i], i + 1);
    // No notification here, so snapChosen does not run; the roll's snap is set by hand on the next
    // line to the same 1/16 step.
    snapBox.setSelectedItemIndex (defaultSnapItem, juce::dontSendNotification);
    snapBox.onChange = [this] { snapChosen(); };
    roll.snap = snapSteps[defaultSnapItem];

    for (auto* c : std::initializer_list<juce::Component*> { &rateButton, &resetButton, &fillButton, &clearButton, &zoomOutButton,
                                                            &zoomInButton, &snapBox, &rhythmOn, &stepsButton, &midiButton })
        addAndMakeVisible (c);

    // A roll edit can change the pattern, so the rate button is re-read before the owner is told.
    roll.onChange = [this]
    {
        rateButton.setToggleState (processor.makeSettings().pattern == ql::ratePatternIndex, juce::dontSendNotification);
        if (onChange)
            onChange();
    };
    seq.onChange = [this]
    {
        if (onChange)
            onChange();
    };

    syncControls();
}

// The timer is stopped first, so no tick can reach the rolls while the members are being
// destroyed.
ChopBigView::~ChopBigView() { stopTimer(); }

void ChopBigView::syncControls()
{
    rateButton.setToggleState (processor.makeSettings().pattern == ql::ratePatternIndex, juce::dontSendNotification);
    const bool midi = processor.choiceOf ("seqMode") == 1;
    stepsButton.setToggleState (! midi, juce::dontSendNotification);
    midiButton.setToggleState (midi, juce::dontSendNotification);
    roll.repaint();
    seq.repaint();
}

void ChopBigView::edited()
{
    syncControls();
    if (onChange)
        onChange();
}

void ChopBigView::setMode (int mode)
{
    // Choosing a mode also switches the rhythm on through seqOn, so a click on STEPS or MIDI is
    // always heard.
    setPlainValue (processor.apvts.getParameter ("seqMode"), (float) mode);
    setPlainValue (processor.apvts.getParameter ("seqOn"), 1.0f);
    edited();
}

void ChopBigView::fill()
{
    // Steps are in beats (1/4 is 1.0), so the build's length is bars times 4. With 2 bars at 1/16
    // that is 8 beats: notes at 0, 0.25 … 7.75, 32 of them, each 0.125 long.
    const double total = processor.makeSettings().bars * 4.0;
    const double step = roll.snap;
    // With zero bars or an unusable snap the hits stay as they were, but edited() still runs
    // below.
    if (total - tolerance > 0.0 && std::isfinite (step) && step > 0.0)
    {
        std::vector<ql::Hit> hits;
        for (int k = 0;; ++k)
        {
            const double t = k * step;
            if (t >= total - tolerance)
                break;
            ql::Hit h;
            h.time = t;
            h.duration = step * 0.5;
            hits.push_back (h);
        }
        processor.setHits (std::move (hits));
    }
    edited();
}

void ChopBigView::zoomBy (float factor)
{
    // Each press doubles or halves within 1..8: 4 goes to 8, and 8 stays 8.
    zoom = std::clamp (zoom * factor, minZoom, maxZoom);
    // Runs the layout again so the roll takes its new width inside the viewport.
    resized();
}

void ChopBigView::snapChosen()
{
    // The clamp maps no selection (index -1) to the first step, 1/4.
    const double step = snapSteps[std::clamp (snapBox.getSelectedItemIndex(), 0, numSnaps - 1)];
    roll.snap = step;
    seq.snap = step;
    roll.repaint();
}

void ChopBigView::timerCallback()
{
    // A window that does not show (hidden with the plug-in's, or minimised) is not painted.
    if (! isShowing())
        return;
    // One position read feeds both rolls, so their playheads agree within a tick.
    const double position = processor.playPosition.load();
    roll.followPlayhead (position);
    seq.followPlayhead (processor.isPlaying.load(), position);
}

void ChopBigView::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    g.fillAll (theme.windowColour());
    ui::drawSection (g, theme, hitsArea, "HITS  -  LIKE MIDI NOTES", juce::Colour (0xff60a5fa),
                     "click: note  -  drag: move  -  drag the right edge: longer / shorter  -  right click (hold: erase) / double click: delete  -  "
                         + ui::shortcutText ("Cmd: off the grid"));
    ui::drawSection (g, theme, seqArea, "RHYTHMIC SEQUENCER  -  STEPS / MIDI", juce::Colour (0xffffd23f),
                     "MIDI: drag a note's right edge to stretch it");
}

void ChopBigView::resized()
{
    // 10 px margin on every side. The hits panel gets 42% of what is left, so a 620 px view gives
    // h 600, hits 252, a 10 px gap and a 338 px sequencer panel.
    const int w = std::max (0, getWidth() - 20), h = std::max (0, getHeight() - 20);
    const int top = std::min (h, (int) ((float) h * 0.42f));
    hitsArea = { 10, 10, w, top };
    const int gap = std::min (10, h - top);
    seqArea = { 10, 10 + top + gap, w, h - top - gap };

    // Inset 12 px each side and 32 px from the top for the section's title. The floors of 24 keep
    // widths and heights at zero or more, so a 252 px panel gives a 212 px content area.
    const auto content = [] (juce::Rectangle<int> section)
    {
        return juce::Rectangle<int> (section.getX() + 12, section.getY() + 32, std::max (section.getWidth(), 24) - 24,
                                     std::max (section.getHeight() - 16, 24) - 24);
    };

    auto hits = content (hitsArea);
    auto row = hits.removeFromTop (std::min (28, hits.getHeight()));
    // left and right are both copies of the full row, so buttons fill it from each end
    // independently.
    auto left = row;
    rateButton.setBounds (takeLeft (left, 130));
    takeLeft (left, 6);
    resetButton.setBounds (takeLeft (left, 150));
    takeLeft (left, 6);
    fillButton.setBounds (takeLeft (left, 70));
    takeLeft (left, 6);
    clearButton.setBounds (takeLeft (left, 70));
    auto right = row;
    zoomInButton.setBounds (takeRight (right, 32));
    zoomOutButton.setBounds (takeRight (right, 32));
    takeRight (right, 10);
    snapBox.setBounds (takeRight (right, 90));

    hits.removeFromTop (std::min (6, hits.getHeight()));
    rollView.setBounds (hits);
    // The roll is the viewport's width times the zoom, so 1000 px at zoom 2 gives 2000. At zoom 1
    // it fits and no scroll bar height is taken away.
    roll.setSize (juce::roundToInt ((float) hits.getWidth() * zoom),
                  std::max (0, rollView.getHeight() - (zoom > 1.0f ? scrollBarHeight : 0)));

    auto sequencer = content (seqArea);
    auto seqRow = sequencer.removeFromTop (std::min (28, sequencer.getHeight()));
    rhythmOn.setBounds (takeLeft (seqRow, 120));
    stepsButton.setBounds (takeLeft (seqRow, 80));
    midiButton.setBounds (takeLeft (seqRow, 80));
    sequencer.removeFromTop (std::min (6, sequencer.getHeight()));
    seq.setBounds (sequencer);
}

//==============================================================================
ChopBigWindow::ChopBigWindow (const juce::String& title, juce::Colour background)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton, true)
{
}

// The teardown runs in this order: stop the owner watch, release the look-and-feel, drop onClose
// so nothing can post it, then let go of the content.
ChopBigWindow::~ChopBigWindow()
{
    stopTimer();
    setLookAndFeel (nullptr);
    onClose = nullptr;
    clearContentComponent();
}

void ChopBigWindow::closeButtonPressed()
{
    // The handler is copied out and posted, so the owner can destroy this window from the message
    // loop after this call has returned.
    if (auto close = onClose)
        juce::MessageManager::callAsync (std::move (close));
}

juce::Point<int> ChopBigWindow::openingSize (const juce::Rectangle<int>* userArea)
{
    // A 1440 x 900 user area gives 1380 x 840. The fallback area gives the 1500 x 900 ceiling.
    const auto area = userArea != nullptr ? *userArea : juce::Rectangle<int> (0, 0, 1600, 1000);
    return { std::clamp (area.getWidth() - 60, 0, 1500), std::clamp (area.getHeight() - 60, 0, 900) };
}

void ChopBigWindow::belongTo (juce::Component& newOwner)
{
    owner = &newOwner;
    ui::keepAboveOwner (*this, newOwner);
    startTimer (250);
}

void ChopBigWindow::timerCallback()
{
    // The editor takes the window with it when it goes; this follows a host that only hides
    // the plug-in's window, and a minimised one.
    if (owner == nullptr)
        return;

    // hiddenWithOwner marks only the hiding done here, so a window hidden some other way is not
    // brought back when the owner returns.
    const bool ownerShown = ui::isOnScreen (*owner);
    if (! ownerShown && isVisible())
    {
        hiddenWithOwner = true;
        setVisible (false);
    }
    else if (ownerShown && hiddenWithOwner)
    {
        hiddenWithOwner = false;
        setVisible (true);
    }
}

juce::Rectangle<int> ChopBigWindow::placement (juce::Rectangle<int> ownerBounds, int stripBottom, juce::Rectangle<int> area,
                                              juce::Point<int> size)
{
    constexpr int gap = 8;
    const int usableHeight = std::max (0, area.getHeight() - titleBarRoom);
    // The height never exceeds the area minus the title bar room, even when the requested size is
    // taller.
    const int height = std::min (size.y, usableHeight);

    // Beside: the whole owner stays in view.
    const int top = std::clamp (ownerBounds.getY(), area.getY() + titleBarRoom, std::max (area.getY() + titleBarRoom, area.getBottom() - height));
    // The right side is tried first: with the area's right at 2560 and the owner's at 1400, room
    // is 1152, so the window opens at 1408, at most 1152 wide.
    if (const int room = area.getRight() - ownerBounds.getRight() - gap; room >= minWidth)
        return { ownerBounds.getRight() + gap, top, std::min (size.x, room), height };
    if (const int room = ownerBounds.getX() - area.getX() - gap; room >= minWidth)
    {
        const int width = std::min (size.x, room);
        return { ownerBounds.getX() - gap - width, top, width, height };
    }

    // Over the owner's lower part, its title bar under the strip; else above the owner.
    const int width = std::min (size.x, area.getWidth());
    // Centred on the owner, then clamped so it stays inside the area horizontally.
    const int x = std::clamp (ownerBounds.getCentreX() - width / 2, area.getX(), std::max (area.getX(), area.getRight() - width));
    const int below = stripBottom + gap + titleBarRoom;
    const int roomBelow = area.getBottom() - below;
    const int roomAbove = ownerBounds.getY() - gap - area.getY() - titleBarRoom;
    // Below the strip wins if it fits the smaller of the wanted and minimum heights, or simply has
    // no less room than above. Its height is clamped at 0 when nothing fits.
    if (roomBelow >= std::min (size.y, minHeight) || roomBelow >= roomAbove)
        return { x, below, width, std::max (0, std::min (size.y, roomBelow)) };

    // Above: the window's bottom ends one gap above the owner's top.
    const int h = std::min (size.y, roomAbove);
    return { x, ownerBounds.getY() - gap - h, width, h };
}
