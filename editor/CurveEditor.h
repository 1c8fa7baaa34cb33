#pragma once

#include "editor/CurveEditorLayout.h"
#include "editor/MenuSeams.h"
#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/ColumnStroke.h"
#include "ui/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

/**
    The lane editor: the selected lane's line over the whole build, edited as curve points
    (POINTS) or sample by sample (DRAW, STEP, LFO), with the five chop rows and the hit row
    below the plot. A header row holds the mode buttons, the shape picker, shape stepping, the
    lane's own LFO switch, the lane switch and the grid combo; a gutter left of the plot holds
    the row labels and one component the editor window hands in.

    The editor window keeps its build length, drop gap, pattern and hit cache current. Painting
    reads one settings and one lane snapshot per paint and calls the engine's own evaluators,
    so what it draws is what plays.

    Where everything lies comes from one CurveEditorLayout for the editor's size. The gesture in
    progress is private; tests read it through CurveEditorTestAccess (tests/support/EditorKit.h).

    Everything but the playhead is kept as a picture (`layer`) where the owner names the colour
    behind the editor; a moving playhead repaints only its strips over that picture.

    Message thread only. Source files: CurveEditor.cpp (construction, header buttons, layout),
    CurveEditorGeometry.cpp (coordinates and hit tests), CurveEditorMouse.cpp (mouse editing),
    CurveEditorMenus.cpp (the context menus),
    CurveEditorLines.cpp (the line clipboard and the keyboard's point commands), CurveEditorPaint.cpp (the plot),
    CurveEditorRows.cpp (the chop and hit rows).
*/
class CurveEditor : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    explicit CurveEditor (QuillonAudioProcessor& processor);
    ~CurveEditor() override;

    /** Editing modes, the value of `mode`. */
    enum Mode : int
    {
        modePoints = 0,
        modeDraw,
        modeStep,
        modeLfo
    };

    /** The gesture in progress. */
    enum Drag : int
    {
        dragNone = 0,
        dragDraw = 1,
        dragMovePoints = 2,
        dragBend = 3,
        dragBand = 4,
        dragPressEmpty = 5,
        dragChopPaint = 6,
        dragChopErase = 7,
        dragResizeRun = 8,
        dragHitPaint = 9,
        dragHitErase = 10,
        dragPendingMenu = 12
    };

    /** A run of equal action codes in one chop row; row -1 when there is none. */
    struct ChopRun
    {
        int row = -1;
        int first = 0;
        int last = 0;
        int kind = 0;
    };

    /** The radio group of the four mode buttons. */
    static constexpr int modeRadioGroup = 7;

    /** Grid sizes in beats of the grid combo's items "1 bar" .. "1/32". */
    static constexpr std::array<double, 6> gridChoices { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125 };

    using Layout = CurveEditorLayout;

    // The layout's fixed edges, for the painters: the plot's left and top, the columns' depth.
    static constexpr float plotX = Layout::plotX, plotY = Layout::plotY, rowsDepth = Layout::rowsDepth;
    static constexpr float scaleInset = 8.0f; // scale labels end this far left of the plot's right edge

    //==============================================================================
    /** A child the editor window adds and hands in (the pattern's MIDI drag button). */
    juce::Component* gutterComponent = nullptr;

    /** Dragged and newly inserted points snap to the grid. */
    bool snap = true;

    /** Called after every edit of the processor's model made here. */
    std::function<void()> onChange;

    /** Menu targets besides the chop rows 0..4: the hit row and the lane plot. */
    static constexpr int menuHitRow = -2, menuLanePlot = -3;

    /** Opens the menu a gesture asks for: a chop row's (0..4), the hit row's or the lane plot's.
        By default the menus' own show functions; tests catch the request here. */
    std::function<void (int target)> openMenu;

    /** The millisecond clock that times a double click against the point it inserted. */
    std::function<double()> clock;

    QuillonAudioProcessor& processor;

    // Set by the editor window when the build's length, drop gap, pattern or hits change.
    std::vector<ql::Hit> hits;
    double buildBeats = 32.0;
    double gapBeats = 0.5;
    int pattern = 0;

    // Header controls.
    juce::TextButton pointsButton { "POINTS" }, drawButton { "DRAW" }, stepButton { "STEP" }, lfoModeButton { "LFO" },
        shapesButton { "SHAPES" }, prevShapeButton { "<" }, nextShapeButton { ">" }, laneLfoButton { "LFO ~" },
        laneOnButton { "ON" };
    juce::ComboBox gridBox;

    //==============================================================================
    // Coordinates and hit tests (component pixels).

    /** Where everything lies at the editor's present size. */
    Layout getLayout() const noexcept { return Layout::forSize (getWidth(), getHeight()); }

    /** The plot rectangle: (88, 28, max(w - 102, 0), max(h - 126, 0)). */
    juce::Rectangle<float> plotArea() const;

    /** The grid size in beats of the combo's selection ("1 bar" when nothing is selected). */
    double gridBeats() const;

    /** The first segment whose bend handle lies closer than 7 px to p, or -1. */
    int handleAt (juce::Point<float> p) const;

    /** The first segment whose x span (0..1 of the build, both ends inclusive) holds x, or -1. */
    int segmentAt (float x) const;

    /** The point nearest to p closer than 8 px (the first of equally near ones), or -1. */
    int pointAt (juce::Point<float> p) const;

    /** The lane value for a mouse y; synced rate lanes snap to their ten divisions outside DRAW. */
    float valueAt (float y) const;

    /** The value LFO mode writes at a mouse position (the level cut by the lane's LFO); in the
        other modes valueAt of y. Not clamped: writers clamp. */
    float valueAtX (float x, float y) const;

    /** The run of equal action codes in a chop row that holds a sixteenth step of the build. */
    ChopRun runAt (int row, int step) const;

    /** Whether segment i (points i and i + 1) has a bend handle: at least 22 px wide and not flat. */
    bool hasHandle (int segment) const;

    /** Where segment i's bend handle sits: at the segment's middle x, on the bent segment. */
    juce::Point<float> handlePosition (int segment) const;

    /** The shape picker's panel, and the cell of the i-th shape of ql::visibleShapes in it. */
    juce::Rectangle<float> shapePanel() const;
    juce::Rectangle<float> shapeCell (int index) const;

    /** The build length in beats that mappings divide by: buildBeats, or 4 when it is not a
        positive number. */
    double lengthBeats() const;

    /** The build beat at a pixel x, clamped to 0..buildBeats. */
    double beatAt (float x) const;

    /** The sixteenth step at a pixel x, clamped to the build. */
    int stepAt (float x) const;

    /** A lane's own LFO as its parameters hold it now (lane clamped to 0..14). */
    ql::LaneLfo laneLfoOf (int lane) const;

    //==============================================================================
    /** Brings "LFO ~" and "ON" in line with the selected lane and drops the point selection. */
    void refreshButtons();

    /** DRAW from any other mode, POINTS from DRAW, with the mode buttons following and the point
        selection dropped. */
    void switchDrawAndPoints();

    /** Repaints the strip where the playhead was last drawn and, while the build runs, the strip
        where it stands at a song position in beats (the build repeats). */
    void followPlayhead (bool running, double position);

    /** The still picture: everything but the playhead (and an open shape picker). */
    ui::LayerCache& layer;

    // Keyboard commands on the selected lane (CurveEditorLines.cpp).

    /** POINTS mode with every point of the selected lane selected, the end points included. */
    void selectAllPoints();

    /** Copies the selected lane's 1024 values to the line clipboard. */
    void copyLine();

    /** Writes the line clipboard onto the selected lane, when it holds a whole line. */
    void pasteLine();

    /** POINTS mode: removes the selected points but the two end points. */
    void deleteSelectedPoints();

    /** The line copy and paste share, one per loaded plug-in; a line only with 1024 values. */
    static std::vector<float>& lineClipboard();

    /** Writes 1024 values onto a lane (each clamped to 0..1) as a drawn line. */
    void storeLine (int lane, const std::vector<float>& values);

    //==============================================================================
    // Context menus at the mouse (the lane, a chop row, the hit row).
    void showLaneMenu();
    void showChopMenu (int row);
    void showHitMenu();

    /** Answers the lane menu built for a lane with its "My lines" list, while the editor lives. */
    struct LaneMenuHandler
    {
        juce::Component::SafePointer<CurveEditor> editor;
        int lane = 0;
        juce::Array<juce::File> saved;

        void operator() (int id) const;
    };

    /** The lane menu as built for the selected lane. */
    ContextMenu<LaneMenuHandler> buildLaneMenu();

    /** Answers the lane menu built for `lane` with its "My lines" list; id 0 when dismissed. */
    void laneMenuChosen (int lane, const juce::Array<juce::File>& saved, int id);

    /** The name dialog and the file manager the menus reach; tests answer in their place. */
    MenuSeams menuSeams;

    //==============================================================================
    // Mouse editing (CurveEditorMouse.cpp).
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** STEP and LFO modes: fills the grid cell under a position. */
    void writeStep (juce::Point<float> p);

    /** DRAW mode: fills the samples between two positions. */
    void writeLine (juce::Point<float> a, juce::Point<float> b);

    /** One step of a DRAW, STEP or LFO stroke to a position, as a press or a drag makes it. */
    void strokeTo (juce::Point<float> p);

    /** Chop steps a click paints of an action kind with the current grid. */
    int chopCellLength (int kind) const;

    /** The run in a chop row whose right end lies within 5 px of a pixel x (row -1 when none). */
    ChopRun runEndNear (int row, float x) const;


    //==============================================================================
    // Texts of the rows under the plot.

    /** A chop row's label for the action kind its clicks paint ("REPEAT 1/16 >", "TAPE"). */
    static juce::String rowLabel (int row, int kind);

    /** The tape-stop wedge's text: the drawn tail in bars, in hundredths when the chosen tape
        stop is shorter than a bar ("TAPE STOP 0.75 BAR", "TAPE STOP 2 BAR"). */
    static juce::String tapeStopText (double chosenBeats, double tailBeats);

    /** A caption on a bipolar lane's axis: its text and its height in the plot (1 top, 0 bottom). */
    struct AxisCaption
    {
        juce::String text;
        float level;
    };

    /** The axis captions of the Pitch (the bend range in semitones, given), Width and Pan
        lanes, top to bottom; none for other lanes. */
    static std::vector<AxisCaption> axisCaptions (int lane, float bendRange);

    /** The hit row's caption: "HITS " and the grid, "MIDI NOTES", or in the effect edition
        "TRACK GATE" / "NO GATE". */
    juce::String hitCaption() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Files dropped here go to the window. */
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

private:
    // The gesture in progress and the mouse's memory between events.
    juce::Point<float> lastPos, downPos;
    int drag = dragNone;
    int dragStep = 0;
    int paintKind = 0;
    int dragRow = 0;
    int hoverStep = -1;
    ChopRun resizing;
    double hitBeat = 0.0;
    std::vector<ql::ChopStep> runSteps;
    int mode = modePoints;
    int lastInserted = -1;
    double insertTime = 0.0;
    bool shapesOpen = false;
    std::vector<QuillonAudioProcessor::CurvePoint> points;
    std::vector<QuillonAudioProcessor::CurvePoint> dragStartPoints;
    std::vector<int> selected;
    int bendSegment = -1;
    int menuRow = -1;
    float bendStart = 0.0f;
    juce::Rectangle<float> band;

    /** The x of the playhead's strip as the last paint drew it; none when it drew none. */
    std::optional<int> drawnPlayhead;

    /** What one paint reads: the snapshots taken at its start and the geometry of the plot. */
    struct Frame
    {
        int lane = 0;
        ql::Settings settings;
        ql::Lanes lanes;
        double bpm = 120.0;
        float w = 0, h = 0;      // plot width and height
        float bottom = 0, right = 0;
        float ppb = 0;           // pixels per beat
        juce::Colour laneColour;
        bool own = true;         // the lane has a line of its own (else derived from the master line)
        bool active = true;      // lane 0, or switched on
        bool lfoOn = false;      // the lane's own LFO switch
        Layout layout;           // where everything lies

        float xOfBeat (double beat, double buildBeats) const;
        float yOf (float value) const { return bottom - value * h; }
        float master (double pos) const;
    };

    /** Where the tape stop and the drop gap lie, in beats of the build. */
    struct TapeSpan
    {
        double tail = 0.0;      // tape-stop length, at least a bar under the tape-stop end fill
        double gapStart = 0.0;  // the drop gap's start
        double tailStart = 0.0; // the tape stop's start, before the gap
    };
    TapeSpan tapeSpan (const ql::Settings& settings) const;

    /** The instrument's MIDI Only switch is on: the hit row shows no hits. */
    bool midiOnlyShown() const;

    // Header button actions.
    void modeClicked (juce::TextButton& button, int newMode);
    void stepShape (int direction);
    void laneLfoClicked();
    void laneOnClicked();
    int currentLane() const;

    // Mouse editing helpers (CurveEditorMouse.cpp).
    bool pressShapes (juce::Point<float> p);
    bool pressRowLabel (const juce::MouseEvent& e);
    bool pressChopRow (const juce::MouseEvent& e);
    bool pressHitRow (const juce::MouseEvent& e);
    void pressPlot (const juce::MouseEvent& e);
    void movePoints (const juce::MouseEvent& e);
    void bendSegmentTo (float y);
    void selectInBand (const juce::MouseEvent& e);
    void resizeRunTo (float x);
    void insertPoint (const juce::MouseEvent& e);
    bool hasMoved (const juce::MouseEvent& e) const;
    bool rateLaneSnaps (int lane) const;
    float snapToGrid (float x) const;
    void storeValue (int lane, int index, float value);
    void valuesWritten (int lane);
    void changed();

    // Painting steps (CurveEditorPaint.cpp, CurveEditorRows.cpp).
    void paintGrid (juce::Graphics&, const Frame&) const;
    void paintAxis (juce::Graphics&, const Frame&) const;
    /** Bar and beat numbers and the axis labels, over the line and its points. */
    void paintLabels (juce::Graphics&, const Frame&) const;
    void paintAxisLabels (juce::Graphics&, const Frame&,
                          const std::function<void (const juce::String&, juce::Rectangle<float>, juce::Justification, juce::Colour)>& label) const;
    void paintShading (juce::Graphics&, const Frame&) const;
    void paintGlobalLfo (juce::Graphics&, const Frame&) const;
    /** The line and the lane LFO's trace add their strokes to `strokes`, drawn together
        afterwards (what either paints otherwise goes straight on, after the strokes so far). */
    void paintLine (juce::Graphics&, const Frame&, std::vector<ui::ColumnStroke>& strokes) const;
    void paintLaneLfo (juce::Graphics&, const Frame&, std::vector<ui::ColumnStroke>& strokes) const;
    void paintPoints (juce::Graphics&, const Frame&);
    void paintRows (juce::Graphics&, const Frame&) const;
    Frame frame() const;
    void paintStill (juce::Graphics&, const Frame&);
    void paintPlayhead (juce::Graphics&, const Frame&);
    void paintShapes (juce::Graphics&, const Frame&) const;
    void paintHeader (juce::Graphics&, const Frame&) const;

    friend struct CurveEditorTestAccess; // tests/support/EditorKit.h

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
