#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <vector>

/**
    MIDI events of blocks that could not be handled (the model lock was busy), kept for the next
    block that can. Only notes and controllers are kept: nothing else does anything here.

    The capacity is fixed in reserve(); the audio thread never grows it. When it is full, a
    note-off or an all-notes-off is still owed, so every held note is let go in the end; other
    events that do not fit are dropped.
*/
class PendingMidi
{
public:
    /** One short message: status and two data bytes. */
    struct Event
    {
        std::array<juce::uint8, 3> bytes {};
    };

    /** Setup thread: room for this many events; what is kept stays. */
    void reserve (int capacity)
    {
        events.reserve ((size_t) juce::jmax (1, capacity));
    }

    /** Audio thread: keeps one raw event. */
    void add (const juce::uint8* data, int size) noexcept
    {
        if (data == nullptr || size < 3)
            return;

        const int kind = data[0] & 0xf0;
        if (kind != 0x80 && kind != 0x90 && kind != 0xb0)
            return;

        if (events.size() < events.capacity())
        {
            events.push_back ({ { data[0], (juce::uint8) (data[1] & 0x7f), (juce::uint8) (data[2] & 0x7f) } });
            return;
        }

        const bool noteOff = kind == 0x80 || (kind == 0x90 && (data[2] & 0x7f) == 0);
        if (noteOff)
            owedOffs.set ((size_t) (data[1] & 0x7f));
        else if (kind == 0xb0 && ((data[1] & 0x7f) == 120 || (data[1] & 0x7f) == 123))
            owedAllOff = true;
    }

    /** Audio thread: hands every kept event, then what is owed, to handle (bytes, size), in
        order, and empties the store. */
    template <typename Handler>
    void drain (Handler&& handle)
    {
        for (const auto& e : events)
            handle (e.bytes.data(), 3);

        for (int note = 0; note < 128; ++note)
            if (owedOffs.test ((size_t) note))
            {
                const juce::uint8 off[3] { 0x80, (juce::uint8) note, 0 };
                handle (off, 3);
            }

        if (owedAllOff)
        {
            const juce::uint8 allOff[3] { 0xb0, 123, 0 };
            handle (allOff, 3);
        }

        events.clear();
        owedOffs.reset();
        owedAllOff = false;
    }

    bool isEmpty() const noexcept { return events.empty() && owedOffs.none() && ! owedAllOff; }
    int size() const noexcept { return (int) events.size(); }
    int capacity() const noexcept { return (int) events.capacity(); }

private:
    std::vector<Event> events;
    std::bitset<128> owedOffs;
    bool owedAllOff = false;
};
