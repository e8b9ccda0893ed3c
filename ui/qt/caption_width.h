#pragma once

class QString;
class QWidget;

// The client width a window needs for its frame to show caption whole: the caption in the
// title-bar font, taken bold as most frames draw it, beside the frame's icon and three
// buttons, each about as wide as the bar is high, within the frame's borders. Never more than
// the window's screen is wide.
int CaptionWidth(const QWidget& window, const QString& caption);
