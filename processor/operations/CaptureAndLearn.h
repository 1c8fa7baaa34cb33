// QuillonAudioProcessor's operations on clip capture and MIDI learn. processor/PluginProcessor.h
// includes this file inside the class: it declares members and is included nowhere else.

    //==============================================================================
    // Clip capture, the message side of the handshake with the audio callback (message thread).
    // The message side arms (0 -> 1), cancels (any -> 0) and takes a finished recording (3 -> 0);
    // the audio callback records (1 -> 2) and finishes (2 -> 3).

    /** Arms a capture of the sequencer's loop (the note pattern's bars, at least 1) with no events
        yet; the audio callback starts recording at the next note-on. */
    void armCapture();

    /** Stops a capture at whatever stage it is in; nothing is taken. */
    void cancelCapture();

    /** Takes over a finished recording, leaving the capture idle; nothing while none is finished.
        The events are read only after the hand-over, when the audio side no longer writes them. */
    std::optional<CapturedClip> takeCapture();

    //==============================================================================
    // MIDI learn (message thread): the audio thread binds the next controller that arrives to the
    // armed parameter.

    /** The parameter's position in getParameters(), -1 for an unknown ID. */
    int indexOfParameter (const juce::String& parameterId) const;

    /** Arms learning for the parameter, or disarms it when it is the one armed. An unknown ID
        disarms whatever was armed. */
    void toggleLearn (const juce::String& parameterId);

    /** Whether learning waits for a controller for this parameter. */
    bool isLearnArmed (const juce::String& parameterId) const;

    /** The lowest controller bound to the parameter at `index` of getParameters(), -1 for none. */
    int learnedController (int index) const;

    /** Removes every controller mapping of the parameter with this ID. */
    void clearLearn (const juce::String& parameterId);
