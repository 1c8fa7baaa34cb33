#pragma once

namespace ql
{

struct ChopPattern;
struct Settings;

/**
    How far back an engine's two long lines reach, in seconds, and whether it keeps the
    incoming track's pitch-shifter lines. The default spans serve any settings at any tempo
    (a 4 s echo, an 8 s capture ring, the shifter); a renderer that knows its settings and tempo
    asks for less through lineReach() and grows the lines when that changes. A line never holds
    more than its default span.
*/
struct LineSpans
{
    static constexpr double fullEchoSeconds = 4.0;
    static constexpr double fullCaptureSeconds = 8.0;

    double echoSeconds = fullEchoSeconds;
    double captureSeconds = fullCaptureSeconds;
    bool input = true;

    /** True when these spans reach at least as far as `other` in every line. */
    bool covers (const LineSpans& other) const noexcept;

    /** The longer of each span, and the input lines when either has them. */
    static LineSpans longest (const LineSpans& a, const LineSpans& b) noexcept;

    /** Every span stretched for a tempo `factor` times slower (a margin for tempo changes), within the defaults. */
    LineSpans slowedBy (double factor) const noexcept;
};

/**
    What these settings and chop pattern can reach at this tempo: the echo at its echo time
    (with the Tape character's wow); the capture ring as far back as the tape stop, the end
    fills and the pattern's ring rows read (a reverse run reads up to 16 beats back while the
    ring overwrites as fast, so it needs twice that; nothing on the ring rows needs no ring).
    `input`: whether the renderer is ever handed an incoming track.
*/
LineSpans lineReach (const Settings& settings, const ChopPattern* chops, double bpm, bool input) noexcept;

} // namespace ql
