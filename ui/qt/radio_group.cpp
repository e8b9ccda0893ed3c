#include "radio_group.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "radio_tab_stops.h"

namespace {

// A plain widget that draws nothing: the buttons in it look as they did on the form.
class RadioGroup : public QWidget {
 public:
  using QWidget::QWidget;
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
  if (!dynamic_cast<RadioGroup*>(object)) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
}

// The form's tab order, to be given back once widgets have moved: a new parent puts a widget
// last in the chain.
QList<QWidget*> TabOrder(QWidget& form) {
  QList<QWidget*> order;
  for (QWidget* w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain()) {
    if (w->focusPolicy() != Qt::NoFocus) order << w;
  }
  return order;
}

void Group(QWidget& form, QLabel& label, const QList<QRadioButton*>& set) {
  QRect area;
  for (const QRadioButton* b : set) area |= b->geometry();
  auto* group = new RadioGroup(&form);
  group->setObjectName(label.objectName() + QStringLiteral("Group"));
  group->setGeometry(area);
  group->setAccessibleName(label.text());
  // Where the buttons were among the form's children, so that it is read in their place.
  group->stackUnder(set.first());
  for (QRadioButton* b : set) {
    const QRect g = b->geometry();
    const bool hidden = b->isHidden();
    b->setParent(group);
    b->setGeometry(g.translated(-area.topLeft()));
    b->setHidden(hidden);
  }
  // The label now names the group, as a group box's title would.
  label.setBuddy(group);
}

}  // namespace

void GroupLabelledRadios(QWidget& form) {
  static const bool kInstalled = (QAccessible::installFactory(MakeAccessible), true);
  (void)kInstalled;
  const QList<QWidget*> order = TabOrder(form);
  const QList<QRadioButton*> set = RadioSetOf(form);
  const QList<QLabel*> labels = form.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  const auto naming = std::find_if(labels.begin(), labels.end(), [&](const QLabel* l) {
    return set.contains(qobject_cast<QRadioButton*>(l->buddy()));
  });
  for (QLabel* label : labels) {
    for (QRadioButton* b : set) {
      if (!b->accessibleDescription().isEmpty() && label->text() == b->accessibleDescription()) {
        label->setBuddy(b);
      }
    }
  }
  if (set.size() < 2 || naming == labels.end()) return;
  Group(form, **naming, set);
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}
