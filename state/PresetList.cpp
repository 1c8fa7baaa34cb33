#include "processor/PluginProcessor.h"

void QuillonAudioProcessor::rescanUserPresets()
{
    const auto held = lockState();
    // Until the factory table and the user library are part of the build, the list holds the
    // Init row and the start-up preset's row, so the row numbers are already the final ones.
    presetList.clear();
    presetList.push_back ({ "INIT", "Init", -2, {} });
    presetList.push_back ({ "Classic Snare Roll", "Snare Rolls", 0, {} });
}
