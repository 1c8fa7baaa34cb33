// The lane editor's context menus: the lane plot's, a chop row's and the hit row's. Gestures ask
// for them through openMenu, which shows them here by default.

#include "editor/CurveEditor.h"

void CurveEditor::showLaneMenu() {}
void CurveEditor::showChopMenu (int) {}
void CurveEditor::showHitMenu() {}
