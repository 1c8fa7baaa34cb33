#pragma once

#include "EditorGallery.h"

namespace gallery
{
/** The LFO page at work (a lane LFO gliding From > To, the global LFO on its stretch preset with
    its scope), at the starting size and both size limits; the MOD page with its slots on and the
    SETUP page at the smallest window. */
void addModulationExhibits (std::vector<EditorExhibit>& exhibits);
} // namespace gallery
