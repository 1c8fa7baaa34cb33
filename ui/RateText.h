#pragma once

#include <juce_core/juce_core.h>

namespace ui
{

/**
    Reads a rate typed into a rate knob's text box, back into the knob's 0..1 value.

    A division name ("1/16", "1 bar", "1/8T") gives its step k/9. A frequency ("2.5 Hz",
    "1.2 kHz", or a bare number taken as hertz) gives the value whose `hzOf` comes nearest,
    found on `hzOf` itself, so the knob's own rate scale decides (the lane LFOs' and the global
    LFO's differ). Anything else, or a number that is not finite or not above 0, gives `fallback`.
*/
double rateFromText (const juce::String& typed, double (*hzOf) (float), double fallback);

} // namespace ui
