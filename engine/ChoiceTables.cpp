#include "engine/ChoiceTables.h"

#include "engine/Settings.h"

namespace ql
{

// A choice's item index selects the value at the same position, so the names and the
// values must never drift apart in length.
static_assert (lengthNames.size() == lengthBars.size());
static_assert (offsetNames.size() == offsetBeats.size());
static_assert (dropGapNames.size() == dropGapBeats.size());
static_assert (tapeStopNames.size() == tapeStopBeats.size());
static_assert (echoTimeNames.size() == echoTimeBeats.size());
static_assert (scLengthNames.size() == scLengthBeats.size());
static_assert (transitionTargetNames.size() == transitionTargetId.size());
static_assert (transitionDefaultHi.size() == transitionTargetId.size());
static_assert (bandNames.size() == (size_t) numBands);

} // namespace ql
