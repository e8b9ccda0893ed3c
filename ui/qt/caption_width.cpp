/*
 * Estimates the client width a window's frame needs to show its whole caption, capped at the
 * available width of the window's screen.
 */
#include "caption_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <algorithm>

int CaptionWidth(const QWidget& window, const QString& caption) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QStyle* style = window.style();
  const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
  // Four bar heights cover the icon and three buttons, so a 100-pixel caption with a 20-pixel bar
  // and 4-pixel borders needs 100 + 80 + 8 = 188.
  const int need = QFontMetrics(font).horizontalAdvance(caption) + 4 * bar + 2 * border;
  const QScreen* screen = window.screen();
  return screen ? std::min(need, screen->availableGeometry().width()) : need;
}
