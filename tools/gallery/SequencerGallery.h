#pragma once

#include "Gallery.h"

namespace gallery
{
/** The sequencer's roll with steps and with a melody, and the gate roll, each over a build of
    its own. */
std::vector<Exhibit> sequencerExhibits();
} // namespace gallery
