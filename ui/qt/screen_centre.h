#pragma once

class QWidget;

// Puts window in the middle of its screen's free area as the user sees it: by its frame. A
// window manager adds the frame only once the window shows, so call this as the window is
// shown: it is centred by its client area at once, and by its frame when it first appears.
void CentreOnScreen(QWidget& window);
