// QuillonAudioProcessor's operations on the lane model and lane lines as points.
// processor/PluginProcessor.h includes this file inside the class: it declares members and is
// included nowhere else.

    //==============================================================================
    // Lane model (message thread; setLaneLfo also from the host's state thread). Lane values are
    // written one atomic at a time; the audio side hears them from its next block.

    /** Readies a lane for an edit of its values: switches it on (raising its knob), gives an
        undrawn LFO Rate, Chop or Hit Rate lane the ride it followed, and marks the lane drawn. */
    void beginLaneEdit (int lane);

    /** Stores one lane value (index 0..1023, clamped; the value clamped to 0..1, NaN as 0), as a
        pen drawing the line does; an index or lane out of range is clamped or ignored. */
    void storeLaneValue (int lane, int index, float value);

    /** After values were stored one by one: the lane's point list no longer describes it and no
        shape names it (for the Build lane, the build shape too). */
    void laneValuesDrawn (int lane);

    /** Stores one value of a sidechain curve (band 0..2, index clamped to the curve, the value
        clamped to 0..1, NaN as 0), as the shaper editor's tools do; a band out of range is
        ignored. */
    void storeShaperValue (int band, int index, float value);

    /** The shaper preset the curves were last taken from, or -1 once they are edited by hand;
        anything else changes nothing. */
    void setShaperIndex (int index);

    /** Tells the lane views that what they paint changed where no operation says so: lane or
        sidechain values written one by one, or the parameters they paint from moved by the host.
        Raises lanesCounter; any thread. */
    void lanesEdited() noexcept;

    /** Raises the lane's target knob when it sits at zero, so an edited lane is heard. */
    void wakeKnob (int lane);

    /** The lane's switch: "masterOn" for the Dry/Wet line, pattern 24 for the Hit Rate lane, the
        lane's own switch for the others; LFO Rate and Chop are always on. */
    void setLaneOn (int lane, bool on);
    bool isLaneOn (int lane) const;

    /** Writes the lane's eight LFO settings, clamped, the on switch last. */
    void setLaneLfo (int lane, const ql::LaneLfo& lfo);

    /** Fills the lane with lane shape 0..28, mapped onto the lane's useful range. */
    void applyLaneShape (int lane, int shape);

    /** Returns the lane to its default line and flags; switches are left alone. */
    void resetLane (int lane);

    /** Applies curve transform op (0..7) to the lane, with one beat as the shift. */
    void transformLane (int lane, int op);

    //==============================================================================
    // Lane lines as points joined by bent segments (message thread).

    /** n samples (n >= 2 in use) of a point list, each clamped to 0..1. Sorts the caller's list and
        pins its ends to x = 0 and x = 1. One point gives a flat line at its value, none a flat
        line at `neutral`. */
    static std::vector<float> renderPoints (std::vector<CurvePoint>& points, int n, float neutral = 0.0f);

    /** A point list that renders back onto the values within 0.01, each point on a sample.
        Values that are not finite count as `neutral`. */
    static std::vector<CurvePoint> fitPoints (const std::vector<float>& values, float neutral = 0.0f);

    /** The lane's point list, fitted from its samples when they changed since it was made. */
    std::vector<CurvePoint> getPoints (int lane);

    /** Stores an edited point list for the lane and renders it into the lane's samples. */
    void setPoints (int lane, const std::vector<CurvePoint>& points);

    /** The value a lane rests at when it has no line: what its switched-on, undrawn lane adds. */
    static float laneNeutralValue (int lane) noexcept;
