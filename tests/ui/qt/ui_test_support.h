#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <functional>

// A layout binds its events to handlers by name, so a mistyped name shows only as this
// warning when the window is made: it fails the test instead. Call from each suite's init().
inline void FailOnBrokenConnections() {
  QTest::failOnWarning(QRegularExpression(QStringLiteral("No such (slot|signal)")));
}

// Calls onShown with each modal window as it is shown, from inside the modal showing (a show
// comes before its event loop runs, and only that loop can be ended).
class ModalWatcher : public QObject {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> onShown) : onShown_(std::move(onShown)) {
    qApp->installEventFilter(this);
  }
  ~ModalWatcher() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isWindow() && window->isModal()) {
        QMetaObject::invokeMethod(
            this,
            [this, shown = QPointer<QWidget>(window)] {
              if (shown && shown->isVisible()) onShown_(shown);
            },
            Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> onShown_;
};

// Answers every message box shown while it lives as a user would, after noting what it said.
class MessageBoxAnswerer {
 public:
  struct Seen {
    QString title, text, informative, details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    bool cursorBusy = false;
    int width = 0;
    int count = 0;
  };

  MessageBoxAnswerer()
      : watcher_([this](QWidget* window) {
          auto* box = qobject_cast<QMessageBox*>(window);
          if (!box) return;
          seen.title = box->windowTitle();
          seen.text = box->text();
          seen.informative = box->informativeText();
          seen.details = box->detailedText();
          seen.icon = box->icon();
          seen.format = box->textFormat();
          seen.cursorBusy = QApplication::overrideCursor() != nullptr;
          seen.width = box->width();
          ++seen.count;
          box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
        }) {}

  Seen seen;

 private:
  ModalWatcher watcher_;
};

// Runs act once, on the next modal window shown, while its modal showing runs; act must end
// that showing.
class WhenModal {
 public:
  explicit WhenModal(std::function<void(QWidget*)> act)
      : act_(std::move(act)), watcher_([this](QWidget* window) {
          if (done_) return;
          done_ = true;
          act_(window);
        }) {}
  bool Ran() const { return done_; }

 private:
  std::function<void(QWidget*)> act_;
  bool done_ = false;
  ModalWatcher watcher_;
};
