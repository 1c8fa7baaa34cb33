#pragma once

#include "Gallery.h"

namespace gallery
{
/** The PATTERN page's views: the hit grid on two bar pages and the Hit Rate lane drawn with
    points and stepped. Each picture has a processor of its own, so its edits stay its own. */
std::vector<Exhibit> patternExhibits();
} // namespace gallery
