#pragma once

/** How a slot's source text names its sound: "builtin:" + the built-in sound's index, or
    "file:" + the audio file's full path; an empty text is an empty slot. The state document,
    preset locks and the slot operations all read and write these. */
namespace ql
{

inline constexpr const char* builtinSourcePrefix = "builtin:";
inline constexpr const char* fileSourcePrefix = "file:";

} // namespace ql
