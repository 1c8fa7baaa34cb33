#pragma once

#include "Gallery.h"

namespace gallery
{
/** The lane views: the lane editor on one lane in every theme and on every lane (and with its
    shape picker open) in the first, and the lane chips in every theme. Each picture has a
    playing processor of its own. */
std::vector<Exhibit> laneExhibits();
} // namespace gallery
