#pragma once

#include "engine/Settings.h"
#include "state/FactoryPresets.h"

/** Turns factory preset records, written for the older knob-based engine, into the settings and
    lane model of the current design.

    For a factory preset the steps always run in this order on one pair:
        auto settings = legacyPresetSettings (preset);
        auto lanes = std::make_unique<Lanes>();   // large: keep it off the stack
        legacyPresetLanes (preset, *lanes);
        upgradeLegacyLanes (settings, *lanes);
        modernisePreset (preset, settings, *lanes);
    convertPreset() does exactly that. A state saved with the older lane model runs
    upgradeLegacyLanes() alone.

    Message or state thread only (they write whole lane tables); none of them fails. A value that
    is not finite is replaced by the default of the field it sits in, so finite output follows from
    any input.
*/
namespace ql
{

/** Settings of the older design from a factory preset: the record's knob amounts, choices, lane
    LFOs, sequencer steps, shaper row and BOMBER targets on top of the Settings defaults. */
Settings legacyPresetSettings (const Preset& preset);

/** Overwrites every lane, flag and shaper curve of `lanes` with the older design's model of the
    preset: the Dry/Wet line from its build shape, its drawn lanes and the curves of its shaper
    row (row 0 when it has none). */
void legacyPresetLanes (const Preset& preset, Lanes& lanes);

/** Moves an older-design pair to the current design: lane switches and the master-line switch
    from the knob amounts, a curve for every undrawn lane 1..10, the pitch range widened to at
    least 12 semitones, the volume lane and start volume on the new scale, the BOMBER lane flat. */
void upgradeLegacyLanes (Settings& settings, Lanes& lanes);

/** Bakes the master line and the knob amounts into the lanes, so the lanes alone carry the ride
    and the consumed knobs ("hp", "lp", "reverb", "delay", "width") stand at 1. Reads only the pair;
    the preset argument keeps the call shape of the other steps. */
void modernisePreset (const Preset& preset, Settings& settings, Lanes& lanes);

/** The whole sequence above for one preset: its settings, and its lanes written into `lanes`. */
Settings convertPreset (const Preset& preset, Lanes& lanes);

} // namespace ql
