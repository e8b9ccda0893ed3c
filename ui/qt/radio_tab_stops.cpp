#include "radio_tab_stops.h"

#include <QEvent>
#include <QRadioButton>
#include <algorithm>

namespace {

void UpdateTabStops(const QWidget& parent) {
  const QList<QRadioButton*> set = RadioSetOf(parent);
  const bool anyChecked =
      std::any_of(set.begin(), set.end(), [](const QRadioButton* b) { return b->isChecked(); });
  for (QRadioButton* b : set) {
    const bool stop = b->isChecked() || !anyChecked;
    b->setFocusPolicy(stop ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                           : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
  }
}

// Qt hands the tab stop to whichever button of the set takes the focus, checked or not (a
// press released elsewhere focuses without checking); giving it back on leaving keeps Tab
// coming back to the checked one.
class GiveBackOnFocusOut : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      if (const QWidget* parent = static_cast<QWidget*>(watched)->parentWidget()) {
        UpdateTabStops(*parent);
      }
    }
    return false;
  }
};

}  // namespace

void KeepTabStopOnCheckedRadio(QWidget& form) {
  auto* filter = new GiveBackOnFocusOut(&form);
  for (QRadioButton* b : form.findChildren<QRadioButton*>()) {
    if (b->window() != &form || !b->autoExclusive() || !b->parentWidget()) continue;
    b->installEventFilter(filter);
    QObject::connect(b, &QAbstractButton::toggled, &form,
                     [parent = b->parentWidget()] { UpdateTabStops(*parent); });
    UpdateTabStops(*b->parentWidget());
  }
}

QList<QRadioButton*> RadioSetOf(const QWidget& parent) {
  QList<QRadioButton*> set;
  for (QRadioButton* b : parent.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
    if (b->autoExclusive()) set << b;
  }
  return set;
}
