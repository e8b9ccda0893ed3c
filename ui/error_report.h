#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

// Shows message, with a full stop added, in a critical message box captioned with the
// application title, modal to the whole application, and wide enough to show that caption.
void ShowErrorReport(QWidget* parent, const QString& message);

// Runs one event handler; any exception it raises ends in the error report here, so that none
// unwinds through Qt's own frames. Every handler binding goes through this.
template <typename Handler>
void RunHandler(QWidget* owner, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& e) {
    ShowErrorReport(owner, QString::fromUtf8(e.what()));
  } catch (...) {
    ShowErrorReport(owner, QStringLiteral("Unknown error"));
  }
}
