// The module's look: its own application takes the suite's look, a host's application keeps
// its own; and every dialog gets one Alt letter per control.
#include "dialogs/window_frame.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "dialogs/gui_thread.h"
#include "engine/dialogs/offscreen.h"

namespace {

// The style and palette a dialog of the module is shown with.
std::string LookOfADialog() {
  std::string look;
  dialogs::RunModal([&](const dialogs::Done& done) {
    look = QApplication::style()->name().toStdString() + " " +
           QApplication::palette().color(QPalette::Highlight).name().toStdString();
    done(0);
  });
  return look;
}

void Report(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

class WindowFrame : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The plain look of the suite: the Fusion style with its own accent. The settings that name
// no theme (an empty settings folder) give it.
TEST_F(WindowFrame, TheModulesOwnApplicationTakesTheSuitesLook) {
  EXPECT_EXIT(
      {
        QTemporaryDir settings;
        ::setenv("APPDATA", settings.path().toLocal8Bit().constData(), 1);
        Report("look=" + LookOfADialog());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "look=fusion #0b4a99");
}

void HostWithItsOwnLook() {
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  QApplication host(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
  QApplication::setPalette(palette);
  Report("look=" + LookOfADialog());
}

TEST_F(WindowFrame, AHostApplicationKeepsItsLook) {
  EXPECT_EXIT(
      {
        HostWithItsOwnLook();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "look=windows #123456");
}

// Every button and every label of a field gets a letter of its own, and one a text marks
// itself keeps it.
TEST_F(WindowFrame, EachControlGetsItsOwnAltLetter) {
  dialogs::RunModal([](const dialogs::Done& done) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* label = new QLabel(QStringLiteral("Speed"));
    label->setBuddy(field);
    auto* start = new QPushButton(QStringLiteral("Start"));
    auto* stop = new QPushButton(QStringLiteral("&Stop"));
    auto* eject = new QCheckBox(QStringLiteral("Eject"));
    for (QWidget* w : std::initializer_list<QWidget*>{label, field, start, stop, eject})
      layout->addWidget(w);
    dialogs::FinishWindow(&window);
    EXPECT_EQ(stop->text(), QStringLiteral("&Stop"));
    EXPECT_EQ(label->text(), QStringLiteral("S&peed"));
    EXPECT_EQ(start->text(), QStringLiteral("S&tart"));
    EXPECT_EQ(eject->text(), QStringLiteral("&Eject"));
    done(0);
  });
}

}  // namespace
