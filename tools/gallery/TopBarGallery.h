#pragma once

#include "Gallery.h"

namespace gallery
{
struct EditorExhibit;

/** The preset bar on the preset with the longest name, edited (so it shows " *"), as narrow as
    the smallest window makes it and as wide as it gets, and at the default window's width after
    a save that wrote nothing and on the preset with the longest category. Each bar has a
    processor of its own. */
std::vector<Exhibit> topBarExhibits();

/** The FX page at both size limits and with its meters, the top bar's meters and an edited,
    locked preset. */
void addTopBarExhibits (std::vector<EditorExhibit>& exhibits);

/** Their names, as they appear in "<theme>-<name>.png" and "editor-<name>-<theme>.png". */
inline constexpr const char* topBarWidgetNames[] { "preset-bar-long-narrow", "preset-bar-long-wide", "preset-bar-not-saved",
                                                   "preset-bar-long-category" };
inline constexpr const char* topBarEditorNames[] { "fx-fx-1200x760", "instrument-fx-1920x1300", "instrument-fx-meters" };

} // namespace gallery
