#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
std::vector<ql::Hit> sixteenths (double totalBeats)
{
    std::vector<ql::Hit> hits;
    ql::generatePattern (ql::Pattern::straight16, totalBeats, hits);
    return hits;
}

std::shared_ptr<const ql::NotePattern> notes (int bars, std::vector<ql::Note> list)
{
    auto p = std::make_shared<ql::NotePattern>();
    p->bars = bars;
    p->notes = std::move (list);
    return p;
}

void processZero (ql::Engine& e, const ql::Settings& s, const ql::Lanes& l, double bpm = 120.0)
{
    juce::AudioBuffer<float> out (2, 8);
    e.process ({ &out, 0, 0, 0.0, bpm, true }, s, l);
}
} // namespace

TEST (EngineHitLists, GeneratedHitsAreRebuiltOnlyWhenTheirInputsChange)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.pattern = 0;
    s.bars = 8;
    const auto lanes = neutralLanes();

    processZero (e, s, lanes);
    const int v0 = ql::EngineTestAccess::hitsVersion (e);
    EXPECT_EQ (ql::EngineTestAccess::sampleClock (e), 0);
    EXPECT_FALSE (ql::EngineTestAccess::generatedHits (e).empty());

    processZero (e, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0);

    s.bars = 16;
    processZero (e, s, lanes);
    processZero (e, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0 + 1);
}

TEST (EngineHitLists, RateHitsFollowEveryPointOfTheLinesTheyRead)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.pattern = ql::ratePatternIndex;
    s.bars = 4;
    auto lanes = neutralLanes();
    lanes.drawn[ql::laneHitRate] = true;
    lanes.curves[ql::laneHitRate].fill (0.5f);

    processZero (e, s, lanes);
    const int v0 = ql::EngineTestAccess::hitsVersion (e);
    processZero (e, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0);

    // A point whose index is not a multiple of 4 still counts.
    lanes.curves[ql::laneHitRate][5] = 0.9f;
    processZero (e, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0 + 1);

    // Lane LFO fields, the build knob in macro mode and the tempo of a free rate all count.
    s.laneLfos[ql::laneHitRate].curve = 0.5f;
    processZero (e, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0 + 2);

    s.macroMode = true;
    s.build = 0.3f;
    processZero (e, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0 + 3);

    processZero (e, s, lanes, 130.0); // synced: the tempo does not matter
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0 + 3);

    s.hitSync = false;
    processZero (e, s, lanes, 130.0);
    processZero (e, s, lanes, 140.0);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), v0 + 5);
}

TEST (EngineHitLists, SwingMovesOnlyTheOffGridHits)
{
    ql::Engine e;
    auto s = neutralSettings();
    s.swing = 0.5f;
    const auto source = sixteenths (4.0);
    const auto& played = ql::EngineTestAccess::playedHits (e, s, source, 4.0);

    ASSERT_EQ (played.size(), 16u);
    for (size_t i = 0; i < played.size(); ++i)
    {
        const double expected = 0.25 * (double) i + (i % 2 == 1 ? 1.0 / 12.0 : 0.0);
        EXPECT_NEAR (played[i].time, expected, 1e-9) << i;
    }

    // Lengths follow the moved times.
    EXPECT_NEAR (played[0].length, 0.25 + 1.0 / 12.0, 1e-9);
    EXPECT_NEAR (played[1].length, 0.25 - 1.0 / 12.0, 1e-9);

    // Without swing or notes the triggers play the source list itself.
    s.swing = 0.0f;
    EXPECT_EQ (&ql::EngineTestAccess::playedHits (e, s, source, 4.0), &source);
}

TEST (EngineHitLists, SwingOnTheEighthGrid)
{
    ql::Engine e;
    auto s = neutralSettings();
    s.swing = 1.0f;
    s.swingGrid = 1;
    const auto source = sixteenths (4.0);
    const auto& played = ql::EngineTestAccess::playedHits (e, s, source, 4.0);

    // Hits at 0.5, 1.5, ... move by 1/3 beat; the sixteenths in between stay, so the order changes.
    ASSERT_EQ (played.size(), 16u);
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_LE (played[i - 1].time, played[i].time);
    EXPECT_NEAR (played[2].time, 0.75, 1e-9);
    EXPECT_NEAR (played[3].time, 0.5 + 1.0 / 3.0, 1e-9);
}

TEST (EngineHitLists, NotesKeepTheHitsUnderThemPitched)
{
    ql::Engine e;
    auto s = neutralSettings();
    s.seqOn = true;
    s.seqMode = 1;
    s.bars = 2;
    e.setNotePattern (notes (1, { { 0.0, 1.0, 5 } }));

    const auto source = sixteenths (8.0);
    const auto& played = ql::EngineTestAccess::playedHits (e, s, source, 8.0);

    ASSERT_EQ (played.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        const double expected = (i < 4 ? 0.0 : 4.0) + 0.25 * (double) (i % 4);
        EXPECT_NEAR (played[i].time, expected, 1e-12);
        EXPECT_TRUE (played[i].hasPitch);
        EXPECT_EQ (played[i].pitch, 5.0f);
    }
}

TEST (EngineHitLists, EveryNoteStartSoundsEvenWithoutHits)
{
    ql::Engine e;
    auto s = neutralSettings();
    s.seqOn = true;
    s.seqMode = 1;
    s.bars = 2;
    e.setNotePattern (notes (0, { { 0.5, 1.0, -3 }, { 2.0, 0.5, 7 } })); // bars 0 repeats every 4 beats

    const std::vector<ql::Hit> none;
    const auto& played = ql::EngineTestAccess::playedHits (e, s, none, 8.0);

    ASSERT_EQ (played.size(), 4u);
    const double times[] = { 0.5, 2.0, 4.5, 6.0 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (played[i].time, times[i], 1e-12);
        EXPECT_EQ (played[i].velocity, 0.85f);
        EXPECT_TRUE (played[i].hasPitch);
    }
    EXPECT_NEAR (played[3].length, 2.0, 1e-12);
}

TEST (EngineHitLists, NoteStartNextToAPitchedHitIsNotAddedTwice)
{
    // Hits at 2 and 10 lie under the note at 2 of a one-bar melody; the note starts added after
    // them (0, 4, 6, 8, ...) must not hide the hit at 10 from the "already there" check.
    ql::Engine e;
    auto s = neutralSettings();
    s.seqOn = true;
    s.seqMode = 1;
    s.bars = 4;
    e.setNotePattern (notes (1, { { 0.0, 1.0, 0 }, { 2.0, 1.0, 3 } }));

    std::vector<ql::Hit> source (2);
    source[0].time = 2.0;
    source[1].time = 10.0;
    const auto& played = ql::EngineTestAccess::playedHits (e, s, source, 16.0);

    std::vector<double> times;
    for (const auto& h : played)
        times.push_back (h.time);

    EXPECT_EQ (times, (std::vector<double> { 0.0, 2.0, 4.0, 6.0, 8.0, 10.0, 12.0, 14.0 }));
}

TEST (EngineHitLists, PlayedListIsCachedUntilItsKeyChanges)
{
    ql::Engine e;
    auto s = neutralSettings();
    s.swing = 0.3f;
    const auto source = sixteenths (4.0);

    const auto* first = ql::EngineTestAccess::playedHits (e, s, source, 4.0).data();
    const double moved = ql::EngineTestAccess::playedList (e)[1].time;
    ql::EngineTestAccess::playedList (e)[1].time = 123.0; // a rebuild would restore it

    ql::EngineTestAccess::playedHits (e, s, source, 4.0);
    EXPECT_EQ (ql::EngineTestAccess::playedList (e)[1].time, 123.0);
    EXPECT_EQ (ql::EngineTestAccess::playedList (e).data(), first);

    e.setNotePattern (std::make_shared<ql::NotePattern>()); // e.g. a new custom or note pattern
    ql::EngineTestAccess::playedHits (e, s, source, 4.0);
    EXPECT_EQ (ql::EngineTestAccess::playedList (e)[1].time, moved);
}

TEST (EngineHitLists, CustomPatternAppliesOnlyToItsPatternAndLength)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.pattern = 3;
    s.bars = 8;
    e.setSample (0, makeBurst (48000));
    e.setCustomPattern (customHits (s, { 1.0 }));

    // Bars 16: the generated pattern plays (its first hit is at 0).
    s.bars = 16;
    render (e, s, neutralLanes(), 256, 256);
    EXPECT_EQ (e.activeVoiceCount(), 1);

    s.bars = 8;
    ql::Engine e2;
    e2.prepare (48000.0, 512);
    e2.setSample (0, makeBurst (48000));
    e2.setCustomPattern (customHits (s, { 1.0 }));
    render (e2, s, neutralLanes(), 256, 256);
    EXPECT_EQ (e2.activeVoiceCount(), 0);
}

TEST (EngineHitLists, BadCallsDoNothing)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    e.setSample (0, makeBurst (48000));
    const auto lanes = neutralLanes();
    juce::AudioBuffer<float> out (2, 64);
    out.clear();

    e.process ({ &out, 0, -5, 0.0, 120.0, true }, s, lanes);
    e.process ({ &out, 60, 10, 0.0, 120.0, true }, s, lanes); // past the buffer end
    e.process ({ &out, -1, 10, 0.0, 120.0, true }, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::sampleClock (e), 0);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (e), 0);
    EXPECT_EQ (e.activeVoiceCount(), 0);

    // Before prepare() a render leaves the segment silent instead of touching unsized lines.
    {
        ql::Engine unprepared;
        unprepared.setSample (0, makeBurst (48000));
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        for (int k = 0; k < 8; ++k)
            unprepared.process ({ &block, 0, 512, k * 0.02, 120.0, true }, s, lanes);
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
        EXPECT_EQ (unprepared.activeVoiceCount(), 0);
    }

    // A mono buffer renders its one channel.
    juce::AudioBuffer<float> mono (1, 256);
    e.process ({ &mono, 0, 256, 0.0, 120.0, true }, s, lanes);
    EXPECT_EQ (ql::EngineTestAccess::sampleClock (e), 256);
    EXPECT_GT (mono.getMagnitude (0, 0, 256), 0.0f);
}

TEST (EngineHitLists, EqualTimesKeepTheirOrderAndTheListKeepsItsReservation)
{
    ql::Engine e;
    auto s = neutralSettings();
    s.seqOn = true;
    s.seqMode = 1;
    s.swing = 0.5f;
    // Two notes over the same beat: each hit is played twice, in note order.
    e.setNotePattern (notes (1, { { 0.0, 1.0, 1 }, { 0.0, 1.0, 2 } }));

    std::vector<ql::Hit> source (2);
    source[0].time = 0.25; // swings to 1/3, past the hit at 0.3
    source[1].time = 0.3;
    const auto& played = ql::EngineTestAccess::playedHits (e, s, source, 4.0);

    // The note start at 0 sounds once (the second note there is within 1/64 beat of the first).
    ASSERT_EQ (played.size(), 5u);
    const double times[] = { 0.0, 0.3, 0.3, 0.25 + 1.0 / 12.0, 0.25 + 1.0 / 12.0 };
    const float pitches[] = { 1.0f, 1.0f, 2.0f, 1.0f, 2.0f };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (played[i].time, times[i], 1e-12) << i;
        EXPECT_EQ (played[i].pitch, pitches[i]) << i;
    }

    // A list that would outgrow the reservation is cut short instead of reallocating.
    const auto capacity = ql::EngineTestAccess::playedList (e).capacity();
    std::vector<ql::Hit> dense (9000);
    for (size_t i = 0; i < dense.size(); ++i)
        dense[i].time = 0.0001 * (double) i;
    ql::EngineTestAccess::playedHits (e, s, dense, 4.0);
    EXPECT_EQ (ql::EngineTestAccess::playedList (e).capacity(), capacity);
    EXPECT_EQ (ql::EngineTestAccess::playedList (e).size(), capacity);
    for (size_t i = 1; i < ql::EngineTestAccess::playedList (e).size(); ++i)
        ASSERT_LE (ql::EngineTestAccess::playedList (e)[i - 1].time, ql::EngineTestAccess::playedList (e)[i].time);
}

TEST (EngineHitLists, EveryNoteOfAChordSoundsOnce)
{
    // Two notes starting together make two played hits at the same time: both must start a voice,
    // and a second window meeting the same time must start neither again.
    ql::Engine e;
    e.prepare (48000.0, 512);
    e.setSample (0, makeBurst (48000));
    auto s = neutralSettings();
    s.seqOn = true;
    s.seqMode = 1;
    e.setCustomPattern (customHits (s, { 0.0 }));
    e.setNotePattern (notes (1, { { 0.0, 1.0, 0 }, { 0.0, 1.0, 7 } }));
    const auto lanes = neutralLanes();

    render (e, s, lanes, 256, 64);
    EXPECT_EQ (e.activeVoiceCount(), 2);

    juce::AudioBuffer<float> out (2, 64);
    e.process ({ &out, 0, 64, 0.0, 120.0, true }, s, lanes); // same beat met again
    EXPECT_EQ (e.activeVoiceCount(), 2);
}
