#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

// Answers the next application-modal message box as a user would, after noting what it said.
class MessageBoxAnswerer : public QObject {
 public:
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool cursorBusy = false;
    int width = 0;
    int count = 0;
  };

  MessageBoxAnswerer() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.cursorBusy = QApplication::overrideCursor() != nullptr;
      seen.width = box->width();
      ++seen.count;
      box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    });
    timer_.start(10);
  }

  Seen seen;

 private:
  QTimer timer_;
};

// Runs act once on the next application-modal window, while its modal showing runs; act must
// end that showing.
class WhenModal : public QObject {
 public:
  explicit WhenModal(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || done_) return;
      done_ = true;
      act_(modal);
    });
    timer_.start(10);
  }
  bool ran() const { return done_; }

 private:
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  bool done_ = false;
};
