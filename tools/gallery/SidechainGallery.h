#pragma once

#include "EditorGallery.h"

namespace gallery
{
/** The SIDECHAIN page in its window: a classic multiband shape and a drawn single-band one at
    the starting size, the shape grid at the smallest window and a drawn multiband shape at the
    largest. Each sets everything it shows, since the pictures share one processor. */
void addSidechainExhibits (std::vector<EditorExhibit>& exhibits);
} // namespace gallery
