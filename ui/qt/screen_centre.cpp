#include "screen_centre.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QPoint CentredTopLeft(const QRect& area, const QSize& size) {
  return {area.x() + (area.width() - size.width()) / 2,
          area.y() + (area.height() - size.height()) / 2};
}

// Waits for the window's first showing on screen, by which time the manager has framed it
// and said how wide the frame is, then centres the frame and goes.
class CentreByFrame : public QObject {
 public:
  explicit CentreByFrame(QWindow* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
      window_->removeEventFilter(this);  // moving it exposes it again
      const QMargins frame = window_->frameMargins();
      if (!frame.isNull() && window_->screen()) {
        const QSize outer = window_->size().grownBy(frame);
        window_->setFramePosition(CentredTopLeft(window_->screen()->availableGeometry(), outer));
      }
      deleteLater();
    }
    return false;
  }

 private:
  QWindow* window_;
};

}  // namespace

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  window.move(CentredTopLeft(screen->availableGeometry(), window.size()));
  window.winId();  // its QWindow, made now if not yet
  if (QWindow* handle = window.windowHandle()) new CentreByFrame(handle);
}
