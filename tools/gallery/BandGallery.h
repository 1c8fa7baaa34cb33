#pragma once

#include "Gallery.h"

namespace gallery
{
/** The BUILD page's upper band: the one-shot strip with no sound, one and five slots, the render
    button in each of its states, and the energy animation at three energies. Each strip has a
    processor of its own, so its slots stay its own. */
std::vector<Exhibit> bandExhibits();
} // namespace gallery
