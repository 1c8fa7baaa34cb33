// QuillonAudioProcessor's operations on pattern records and sample slots.
// processor/PluginProcessor.h includes this file inside the class: it declares members and is
// included nowhere else.

    //==============================================================================
    // Patterns and samples (message thread, and the host's state thread through the state reader).
    // Each publishes to the processor and both engines under the model lock.

    void setCustomPattern (std::shared_ptr<const ql::CustomPattern> pattern);
    void setChopPattern (std::shared_ptr<const ql::ChopPattern> pattern);
    void setNotePattern (std::shared_ptr<const ql::NotePattern> pattern);
    void setSlotSample (int slot, std::shared_ptr<const ql::SampleData> sample, const juce::String& source);

    /** Puts built-in sound n (0..106) into a slot; anything out of range does nothing. */
    void loadBuiltin (int slot, int n);

    /** Loads an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) into a slot: its first two channels
        and first 20 seconds at most, normalised, with the source "file:" + its full path; then
        records it in the settings file's recent list. False, with the slot as it was, for a slot
        out of range or a file that is missing, not a regular file, not audio, shorter than two
        samples, cut short, silent (no finite sample above -120 dBFS), or whose header declares
        numbers or a length its audio does not bear out (see sampleFile::read). */
    bool loadSample (int slot, const juce::File& file);

    /** Takes a slot in use out: the sounds above it move down one, each with its own ten slot
        parameters, and the last slot ends empty at its parameter defaults. A slot at or above
        usedSlots changes nothing. */
    void removeSlot (int slot);

    /** Steps a slot to the next (+1) or previous (-1) sound: a built-in or empty slot through the
        107 built-in sounds with wrap-around, a file slot through the audio files of its folder,
        skipping files that do not load. */
    void stepSlotSound (int slot, int step);
