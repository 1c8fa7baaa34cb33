#pragma once

#include <atomic>
#include <cstddef>

/**
    One value of the lane model (a lane line point or a sidechain shaper point): an atomic float
    whose every store is counted. The audio side copies the 16 000 values of the lane model only
    in blocks after some store, instead of in every block.

    One count serves every processor in the program: an edit in one makes all of them copy once,
    which costs less than each one copying every block.
*/
class LaneValue
{
public:
    float load (std::memory_order order = std::memory_order_seq_cst) const noexcept { return value.load (order); }
    operator float() const noexcept { return load(); }

    /** Any thread: the value first, then the count, so a reader that sees the count sees the value. */
    void store (float v, std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        value.store (v, order);
        stores.fetch_add (1, std::memory_order_release);
    }

    LaneValue& operator= (float v) noexcept
    {
        store (v);
        return *this;
    }

    /** Any thread: `valueAt (i)` into every value of `list`, counted once after the last, so a
        reader that sees the count sees every value. A reader that sees an older count may copy a
        mix of old and new values; it copies again once it sees this count. */
    template <typename List, typename ValueAt>
    static void storeAll (List& list, ValueAt&& valueAt) noexcept
    {
        for (size_t i = 0; i < list.size(); ++i)
            list[i].value.store (valueAt (i), std::memory_order_relaxed);
        stores.fetch_add (1, std::memory_order_release);
    }

    /** Stores so far into any lane value of any processor. */
    static unsigned storeCount() noexcept { return stores.load (std::memory_order_acquire); }

private:
    std::atomic<float> value { 0.0f };
    static inline std::atomic<unsigned> stores { 0 };
};
