// QuillonAudioProcessor's operations on hit, chop, step-sequence and note editing.
// processor/PluginProcessor.h includes this file inside the class: it declares members and is
// included nowhere else.

    //==============================================================================
    // Hit, chop, step-sequence and note editing (message thread, and the host's state thread
    // through the state reader). Each builds a new record and publishes it with its setter above.

    /** The hits of the current pattern and length, as the engines play them: the edited hits
        while they were edited for this pattern and length, else the generated ones. */
    std::vector<ql::Hit> getHits() const;

    /** Stores hits as the edited hits of the current pattern and length: hits outside the build
        or with times or lengths that are not numbers are dropped, long hits end at the build's
        end at the latest, and the list is sorted and finished. An empty list is kept too (a
        silent build for this pattern and length). */
    void setHits (std::vector<ql::Hit> hits);

    /** The record setHits publishes, for hits edited for `pattern` and `bars` (at least 1). */
    static std::shared_ptr<const ql::CustomPattern> editedHits (std::vector<ql::Hit> hits, int pattern, int bars);

    /** Adds hits on a grid of `step` beats (1/32 beat at the finest) over the cells from `from`
        to `to`, where no hit sits yet, or erases the hits there (add false). */
    void paintHits (double from, double to, double step, bool add);

    /** Adds hits on a grid of `step` beats over the whole build, where no hit sits yet. */
    void fillHits (double step);

    /** One hit from the build's start to its drop gap (a quarter beat at the least). */
    void oneLongHit();

    /** Index in getHits() of the hit nearest to a beat (0 inside a long hit), -1 when none lies
        within the tolerance; on equal distance the earlier one. */
    int hitIndexAt (double beat, double tolerance) const;

    /** For an n-step sequencer loop (1..16), which steps hold a hit before the drop gap. */
    std::vector<bool> stepsWithHits (int n) const;

    /** Stores chop steps for the current length, repeating a shorter list and cutting a longer
        one, and raises a chop amount below 0.05 to 0.8 so the chops are heard. */
    void setChopSteps (const std::vector<ql::ChopStep>& steps);

    /** Paints action `kind` (1..12) on steps from..to, on the row the action belongs to, or erases
        (kind 0) row `row` there, or whole steps when row is negative. A kind outside 0..12 or a
        row above 4 changes nothing. */
    void paintChops (int from, int to, int kind, int row);

    /** Random chops of a style (1..22; -1 keeps the current style or draws one), drawn over the
        whole build with the Chop lane flat at full amount. */
    void randomiseChops (int style);

    /** No chops. */
    void clearChops();

    /** Loads step-sequencer preset `preset` (clamped to the list) and switches the sequencer on
        for any preset but "Off". */
    void applySeqPattern (int preset);

    /** Sets one step of the step sequence (0..15; others change nothing) to a value clamped to
        -24..24 semitones, as the roll edits it: the steps no longer match a preset, and
        lanesCounter rises. Any thread may read the step at once. */
    void setSeqStep (int step, int semitones);

    /** Stores an edited note pattern: 1..8 bars, notes inside the loop, at least 1/32 beat long,
        within two octaves of the root, sorted by start. */
    void setNotes (const ql::NotePattern& pattern);

    /** Makes built-in melody `index` the note pattern as it is written (an index outside the
        list gives the last melody) and records it as the current melody. */
    void applyMelody (int index);

    /** The record setNotes publishes. */
    static std::shared_ptr<const ql::NotePattern> editedNotes (const ql::NotePattern& pattern);

    /** Reads a Standard MIDI File's first track with notes as the note pattern of the sequencer's
        MIDI mode and switches the sequencer on in that mode. A file that cannot be read, is not
        MIDI, is cut short or holds no note changes nothing. */
    ImportResult importMidi (const juce::File& file);

    /** Reads a drum-style MIDI file as the build's hits, its rhythm looped over the build; with
        more than one key it also becomes the melody, as importMidi does. Fails as importMidi. */
    ImportResult patternFromMidiFile (const juce::File& file);
