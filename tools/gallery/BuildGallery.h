#pragma once

#include <vector>

namespace gallery
{
struct EditorExhibit;

/** The BUILD page with every lane on and drawn, with every lane off, and while the build plays
    (the knobs' live arcs), at the starting size. */
void addBuildExhibits (std::vector<EditorExhibit>& exhibits);

/** Their names, as they appear in "editor-<name>-<theme>.png". */
inline constexpr const char* buildExhibitNames[] { "instrument-build-lanes-on", "instrument-build-lanes-off",
                                                   "instrument-build-playing" };

} // namespace gallery
