/*
 * Shows the current preset's name and kind in a panel between the arrows, with buttons for the
 * preset list, saving, stepping, random presets, locks, shortcuts, undo and redo. It reads the
 * processor's preset list, index, locks and undo stacks under the processor's lock, and changes
 * presets only through applyPreset and savePreset. Every preset change passes confirmThen first:
 * with unsaved edits it asks, and runs the change only after "Don't save" or a successful save.
 * The save question and the name dialog go through the seams hooks. Callbacks that can run after a
 * dialog check a SafePointer before touching the bar. A status message replaces the name until the
 * timer clears it.
 */
#include "ui/PresetBar.h"

#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "ui/DesktopWindows.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"
#include "ui/ShortcutPanel.h"

namespace ui
{
namespace
{
// Widths resized lays out. On the left, presets/save 64 + gap 4 + previous 26 = 94 px. On the
// right, undo 46, lock 46, random 38 and next 26, with three gaps, make 168 px.
constexpr int sideColumn = 64, toolColumn = 46, randomWidth = 38, arrowWidth = 26, gap = 4;
// Bounds the redraws randomTarget makes while it keeps landing on the current row or the init row.
constexpr int maxRandomDraws = 50;
// Below this panel width, paint shows only the title, at a smaller size and with narrower margins.
constexpr int narrowPanel = 160;
// Alpha of the accent fill of a save or lock button while it is active.
constexpr juce::uint8 activeAlpha = 0xD9;

/** The colour of a status that says something went wrong: readable on every theme's panel. */
const juce::Colour warningColour (0xFFFF8A70);

/** A button in the top or bottom half of a column, inset 1 px at its top and bottom. */
void placeHalf (juce::Component& button, juce::Rectangle<int> column, bool top)
{
    // Column height 40: half is 20, so the top button sits at y + 1 and the bottom one at y + 21,
    // each 18 high. An odd height of 41 makes the bottom one 19 high.
    const int h = column.getHeight(), half = h / 2;
    if (top)
        button.setBounds (column.getX(), column.getY() + 1, column.getWidth(), std::max (0, half - 2));
    else
        button.setBounds (column.getX(), column.getY() + half + 1, column.getWidth(), std::max (0, h - half - 2));
}

/** Either side of a column cut from the left or right, never more than is left. */
juce::Rectangle<int> cutLeft (juce::Rectangle<int>& area, int width)
{
    // The width is capped at what is left, so once the bar is used up the later columns come out
    // zero wide.
    return area.removeFromLeft (std::min (width, area.getWidth()));
}

juce::Rectangle<int> cutRight (juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight (std::min (width, area.getWidth()));
}
} // namespace

PresetBar::PresetBar (QuillonAudioProcessor& p) : processor (p)
{
    // Dialogs open over the plug-in's window.
    seams.askToSave = [this] (const juce::String& presetName, std::function<void (int)> answer)
    {
        // The window deletes itself once answered; the answer checks that the bar still exists.
        auto* question = makeSaveQuestion (presetName, this).release();
        // The answer gets the result of makeSaveQuestion's buttons: 1 for Save, 2 for Don't save,
        // 0 for Cancel or escape.
        question->enterModalState (true, juce::ModalCallbackFunction::create (std::move (answer)), true);
    };
    seams.askName = [this] (const juce::String& title, const juce::String& message, const juce::String& name,
                            const juce::StringArray& categories, const juce::String& category, NameCallback onSave)
    { ui::askName (title, message, name, categories, category, std::move (onSave), this); };
    seams.showMenu = [] (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> answer)
    {
        auto shown = menu;
        shown.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (answer));
    };
    seams.reveal = [] (const juce::File& folder) { return revealInFileManager (folder); };

    presetsButton.setTooltip ("Every preset: factory + yours (saved in Music / Vellicor / Presets)");
    saveButton.setTooltip (shortcutText ("Save as your own preset (Cmd + S)"));
    randomButton.setTooltip ("Random preset (locked parts stay)");
    lockButton.setTooltip ("Keep parts (length, pattern, sounds...) while you change presets or roll RND");
    helpButton.setTooltip ("Shortcuts");
    undoButton.setTooltip (shortcutText ("Undo (Cmd + Z)"));
    redoButton.setTooltip (shortcutText ("Redo (Cmd + Shift + Z)"));

    presetsButton.onClick = [this] { showList(); };
    saveButton.onClick = [this] { savePreset ({}); };
    prevPresetButton.onClick = [this] { step (-1); };
    nextPresetButton.onClick = [this] { step (1); };
    randomButton.onClick = [this] { randomPreset(); };
    lockButton.onClick = [this] { showLocks(); };
    helpButton.onClick = [this] { showShortcuts (&helpButton); };
    undoButton.onClick = [this]
    {
        // Undo and redo act through callbacks the owner sets; while they are unset, the buttons do
        // nothing.
        if (onUndo != nullptr)
            onUndo();
    };
    redoButton.onClick = [this]
    {
        if (onRedo != nullptr)
            onRedo();
    };

    for (auto* button : { &presetsButton, &saveButton, &prevPresetButton, &nextPresetButton, &randomButton, &lockButton,
                          &helpButton, &undoButton, &redoButton })
        addAndMakeVisible (*button);

    // Sets the modified flag, the button colours and the enabled states before the first paint.
    refresh();
}

PresetBar::~PresetBar()
{
    // Stops the status timer before the bar's members are destroyed.
    stopTimer();
}

void PresetBar::resized()
{
    const int h = getHeight();
    auto rest = getLocalBounds();

    // The left column comes off first. Then columns come off the right: undo/redo, lock/help,
    // random, next. The previous arrow is cut last, from the left, and what remains between the
    // arrows is the name panel that paint draws; it is not a component.
    const auto left = cutLeft (rest, sideColumn);
    placeHalf (presetsButton, left, true);
    placeHalf (saveButton, left, false);
    cutLeft (rest, gap);

    const auto undoColumn = cutRight (rest, toolColumn);
    placeHalf (undoButton, undoColumn, true);
    placeHalf (redoButton, undoColumn, false);
    cutRight (rest, gap);
    const auto lockColumn = cutRight (rest, toolColumn);
    placeHalf (lockButton, lockColumn, true);
    placeHalf (helpButton, lockColumn, false);
    cutRight (rest, gap);
    randomButton.setBounds (cutRight (rest, randomWidth).withHeight (h));
    cutRight (rest, gap);
    nextPresetButton.setBounds (cutRight (rest, arrowWidth).withHeight (h));

    prevPresetButton.setBounds (cutLeft (rest, arrowWidth).withHeight (h));
}

juce::Rectangle<int> PresetBar::nameClickArea() const
{
    // For width 600, right = max(506, 168) − 74 = 432, so clicks from x 94 to 432 open the list.
    // The max keeps right at 94 or more on a narrow bar.
    const int right = std::max (getWidth() - 94, 168) - 74;
    return { 94, 0, std::max (0, right - 94), getHeight() };
}

void PresetBar::mouseUp (const juce::MouseEvent& e)
{
    if (nameClickArea().contains (e.getPosition()))
        showList();
}

juce::String PresetBar::titleText() const
{
    return processor.getCurrentPresetName() + (modified ? " *" : "");
}

juce::String PresetBar::subtitleText() const
{
    // The lock is held while presetIndex and presetList are read.
    const auto lock = processor.lockState();
    const int index = processor.presetIndex;
    // An index outside the list reads as "USER".
    if (index < 0 || index >= (int) processor.presetList.size())
        return juce::String ("User").toUpperCase();

    const auto& row = processor.presetList[(size_t) index];
    if (row.kind == QuillonAudioProcessor::userPresetKind)
        return "MY PRESET  -  " + row.category.toUpperCase();
    if (row.kind == QuillonAudioProcessor::initPresetKind)
        return "FLAT  -  NO EFFECT  -  START HERE";

    const auto category = row.category.toUpperCase();
    if (category == "CLASSIC")
        return category + "  -  NO BUILD";

    const auto& factory = ql::presets();
    // For any other row, kind indexes the factory table and the subtitle gives that preset's
    // length in bars. A kind beyond the table shows 0 bars.
    const int bars = row.kind < (int) factory.size() ? ql::barsFromLengthIndex (factory[(size_t) row.kind].length) : 0;
    return category + "  -  " + juce::String (bars) + " BARS";
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto& theme = themeOf (*this);
    const int w = getWidth(), h = getHeight();
    // The panel runs from x 96 to w − 170, which keeps it 2 px clear of the arrows that resized
    // places at 94 and at w − 168.
    const int panelWidth = std::max (w - 266, 0);

    const juce::Rectangle<float> panel (96.0f, 0.0f, (float) panelWidth, (float) h);
    g.setColour (theme.panelColour());
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (theme.outlineColour());
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    const bool narrow = panelWidth < narrowPanel;
    const int margin = narrow ? 6 : 24;
    const int x = 96 + margin;
    // Panel width 300 gives margin 24 and text width 252. Width 150 is narrow: margin 6 and text
    // width 150 − 12 − 8 = 130.
    const int textWidth = std::max (std::max (panelWidth - 2 * margin, 0) - (narrow ? 8 : 0), 0);

    if (status.isNotEmpty())
    {
        // In place of the name for a few seconds: the panel is narrow, the reason may not be.
        g.setColour (statusIsWarning ? warningColour : theme.accentColour());
        g.setFont (text (11.0f, true));
        // The status may take up to three lines and may be squeezed horizontally to 60%, so a long
        // reason still fits.
        g.drawFittedText (status, { x, 0, textWidth, h }, juce::Justification::centred, 3, 0.6f);
    }
    else if (narrow)
    {
        g.setColour (juce::Colours::white);
        g.setFont (title (12.5f));
        g.drawFittedText (titleText(), { x, 0, textWidth, h }, juce::Justification::centred, 2, 0.6f);
    }
    else
    {
        // The subtitle fills the top 42% of the height, aligned to its bottom edge; the title
        // starts just below it.
        const float subtitleHeight = std::min ((float) h, 0.42f * (float) h);
        const auto subtitle = subtitleText();
        const auto subtitleFont = text (10.0f, true);
        // A subtitle wider than the margins leave takes the panel up to the menu mark before it
        // is cut.
        auto subtitleArea = juce::Rectangle<float> ((float) x, 0.0f, (float) textWidth, subtitleHeight);
        if (subtitleFont.getStringWidthFloat (subtitle) > (float) textWidth)
            subtitleArea = juce::Rectangle<float> (96.0f + 8.0f, 0.0f, (float) std::max (panelWidth - 8 - 16, 0), subtitleHeight);
        g.setColour (theme.accentColour());
        g.setFont (subtitleFont);
        g.drawFittedText (subtitle, subtitleArea.toNearestInt(), juce::Justification::centredBottom, 1, 0.85f);

        g.setColour (juce::Colours::white);
        g.setFont (title (18.0f));
        const int top = juce::roundToInt (subtitleHeight);
        g.drawFittedText (titleText(), { x, top, textWidth, std::max (0, h - top) }, juce::Justification::centredTop, 1, 0.7f);
    }

    // The menu mark, 8 px inside the panel's right edge. Drawn as a small triangle: the
    // embedded font has no glyph for it.
    if (panelWidth > 16)
    {
        const float right = 104.0f + (float) (panelWidth - 16), cy = (float) h * 0.5f;
        juce::Path mark;
        // 5 px wide, as the glyph at 9.5 px: it stays in the 8 px a narrow bar keeps free.
        mark.addTriangle (right - 5.0f, cy - 1.5f, right, cy - 1.5f, right - 2.5f, cy + 1.5f);
        g.setColour (theme.dimTextColour());
        g.fillPath (mark);
    }
}

void PresetBar::lookAndFeelChanged()
{
    // Button colours are set explicitly from the theme, so they must be set again after a theme
    // change.
    restyle();
}

bool PresetBar::hasUnsavedChanges() const
{
    return processor.hasUnsavedChanges();
}

void PresetBar::restyle()
{
    const auto& theme = themeOf (*this);
    bool anyLock = false;
    bool canUndo = false, canRedo = false;
    {
        const auto lock = processor.lockState();
        // Any lock that is on colours the lock button. Undo and redo are enabled only when their
        // stacks hold something. All of these are read under the processor's lock.
        for (bool on : processor.locks)
            anyLock = anyLock || on;
        canUndo = ! processor.undoStack.empty();
        canRedo = ! processor.redoStack.empty();
    }

    const auto style = [&theme] (juce::TextButton& button, bool active)
    {
        button.setColour (juce::TextButton::buttonColourId,
                          active ? theme.accentColour().withAlpha (activeAlpha) : theme.panelColour());
        button.setColour (juce::TextButton::textColourOffId, active ? juce::Colours::black : juce::Colours::white);
    };
    // An active button gets the accent colour at activeAlpha with black text; an inactive one gets
    // the panel colour with white text.
    style (saveButton, modified);
    style (lockButton, anyLock);
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);
}

void PresetBar::refresh()
{
    // refresh and refreshAtCheckpoint differ only in which processor call decides the modified
    // flag.
    show (hasUnsavedChanges());
}

void PresetBar::refreshAtCheckpoint()
{
    show (processor.unsavedAtCheckpoint());
}

void PresetBar::show (bool modifiedNow)
{
    modified = modifiedNow;
    restyle();

    // The window refreshes the bar after every undo checkpoint, a few times a second: the bar
    // repaints only when the name it shows changed.
    if (auto face = titleText() + "\n" + subtitleText(); face != shownFace)
    {
        // Title and subtitle are joined into one key, so a change in either triggers a repaint.
        // The button colours are still updated on every call.
        shownFace = face;
        repaint();
    }
}

int PresetBar::stepTarget (int current, int dir, int count)
{
    if (count <= 0)
        return -1;
    // When current is out of range, stepping forward starts at the first row and stepping backward
    // at the last.
    if (current < 0 || current >= count)
        return dir > 0 ? 0 : count - 1;
    // Wraps both ways: current 0, dir −1, count 5 gives ((−1 % 5) + 5) % 5 = 4; current 4, dir 1
    // gives 0.
    return ((current + dir) % count + count) % count;
}

void PresetBar::step (int dir)
{
    juce::Component::SafePointer<PresetBar> alive (this);
    // The target is computed inside the callback, under the lock, because confirmThen may run it
    // only after a save dialog; it then uses the list and index as they are at that point.
    confirmThen ([alive, dir]
                 {
                     if (alive == nullptr)
                         return;
                     auto& p = alive->processor;
                     int target = -1;
                     {
                         const auto lock = p.lockState();
                         target = stepTarget (p.presetIndex, dir, (int) p.presetList.size());
                     }
                     if (target >= 0)
                         alive->switchTo (target);
                 });
}

int PresetBar::randomTarget (juce::Random& random) const
{
    const auto lock = processor.lockState();
    const auto& list = processor.presetList;
    const int current = processor.presetIndex;
    const auto isInit = [&list] (int i)
    { return i >= 0 && i < (int) list.size() && list[(size_t) i].kind == QuillonAudioProcessor::initPresetKind; };

    int index = current;
    // Draws until the row is neither the current row nor the init row, or until maxRandomDraws
    // draws are used up. With the list [init, A] and A current, every draw fails and the 50th draw
    // is returned as it is. An empty list gives −1.
    for (int draws = 0; draws < maxRandomDraws && (index == current || isInit (index)); ++draws)
    {
        if (list.empty())
            return -1;
        index = random.nextInt ((int) list.size());
    }
    return index;
}

void PresetBar::randomPreset()
{
    juce::Component::SafePointer<PresetBar> alive (this);
    confirmThen ([alive]
                 {
                     if (alive == nullptr)
                         return;
                     juce::Random random; // seeded from the clock
                     const int target = alive->randomTarget (random);
                     if (target >= 0)
                         alive->switchTo (target);
                 });
}

void PresetBar::confirmThen (std::function<void()> fn)
{
    // With nothing unsaved, the action runs at once.
    if (! hasUnsavedChanges())
    {
        if (fn != nullptr)
            fn();
        return;
    }

    juce::Component::SafePointer<PresetBar> alive (this);
    // Otherwise the action waits for the answer, and is dropped if the bar is deleted in the
    // meantime.
    seams.askToSave (processor.getCurrentPresetName(), [alive, fn] (int result)
                     {
                         if (alive != nullptr)
                             alive->answerQuestion (result, fn);
                     });
}

void PresetBar::answerQuestion (int result, std::function<void()> fn)
{
    // 2 (Don't save) runs the action now. 1 saves first and passes the action on as savePreset's
    // follow-up, so it runs only if the save succeeds. 0 does nothing.
    if (result == 2)
    {
        if (fn != nullptr)
            fn();
    }
    else if (result == 1)
    {
        savePreset (std::move (fn));
    }
}

std::unique_ptr<juce::AlertWindow> PresetBar::makeSaveQuestion (const juce::String& presetName, juce::Component* over)
{
    auto question = std::make_unique<juce::AlertWindow> ("Save your changes?", "\"" + presetName + "\" was changed.",
                                                         juce::MessageBoxIconType::QuestionIcon, dialogOwner (over));
    question->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton ("Don't save", 2);
    question->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return question;
}

PresetBar::SaveDefaults PresetBar::saveDefaults() const
{
    SaveDefaults d;
    const auto lock = processor.lockState();
    // Categories come from every non-init row in list order, each only once, and "User" is
    // appended if no row had it.
    for (const auto& row : processor.presetList)
        if (row.kind != QuillonAudioProcessor::initPresetKind && ! d.categories.contains (row.category))
            d.categories.add (row.category);
    if (! d.categories.contains ("User"))
        d.categories.add ("User");

    d.name = "Init (my)";
    d.category = "User";
    // With no valid row, the defaults are "Init (my)" in User; for the init row, "My Build" in
    // User; for a user row, its own name and category; for a factory row named X, "X (my)" in its
    // category.
    const int index = processor.presetIndex;
    if (index >= 0 && index < (int) processor.presetList.size())
    {
        const auto& row = processor.presetList[(size_t) index];
        if (row.kind == QuillonAudioProcessor::initPresetKind)
            d.name = "My Build";
        else
        {
            d.name = row.kind == QuillonAudioProcessor::userPresetKind ? row.name : row.name + " (my)";
            d.category = row.category;
        }
    }
    return d;
}

bool PresetBar::answerSave (const juce::String& name, const juce::String& category, const std::function<void()>& then)
{
    // An empty category, as a dialog without categories reports, saves to "User".
    const auto result = processor.savePreset (name, category.isEmpty() ? juce::String ("User") : category);
    if (! result)
    {
        // The edits stay unsaved and a waiting preset change is not made; say so.
        showStatus (saveFailureText (result, then != nullptr), true);
        refresh();
        return false;
    }
    clearStatus();
    refresh();
    // The follow-up, a preset change waiting in confirmThen, runs only after the save succeeded
    // and the bar has refreshed.
    if (then != nullptr)
        then();
    return true;
}

juce::String PresetBar::saveFailureText (const ql::PresetSaveResult& result, bool switchWaiting)
{
    using Outcome = ql::PresetSaveResult::Outcome;
    juce::String why;
    switch (result.outcome)
    {
        case Outcome::emptyName:          why = "the name has no letter a file name can hold"; break;
        case Outcome::nameNotAFileName:   why = "\".\" and \"..\" cannot be a preset name"; break;
        case Outcome::categoryNotAFolder: why = "\".\" and \"..\" cannot be a category"; break;
        case Outcome::writeFailed:        why = "Music / Vellicor / Presets cannot be written"; break;
        case Outcome::saved:              return {};
    }
    // For example, a write failure with a change waiting reads "Not saved: Music / Vellicor /
    // Presets cannot be written - the preset did not change".
    return "Not saved: " + why + (switchWaiting ? " - the preset did not change" : "");
}

void PresetBar::showStatus (const juce::String& text, bool warning)
{
    status = text;
    statusIsWarning = warning;
    // The interval is at least 1 ms. Each call restarts the countdown, so a new status gets its
    // full time.
    startTimer (juce::jmax (1, statusMs));
    repaint();
}

void PresetBar::clearStatus()
{
    // The timer stops first, so a status clears only once; the repaint happens only when there was
    // text.
    stopTimer();
    if (status.isEmpty())
        return;
    status.clear();
    repaint();
}

void PresetBar::timerCallback()
{
    // A single tick clears the status and stops the timer.
    clearStatus();
}

bool PresetBar::switchTo (int row)
{
    // A failed apply changes nothing: the status stays and no refresh is made.
    if (! processor.applyPreset (row))
        return false;
    clearStatus();
    refresh();
    return true;
}

void PresetBar::savePreset (std::function<void()> then)
{
    const auto d = saveDefaults();
    juce::Component::SafePointer<PresetBar> alive (this);
    // The name arrives untrimmed; answerSave hands it to the processor, whose result decides
    // whether the save succeeded.
    seams.askName ("Save preset", "Your presets: Music / Vellicor / Presets / <category>", d.name, d.categories,
                   d.category,
                   [alive, then = std::move (then)] (juce::String name, juce::String category)
                   {
                       if (alive != nullptr)
                           alive->answerSave (name, category, then);
                   });
}

} // namespace ui
