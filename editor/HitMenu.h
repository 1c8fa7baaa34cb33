#pragma once

#include "editor/MenuSeams.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The context menu of the build's hits: the hit pattern, one long hit, a fill at the grid,
    clearing, dropping the edits, and the user's saved patterns. Message thread only.
*/
struct HitMenu
{
    // Item ids.
    static constexpr int patternIdBase = 300; // + pattern 0..24
    static constexpr int longHitId = 400;
    static constexpr int fillId = 401;
    static constexpr int clearId = 402;
    static constexpr int resetId = 403;
    static constexpr int saveId = 404;
    static constexpr int openFolderId = 405;

    /** Answers a chosen id (0 when dismissed), then runs `done` for every id. Holds copies:
        it may run after the menu's view is gone. */
    struct Handler
    {
        QuillonAudioProcessor* processor = nullptr;
        juce::Array<juce::File> saved; // "My patterns" as the menu listed them
        double gridBeats = 1.0;
        std::function<void()> done;
        MenuSeams seams;

        void operator() (int id) const;
    };

    /** The menu as the processor stands now; "Fill all at the grid" steps by gridBeats. */
    static ContextMenu<Handler> build (QuillonAudioProcessor& processor, double gridBeats, std::function<void()> done,
                                       MenuSeams seams = {});

    /** Whether the processor holds edited hits that the current pattern and length play. */
    static bool editsApply (QuillonAudioProcessor& processor);

    /** Forgets the edited hits, so the pattern plays as it comes; nothing is published when there
        are none. */
    static void dropEdits (QuillonAudioProcessor& processor);
};
