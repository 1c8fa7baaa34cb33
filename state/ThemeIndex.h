#pragma once

/** The stored colour theme: how many there are and how a stored index is made safe. The state
    reader clamps with it and the editor's theme table is sized by it. */
namespace ql
{

inline constexpr int numThemes = 6;

/** A stored or chosen theme index made safe to index the themes with: below 0 gives 0, above the
    last gives the last. */
constexpr int clampThemeIndex (int index) noexcept
{
    return index < 0 ? 0 : (index >= numThemes ? numThemes - 1 : index);
}

} // namespace ql
