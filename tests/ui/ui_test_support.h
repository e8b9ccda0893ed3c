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
      ++seen.count;
      box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    });
    timer_.start(10);
  }

  Seen seen;

 private:
  QTimer timer_;
};
