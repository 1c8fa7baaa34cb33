// Compiled once per plug-in (not part of vellicor_core): VELLICOR_FX selects
// which edition this plug-in binary constructs.

#include "processor/PluginProcessor.h"

#ifndef VELLICOR_FX
 #error "VELLICOR_FX must be defined to 0 (instrument) or 1 (effect)"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillonAudioProcessor (VELLICOR_FX ? QuillonAudioProcessor::Edition::effect
                                                  : QuillonAudioProcessor::Edition::instrument);
}
