#pragma once

#include "engine/Settings.h"

namespace ql
{

/** The lane model that factory preset 0 ("Classic Snare Roll") converts into: every lane line,
    drawn flag and switch, the Dry/Wet line switch and the three sidechain shaper curves, as the
    processor starts with them.

    Written out directly from what that preset's conversion gives, for as long as the factory
    table and its conversion are not part of the build; a processor constructor then runs the
    conversion on row 0 instead. Message or state thread only (draws shaper curves).
*/
void startupLanes (Lanes& lanes);

} // namespace ql
