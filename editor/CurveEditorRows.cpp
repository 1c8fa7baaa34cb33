// The rows under the lane editor's plot: the five chop rows and the hit row.

#include "editor/CurveEditor.h"

void CurveEditor::paintRows (juce::Graphics&, const Frame&) const
{
    // The chop rows and the hit row are drawn here once they can be edited.
}
