// The yardstick for the window's start-up: a QDialog with the same kinds of controls as the
// main window (labels, edits, radio buttons, push buttons), and no resources.
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  auto* grid = new QGridLayout(&dialog);
  grid->addWidget(new QLabel(QStringLiteral("Input:")), 0, 0);
  grid->addWidget(new QLineEdit, 0, 1);
  grid->addWidget(new QPushButton(QStringLiteral("...")), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Output:")), 1, 0);
  grid->addWidget(new QLineEdit, 1, 1);
  grid->addWidget(new QPushButton(QStringLiteral("...")), 1, 2);
  grid->addWidget(new QRadioButton(QStringLiteral("RAW")), 2, 1);
  grid->addWidget(new QRadioButton(QStringLiteral("WAV")), 3, 1);
  grid->addWidget(new QPushButton(QStringLiteral("Convert")), 4, 0);
  grid->addWidget(new QPushButton(QStringLiteral("Exit")), 4, 1);
  dialog.show();
  return app.exec();
}
