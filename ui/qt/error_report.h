#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <utility>

#include "ui/window_texts.h"

class QWidget;

// A message box in the error report's style: captioned with the application title, modal to
// the whole application, wide enough to show that caption. informative goes below text;
// details, when there are any, sit behind the box's details button in a scrollable area.
void ShowReportBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                   const QString& informative = {}, const QString& details = {});

// Shows message, with a full stop added, in a critical report box.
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
    ShowErrorReport(owner, QString::fromLatin1(pcm::ui::kUnknownError));
  }
}
