#pragma once

#include "processor/OperationResults.h"
#include "ui/NameDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QuillonAudioProcessor;

namespace ui
{

/**
    The preset strip of the top bar: browse the presets by category, step through them, roll a
    random one, save the state as a preset of the user's own, choose which parts survive a preset
    change (the lock groups), undo and redo, and open the shortcut panel. It shows the current
    preset's name, with " *" while the state differs from the one last loaded or saved, under a
    one-line description.

    Every preset change that would drop unsaved edits asks "Save your changes?" first; a save
    that fails or is cancelled never switches the preset. The bar keeps no copy of the preset
    list: each operation reads the processor's list afresh. Undo and redo are its owner's job
    (onUndo, onRedo). Message thread only.
*/
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    explicit PresetBar (QuillonAudioProcessor& processor);
    ~PresetBar() override;

    std::function<void()> onUndo, onRedo;

    /** Called after the lock menu switched a lock group, so other views showing the locks follow. */
    std::function<void()> onLocks;

    /** Re-reads the modified mark, restyles SAVE and LOCK, enables UNDO and REDO, and repaints
        when the name or its line above changed. */
    void refresh();

    /** refresh() right after an undo checkpoint: the modified mark is read from the key the
        checkpoint wrote instead of writing another. */
    void refreshAtCheckpoint();

    /** Moves to the neighbouring preset row (dir -1 or +1), asking first about unsaved changes.
        Inside the list it wraps around; from outside it, +1 goes to the first row and -1 to the
        last. */
    void step (int dir);

    /** The row step lands on from `current` in a list of `count` rows; -1 when there is none. */
    static int stepTarget (int current, int dir, int count);

    /** Rolls a random preset other than the current one and Init, asking first about unsaved
        changes; locked groups stay. */
    void randomPreset();

    /** The row a random pick lands on, drawing at most 50 times from `random`. */
    int randomTarget (juce::Random& random) const;

    /** Runs `fn` at once when nothing is unsaved; otherwise asks "Save your changes?" and runs it
        after "Don't save", or after a successful save on "Save". */
    void confirmThen (std::function<void()> fn);

    /** What an answer to the question does: 1 saves first, 2 runs `fn`, anything else nothing. */
    void answerQuestion (int result, std::function<void()> fn);

    /** Asks for a name and a category and writes a user preset; `then` runs after a
        successful write only. */
    void savePreset (std::function<void()> then);

    /** The save dialog's defaults and category choices for the current row. */
    struct SaveDefaults
    {
        juce::String name, category;
        juce::StringArray categories;
    };
    SaveDefaults saveDefaults() const;

    /** What the save dialog's answer does: writes the preset, then refresh and `then`. False,
        with nothing changed and `then` not run, when nothing was written; the bar then says why
        (and that the preset did not change, when `then` was a waiting switch). */
    bool answerSave (const juce::String& name, const juce::String& category, const std::function<void()>& then);

    /** What the bar says in place of the preset's name after a save that wrote nothing, or
        where the presets folder is when no file manager can show it; empty when it shows the
        name. It goes with the next save or preset change of the bar, or after statusMs. */
    const juce::String& statusText() const noexcept { return status; }
    int statusMs = 6000;

    /** The status text for a save that wrote nothing, with `switchWaiting` when a preset change
        waited for the save. */
    static juce::String saveFailureText (const ql::PresetSaveResult& result, bool switchWaiting);

    /** Menu item ids beyond the preset rows (a row's id is its index + 1). */
    enum MenuId : int
    {
        noUserCategory = -1,
        savePresetItem = 100000,
        openFolder = 100001,
        rescan = 100002,
        unlockAll = 100 // lock menu; lock group g is g + 1
    };

    /** The preset menu as it stands now (after a rescan of the user's files). */
    juce::PopupMenu buildPresetMenu();
    void handlePresetMenu (int result);
    void showList();

    /** The lock menu; each answer but a dismissal opens it again. */
    juce::PopupMenu buildLockMenu() const;
    void handleLockMenu (int result);
    void showLocks();

    /** The texts the bar shows for the current row: title (with " *" when modified) and the
        line above it. */
    juce::String titleText() const;
    juce::String subtitleText() const;
    bool isModified() const noexcept { return modified; }

    /** Where the bar's dialogs, menus and folder show up; tests replace them. */
    struct Seams
    {
        /** Shows the "Save your changes?" question about the named preset; the answer is 1
            Save, 2 Don't save, 0 Cancel. */
        std::function<void (const juce::String& presetName, std::function<void (int)> answer)> askToSave;
        std::function<void (const juce::String& title, const juce::String& message, const juce::String& name,
                            const juce::StringArray& categories, const juce::String& category, NameCallback)> askName;
        std::function<void (const juce::PopupMenu&, juce::Component& target, std::function<void (int)>)> showMenu;
        /** Shows a folder in the desktop's file manager; false when there is none. */
        std::function<bool (const juce::File&)> reveal;
    };
    Seams seams;

    /** The question askToSave shows by default, not yet shown (needs a display), centred over
        the window of `over` when one is given. */
    static std::unique_ptr<juce::AlertWindow> makeSaveQuestion (const juce::String& presetName, juce::Component* over = nullptr);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::TextButton presetsButton { "PRESETS" }, saveButton { "SAVE" }, prevPresetButton { "<" },
        nextPresetButton { ">" }, randomButton { "RND" }, lockButton { "LOCK" }, helpButton { "?" },
        undoButton { "UNDO" }, redoButton { "REDO" };

    /** The part of the bar whose click opens the preset menu (empty below 263 px). */
    juce::Rectangle<int> nameClickArea() const;

private:
    QuillonAudioProcessor& processor;
    bool modified = false;
    juce::String status;
    juce::String shownFace; // the name and its line as last refreshed

    bool hasUnsavedChanges() const;
    void show (bool modifiedNow);
    void restyle();
    bool statusIsWarning = false;
    void showStatus (const juce::String& text, bool warning);
    void clearStatus();
    void timerCallback() override;

    /** Applies a row for the bar's own preset changes; true when it switched. */
    bool switchTo (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace ui
