// What the window's tick repaints: nothing at all while nothing plays and nothing changes, on
// every page of both editions; thin strips while the build plays (under a tenth of the window);
// nothing while the window does not show. The strips a playing tick repaints, painted over the
// last picture as a screen does, give the picture a whole paint gives.

#include "support/EditorKit.h"
#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;
using Editor = QuillonAudioProcessorEditor;
using Access = EditorTestAccess;

constexpr double bpm = 128.0;
constexpr double beatsPerTick = bpm / 60.0 * Editor::timerPeriodMs / 1000.0;

std::string describe (const juce::RectangleList<int>& areas)
{
    std::string text;
    for (const auto& r : areas)
        text += r.toString().toStdString() + "; ";
    return text;
}

/** The pages an edition shows, with their names for messages. */
std::vector<int> pagesOf (Editor& e)
{
    std::vector<int> shown;
    for (int page = 0; page < Editor::numPages; ++page)
        if (e.hasPage (page))
            shown.push_back (page);
    return shown;
}

/** A playing build, one tick's worth of song further at each call. */
struct Song
{
    EditorFixture& f;
    double ppq = 16.0;

    void next (bool playing = true)
    {
        ppq += beatsPerTick;
        f.play (ppq, bpm, playing);
    }
};

TEST (EditorRepaints, AnIdleTickRepaintsNothingOnAnyPage)
{
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        EditorFixture f (edition);
        auto& e = f.editor();
        for (const int page : pagesOf (e))
        {
            e.showPage (page);
            f.tick (60); // the page comes up, the energy settles
            auto& log = repaintkit::record (e);
            f.tick (40); // three undo checkpoints among them
            EXPECT_TRUE (log.areas.isEmpty()) << Editor::pages[(size_t) page].caption << ", " << f.processor().getName() << ": "
                                              << describe (log.areas);
        }
    }
}

TEST (EditorRepaints, AnIdleTickDoesNotAskTheWindowSystemWhetherTheWindowShows)
{
    // The window system answers with a round trip; idle, there is nothing to repaint anyway.
    EditorFixture f;
    auto& e = f.editor();
    int asked = 0;
    e.windowShowing = [&asked] { return ++asked > 0; };
    for (const int page : pagesOf (e))
    {
        e.showPage (page);
        f.tick (60);
        asked = 0;
        f.tick (40);
        EXPECT_EQ (asked, 0) << Editor::pages[(size_t) page].caption;
    }

    Song song { f };
    song.next();
    f.tick();
    EXPECT_GT (asked, 0); // playing, it is asked
}

TEST (EditorRepaints, TheRatePatternRepaintsOnlyWhenItsHitsChange)
{
    EditorFixture f;
    auto& e = f.editor();
    f.setParameter ("pattern", (float) ql::ratePatternIndex);
    for (const int page : { (int) Editor::pageBuild, (int) Editor::pagePattern })
    {
        e.showPage (page);
        f.tick (60);
        auto& log = repaintkit::record (e);
        f.tick (20);
        EXPECT_TRUE (log.areas.isEmpty()) << Editor::pages[(size_t) page].caption << ": " << describe (log.areas);

        // A faster Hit Rate line gives other hits, which the views then show.
        f.processor().beginLaneEdit (ql::laneHitRate);
        f.tick (2);
        log.clear();
        for (int i = 0; i < ql::laneResolution; ++i)
            f.processor().storeLaneValue (ql::laneHitRate, i, page == Editor::pageBuild ? 0.9f : 0.6f);
        f.tick();
        EXPECT_FALSE (log.areas.isEmpty()) << Editor::pages[(size_t) page].caption;
    }
}

TEST (EditorRepaints, APlayingTickRepaintsUnderATenthOfTheWindowOnEveryPage)
{
    for (auto edition : { Edition::instrument, Edition::effect })
        for (const auto& [width, height] : { std::pair { 1280, 800 }, std::pair { 1920, 1300 } })
        {
            EditorFixture f (edition, width, height);
            auto& e = f.editor();
            Song song { f };
            for (const int page : pagesOf (e))
            {
                e.showPage (page);
                for (int i = 0; i < 5; ++i)
                {
                    song.next();
                    f.tick();
                }
                ASSERT_TRUE (f.processor().isPlaying.load());

                auto& log = repaintkit::record (e);
                std::int64_t most = 0;
                for (int i = 0; i < 30; ++i)
                {
                    log.clear();
                    song.next();
                    f.tick();
                    most = std::max (most, log.pixels());
                }
                EXPECT_LT ((double) most, 0.1 * width * height)
                    << Editor::pages[(size_t) page].caption << ", " << f.processor().getName() << " at " << width << " x " << height;
            }
        }
}

TEST (EditorRepaints, NothingWhileTheWindowDoesNotShow)
{
    EditorFixture f;
    auto& e = f.editor();
    Song song { f };
    song.next();
    f.tick (3);

    f.windowShown = false; // minimised
    auto& log = repaintkit::record (e);
    for (int i = 0; i < 10; ++i)
    {
        song.next();
        f.processor().compReduction = 6.0f;
        f.tick();
    }
    EXPECT_TRUE (log.areas.isEmpty()) << describe (log.areas);

    // Shown again, the next tick brings what moved up to date.
    f.windowShown = true;
    song.next();
    f.tick();
    EXPECT_FALSE (log.areas.isEmpty());
}

TEST (EditorRepaints, AMovingMeterRepaintsOnlyItsChangedLinesAndKeepsThePicture)
{
    // While the build plays a meter's bar moves at every tick and its reading often; the caption
    // with the setting hardly ever. Painting only what a tick repaints gives the whole picture
    // exactly.
    EditorFixture f;
    auto& e = f.editor();
    f.tick (60);
    auto& log = repaintkit::record (e);
    auto screen = f.snapshot();
    log.clear();

    const auto area = Access::meterArea (e);
    const auto captions = area.withHeight (20); // the caption lines, below the area's top margin
    for (const float db : { 0.5f, 5.0f, 5.0f, 8.0f, 12.5f, 20.0f, 0.0f, 0.0f, 3.0f, 0.0f })
    {
        f.processor().compReduction = db;
        f.processor().limiterReduction = db * 0.5f;
        f.tick();
        EXPECT_FALSE (log.areas.intersects (captions)) << db << " dB: " << describe (log.areas);
        repaintkit::paintAreas (e, screen, log.areas);
        log.clear();
        const auto d = repaintkit::compare (screen, f.snapshot());
        ASSERT_EQ (d.most, 0) << db << " dB, at " << d.at.toString();
    }

    // A new setting changes the caption line.
    for (auto* knob : { &Access::compThreshKnob (e), &Access::ceilingKnob (e) })
    {
        knob->setValue (knob->getMinimum());
        f.tick();
        EXPECT_TRUE (log.areas.intersects (captions));
        repaintkit::paintAreas (e, screen, log.areas);
        log.clear();
        const auto d = repaintkit::compare (screen, f.snapshot());
        ASSERT_EQ (d.most, 0) << "at " << d.at.toString();
    }
}

/** Plays `ticks` ticks, painting only what each repaints over the last picture, and compares the
    result with a whole paint at every step. */
void paintOnlyWhatTicksRepaint (EditorFixture& f, Song& song, int ticks, const std::string& what)
{
    auto& e = f.editor();
    auto& log = repaintkit::record (e);
    auto screen = f.snapshot();
    log.clear();
    for (int i = 0; i < ticks; ++i)
    {
        song.next (i < ticks - 3); // the last ticks find the build stopped
        f.tick();
        repaintkit::paintAreas (e, screen, log.areas);
        log.clear();

        // The renderer cuts shapes one level short in the last column of a clip's bounds; a
        // playhead left behind or missing differs by far more.
        const auto d = repaintkit::compare (screen, f.snapshot());
        ASSERT_LE (d.most, 8) << what << ", tick " << i << " at " << d.at.toString();
    }
}

TEST (EditorRepaints, WhatATickRepaintsGivesTheWholePicture)
{
    EditorFixture f;
    auto& e = f.editor();
    Song song { f };
    song.next();
    f.tick (3);

    for (const int page : { (int) Editor::pageBuild, (int) Editor::pageLfo, (int) Editor::pagePattern, (int) Editor::pageSidechain })
    {
        e.showPage (page);
        song.next();
        f.tick();
        paintOnlyWhatTicksRepaint (f, song, 40, Editor::pages[(size_t) page].caption);
    }

    // The sequencer's roll in MIDI mode lights the notes it plays and shows a playhead.
    f.setParameter ("seqOn", 1.0f);
    f.setParameter ("seqMode", 1.0f);
    f.processor().applyMelody (3);
    e.showPage (Editor::pagePattern);
    song.next();
    f.tick();
    paintOnlyWhatTicksRepaint (f, song, 40, "PATTERN, MIDI roll");
}
} // namespace
