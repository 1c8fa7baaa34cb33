// QuillonAudioProcessor's operations on the state document, the comparison key, undo and the user
// library's saved parts. processor/PluginProcessor.h includes this file inside the class: it
// declares members and is included nowhere else.

    //==============================================================================
    // The state document, the comparison key, undo and the user library's saved parts.
    // Message thread, or the host's state thread: each takes the state lock.

    /** The whole state as one "Quillon" element: the parameters as "PARAM" children, the model
        outside the parameters as attributes. `forKey` leaves out what the comparison key ignores
        (tempo, build amount, preview, MIDI-only, the preset row, theme and locks). Never null. */
    std::unique_ptr<juce::XmlElement> stateXml (bool forKey) const;

    /** Puts a state document of this or any older version back, converting older lane and
        offset models on the way. Never fails: unreadable numbers read 0, values are clamped,
        missing parts fall back. With `keepThemeAndLocks` the theme and lock groups stay. */
    void loadStateXml (const juce::XmlElement& document, bool keepThemeAndLocks);

    /** The text that tells whether the state differs from the one last loaded or saved. */
    juce::String compareKey() const;

    /** Whether the state holds edits that its preset or last save does not: its key differs from
        the saved key, or it was restored from a host's block that was saved with such edits and
        no save or preset switch came since. */
    bool hasUnsavedChanges() const;

    /** Records an undo step when the state or the preset row changed since the last one. */
    void checkpoint();

    /** hasUnsavedChanges() for the state as the last checkpoint (or undo, redo) found it,
        without writing the key again. */
    bool unsavedAtCheckpoint() const;

    /** One step back or forward; false when there is none. The tempo, build amount, preview and
        MIDI-only switch stay as they are, as do the theme and the locks. */
    bool undo();
    bool redo();

    /** The library subfolder `name` ("Presets", "Lines", "Bounces", ...) inside the folder
        "Vellicor" of the user's Music folder; both are created when missing. */
    static juce::File userFolder (const juce::String& name);

    /** The part files (".xml") of one library subfolder, sorted by path ignoring case. */
    static juce::Array<juce::File> userParts (const juce::String& folderName);

    /** Save a lane line, the hits with their pattern and sequence, the chops (only while there
        are some) or the sidechain shape under the user's name. False when nothing was written:
        a name with no legal character left, no chops, or a write that failed (an existing part
        of that name then stays as it was). */
    bool saveLine (int lane, const juce::String& name);
    bool savePattern (const juce::String& name);
    bool saveChops (const juce::String& name);
    bool saveShaper (const juce::String& name);

    /** Load a saved part; false, with nothing changed, for a file that is not an XML document or
        does not hold the part's data (a line of fewer than two values, no chop pattern). */
    bool loadLinePart (int lane, const juce::File& file);
    bool loadPatternPart (const juce::File& file);
    bool loadChopPart (const juce::File& file);
    bool loadShapePart (const juce::File& file);
