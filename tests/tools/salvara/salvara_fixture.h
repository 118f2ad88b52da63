#pragma once
// The recovery tool's window as its tests start it: shown and started over the simulated
// drives, its messages kept, its settings in a folder of the test's own; and discs made by an
// independent tool from a folder of the host.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "framework/desktop.h"
#include "framework/tool_context.h"
#include "salvara_window.h"
#include "tools_test_support.h"

namespace salvara {

class SalvaraTest : public ::testing::Test {
 protected:
  SalvaraTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  ~SalvaraTest() override { ::unsetenv("APPDATA"); }

  std::unique_ptr<SalvaraWindow> Start() {
    auto window = std::make_unique<SalvaraWindow>(context_);
    window->SetReportSink([this](const QString& text, bool) { messages_ << text; });
    window->SetMessageSink([this](const QString& text) { messages_ << text; });
    bool started = false;
    QObject::connect(window.get(), &SalvaraWindow::StartedUp, [&] { started = true; });
    window->show();
    toolstest::RunUntil([&] { return started; });
    return window;
  }

  // A closed disc in `drive` holding the tree of `folder` as `xorriso -as mkisofs -R -J` makes
  // it, or the program and options of `maker`; the image's bytes.
  static QByteArray PutTree(const QString& drive, const QString& folder, const QString& faults = {},
                            QStringList maker = {}) {
    const QString iso = drive + QStringLiteral("/disc.iso");
    if (maker.isEmpty()) {
      maker = {QStringLiteral("xorriso"), QStringLiteral("-as"), QStringLiteral("mkisofs"),
               QStringLiteral("-quiet"),  QStringLiteral("-R"),  QStringLiteral("-J")};
    }
    QProcess making;
    const QString program = maker.takeFirst();
    making.start(program, maker + QStringList{QStringLiteral("-o"), iso, folder});
    EXPECT_TRUE(making.waitForFinished(-1));
    EXPECT_EQ(making.exitCode(), 0) << making.readAllStandardError().toStdString();
    QString ini = QStringLiteral("[disc]\ntype = dvd-rom\nimage = disc.iso\n");
    if (!faults.isEmpty()) ini += QStringLiteral("[faults]\n") + faults + QLatin1Char('\n');
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), ini.toUtf8());
    QFile file(iso);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  QTemporaryDir dir_;
  framework::ToolContext context_{QStringLiteral("salvara"),
                                  std::make_unique<framework::RecordingDesktop>(), dir_.path(),
                                  dir_.filePath(QStringLiteral("appdata/quillmere.ini"))};
  QStringList messages_;
};

}  // namespace salvara
