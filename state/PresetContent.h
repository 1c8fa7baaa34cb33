#pragma once

#include "engine/Records.h"
#include "state/FactoryPresets.h"

#include <memory>

/** What a factory preset brings besides its settings and lanes: the built-in one-shot for the first
    sample slot and its generated chop pattern. Both depend on the record and its row index alone.
*/
namespace ql
{

/** The built-in sound id (0..106) for factory preset row `index`, or -1 for none.

    The record's own sound when it is 0 or more; otherwise the entry at position `index` modulo the
    pool's length (taken non-negative) in the sound pool of the record's category, matched exactly;
    -1 when no pool carries that category. */
int presetSound (const Preset& preset, int index);

/** The chop pattern of factory preset row `index`: the record's chop style over its build length,
    seeded from the index; empty when the record has no chop style. Allocates: message thread. */
std::shared_ptr<const ChopPattern> presetChops (const Preset& preset, int index);

} // namespace ql
