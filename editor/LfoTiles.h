#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    A strip of LFO preset tiles, each the preset's name under a small drawing of its wave, with
    "<" and ">" to page through them. It only reports the row clicked; applying it is the owner's
    business. The lane strip leaves out the stretch preset, which only the global LFO can play.
*/
class LfoTiles : public juce::Component
{
public:
    LfoTiles();
    ~LfoTiles() override;

    /** Called with the LFO preset row of a clicked tile. */
    std::function<void (int)> onPick;

    /** Set by the owner for the global LFO's strip (which shows every row). */
    bool modStrip = false;

    /** The row of the last clicked tile (highlighted), or -1. */
    int picked = -1;

    /** Position in items() of the left-most tile. */
    int first = 0;

    juce::TextButton prevButton { "<" }, nextButton { ">" };

    /** The preset rows the strip offers, in list order. */
    std::vector<int> items() const;

    /** Tiles that fit in the current width (at least one), and the width of one tile's cell. */
    int tileCount() const noexcept;
    float cellWidth() const noexcept;

    /** Pages by one strip's worth of tiles. */
    void pageBack();
    void pageOn();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoTiles)
};
