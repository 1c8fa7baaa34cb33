// A kept text draws the very pixels Graphics::drawFittedText draws, under strips at every column
// as a playhead repaints them and under the whole area, and follows a change of its text.

#include "ui/FittedText.h"
#include "ui/Fonts.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    juce::String text;
    juce::Rectangle<int> area;
    int lines;
    float squeeze;
    float size;
};

// Renders one case into a fresh 300x60 image with the same backdrop, clip and colour on both
// paths, so only the drawing call differs; a null `kept` takes the plain drawFittedText path, and
// a non-null one keeps its state between calls.
juce::Image drawn (const Case& c, const juce::RectangleList<int>& clip, ui::FittedText* kept)
{
    juce::Image image (juce::Image::ARGB, 300, 60, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202428));
    // The clip is set before drawing, so a strip exercises a partial redraw of the same text
    // rather than a fresh layout.
    g.reduceClipRegion (clip);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    const auto font = ui::text (c.size, true);
    if (kept != nullptr)
        kept->draw (g, font, c.text, c.area, juce::Justification::centredLeft, c.lines, c.squeeze);
    else
    {
        g.setFont (font);
        g.drawFittedText (c.text, c.area, juce::Justification::centredLeft, c.lines, c.squeeze);
    }
    return image;
}

// Stops at the first differing pixel and reports the case name with its coordinates.
void expectSame (const juce::Image& a, const juce::Image& b, const juce::String& what)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << what << " at " << x << ", " << y;
}

TEST (FittedText, DrawsWhatDrawFittedTextDrawsUnderEveryStrip)
{
    // The first squeezes one line to at least 0.85 width in 12 px, the second allows two lines,
    // and the third allows a 0.3 squeeze in 90 px, which is still too narrow for the text.
    const Case cases[] {
        { "HIT RATE LANE (drawn) - click: point, drag: move", { 8, 3, 260, 12 }, 1, 0.85f, 10.0f },
        { "not in use - press USE RATE PATTERN (left)", { 20, 10, 150, 40 }, 2, 1.0f, 12.0f },
        { "fffjjjWWW ... squeezed far too narrow for it all", { 0, 20, 90, 14 }, 1, 0.3f, 12.0f },
    };
    for (const auto& c : cases)
    {
        // One kept object serves the whole-area draw and then every strip of the case, so each
        // strip draws from what the earlier draws left in it.
        ui::FittedText kept;
        expectSame (drawn (c, juce::Rectangle<int> (300, 60), &kept), drawn (c, juce::Rectangle<int> (300, 60), nullptr), c.text);
        // Strips 3 wide at a step of 2 cover every column from 0 to 299; each even column from 2
        // up lies in two strips, and the last strip at 298 is cut at the image edge.
        for (int x = 0; x < 300; x += 2)
        {
            const juce::RectangleList<int> strip (juce::Rectangle<int> (x, 0, 3, 60));
            expectSame (drawn (c, strip, &kept), drawn (c, strip, nullptr), c.text + " strip " + juce::String (x));
        }
    }
}

TEST (FittedText, FollowsANewTextAndArea)
{
    // One kept object runs through all cases, so each draw must pick up a changed text, area or
    // size from the draw before it.
    ui::FittedText kept;
    const juce::RectangleList<int> all (juce::Rectangle<int> (300, 60));
    const Case first { "first", { 8, 3, 200, 12 }, 1, 1.0f, 10.0f }, second { "second text", { 8, 3, 200, 12 }, 1, 1.0f, 10.0f },
        moved { "second text", { 40, 20, 200, 20 }, 1, 1.0f, 12.0f };
    // Ending on `first` again checks that returning to an earlier text is drawn anew as well.
    for (const auto& c : { first, second, moved, first })
        expectSame (drawn (c, all, &kept), drawn (c, all, nullptr), c.text);

    // Nothing for an empty text or area.
    const Case empty { "", { 8, 3, 200, 12 }, 1, 1.0f, 10.0f }, none { "text", { 8, 3, 0, 12 }, 1, 1.0f, 10.0f };
    for (const auto& c : { empty, none })
        expectSame (drawn (c, all, &kept), drawn (c, all, nullptr), "nothing");
}
} // namespace
