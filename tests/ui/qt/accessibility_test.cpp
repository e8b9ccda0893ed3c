#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <memory>

#include "accessible_names.h"
#include "ui/qt/application.h"
#include "ui/qt/batch_progress.h"
#include "ui/qt/frm_main.h"
#include "ui/qt/info_windows.h"
#include "ui_test_support.h"

namespace {

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
  if (!found) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
  return found;
}

}  // namespace

// What a screen reader is told of each window's controls, read through QAccessible as it reads
// them: the table every edition's suite shares.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitApplication();
    main_ = std::make_unique<Tfrm_Main>(nullptr, 96);
    about_ = std::make_unique<Tfrm_About>(main_.get(), 96);
    list_ = std::make_unique<Tfrm_List>(main_.get(), 96);
    progress_ = std::make_unique<BatchProgress>(main_.get());
  }

  void cleanupTestCase() {
    progress_.reset();
    list_.reset();
    about_.reset();
    main_.reset();
  }

  void init() { FailOnBrokenConnections(); }

  void EveryControlHasItsNameAndDescription_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    for (const auto& row : pcm::test::AccessibleNames()) {
      QTest::addRow("%s.%s", row.window.c_str(), row.control.c_str())
          << QString::fromStdString(row.window) << QString::fromStdString(row.control)
          << QString::fromStdString(row.name) << QString::fromStdString(row.description);
    }
  }

  void EveryControlHasItsNameAndDescription() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget* form = Window(window);
    QVERIFY2(form, qPrintable(window));
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(Accessible(widget)->text(QAccessible::Name), name);
    QCOMPARE(Accessible(widget)->text(QAccessible::Description), description);
  }

  // The two types read as one group that "Save as Type:" names, each button with its own
  // description label tied to it and to nothing else: a label tied to nothing is read as the
  // window's own text.
  void TheTypeChoiceIsOneGroupNamedSaveAsType() {
    auto* rb_RAW = main_->findChild<QWidget*>("rb_RAW");
    auto* rb_WAV = main_->findChild<QWidget*>("rb_WAV");
    QWidget* group = rb_RAW->parentWidget();
    QVERIFY(group != main_.get());
    QCOMPARE(rb_WAV->parentWidget(), group);
    QAccessibleInterface* accessible = Accessible(group);
    QCOMPARE(accessible->role(), QAccessible::Grouping);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Save as Type:"));
    QCOMPARE(accessible->childCount(), 2);
    QCOMPARE(LabelsOf(group, QAccessible::Label), QStringList({"Save as Type:"}));
    const std::pair<const char*, const char*> described[] = {{"Label2", "RAW Data"},
                                                             {"Label3", "WAV File"}};
    for (const auto& [label, button] : described) {
      QCOMPARE(LabelsOf(main_->findChild<QWidget*>(label), QAccessible::Labelled),
               QStringList({button}));
    }
    for (QWidget* button : {rb_RAW, rb_WAV}) {
      QCOMPARE(LabelsOf(button, QAccessible::Label), QStringList());
    }
  }

  // The value read out is the "n of N" line the dialog shows, not a bare number, and so is the
  // bar's text; the level is there too for those that show one.
  void TheProgressBarReportsTheCountLine() {
    QWidget* dialog = Window("BatchProgressDialog");
    auto* bar = dialog->findChild<QProgressBar*>("barProgress");
    QVERIFY(bar);
    QAccessibleInterface* accessible = Accessible(bar);
    QCOMPARE(accessible->role(), QAccessible::ProgressBar);
    QVERIFY(accessible->valueInterface());
    for (const auto& [done, total] : {std::pair{0, 3}, {2, 3}, {3, 3}}) {
      progress_->Show({.done = std::size_t(done), .total = std::size_t(total), .input = "a.pcm"});
      const QString shown = dialog->findChild<QLabel*>("lblCount")->text();
      QVERIFY(!shown.isEmpty());
      QCOMPARE(accessible->text(QAccessible::Value), shown);
      QCOMPARE(accessible->textInterface()->text(0, -1), shown);
      QCOMPARE(accessible->valueInterface()->currentValue().toInt(), done);
      QCOMPARE(accessible->valueInterface()->maximumValue().toInt(), total);
    }
  }

 private:
  static QStringList LabelsOf(QWidget* widget, QAccessible::Relation relation) {
    QStringList names;
    for (const auto& [other, found] : Accessible(widget)->relations(relation)) {
      names << other->text(QAccessible::Name);
    }
    return names;
  }

  QWidget* Window(const QString& name) {
    if (name == main_->objectName()) return main_.get();
    if (name == about_->objectName()) return about_.get();
    if (name == list_->objectName()) return list_.get();
    return main_->findChild<QWidget*>(name);  // the progress dialog, which the flow owns
  }

  std::unique_ptr<Tfrm_Main> main_;
  std::unique_ptr<Tfrm_About> about_;
  std::unique_ptr<Tfrm_List> list_;
  std::unique_ptr<BatchProgress> progress_;
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
