#pragma once

#include "editor/MenuSeams.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A chop row's context menu: chop styles, re-roll and clear, the action the row paints, the
    tape stop and end fill, and the user's saved chops. Message thread only.
*/
struct ChopMenu
{
    // Item ids.
    static constexpr int styleIdBase = 300;   // + style 1..22
    static constexpr int randomId = 400;
    static constexpr int clearId = 401;
    static constexpr int saveId = 402;
    static constexpr int openFolderId = 403;
    static constexpr int paintIdBase = 500;   // + action code
    static constexpr int tapeStopIdBase = 600; // + choice index
    static constexpr int endFillIdBase = 700;  // + end fill index

    /** Answers a chosen id (0 when dismissed), then runs `done` for every id. Holds copies:
        it may run after the menu's lane editor is gone. */
    struct Handler
    {
        QuillonAudioProcessor* processor = nullptr;
        juce::Array<juce::File> saved; // "My chops" as the menu listed them
        int row = 0;
        std::function<void()> done;
        MenuSeams seams;

        void operator() (int id) const;
    };

    /** The menu for chop row `row` (clamped to 0..4) as the processor stands now. */
    static ContextMenu<Handler> build (QuillonAudioProcessor& processor, int row, std::function<void()> done,
                                       MenuSeams seams = {});
};
