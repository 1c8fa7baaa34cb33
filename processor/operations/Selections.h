// QuillonAudioProcessor's operations on selections, editor settings and parameter reads by ID.
// processor/PluginProcessor.h includes this file inside the class: it declares members and is
// included nowhere else.

    //==============================================================================
    // Selections and editor settings (message thread). Each takes the state lock; none raises a
    // counter, since the editor that changes them shows the change itself.

    /** The slot the slot strip shows, clamped to the slots in use. */
    void setSelectedSlot (int slot);

    /** How many slots the slot strip shows in use (clamped to 1..5); the selected slot stays
        among them. Raises slotsCounter. */
    void setUsedSlots (int count);

    /** The lane the lane editor shows, clamped to 0..14. */
    void setSelectedLane (int lane);

    /** The lane the lane editor shows (0..14), read under the state lock: the host's state
        thread may be restoring it. */
    int getSelectedLane() const;

    /** The colour theme (0..5, clamped), saved with the state. */
    void setTheme (int index);

    /** Records lane shape `shape` (0..28, or -1 for none) as the one shown for a lane, as the
        shape menu does beside applyLaneShape; anything out of range changes nothing. */
    void setLaneShape (int lane, int shape);

    /** Switches lock group `group` (a LockGroup); any other group changes nothing. */
    void setLock (int group, bool on);

    /** The chop action a click paints on chop row `row` (0..4): kind 1..12; anything out of
        range changes nothing. */
    void setChopPaintKind (int row, int kind);

    //==============================================================================
    // Host parameters read by ID (any thread; an ID the layout lacks reads as 0 or off).

    /** The parameter's plain value. */
    float plainValueOf (const juce::String& id) const noexcept;

    /** A switch: on above 0.5. */
    bool isParameterOn (const juce::String& id) const noexcept;

    /** A choice's index or a whole number: the value truncated toward zero, not a number as 0. */
    int choiceOf (const juce::String& id) const noexcept;
