#include "counted_progress_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// What a screen reader reads of the bar: the count line as its value, and the numbers behind
// it for those that show a level. Qt 6.4 does not pass a value's text on to AT-SPI, so the line
// is also the bar's text, which every client reads.
class CountedProgressBarAccessible : public QAccessibleWidget,
                                     public QAccessibleValueInterface,
                                     public QAccessibleTextInterface {
 public:
  explicit CountedProgressBarAccessible(CountedProgressBar* bar)
      : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Bar()->CountText();
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return Bar()->value(); }
  void setCurrentValue(const QVariant&) override {}  // a bar is read, never set
  QVariant maximumValue() const override { return Bar()->maximum(); }
  QVariant minimumValue() const override { return Bar()->minimum(); }
  QVariant minimumStepSize() const override { return 0; }

  // The count line as a text without caret or selection, which nobody edits.
  QString text(int start, int end) const override {
    const QString& line = Bar()->CountText();
    return line.mid(start, end < 0 ? -1 : end - start);
  }
  int characterCount() const override { return static_cast<int>(Bar()->CountText().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  CountedProgressBar* Bar() const { return static_cast<CountedProgressBar*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("CountedProgressBar")) return nullptr;
  return new CountedProgressBarAccessible(static_cast<CountedProgressBar*>(object));
}

}  // namespace

CountedProgressBar::CountedProgressBar(QWidget* parent) : QProgressBar(parent) {
  static const bool kInstalled = (QAccessible::installFactory(MakeAccessible), true);
  (void)kInstalled;
}

void CountedProgressBar::SetCount(int done, int total, const QString& text) {
  countText_ = text;
  setRange(0, total);
  setValue(done);
  // The value read out is the text, which may change where the number does not.
  QAccessibleValueChangeEvent event(this, text);
  QAccessible::updateAccessibility(&event);
}
