// The system pointer over the main window, as ShowCursor counts it: shown
// while the count is 0 or more. Modal dialogs raise it for their lifetime and
// put it back as it was; headless the count is kept and nothing is drawn.
#pragma once

// Adds one (show) or takes one away; returns the new count.
int platCursorShow(bool show);
// Whether the pointer is shown now.
bool platCursorShown();
