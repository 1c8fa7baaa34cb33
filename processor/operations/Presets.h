// QuillonAudioProcessor's operations on factory content, the preset list and preset files.
// processor/PluginProcessor.h includes this file inside the class: it declares members and is
// included nowhere else.

    //==============================================================================
    // Factory content (message thread). Each writes only what its preset names; parameters are
    // set as automation is, without a change gesture, and patterns go through their setters.

    /** Makes factory preset `index` (0..137) current: its parameters, lane lines, switches and
        LFOs, sequence, sidechain shaper, chops and, in the instrument edition unless the
        "Sounds (one-shots)" lock is on, its built-in sound in the first slot. Any other index
        changes nothing. */
    void applyFactoryPreset (int index);

    /** The neutral state: every parameter but the host, trigger and output settings and the slot
        parameters back at its default, every effect switch of the build off, every lane flat with
        its LFO off, no edited hits, chops or step sequence. */
    void applyInit();

    /** LFO preset `index` (0..17) onto the global LFO (lane below 0) or one lane's LFO (0..14).
        An index outside the table changes nothing. */
    void applyLfoPreset (int lane, int index);

    /** Shaper preset `index` (0..21) into the three sidechain curves and parameters, remembered in
        shaperIndex. An index outside the table changes nothing. */
    void applyShaperPreset (int index);

    //==============================================================================
    // The preset list, preset switching and preset files (message thread; the host's state restore
    // rebuilds the list from its own thread). Each takes the state lock.

    /** Rebuilds presetList: Init, the 138 factory presets, then the preset files lying directly in
        the presets folder (category "User") and in each of its subfolders (the subfolder's name as
        category), each run ordered by path ignoring case. A current user row follows its file to
        its new row, or names no row (-1) when the file is gone; other rows keep their index. */
    void rescanUserPresets();

    /** The name of the current row; "Init" when presetIndex names no row. */
    juce::String getCurrentPresetName() const;

    /** Switches to row `index` of presetList (Init, a factory preset, or a user preset file loaded
        with the theme and locks kept), then puts back the lock groups that are on from the state
        before the switch; the switched state counts as saved. False, with nothing changed, for an
        index that names no row and for a user preset whose file is missing, not a regular file,
        too large, too deeply nested or not a preset document. */
    bool applyPreset (int index);

    /** Writes the state as a preset file named after `name` in the presets folder (category empty
        or "User") or in its subfolder named after `category`, replacing a file of that name; then
        rescans, makes the file's row current and counts the state as saved. Name and category
        are trimmed and made legal file names (path separators and the other characters a file
        name cannot hold dropped), so nothing is ever written outside the presets folder; one
        that is then empty, "." or ".." saves nothing. On failure the list, the row and the
        saved key stay as they were. */
    PresetSaveResult savePreset (const juce::String& name, const juce::String& category);

    /** Message thread: the check the line keeper's timer runs four times a second, growing the
        lines for host automation and tempo changes; tests call it instead of waiting. Does
        nothing where no message loop runs the timer. */
    void checkLineReach();
