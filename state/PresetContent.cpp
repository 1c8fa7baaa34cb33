#include "state/PresetContent.h"

#include "engine/ChopPatterns.h"
#include "engine/Settings.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ql
{
namespace
{
/** Built-in sounds a category's presets take in turn, for records that name no sound. */
struct SoundPool
{
    const char* category;
    std::vector<int> sounds; // in pick order
};

/** Built once on first use (thread-safe), then only read. */
const std::vector<SoundPool>& pools()
{
    static const std::vector<SoundPool> list {
        { "Snare Rolls",          { 0, 65, 1, 76, 52, 68, 2, 69, 74, 66 } },
        { "Risers",               { 14, 39, 37, 36 } },
        { "Bouncing",             { 3, 81, 51, 86, 4, 84, 91 } },
        { "Vocal",                { 15, 93, 17, 94, 42, 96, 43, 98, 40, 103, 104 } },
        { "Vocal Groove Chops",   { 42, 97, 17, 105, 41, 100, 40, 102 } },
        { "Chop & Build",         { 12, 14, 17, 36, 0 } },
        { "Tech House",           { 3, 75, 51, 83, 5, 76, 48, 84, 52, 90 } },
        { "Tech House Chops",     { 33, 12, 3 } },
        { "Melodic Techno",       { 13, 30, 31, 38, 27 } },
        { "Melodic Techno Chops", { 31, 25, 27 } },
        { "Afro House",           { 45, 47, 29, 28, 9 } },
        { "Afro Chops",           { 29, 46, 28 } },
        { "Trance / Festival",    { 14, 39, 36, 37 } },
        { "Fills",                { 0, 65, 1, 72, 52, 67, 10, 77 } },
        { "FX / Experimental",    { 58, 63, 19, 62 } },
        { "Classic",              { 35, 22, 26, 37, 24 } },
    };
    return list;
}
} // namespace

int presetSound (const Preset& preset, int index)
{
    if (preset.sound >= 0)
        return preset.sound;

    if (preset.category == nullptr)
        return -1;

    for (const auto& pool : pools())
    {
        if (std::strcmp (pool.category, preset.category) != 0)
            continue;

        const int size = (int) pool.sounds.size();
        const int position = ((index % size) + size) % size; // a negative index must not read before the list
        return pool.sounds[(size_t) position];
    }

    return -1;
}

std::shared_ptr<const ChopPattern> presetChops (const Preset& preset, int index)
{
    if (preset.chopStyle == 0)
        return {};

    // Fixed per row, different between rows: the same preset always chops the same way.
    const auto seed = (std::uint32_t) index * 2654435761u + 12345u;

    auto chops = std::make_shared<ChopPattern>();
    generateChops (preset.chopStyle, barsFromLengthIndex (preset.length), seed, *chops);
    return chops;
}

} // namespace ql
