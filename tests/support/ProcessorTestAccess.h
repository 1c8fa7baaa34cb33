#pragma once

// The one way tests reach the processor's model for writing: to set up states no operation
// makes (a preset row out of the list, a lane flag alone) or to change a value behind the
// operations' back. Everything an operation can set should be set through it.

#include "processor/PluginProcessor.h"

struct ProcessorTestAccess
{
    static ql::ProcessorModel& model (QuillonAudioProcessor& p) { return p.model; }

    /** The audio side's copy of the lane model, as the last block left it. */
    static const ql::Lanes& audioLanes (const QuillonAudioProcessor& p) { return p.audioLanes; }

    /** The settings the last block rendered from. */
    static const ql::Settings& blockSettings (const QuillonAudioProcessor& p) { return p.block.settings; }

    /** The values learned controllers set, and their announcements. */
    static LearnedValues& learnedValues (QuillonAudioProcessor& p) { return p.learnedValues; }
};
