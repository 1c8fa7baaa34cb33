#include "EngineTestKit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

using namespace enginetest;

namespace
{
/** Hands out the same storage for every allocation, so a replacement object lands exactly where
    the one before it lived: the case an address-keyed cache must survive. */
template <typename T>
struct SameAddressAllocator
{
    using value_type = T;

    SameAddressAllocator() = default;
    template <typename U>
    SameAddressAllocator (const SameAddressAllocator<U>&) noexcept {}

    T* allocate (std::size_t n)
    {
        alignas (std::max_align_t) static unsigned char storage[4096];
        if (n * sizeof (T) > sizeof (storage))
            throw std::bad_alloc();
        return reinterpret_cast<T*> (storage);
    }

    void deallocate (T*, std::size_t) noexcept {}

    template <typename U>
    bool operator== (const SameAddressAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const SameAddressAllocator<U>&) const noexcept { return false; }
};

template <typename Pattern>
std::shared_ptr<const Pattern> atFixedAddress (const Pattern& content)
{
    return std::allocate_shared<Pattern> (SameAddressAllocator<Pattern>(), content);
}

std::shared_ptr<const ql::NotePattern> oneNote (double start)
{
    ql::NotePattern p;
    p.bars = 1;
    p.notes.push_back ({ start, 0.5, 0 });
    return atFixedAddress (p);
}
} // namespace

TEST (EngineLifecycle, AReplacedPatternNeverReplaysTheOldHitsFromTheSameAddress)
{
    // Swing makes the engine play a cached list keyed by the source's address and size; a new
    // pattern of the same size at the same address must still replace what plays.
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.swing = 0.2f;
    e.setSample (0, makeBurst (48000));
    const auto lanes = neutralLanes();

    auto first = atFixedAddress (*customHits (s, { 1.0 }));
    const auto* address = first.get();
    EXPECT_EQ (e.setCustomPattern (first), nullptr);
    render (e, s, lanes, 256, 256);
    ASSERT_EQ (e.activeVoiceCount(), 0);

    // The old object comes back to the caller, which frees it outside its lock.
    auto old = e.setCustomPattern (nullptr);
    EXPECT_EQ (old, first);
    first.reset();
    old.reset();

    auto second = atFixedAddress (*customHits (s, { 0.0 }));
    ASSERT_EQ (second.get(), address);
    e.setCustomPattern (second);
    render (e, s, lanes, 256, 256);
    EXPECT_EQ (e.activeVoiceCount(), 1); // the new hit at 0, not the old one at 1
    e.setCustomPattern (nullptr);

    // The same for the note pattern of the MIDI sequencer: the played notes follow the new one.
    ql::Engine n;
    n.prepare (48000.0, 512);
    s.seqOn = true;
    s.seqMode = 1;
    n.setSample (0, makeBurst (48000));
    n.setNotePattern (oneNote (2.0));
    render (n, s, lanes, 256, 256);
    ASSERT_EQ (n.activeVoiceCount(), 0);
    n.setNotePattern (nullptr);
    const auto replacement = oneNote (0.0);
    n.setNotePattern (replacement);
    render (n, s, lanes, 256, 256);
    EXPECT_EQ (n.activeVoiceCount(), 1);
    n.setNotePattern (nullptr);
}

TEST (EngineLifecycle, PrepareStartsAFreshPlayingState)
{
    // Each case leaves one piece of playing state behind, prepares again, and renders: nothing
    // from before the prepare may show.
    struct Case
    {
        const char* left;
        bool midiOnly;
        double renderFrom;  // build beat of the render after prepare
        int voicesAfter;    // voices active after that render
    };

    const Case cases[] = {
        { "sounding voice", false, 3.5, 0 },    // no hit between 3.5 and 3.5 + 256 samples
        { "frozen tail position", false, 0.99, 1 }, // the hit at 1 starts: the caller's position counts
        { "pending catch-up", false, 1.02, 0 },  // the hit at 1 is not caught up
        { "queued note", true, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.left);
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        e.setSample (0, makeBurst (48000));
        e.setCustomPattern (customHits (s, { 0.0, 1.0 }));
        const auto lanes = neutralLanes();

        render (e, s, lanes, 512, 512);
        ASSERT_EQ (e.activeVoiceCount(), 1);
        e.holdPos = 0.5;
        e.resyncPending = true;
        e.queueNote (60, 1.0f);

        e.prepare (44100.0, 256);
        EXPECT_EQ (e.lookahead, 66);
        EXPECT_NE (e.slot (0), nullptr); // samples and patterns stay

        s.midiOnly = c.midiOnly;
        render (e, s, lanes, 256, 256, 120.0, c.renderFrom);
        EXPECT_EQ (e.activeVoiceCount(), c.voicesAfter);
    }
}

TEST (EngineLifecycle, ATransportStopCutsALongReleaseToEightMillisecondsInEveryMode)
{
    // The voice has rendered (and set itself up) with a two-second release before the stop.
    for (int mode : { 0, 1, 2 })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.slots[0].mode = mode;
        s.slots[0].release = 2.0f;
        e.setSample (0, makeBurst (96000));
        e.setCustomPattern (customHits (s, { 0.0 }));
        const auto lanes = neutralLanes();

        render (e, s, lanes, 4800, 512);
        ASSERT_EQ (e.activeVoiceCount(), 1) << mode;
        e.stopTransport();
        const auto tail = render (e, s, lanes, 400, 64, 120.0, 0.2, false);
        EXPECT_EQ (e.activeVoiceCount(), 0) << mode;
        EXPECT_GT (tail.getMagnitude (0, 0, 64), 0.01f) << mode; // it fades rather than stops
    }
}
