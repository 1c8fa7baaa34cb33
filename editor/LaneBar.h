#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    The row of lane chips above the lane editor, one chip per lane of ui::laneOrder with the
    lane's name, a sparkline of its line, its switch and its LFO mark, and a reset box at the
    right end. A release on a chip selects its lane, on a chip's dot switches the lane, on the
    reset box resets the selected lane's line; the row then tells its owner through onChange.
    It keeps no lane state: everything is read from and written to the processor.

    Message thread only.
*/
class LaneBar : public juce::Component
{
public:
    explicit LaneBar (QuillonAudioProcessor& processor);
    ~LaneBar() override;

    /** Called at the end of every mouse release on the row. */
    std::function<void()> onChange;

    /** A lane's chip: its slot in ui::laneOrder across the row left of the reset box; a lane
        without a chip gets the slot after the last. */
    juce::Rectangle<float> chip (int lane) const;

    /** The square whose release switches a lane (every chip but LFO Rate's has one). */
    juce::Rectangle<float> dotArea (int lane) const;

    /** Whether a lane's chip carries a switch dot. */
    static bool hasDot (int lane) noexcept;

    /** The reset box at the row's right end. */
    juce::Rectangle<float> resetArea() const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneBar)
};
