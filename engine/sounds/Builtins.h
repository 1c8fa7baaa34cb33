#pragma once

#include "engine/Records.h"

#include <array>
#include <memory>

/** The library of 107 built-in one-shots, synthesised on demand.

    A sound is named by its id (0..106); the saved state and the factory presets store only
    that id, so every id always yields the same audio, sample for sample.
*/
namespace ql
{

/** One catalogue entry: the library category and the sound's name. */
struct BuiltinDef
{
    const char* category;
    const char* name;
};

constexpr int numBuiltins = 107;

/** The catalogue, indexed by id. Categories are interleaved in id order. */
extern const std::array<BuiltinDef, numBuiltins> defs;

/** Synthesises the sound with this id as a new, normalised sample at 48000 Hz; an empty pointer
    for an id outside 0..106. The rate argument is ignored: the engine resamples while playing.
    Allocates and takes a few milliseconds: message or state thread only. Safe to call from
    several threads at once. */
std::shared_ptr<const SampleData> makeBuiltin (int id, double rate = 48000.0);

/** The catalogue name plus " " and the note tag when the sound has one; empty outside 0..106. */
juce::String builtinDisplayName (int id);

/** The note or chord a tuned sound plays ("C", "Am7", ...), empty for untuned or unknown ids. */
juce::String builtinNote (int id);

/** Name of the equal-tempered pitch class nearest to a frequency ("C" .. "B"); empty for hz <= 0. */
juce::String noteName (double hz);

} // namespace ql
