// Editing the chop steps, loading step-sequencer presets and storing note patterns.

#include "support/ProcessorTestAccess.h"
#include "support/EngineTestAccess.h"
#include "support/JuceEnvironment.h"

#include "ModelTestKit.h"

#include "engine/ChopPatterns.h"
#include "engine/Melodies.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using namespace modelkit;

/** A step with a code on every row and a threshold, so painting shows what it leaves alone. */
ql::ChopStep fullStep (std::uint8_t seed)
{
    ql::ChopStep s;
    // Row 0 cycles through codes 1..4 with the seed, so neighbouring steps differ and any
    // wraparound or shift shows up. Rows 1-4 hold the fixed nonzero codes 5, 7, 9 and 10.
    s.rows = { (std::uint8_t) (1 + seed % 4), 5, 7, 9, 10 };
    s.threshold = 0.5f;
    return s;
}

// Seeds run from 0 to n - 1.
std::vector<ql::ChopStep> numberedSteps (int n)
{
    std::vector<ql::ChopStep> steps;
    for (int i = 0; i < n; ++i)
        steps.push_back (fullStep ((std::uint8_t) i));
    return steps;
}

// Only rows and threshold are compared, and the threshold must match exactly.
bool sameStep (const ql::ChopStep& a, const ql::ChopStep& b)
{
    return a.rows == b.rows && a.threshold == b.threshold;
}

TEST (ChopOperations, StoredStepsFillTheBuild)
{
    struct Case
    {
        int bars, given, stored;
    };

    // Each bar stores 16 steps. Too few given steps repeat (3 given for 1 bar means step i copies
    // given[i % 3]), too many are cut (100 become 16), and none at all give default steps.
    for (const auto& c : { Case { 4, 16, 64 }, Case { 1, 100, 16 }, Case { 2, 0, 32 }, Case { 1, 3, 16 } })
    {
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, c.bars);
        const auto given = numberedSteps (c.given);
        p.setChopSteps (given);

        ASSERT_NE (p.chopPattern, nullptr);
        EXPECT_EQ (p.chopPattern->bars, c.bars);
        const auto& steps = p.chopPattern->steps;
        ASSERT_EQ ((int) steps.size(), c.stored);

        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_TRUE (sameStep (steps[i], given.empty() ? ql::ChopStep {} : given[i % given.size()])) << "step " << i;

        // A first pattern has style 0 and seed 1.
        EXPECT_EQ (p.chopPattern->style, 0);
        EXPECT_EQ (p.chopPattern->seed, 1u);
        // Engine 0 holds the very same shared record as the processor.
        EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (0)), p.chopPattern);
    }
}

TEST (ChopOperations, EditedStepsKeepTheStyleAndAreMadeAudible)
{
    QuillonAudioProcessor p (Edition::instrument);
    // The aggregate fields read bars 1, style 5, seed 77 and no steps. setChopSteps keeps the
    // style and seed.
    p.setChopPattern (std::make_shared<const ql::ChopPattern> (ql::ChopPattern { 1, 5, 77, {} }));
    p.setChopSteps ({});
    EXPECT_EQ (p.chopPattern->style, 5);
    EXPECT_EQ (p.chopPattern->seed, 77u);

    // A glitch value below 0.05 is raised to 0.8 so the steps can be heard; 0.05 and above is left
    // as it is.
    for (const auto& [before, after] : { std::pair { 0.0f, 0.8f }, { 0.04f, 0.8f }, { 0.05f, 0.05f }, { 0.3f, 0.3f } })
    {
        setParam (p, "glitch", before);
        p.setChopSteps ({});
        EXPECT_NEAR (param (p, "glitch"), after, 1e-6) << before;
    }
}

TEST (ChopOperations, PaintingActsOnTheActionsRow)
{
    struct Case
    {
        const char* name;
        int bars, from, to, kind, row;
        int first, last;                      // steps that change
        std::function<void (ql::ChopStep&)> change;
    };

    // Each kind writes to its own row, whatever row is passed: 7 goes to row 2, 3 to row 0, 12 to
    // row 3, and all three zero the threshold. Kind 0 erases only the given row (threshold kept),
    // or the whole step for row -1. A backwards range 40..10 over 32 steps is swapped and clamped
    // to 10..31. Ranges lying wholly outside the build set first past last, so change is never
    // called.
    const Case cases[] {
        { "reverse over a backwards range", 2, 40, 10, 7, 0, 10, 31, [] (auto& s) { s.rows[2] = 7; s.threshold = 0.0f; } },
        { "repeat on the repeat row", 1, 3, 4, 3, 4, 3, 4, [] (auto& s) { s.rows[0] = 3; s.threshold = 0.0f; } },
        { "swell on the envelope row", 1, 0, 0, 12, 0, 0, 0, [] (auto& s) { s.rows[3] = 12; s.threshold = 0.0f; } },
        { "erase one row", 1, 5, 5, 0, 1, 5, 5, [] (auto& s) { s.rows[1] = 0; } },
        { "erase whole steps", 1, 5, 6, 0, -1, 5, 6, [] (auto& s) { s = {}; } },
        { "range before the build", 1, -4, -2, 3, 0, 1, 0, nullptr },
        { "range past the build", 1, 20, 30, 3, 0, 1, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, c.bars);
        const auto before = numberedSteps (16 * c.bars);
        p.setChopSteps (before);
        const int published = p.chopsCounter.load();

        p.paintChops (c.from, c.to, c.kind, c.row);

        // Also an empty range stores the steps again.
        EXPECT_EQ (p.chopsCounter.load(), published + 1);
        const auto& steps = p.chopPattern->steps;
        ASSERT_EQ (steps.size(), before.size());

        for (int i = 0; i < (int) steps.size(); ++i)
        {
            auto expected = before[(size_t) i];
            if (i >= c.first && i <= c.last)
                c.change (expected);
            EXPECT_TRUE (sameStep (steps[(size_t) i], expected)) << "step " << i;
        }
    }
}

TEST (ChopOperations, PaintingWithNoPatternStartsFromEmptySteps)
{
    QuillonAudioProcessor p (Edition::instrument);
    setBuild (p, 1);
    // With no pattern yet, painting starts from 16 empty steps for the 1-bar build and writes kind
    // 10 into row 4 of step 2 alone.
    p.paintChops (2, 2, 10, 0);

    ASSERT_NE (p.chopPattern, nullptr);
    ASSERT_EQ (p.chopPattern->steps.size(), 16u);
    EXPECT_EQ (p.chopPattern->steps[2].rows[4], 10);
    EXPECT_EQ (p.chopPattern->steps[3].rows[4], 0);
    EXPECT_NEAR (param (p, "glitch"), 0.8f, 1e-6);
}

TEST (ChopOperations, PaintingIgnoresUnknownActionsAndRows)
{
    // Kinds 13, -1 and 255 are unknown, as are rows 5 and 99.
    for (const auto& [kind, row] : { std::pair { 13, 0 }, { -1, 0 }, { 255, -1 }, { 0, 5 }, { 3, 99 } })
    {
        QuillonAudioProcessor p (Edition::instrument);
        p.setChopSteps (numberedSteps (16));
        setParam (p, "glitch", 0.0f);
        const auto before = p.chopPattern;
        const int published = p.chopsCounter.load();

        p.paintChops (0, 15, kind, row);

        // The record pointer, chopsCounter and glitch must all be untouched.
        EXPECT_EQ (p.chopPattern, before) << kind << ", " << row;
        EXPECT_EQ (p.chopsCounter.load(), published);
        EXPECT_EQ (param (p, "glitch"), 0.0f);
    }
}

TEST (ChopOperations, RandomChopsOfAStyleDrawTheChopLane)
{
    struct Case
    {
        const char* name;
        int currentStyle; // -1: no pattern
        int asked;
        int low, high;   // the style that results
    };

    // An asked style of -1 keeps the current style, or draws one from 1..22 when there is none or
    // the current style is 0. Styles above 22, asked or current, become 22. An asked 0 gives style
    // 0.
    const Case cases[] {
        { "keep the current style", 5, -1, 5, 5 },
        { "no pattern: draw one", -1, -1, 1, 22 },
        { "style None: draw one", 0, -1, 1, 22 },
        { "asked style", 5, 9, 9, 9 },
        { "past the list", -1, 99, 22, 22 },
        { "current style past the list", 40, -1, 22, 22 },
        { "None on purpose", 3, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, 2);
        if (c.currentStyle >= 0)
            p.setChopPattern (std::make_shared<const ql::ChopPattern> (ql::ChopPattern { 2, c.currentStyle, 1, {} }));
        // The flag is set first so the test can see randomiseChops clear it.
        ProcessorTestAccess::model (p).pointsValid[ql::laneGlitch] = true;

        p.randomiseChops (c.asked);

        ASSERT_NE (p.chopPattern, nullptr);
        const auto& made = *p.chopPattern;
        EXPECT_GE (made.style, c.low);
        EXPECT_LE (made.style, c.high);

        // Exactly what the generator gives for the style and the seed drawn.
        ql::ChopPattern expected;
        // Running the generator again with the stored style, 2 bars and the stored seed must
        // reproduce the steps, so the pattern records everything that made it.
        ql::generateChops (made.style, 2, made.seed, expected);
        ASSERT_EQ (made.steps.size(), expected.steps.size());
        for (size_t i = 0; i < made.steps.size(); ++i)
            EXPECT_TRUE (sameStep (made.steps[i], expected.steps[i]));

        EXPECT_TRUE (p.laneDrawn[ql::laneGlitch].load());
        EXPECT_FALSE (p.pointsValid[ql::laneGlitch]);
        // Every sample of the glitch lane is drawn at 1.0.
        for (const auto& v : p.laneCurve[ql::laneGlitch])
            ASSERT_EQ (v.load(), 1.0f);
        EXPECT_NEAR (param (p, "glitch"), 0.8f, 1e-6);
    }
}

TEST (ChopOperations, ClearingLeavesNoPattern)
{
    QuillonAudioProcessor p (Edition::effect);
    p.randomiseChops (4);
    const int published = p.chopsCounter.load();

    p.clearChops();

    EXPECT_EQ (p.chopPattern, nullptr);
    EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (1)), nullptr);
    // Clearing also moves chopsCounter by one.
    EXPECT_EQ (p.chopsCounter.load(), published + 1);
}

TEST (SequencerPresets, LoadStepsAndSwitchTheSequencer)
{
    struct Case
    {
        int preset, row;
        bool on;
    };

    // Presets map to rows clamped to 0..32 (40 → 32, -3 → 0). Preset 0 and below turn the
    // sequencer off and any other preset turns it on. seqOn starts opposite, so each change shows.
    for (const auto& c : { Case { 40, 32, true }, Case { 0, 0, false }, Case { -3, 0, false }, Case { 5, 5, true },
                           Case { 1, 1, true } })
    {
        QuillonAudioProcessor p (Edition::instrument);
        setParam (p, "seqOn", c.on ? 0.0f : 1.0f);
        const int counter = p.lanesCounter.load();

        p.applySeqPattern (c.preset);

        const auto& values = ql::seqPattern (c.row);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ (p.seqSteps[i].load(), values[i]) << "preset " << c.preset << " step " << i;

        EXPECT_EQ (p.seqPatternIndex, c.row);
        EXPECT_EQ (param (p, "seqOn") > 0.5f, c.on);
        EXPECT_EQ (p.lanesCounter.load(), counter + 1);
        // makeSettings carries the loaded steps.
        EXPECT_EQ (p.makeSettings().seq[3], values[3]);
    }
}

TEST (NotePatterns, StoredNotesFitTheirLoop)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        int givenBars;
        std::vector<ql::Note> given;
        int bars;
        std::vector<ql::Note> stored;
    };

    // Bars are clamped to 1..8. At four beats per bar, a note starting at or past the loop end
    // (8.0 in 2 bars, 40.0 in 8) is dropped, and so is one starting below 0. Lengths are raised to
    // at least 1/32 and cut at the loop end (7.5 + 1.0 → 0.5). Pitches are clamped to ±24. Notes
    // with a start or length that is not finite are dropped. Sorting by start keeps ties in their
    // given order.
    const Case cases[] {
        { "3 bars stay", 3, { { 11.0, 1.0, 0 } }, 3, { { 11.0, 1.0, 0 } } },
        { "0 bars give 1", 0, { { 1.0, 1.0, 0 } }, 1, { { 1.0, 1.0, 0 } } },
        { "12 bars give 8", 12, { { 40.0, 1.0, 0 } }, 8, {} },
        { "edges of a 2-bar loop", 2, { { 8.0, 1.0, 0 }, { 7.5, 1.0, 3 }, { 1.0, 0.01, 5 }, { -0.5, 1.0, 0 } }, 2,
          { { 1.0, 1.0 / 32.0, 5 }, { 7.5, 0.5, 3 } } },
        { "two octaves at most", 1, { { 0.0, 1.0, 30 }, { 1.0, 1.0, -30 } }, 1, { { 0.0, 1.0, 24 }, { 1.0, 1.0, -24 } } },
        { "not numbers", 1, { { nan, 1.0, 0 }, { inf, 1.0, 0 }, { 1.0, nan, 0 }, { 2.0, inf, 0 }, { 3.0, 0.5, 2 } }, 1,
          { { 3.0, 0.5, 2 } } },
        { "sorted, ties in order", 1, { { 2.0, 1.0, 1 }, { 0.5, 1.0, 2 }, { 2.0, 1.0, 3 } }, 1,
          { { 0.5, 1.0, 2 }, { 2.0, 1.0, 1 }, { 2.0, 1.0, 3 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        const int version = ql::EngineTestAccess::hitsVersion (p.getEngine (0));

        p.setNotes ({ c.givenBars, c.given });

        ASSERT_NE (p.notePattern, nullptr);
        EXPECT_EQ (p.notePattern->bars, c.bars);
        const auto& notes = p.notePattern->notes;
        ASSERT_EQ (notes.size(), c.stored.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (notes[i].start, c.stored[i].start) << i;
            EXPECT_DOUBLE_EQ (notes[i].length, c.stored[i].length) << i;
            EXPECT_EQ (notes[i].note, c.stored[i].note) << i;
        }

        // melodyIndex -1 shows that the pattern was stored from given notes.
        EXPECT_EQ (p.melodyIndex, -1);
        EXPECT_EQ (ql::EngineTestAccess::notePattern (p.getEngine (1)), p.notePattern);
        // Engine 0 rebuilds its hits exactly once per setNotes.
        EXPECT_EQ (ql::EngineTestAccess::hitsVersion (p.getEngine (0)), version + 1);
    }
}
} // namespace
