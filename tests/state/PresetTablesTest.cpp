/*
 * Checks the factory, LFO and shaper preset tables against fixed expectations: their sizes, a hash
 * over every field, where each category run starts and ends, and spot values in chosen rows.
 * Fingerprint turns a table into one text, row by row, and hashes it, so a change to any value, to
 * the order of fields or to the row count moves the hash. The narrower tests then pin single
 * values, so a failure there names the row that moved. The sound pools inside presetSound are
 * reached by calling it on a copied row whose category is swapped, and the boundary test walks
 * factoryRuns from front to back.
 */
#include "state/FactoryPresets.h"
#include "state/PresetContent.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Every field of a table in row order, as text: strings as they are, integers in decimal, flags as
// 0/1 and floats as the hex of their bits, fields joined by ',' and each row ended by '\n'. The
// expected fingerprints below were worked out from the published tables by a separate reading,
// not from this source.
struct Fingerprint
{
    // Each add appends one field and a trailing comma; endRow depends on that comma being the last
    // character.
    std::string text;

    void add (const char* s) { field (s); }
    void add (int v) { field (std::to_string (v)); }
    void add (bool v) { field (v ? "1" : "0"); }
    // Floats go in by their bit pattern, so 0.0f and -0.0f differ and a one-step rounding change
    // still moves the hash; 1.0f, for example, becomes "3f800000".
    void add (float v)
    {
        std::uint32_t bits;
        // Copying the bytes rather than casting the pointer stays within the language's aliasing
        // rules.
        std::memcpy (&bits, &v, sizeof bits);
        // Nine chars hold eight hex digits plus the terminating null, and %08 zero-pads, so every
        // float field is the same width; 0.5f gives "3f000000".
        char hex[9];
        std::snprintf (hex, sizeof hex, "%08" PRIx32, bits);
        field (hex);
    }
    // Turns the row's last comma into a newline, so it needs at least one field added first;
    // calling it on an empty text would be undefined.
    void endRow() { text.back() = '\n'; }

    // Each byte is XORed in and then multiplied, with unsigned 64-bit wraparound; iterating as
    // unsigned char keeps bytes above 127 from being sign-extended.
    std::uint64_t hash() const
    {
        std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a, 64 bits
        for (unsigned char c : text)
            h = (h ^ c) * 0x100000001b3ull;
        return h;
    }

private:
    void field (const std::string& s) { text += s + ','; }
};

// Holds an inclusive row range, first..last, that shares one category.
struct Run
{
    const char* category;
    int first, last;
};

// The runs must follow one another in table order with no gaps; "Rhythmic Sequencer" appears twice
// because the Melodic run, rows 112..117, sits between its two parts.
const Run factoryRuns[] = {
    { "Snare Rolls", 0, 6 },           { "Risers", 7, 12 },               { "Bouncing", 13, 17 },
    { "Vocal", 18, 23 },               { "Chop & Build", 24, 39 },        { "Tech House", 40, 48 },
    { "Melodic Techno", 49, 57 },      { "Afro House", 58, 63 },          { "Trance / Festival", 64, 68 },
    { "Fills", 69, 77 },               { "FX / Experimental", 78, 86 },   { "Melodic Techno Chops", 87, 90 },
    { "Afro Chops", 91, 94 },          { "Tech House Chops", 95, 98 },    { "Vocal Groove Chops", 99, 102 },
    { "Rhythmic Sequencer", 103, 111 }, { "Melodic", 112, 117 },          { "Rhythmic Sequencer", 118, 119 },
    { "Classic", 120, 137 },
};
} // namespace

// The address comparisons check that each accessor hands back the same object on every call rather
// than a fresh copy.
TEST (PresetTables, SizesAndOneSharedListEach)
{
    EXPECT_EQ (ql::presets().size(), 138u);
    EXPECT_EQ (ql::lfoPresets().size(), 18u);
    EXPECT_EQ (ql::shaperPresets().size(), 22u);
    EXPECT_EQ (&ql::presets(), &ql::presets());
    EXPECT_EQ (&ql::lfoPresets(), &ql::lfoPresets());
}

// The order of add calls is part of the hash, so reordering, adding or dropping a call changes it
// even when the table is unchanged; bomberMask is cast so it goes through the decimal int
// overload.
TEST (PresetTables, FactoryFingerprint)
{
    Fingerprint f;
    for (const auto& p : ql::presets())
    {
        f.add (p.category), f.add (p.name), f.add (p.pattern), f.add (p.pitchRange), f.add (p.glide);
        f.add (p.hp), f.add (p.lp), f.add (p.reverb), f.add (p.delay), f.add (p.volStart), f.add (p.gate);
        f.add (p.width), f.add (p.dropGap), f.add (p.buildShape), f.add ((int) p.bomberMask), f.add (p.length);
        f.add (p.lfoDepth), f.add (p.lfoFrom), f.add (p.lfoTo), f.add (p.lfoShape), f.add (p.lfoTarget);
        f.add (p.lfoDepthLane), f.add (p.lfoFree), f.add (p.glitch), f.add (p.pan), f.add (p.tapeStop);
        f.add (p.chopStyle);
        // Every curve and lane LFO entry adds all four of its fields, so the number of entries in
        // each array also shows in the hash.
        for (const auto& c : p.curves)
            f.add (c.lane), f.add (c.shape), f.add (c.from), f.add (c.to);
        for (const auto& l : p.laneLfos)
            f.add (l.lane), f.add (l.shape), f.add (l.rateIndex), f.add (l.depth);
        f.add (p.seqPattern), f.add (p.sound), f.add (p.shaper), f.add (p.endFill), f.add (p.dropGapOn);
        f.add (p.hitFrom), f.add (p.hitTo), f.add (p.hitSync), f.add (p.revType), f.add (p.echoType);
        f.add (p.echoTime);
        f.endRow();
    }
    EXPECT_EQ (f.hash(), 0xb846559745eb3debull);
}

// Covers every field of each LFO row, flags included as 0 or 1.
TEST (PresetTables, LfoFingerprint)
{
    Fingerprint f;
    for (const auto& p : ql::lfoPresets())
    {
        f.add (p.name), f.add (p.shape), f.add (p.rateIndex), f.add (p.sync), f.add (p.depth), f.add (p.freeRate);
        f.add (p.stretch);
        f.endRow();
    }
    EXPECT_EQ (f.hash(), 0xf92db6f290b8b627ull);
}

// The depth array is flattened into the row, one float field per element.
TEST (PresetTables, ShaperFingerprint)
{
    Fingerprint f;
    for (const auto& p : ql::shaperPresets())
    {
        f.add (p.category), f.add (p.name), f.add (p.scLen), f.add (p.multi), f.add (p.bandLow), f.add (p.bandHigh);
        for (float d : p.depth)
            f.add (d);
        f.endRow();
    }
    EXPECT_EQ (f.hash(), 0x52806bfa02cfd78full);
}

// The pools are private to presetSound, so their fingerprint is taken through it: each pool's
// category, then its pick for row indexes 0..23, which shows every entry and the pool's length.
TEST (PresetTables, SoundPoolFingerprint)
{
    // The order of this list is part of the hash.
    const char* categories[] = { "Snare Rolls", "Risers", "Bouncing", "Vocal", "Vocal Groove Chops", "Chop & Build",
                                 "Tech House", "Tech House Chops", "Melodic Techno", "Melodic Techno Chops",
                                 "Afro House", "Afro Chops", "Trance / Festival", "Fills", "FX / Experimental",
                                 "Classic" };
    Fingerprint f;
    for (const char* category : categories)
    {
        // A copy of row 0 with only its category changed, so the rows of this fingerprint differ
        // only by category and index.
        auto record = ql::presets()[0];
        record.category = category;
        f.add (category);
        // Twenty-four indexes per category are enough to show each pool's entries and, through
        // where the picks repeat, its length.
        for (int index = 0; index < 24; ++index)
            f.add (ql::presetSound (record, index));
        f.endRow();
    }
    EXPECT_EQ (f.hash(), 0x867c3ca901992eb0ull);
}

TEST (PresetTables, CategoryRunsAndTheirBoundaries)
{
    const auto& rows = ql::presets();
    int expectedFirst = 0;

    for (const auto& run : factoryRuns)
    {
        // ASSERT stops the test at the first gap or overlap, since every later run would then be
        // checked against the wrong start.
        ASSERT_EQ (run.first, expectedFirst) << run.category;
        for (int i = run.first; i <= run.last; ++i)
            EXPECT_STREQ (rows[(size_t) i].category, run.category) << i;
        // Together with the check that every row inside matches, the differing neighbours on both
        // sides mean the run is exactly as long as listed, not part of a longer one.
        if (run.first > 0)
            EXPECT_STRNE (rows[(size_t) run.first - 1].category, run.category) << run.first;
        if (run.last + 1 < (int) rows.size())
            EXPECT_STRNE (rows[(size_t) run.last + 1].category, run.category) << run.last;
        expectedFirst = run.last + 1;
    }
    // The last run must end at row 137, so the runs cover all 138 rows.
    EXPECT_EQ (expectedFirst, 138);

    // Names at both sides of every boundary, typed from the name lists.
    const std::pair<int, const char*> names[] = {
        { 0, "Classic Snare Roll" },   { 6, "Layered Snare Build" },  { 7, "Festival Riser" },
        { 12, "Swell & Dip Riser" },   { 13, "Bouncing Rise" },        { 17, "Bounce Pump" },
        { 18, "Vocal Echo Tunnel" },   { 23, "Shout Repeater" },       { 24, "Stutter Climb" },
        { 39, "Vocal Chop Fill" },     { 40, "Tech House Clap" },      { 48, "Pump & Clap" },
        { 49, "Gallop Melodic" },      { 57, "LFO On / Off" },         { 58, "Afro Tresillo" },
        { 63, "Afro Long Tresillo" },  { 64, "Trance 16th Classic" },  { 68, "32 Bar Epic" },
        { 69, "Snare Fill 1 Bar" },    { 77, "Stutter Pan Fill" },     { 78, "Ping Pong Chaos" },
        { 86, "Stretch LFO 2k" },      { 87, "Melodic Chop Loop" },    { 90, "Reverse Tail Groove" },
        { 91, "Afro Chop Loop" },      { 94, "Afro Shaker Gate" },     { 95, "Tech House Chop" },
        { 98, "Glitch Groove" },       { 99, "House Vocal Chop" },     { 102, "Glitch Vocal Loop" },
        { 103, "Pedal Arp Bend" },     { 111, "Dark Rolling Seq" },    { 112, "3-3-2 Pluck Rise" },
        { 117, "3-3-2 Bell Tape Build" }, { 118, "Rate Pattern Speed-Up" }, { 119, "Rate Pattern Stretch" },
        { 120, "Classic Pump" },       { 129, "Bass Duck, Mids Breathe" }, { 137, "Wide Plate" },
    };
    for (const auto& [row, name] : names)
        EXPECT_STREQ (rows[(size_t) row].name, name) << row;
}

// These are exact float comparisons, so each table value must round to the same float as the
// expression written here, such as 3.0f / 9.0f.
TEST (PresetTables, FactoryRowsSpreadAcrossTheTable)
{
    const auto& rows = ql::presets();

    const auto& r0 = rows[0];
    EXPECT_EQ (r0.pattern, 0);
    EXPECT_EQ (r0.length, 3);
    EXPECT_EQ (r0.pitchRange, 12.0f);
    EXPECT_TRUE (r0.glide);
    EXPECT_EQ (r0.hp, 0.55f);
    EXPECT_EQ (r0.volStart, -9.0f);
    EXPECT_EQ (r0.buildShape, 1);
    EXPECT_EQ (r0.bomberMask, 10);
    EXPECT_EQ (r0.dropGap, 2);
    EXPECT_FALSE (r0.dropGapOn);
    EXPECT_EQ (r0.curves[0].lane, 4);
    EXPECT_EQ (r0.curves[0].shape, 9);
    EXPECT_EQ (r0.curves[1].lane, -1);
    EXPECT_EQ (r0.curves[1].to, 1.0f);
    EXPECT_EQ (r0.laneLfos[0].lane, -1);
    EXPECT_EQ (r0.laneLfos[0].rateIndex, 3);
    EXPECT_EQ (r0.laneLfos[0].depth, 0.5f);
    EXPECT_EQ (r0.lfoFrom, 3.0f / 9.0f);
    EXPECT_EQ (r0.hitTo, 5.0f / 9.0f);
    EXPECT_EQ (r0.sound, -1);
    EXPECT_EQ (r0.shaper, -1);
    EXPECT_EQ (r0.revType, 1);
    EXPECT_EQ (r0.echoTime, 2);

    // The one row whose drop gap is switched on.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].dropGapOn, i == 26) << i;
    // Row 26 lies in the Chop & Build run, rows 24..39.
    EXPECT_EQ (rows[26].dropGap, 2);
    EXPECT_EQ (rows[26].chopStyle, 2);

    const auto& r47 = rows[47];
    EXPECT_EQ (r47.volStart, -8.6f);
    EXPECT_EQ (r47.curves[0].from, 0.2f);
    EXPECT_EQ (r47.curves[0].to, 0.8f);

    const auto& r57 = rows[57];
    EXPECT_EQ (r57.lfoDepth, 0.9f);
    EXPECT_EQ (r57.lfoFrom, 5.0f / 9.0f);
    EXPECT_EQ (r57.lfoTo, 5.0f / 9.0f);
    EXPECT_EQ (r57.lfoShape, 2);
    EXPECT_FALSE (r57.lfoDepthLane);
    EXPECT_EQ (r57.curves[1].lane, 11);
    EXPECT_EQ (r57.curves[1].shape, 16);
    EXPECT_EQ (r57.curves[1].from, 5.0f / 9.0f);

    const auto& r86 = rows[86];
    EXPECT_TRUE (r86.lfoFree);
    EXPECT_TRUE (r86.lfoDepthLane);
    EXPECT_EQ (r86.lfoFrom, 0.0f);
    EXPECT_EQ (r86.pattern, 12);
    EXPECT_EQ (r86.length, 4);

    const auto& r103 = rows[103];
    EXPECT_EQ (r103.seqPattern, 6);
    EXPECT_EQ (r103.sound, 30);
    EXPECT_EQ (r103.curves[1].lane, 3);
    EXPECT_EQ (r103.laneLfos[0].lane, 1);
    EXPECT_EQ (r103.laneLfos[0].depth, 0.35f);
    EXPECT_EQ (r103.laneLfos[1].lane, 3);
    EXPECT_EQ (r103.laneLfos[1].shape, 1);
    EXPECT_EQ (r103.laneLfos[1].rateIndex, 1);
    EXPECT_EQ (r103.laneLfos[2].lane, -1);

    const auto& r119 = rows[119];
    EXPECT_EQ (r119.pattern, 24);
    EXPECT_FALSE (r119.hitSync);
    EXPECT_EQ (r119.hitFrom, 0.15f);
    EXPECT_EQ (r119.hitTo, 0.95f);
    EXPECT_EQ (rows[118].hitFrom, 2.0f / 9.0f);

    const auto& r137 = rows[137];
    EXPECT_EQ (r137.revType, 2);
    EXPECT_EQ (r137.reverb, 0.45f);
    EXPECT_EQ (r137.buildShape, 16);
    EXPECT_EQ (rows[136].echoType, 3);

    // Rows 120..135 carry a shaper row of the same name; no other row names one.
    const int shaperRows[] = { 0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 14, 15, 16, 18, 19 };
    // Rows outside 120..135 must name no shaper; each row inside looks up its expected shaper
    // index at position i - 120 and must share that shaper row's name.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i < 120 || i > 135)
        {
            EXPECT_EQ (rows[i].shaper, -1) << i;
            continue;
        }
        // For example, row 126 reads shaperRows[6], which is 7, so its name must equal
        // shaperPresets()[7].name.
        const int s = shaperRows[i - 120];
        EXPECT_EQ (rows[i].shaper, s) << i;
        EXPECT_STREQ (rows[i].name, ql::shaperPresets()[(size_t) s].name) << i;
    }

    // Only the Rhythmic Sequencer and Melodic rows name a sound of their own.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].sound >= 0, i >= 103 && i <= 117) << i;
}

// Only LFO row 17 stretches, only rows 0..14 sync, and every synced row has a free rate of zero.
TEST (PresetTables, LfoAndShaperRows)
{
    const auto& lfo = ql::lfoPresets();
    EXPECT_STREQ (lfo[0].name, "Sine 1/4");
    EXPECT_EQ (lfo[0].rateIndex, 2);
    EXPECT_STREQ (lfo[11].name, "Random 1/16");
    EXPECT_EQ (lfo[11].shape, 7);
    EXPECT_EQ (lfo[11].rateIndex, 5);
    EXPECT_STREQ (lfo[16].name, "Vibrato 6 Hz");
    EXPECT_FALSE (lfo[16].sync);
    EXPECT_EQ (lfo[16].freeRate, 0.72f);
    for (size_t i = 0; i < lfo.size(); ++i)
    {
        EXPECT_EQ (lfo[i].stretch, i == 17) << i;
        EXPECT_EQ (lfo[i].sync, i < 15) << i;
        if (lfo[i].sync)
            EXPECT_EQ (lfo[i].freeRate, 0.0f) << i;
    }

    // These rows sit at the edges of the Sidechain, Multiband, Gate and Tremolo groups, so a shift
    // of one row would show here.
    const auto& sh = ql::shaperPresets();
    EXPECT_STREQ (sh[8].category, "Sidechain");
    EXPECT_STREQ (sh[9].category, "Multiband");
    EXPECT_STREQ (sh[13].category, "Multiband");
    EXPECT_STREQ (sh[14].category, "Gate");
    EXPECT_STREQ (sh[18].category, "Gate");
    EXPECT_STREQ (sh[19].category, "Tremolo");
    EXPECT_STREQ (sh[21].name, "Slow Swell 1 Bar");
    EXPECT_EQ (sh[11].bandHigh, 3000.0f);
}
