// Typed rates back into knob values: division names and frequencies.
#include "ui/RateText.h"

#include "engine/Lfo.h"

#include <cmath>

namespace ui
{

double rateFromText (const juce::String& typed, double (*hzOf) (float), double fallback)
{
    const auto text = typed.trim();

    for (int k = 0; k < ql::numDivisions; ++k)
        if (text.equalsIgnoreCase (ql::divisionNames[(size_t) k]))
            return k / 9.0;

    // A fraction that names no division is no frequency either.
    if (! text.containsAnyOf ("0123456789") || text.containsChar ('/'))
        return fallback;

    double hz = text.getDoubleValue();
    if (text.containsIgnoreCase ("khz"))
        hz *= 1000.0;
    if (! std::isfinite (hz) || hz <= 0.0)
        return fallback;

    // The rate scales rise steadily with the value: halve the interval until it is tight.
    double low = 0.0, high = 1.0;
    if (hz <= hzOf (0.0f))
        return 0.0;
    if (hz >= hzOf (1.0f))
        return 1.0;
    for (int i = 0; i < 40; ++i)
    {
        const double mid = 0.5 * (low + high);
        (hzOf ((float) mid) < hz ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

} // namespace ui
