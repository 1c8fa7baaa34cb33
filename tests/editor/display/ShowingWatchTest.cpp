// Whether the window shows, as the editor's tick asks it: the minimised state takes a round trip
// to the window system, so it is asked once per interval of the clock, while a hidden view or a
// view without a window is known at once. A playing editor stops repainting within one interval
// of being minimised, and repaints nothing while it stays so.

#include "support/DisplayEnvironment.h"
#include "support/EditorKit.h"
#include "support/RepaintRecorder.h"

#include "editor/ShowingWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double tickMs = QuillonAudioProcessorEditor::timerPeriodMs;

/** A window on the desktop with a view in it, whose minimised state the test sets. */
struct Window
{
    juce::Component top, view;
    ShowingWatch watch { view };
    bool minimised = false;
    int asked = 0;

    Window()
    {
        top.setSize (200, 100);
        top.addAndMakeVisible (view);
        view.setBounds (0, 0, 100, 100);
        top.addToDesktop (0);
        top.setVisible (true);
        watch.minimised = [this] (juce::ComponentPeer&)
        {
            ++asked;
            return minimised;
        };
    }
};

TEST (ShowingWatch, AsksWhetherMinimisedOncePerIntervalAndSeesItAtTheNextAsk)
{
    Window w;
    double now = 5000.0;
    EXPECT_TRUE (w.watch.showing (now));
    EXPECT_EQ (w.asked, 1);

    // A second of ticks asks about five times, not thirty.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (w.watch.showing (now += tickMs));
    EXPECT_LE (w.asked, 1 + (int) std::ceil (30 * tickMs / ShowingWatch::intervalMs));
    EXPECT_GE (w.asked, (int) (30 * tickMs / ShowingWatch::intervalMs));

    // Minimised, it is seen so within one interval, and is then no longer asked at every tick.
    w.minimised = true;
    double seenAfter = -1.0;
    for (double t = 0.0; t <= 2.0 * ShowingWatch::intervalMs; t += tickMs)
        if (! w.watch.showing (now + t) && seenAfter < 0.0)
            seenAfter = t;
    EXPECT_GE (seenAfter, 0.0);
    EXPECT_LE (seenAfter, ShowingWatch::intervalMs);
    now += 2.0 * ShowingWatch::intervalMs;

    // Restored likewise.
    w.minimised = false;
    w.asked = 0;
    bool back = false;
    for (double t = tickMs; t <= ShowingWatch::intervalMs + tickMs; t += tickMs)
        back = w.watch.showing (now + t);
    EXPECT_TRUE (back);
    EXPECT_LE (w.asked, 2);
}

TEST (ShowingWatch, AHiddenViewOrOneWithoutAWindowIsNotShowingWithoutAsking)
{
    Window w;
    double now = 5000.0;
    w.view.setVisible (false);
    EXPECT_FALSE (w.watch.showing (now += tickMs));
    w.view.setVisible (true);
    w.top.setVisible (false);
    EXPECT_FALSE (w.watch.showing (now += tickMs));
    w.top.setVisible (true);
    w.top.removeFromDesktop();
    EXPECT_FALSE (w.watch.showing (now += tickMs));
    EXPECT_EQ (w.asked, 0);

    // Back in a window (a new one), it is asked at once.
    w.top.addToDesktop (0);
    w.minimised = true;
    EXPECT_FALSE (w.watch.showing (now += tickMs));
    EXPECT_EQ (w.asked, 1);
}

TEST (ShowingWatch, AClockThatIsNotANumberOrRunsBackAsksAgain)
{
    Window w;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const double now : { 5000.0, nan, 5000.0, inf, 5000.0, -inf, 4000.0, 3000.0 })
    {
        const int before = w.asked;
        w.minimised = ! w.minimised;
        EXPECT_EQ (w.watch.showing (now), ! w.minimised) << now;
        EXPECT_EQ (w.asked, before + 1) << now;
    }
}

TEST (ShowingWatch, ThePlayingEditorStopsRepaintingWithinAnIntervalOfBeingMinimised)
{
    editorkit::EditorFixture f;
    f.askTheWindowSystem();
    auto& e = f.editor();
    e.addToDesktop (0);
    e.setVisible (true);
    bool minimised = false;
    int asked = 0;
    e.showingWatch.minimised = [&] (juce::ComponentPeer&)
    {
        ++asked;
        return minimised;
    };
    e.showPage (QuillonAudioProcessorEditor::pagePattern);

    constexpr double bpm = 128.0;
    double ppq = 16.0;
    const auto playingTick = [&]
    {
        ppq += bpm / 60.0 * tickMs / 1000.0;
        f.play (ppq, bpm);
        f.tick();
    };
    for (int i = 0; i < 10; ++i)
        playingTick();

    auto& log = repaintkit::record (e);
    asked = 0;
    for (int i = 0; i < 30; ++i)
        playingTick();
    EXPECT_FALSE (log.areas.isEmpty()) << "the playheads move";
    EXPECT_LE (asked, 1 + (int) std::ceil (30 * tickMs / ShowingWatch::intervalMs));

    minimised = true;
    int ticks = 1;
    for (;; ++ticks)
    {
        log.clear();
        playingTick();
        if (log.areas.isEmpty() || ticks > 30)
            break;
    }
    EXPECT_LE ((ticks - 1) * tickMs, ShowingWatch::intervalMs);

    log.clear();
    for (int i = 0; i < 30; ++i)
        playingTick();
    EXPECT_TRUE (log.areas.isEmpty());
}
} // namespace
