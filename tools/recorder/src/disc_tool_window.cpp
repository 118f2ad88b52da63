/*
 * Common window of the disc tools: it builds the drive panel, registers its texts and starts the
 * engine from the event loop. StartUp ends either with a filled panel and a call of Started(), or
 * with the window closing; StartedUp is emitted in both cases. Disc reads go through the waiting
 * helpers, which keep the engine's work off the window's thread.
 */
#include "recorder/disc_tool_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"

namespace recorder {

DiscToolWindow::DiscToolWindow(framework::ToolContext& context, const Setup& setup, QWidget* parent)
    : ToolWindow(context, setup.stateSection, parent),
      recordersOnly_(setup.recordersOnly),
      drives_(new DrivePanel(setup.withSpeeds)) {
  reportSink_ = [this](const QString& text, bool error) {
    const QString caption = QString::fromLatin1(framework::kSuiteName);
    if (error) {
      QMessageBox::critical(this, caption, text);
    } else {
      QMessageBox::information(this, caption, text);
    }
  };
  // exec() blocks, so StartTool returns to StartUp only after the user has closed the message.
  failureSink_ = [this](const StartupFailureView& view) {
    StartupFailureForm form(view, startWords_.close, this);
    form.exec();
  };
  Texts().Add(setup.titleSection, setup.titleKey, setup.titleEnglish, [this](const QString& text) {
    setWindowTitle(text + QStringLiteral(" - Quillmere Stratelle"));
  });
  drives_->AddTexts(Texts());
  startWords_.AddTo(Texts());
  // The 10 ms timer lets the caller return before the scan begins. It is tied to this window and
  // does not fire once the window is destroyed.
  SetStartUp([this] { QTimer::singleShot(10, this, &DiscToolWindow::StartUp); });
}

DiscToolWindow::~DiscToolWindow() = default;

// The field's present value goes in as the default text, and the callback later overwrites it. The
// callback holds a reference, so the field must live as long as the table may call it.
void DiscToolWindow::Word(const char* section, const char* key, QString& field) {
  Texts().Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
              [&field](const QString& text) { field = text; });
}

void DiscToolWindow::StartUp() {
  // The engine keeps its temporary files in the settings folder.
  QDir().mkpath(framework::SettingsPaths::Folder());
  sdk_.SetTempPath(framework::SettingsPaths::Folder());
  const QStringList drives = StartTool(this, sdk_, recordersOnly_, startWords_, failureSink_);
  if (drives.isEmpty()) {
    // Must be set before close(), because closeEvent reads it.
    startFailed_ = true;
    emit StartedUp();
    close();
    return;
  }
  drives_->SetDrives(drives);
  drives_->ChooseDrive(1);
  // ChooseDrive changes the box from code, which emits no DriveChosen, so the engine is told of
  // the drive separately.
  sdk_.SetBurnDevice(1);
  Started();
  emit StartedUp();
}

void DiscToolWindow::closeEvent(QCloseEvent* event) {
  // Nothing was chosen nor shown: no question, and neither the tool's settings nor the window's
  // place are written.
  if (startFailed_) {
    QMainWindow::closeEvent(event);
    return;
  }
  ToolWindow::closeEvent(event);
}

void DiscToolWindow::ShowDiscInformation() {
  const int slot = drives_->DriveSlot();
  // Slots count from 1; 0 means that the box has no current entry.
  if (slot <= 0 || !sdk_.Active()) return;
  sdk_.SetBurnDevice(slot);
  const DiscState disc = ReadDisc();
  SdkDiscSource source(sdk_);
  DiscInfoForm form(DescribeDisc(disc.medium, disc.noDisc, source), startWords_.close, this);
  form.exec();
}

DiscState DiscToolWindow::ReadDisc() { return ReadDiscWaiting(this, sdk_, startWords_); }

}  // namespace recorder
