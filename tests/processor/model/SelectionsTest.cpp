// The editor's selections and settings in the model: each setter keeps its value in range, so
// the editor can index by it, and refuses what names nothing.

#include "ModelTestKit.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using namespace modelkit;

// After the two loads the test requires three slots in use, so every slot case expects 2 as the
// highest index, while lanes stop at 14 and themes at 5 whatever the slot count.
TEST (Selections, SlotLaneAndThemeAreClampedIntoTheirRanges)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.loadBuiltin (1, 3);
    p.loadBuiltin (2, 4);
    ASSERT_EQ (p.usedSlots, 3);

    // Each row gives the value handed to all three setters and what slot, lane and theme must then
    // read. For example, 9 keeps lane 9 but caps the slot at 2 and the theme at 5, and INT_MIN
    // lands all three on 0.
    const struct
    {
        int asked, slot, lane, theme;
    } cases[] {
        { 2, 2, 2, 2 },   { 4, 2, 4, 4 },   { 9, 2, 9, 5 },     { 14, 2, 14, 5 },
        { 15, 2, 14, 5 }, { -1, 0, 0, 0 },  { INT_MAX, 2, 14, 5 }, { INT_MIN, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        p.setSelectedSlot (c.asked);
        p.setSelectedLane (c.asked);
        p.setTheme (c.asked);
        EXPECT_EQ (p.selectedSlot, c.slot);
        EXPECT_EQ (p.selectedLane, c.lane);
        EXPECT_EQ (p.getSelectedLane(), c.lane);
        EXPECT_EQ (p.theme, c.theme);
    }
}

// A valid value goes into each array first and copies are kept, so the refused calls below can be
// shown to leave every element unchanged.
TEST (Selections, LocksPaintKindsAndShapesOutOfRangeChangeNothing)
{
    QuillonAudioProcessor p (Edition::instrument);

    p.setLock (QuillonAudioProcessor::lockSidechain, true);
    p.setChopPaintKind (3, 12);
    p.setLaneShape (ql::laneGate, 28);
    const auto locks = p.locks;
    const auto kinds = p.chopPaintKind;
    const auto shapes = p.laneShape;
    EXPECT_TRUE (locks[QuillonAudioProcessor::lockSidechain]);
    EXPECT_EQ (kinds[3], 12);
    EXPECT_EQ (shapes[ql::laneGate], 28);

    // Lock index 6 is refused along with negatives and the int extremes.
    for (const int bad : { -1, 6, INT_MAX, INT_MIN })
        p.setLock (bad, true);
    // Row 5 and kinds 0, 13 and -4 must be refused, while kind 12 was accepted above.
    for (const auto& [row, kind] : { std::pair { -1, 3 }, { 5, 3 }, { 0, 0 }, { 0, 13 }, { 0, -4 } })
        p.setChopPaintKind (row, kind);
    // Lane 15 and shapes 29 and -2 are refused, while shape 28 was taken above and -1 is taken
    // below.
    for (const auto& [lane, shape] : { std::pair { -1, 3 }, { 15, 3 }, { 0, 29 }, { 0, -2 } })
        p.setLaneShape (lane, shape);

    EXPECT_EQ (p.locks, locks);
    EXPECT_EQ (p.chopPaintKind, kinds);
    EXPECT_EQ (p.laneShape, shapes);

    p.setLaneShape (ql::laneGate, -1); // "no shape" is a value too
    EXPECT_EQ (p.laneShape[ql::laneGate], -1);
}
} // namespace
