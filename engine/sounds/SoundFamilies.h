#pragma once

#include "engine/sounds/SynthKit.h"

/** The recipe families of the built-in sound library.

    Each function runs the recipe of one id of its family inside a frame whose generator is
    already seeded with id + 1000: it sizes the frame's audio (Frame::makeBuffer or its own
    row) and fills it. Naming and normalising are the dispatcher's job (ql::makeBuiltin).
    An id that is not of the family leaves the audio untouched.
*/
namespace ql::synth
{

/** Snares, claps and the finger snap: ids 0-4, 50-52 and 65-92. */
void makeSnareClap (int id, Frame& frame);

/** Drums and percussion: ids 5-11, 45-49 and 53-57. */
void makeDrum (int id, Frame& frame);

/** Pianos, electric piano, organ and struck bars: ids 20-29. */
void makeKey (int id, Frame& frame);

/** Synth stabs, plucks, supersaw and the subtractive voice: ids 12-14 and 30-39. */
void makeSynth (int id, Frame& frame);

/** Sung vowels, shouts and choirs: ids 15-17, 40-44 and 93-106. */
void makeVox (int id, Frame& frame);

/** Sweeps, zaps, impacts and ticks: ids 18, 19 and 58-64. */
void makeFx (int id, Frame& frame);

} // namespace ql::synth
