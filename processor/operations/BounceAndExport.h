// QuillonAudioProcessor's operations on the offline render and MIDI export.
// processor/PluginProcessor.h includes this file inside the class: it declares members and is
// included nowhere else.

    //==============================================================================
    // Offline render of the build to a WAV file (message thread).

    /** Renders the whole build from its first beat, then its effect tail until it falls below
        -70 dBFS (at most 8 seconds, faded out over its last 50 ms at most), with an engine of its
        own from the model as it is now, into a new 24-bit stereo WAV file at the host's sample
        rate in the library's "Bounces" folder. The file is named after the first slot's sound,
        the preset, the tempo and the length; an existing file is never replaced (a number in
        brackets is added). The live engines and the audio callback are not disturbed.
        Takes as long as the render. */
    BounceResult renderBuild() const;

    /** Writes the build's hits (patternMode) or the sequencer's steps or notes as a MIDI clip
        file (see ql::midiClip) into the library's "MIDI" folder, named after the preset, under
        a name nothing holds yet: an existing file is never replaced. The empty file when the
        folder or the file could not be written. */
    juce::File exportMidi (bool patternMode) const;

    /** The same into another folder, created when missing. */
    BounceResult renderBuildInto (const juce::File& folder) const;
