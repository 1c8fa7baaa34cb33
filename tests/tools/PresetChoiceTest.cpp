// How vellicor-render's --preset value picks a row of the preset list.

#include "tools/render/PresetBounce.h"

#include <gtest/gtest.h>

TEST (PresetChoice, ARowNumberOrAnUnambiguousName)
{
    const std::vector<render::PresetRow> rows {
        { "INIT", "Init", -2, {} },
        { "Riser", "Risers", 0, {} },
        { "riser", "User", -1, {} },
        { "Drop", "Fills", 1, {} },
    };

    struct Case
    {
        const char* text;
        int row; // -1: refused
    };
    const Case cases[] {
        { "0", 0 },      { "3", 3 },        { " 2 ", 2 },  { "4", -1 },           { "99999999999", -1 },
        { "Riser", 1 },  { "riser", 2 },    // an exact match wins
        { "RISER", -1 }, // two rows match ignoring case: the row must be given
        { "drop", 3 },   { "-1", -1 },      { "Nothing", -1 },
    };

    for (const auto& c : cases)
    {
        const auto choice = render::findPreset (rows, c.text);
        EXPECT_EQ (choice.row, c.row) << c.text;
        EXPECT_EQ (choice.error.isEmpty(), c.row >= 0) << c.text << ": " << choice.error;
    }
}
