#include "engine/ChopPatterns.h"
#include "engine/Settings.h"
#include "state/PresetContent.h"

#include <gtest/gtest.h>

#include <climits>

TEST (PresetSound, FactoryRowsTakeTheirOwnSoundOrTheirCategoryPool)
{
    const auto& rows = ql::presets();
    struct Case
    {
        int index;
        int sound;
    };
    // Worked out from the pools: position = index modulo the pool's length.
    const Case cases[] = {
        { 0, 0 },     // "Snare Rolls", position 0 of 10
        { 6, 2 },     // position 6
        { 13, 91 },   // "Bouncing": 13 mod 7 = 6
        { 19, 40 },   // "Vocal": 19 mod 11 = 8
        { 24, 0 },    // "Chop & Build": 24 mod 5 = 4
        { 99, 105 },  // "Vocal Groove Chops": 99 mod 8 = 3
        { 103, 30 },  // own sound
        { 116, 13 },  // own sound
        { 118, -1 },  // "Rhythmic Sequencer" has no pool
        { 119, -1 },
        { 120, 35 },  // "Classic": 120 mod 5 = 0
        { 137, 26 },  // "Classic": 137 mod 5 = 2
    };
    for (const auto& c : cases)
        EXPECT_EQ (ql::presetSound (rows[(size_t) c.index], c.index), c.sound) << c.index;

    // Every factory row gives a built-in sound or, only where the category has no pool, none.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int id = ql::presetSound (rows[i], (int) i);
        EXPECT_TRUE ((id >= 0 && id <= 106) || i == 118 || i == 119) << i << " " << id;
    }
}

TEST (PresetSound, CategoryMatchIsExactAndAnyIndexStaysInsideThePool)
{
    auto record = ql::presets()[0]; // "Snare Rolls", sound -1
    EXPECT_EQ (ql::presetSound (record, 10), 0);
    EXPECT_EQ (ql::presetSound (record, -1), 66);     // counted back from the end, never before the list
    EXPECT_EQ (ql::presetSound (record, INT_MIN), 1); // INT_MIN mod 10 = 2
    EXPECT_EQ (ql::presetSound (record, INT_MAX), 69); // INT_MAX mod 10 = 7

    for (const char* other : { "snare rolls", "Snare Rolls ", "Snare", "", "Melodic" })
    {
        record.category = other;
        EXPECT_EQ (ql::presetSound (record, 0), -1) << other;
    }
    record.category = nullptr;
    EXPECT_EQ (ql::presetSound (record, 0), -1);

    // A sound of the record's own wins over any pool, whatever the index.
    record.category = "Snare Rolls";
    record.sound = 0;
    EXPECT_EQ (ql::presetSound (record, 5), 0);
    record.sound = 77;
    EXPECT_EQ (ql::presetSound (record, -3), 77);
}

TEST (PresetChops, StyleLengthAndSeedFromTheRow)
{
    const auto& rows = ql::presets();
    EXPECT_EQ (ql::presetChops (rows[0], 0), nullptr); // no chop style

    // Row 19: style 11 over 8 bars, seed 19 x 2654435761 + 12345 wrapped to 32 bits.
    const auto chops = ql::presetChops (rows[19], 19);
    ASSERT_NE (chops, nullptr);
    EXPECT_EQ (chops->style, 11);
    EXPECT_EQ (chops->bars, 8);
    EXPECT_EQ (chops->seed, 3189651548u);

    ql::ChopPattern expected;
    ql::generateChops (11, 8, 3189651548u, expected);
    ASSERT_EQ (chops->steps.size(), expected.steps.size());
    for (size_t k = 0; k < expected.steps.size(); ++k)
    {
        EXPECT_EQ (chops->steps[k].rows, expected.steps[k].rows) << k;
        EXPECT_EQ (chops->steps[k].threshold, expected.steps[k].threshold) << k;
    }

    // The same row twice gives the same pattern; the seed follows the index alone.
    const auto again = ql::presetChops (rows[19], 19);
    EXPECT_EQ (again->seed, chops->seed);
    EXPECT_EQ (ql::presetChops (rows[19], 20)->seed, 20u * 2654435761u + 12345u);

    // Every row with a chop style gets a pattern over its own build length.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto p = ql::presetChops (rows[i], (int) i);
        EXPECT_EQ (p != nullptr, rows[i].chopStyle != 0) << i;
        if (p != nullptr)
            EXPECT_EQ (p->bars, ql::lengthBars[(size_t) rows[i].length]) << i;
    }
}
