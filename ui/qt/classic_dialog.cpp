#include "classic_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QVariant>

#include "form_scaling.h"
#include "glyphs.h"
#include "radio_group.h"
#include "radio_tab_stops.h"
#include "text_view_keys.h"

void ClassicDialog::FinishLayout(double pixelsPerInch, Frame frame) {
  pixelsPerInch_ = pixelsPerInch;
  if (frame == Frame::kFixed) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
  } else {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  }
  ScaleForm(*this, LayoutScaleFor(*this, pixelsPerInch));
  if (frame == Frame::kFixed) setFixedSize(size());
  ApplyGlyphs(*this);
  // Before the tab stops, which follow the buttons' parent.
  GroupLabelledRadios(*this);
  KeepTabStopOnCheckedRadio(*this);
  GiveReadOnlyTextsACaret(*this);
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    const QVariant result = button->property("modalResult");
    if (!result.isValid()) continue;
    connect(button, &QAbstractButton::clicked, this, [this, code = result.toInt()] {
      if (isVisible() && isModal()) done(code);
    });
  }
}

void ClassicDialog::keyPressEvent(QKeyEvent* event) {
  // A dialog would close on Escape; these windows bind nothing to it.
  if (event->key() == Qt::Key_Escape) return event->accept();
  // Enter presses the button that has the focus, even one the layout gives no default role
  // (such a button leaves Enter to the dialog); elsewhere it presses the default button only.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter && plain && focused && focused->isEnabled()) {
    focused->click();
    return event->accept();
  }
  QDialog::keyPressEvent(event);
}

void ClassicDialog::resizeEvent(QResizeEvent* event) {
  AlignToTop(*this);
  QDialog::resizeEvent(event);
}
