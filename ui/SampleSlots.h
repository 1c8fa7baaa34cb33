#pragma once

#include "ui/PadlockButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

#include <functional>
#include <memory>
#include <vector>

class QuillonAudioProcessor;

namespace ui
{

/**
    The BUILD page's one-shot strip: a tab per slot in use (plus "+" to add one) with the sounds'
    preset lock, the selected slot's waveform with its played region, fade ramps and draggable
    markers, and three rows of controls bound to that slot's ten parameters. Sounds come in
    through the LIBRARY menu (built-ins by category, recent files, the user's sample folder, a
    file chooser), by dropping files, or with "<" and ">"; PAD makes the sound hold the build.

    It owns no sound: it reads the processor's slot model under the state lock and changes it
    through the processor's operations and the slot parameters. The editor calls refresh()
    whenever the slot model may have moved. Message thread only.

    Split by area: SampleSlots.cpp (construction, binding, refresh, layout), SampleSlotsMouse.cpp
    (markers, tabs and region editing), SampleSlotsPaint.cpp, SlotLibrary.cpp (menu, choosers,
    drops, PAD).
*/
class SampleSlots : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::SettableTooltipClient
{
public:
    explicit SampleSlots (QuillonAudioProcessor& processor);
    ~SampleSlots() override;

    /** Re-reads the lock, the selected slot's binding, its peaks and name; repaints. */
    void refresh();

    /** Re-attaches the controls when the selected slot changed since the last binding. */
    void bindSlot();

    /** Seconds of the played region of the selected slot's sample (1 without a sample). */
    double regionSeconds() const;

    /** Where the fade-in (0) or fade-out (1) handle is drawn. */
    juce::Point<float> fadeHandle (int which) const;

    /** The marker under a point: -1 none, 0 left and 1 right region edge, 2 fade-in and
        3 fade-out handle. */
    int markerAt (juce::Point<float> point) const;

    /** The tab cell (0..4) under a point, -1 when none: a slot in use, or "+" after them. */
    int cellAt (juce::Point<float> point) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // The slot menu, the choosers and the buttons' actions (SlotLibrary.cpp).

    /** Slot menu item ids. */
    enum MenuId
    {
        loadFileItem = 1,
        emptySlotItem = 2,
        browseItem = 3,
        libraryFolderItem = 4,
        removeLayerItem = 5,
        firstBuiltinItem = 100, // + built-in sound id
        firstRecentItem = 1000  // + index in the recent list
    };

    /** A slot menu as built, with what its answer acts on: the slot, and the recent list and
        sample folder as they were when it was built. */
    struct LibraryMenu
    {
        juce::PopupMenu menu;
        int slot = 0;
        juce::StringArray recent;
        juce::File folder;
    };

    /** What a chooser is asked to show. */
    struct ChooserRequest
    {
        juce::String title;
        juce::File startFolder;
        juce::String patterns;
        bool folders = false;
    };

    static constexpr const char* oneShotPatterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg";

    /** Builds the slot menu for a slot. */
    LibraryMenu buildLibraryMenu (int slot) const;

    /** Acts on a slot menu's answer (0 = dismissed), then refreshes. */
    void libraryChosen (int result, int slot, const juce::StringArray& recent, const juce::File& folder);

    /** Builds the slot menu for a slot and shows it at the LIBRARY button. */
    void showLibrary (int slot);

    /** Opens the one-shot file chooser for a slot at a folder (none: the sample folder, else the
        Music folder, else home). */
    void chooseFile (int slot, const juce::File& startFolder);

    /** Opens the chooser of the user's sample folder; a chosen folder is remembered and the file
        chooser opens in it for the slot. */
    void chooseFolder (int slot, const juce::File& startFolder);

    /** "PAD": the selected slot loops and the build becomes one long hit. */
    void makePad();

    // Seams for tests (and the gallery): how a built menu is shown, and how a chooser is opened
    // and answers (with the chosen file, or none when cancelled). By default the menu shows at
    // the LIBRARY button and the chooser is the framework's, kept in `chooser` while it is open.
    std::function<void (LibraryMenu)> showMenu;
    std::function<void (const ChooserRequest&, std::function<void (const juce::File&)> onChosen)> openChooser;

    /** The open (or last) chooser of the default seam. */
    juce::FileChooser* getChooser() const noexcept { return chooser.get(); }

private:
    using Attachment = juce::AudioProcessorValueTreeState;

    /** The slot model as one look at it under the state lock. */
    struct SlotView
    {
        int used = 1, selected = 0;
        bool hasSample[5] {};
        juce::String names[5];
    };
    SlotView readSlots() const;

    // Geometry of the strip at its current size.
    int innerWidth() const noexcept;
    int tabHeight() const noexcept;
    int waveWidth() const noexcept;  // V
    int waveHeight() const noexcept; // C
    int barHeight() const noexcept;  // B
    /** The tabs' cells along the row left of the lock: one per slot in use, then "+", the rest
        empty. The slots in use share the row by what their names ask. */
    std::array<juce::Rectangle<float>, 5> tabCells (const SlotView&) const;
    /** The painted tabs: each cell 2 px in from both sides. */
    std::array<juce::Rectangle<float>, 5> tabBoxes (const SlotView&) const;
    static juce::Font tabFont();
    static juce::String tabLabel (int slot, const SlotView&);

    static constexpr int lockColumn = 28, lockGap = 6;
    static constexpr float plusCell = 32.0f;

    /** The played region on screen, 0..1 from the left (mirrored when reversed). */
    juce::Range<double> shownRegion() const;
    double edgeX (double fraction) const noexcept;

    void setValueTexts();
    void applyBarColours();
    void loaded (bool ok);

    QuillonAudioProcessor& processor;
    PadlockButton lockToggle;
    juce::Rectangle<float> lockIconArea;
    std::vector<float> peaks;
    juce::String sampleName;
    bool dragOver = false;
    int boundSlot = -1;
    int dragMarker = -1;
    bool secondaryPress = false;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Slider startBar, lengthBar, levelBar, pitchBar, attBar, relBar, decBar;
    juce::ToggleButton revToggle { "Rev" };
    juce::ToggleButton loopToggle { "Loop" };
    juce::TextButton libraryButton { "LIBRARY" };
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton padButton { "PAD" };
    juce::ComboBox modeBox;
    std::unique_ptr<Attachment::SliderAttachment> startAttachment, lengthAttachment, levelAttachment, pitchAttachment,
        attAttachment, relAttachment, decAttachment;
    std::unique_ptr<Attachment::ButtonAttachment> revAttachment, loopAttachment;
    std::unique_ptr<Attachment::ComboBoxAttachment> modeAttachment;

    friend struct SampleSlotsTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleSlots)
};

} // namespace ui
