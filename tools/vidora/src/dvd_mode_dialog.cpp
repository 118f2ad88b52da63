/*
 * Asks how a DVD-Video disc is to be made and keeps the answer for the caller to read once the
 * dialog has closed. The constructor builds the controls, registers their texts and installs the
 * default folder browser and message box, which the setters can replace. The answer is taken from
 * the controls in accept() alone, which for a VIDEO_TS folder also browses for the folder and
 * checks it. Until then the getters return their initial values.
 */
#include "dvd_mode_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace vidora {

QString VideoTsFolderProblem(const QString& folder, const QString& notAFolder,
                             const QString& noIfo) {
  if (!QFileInfo(folder).isDir()) return notAFolder + QLatin1Char(' ') + folder;
  // Name filters of QDir ignore letter case unless told otherwise, so "video_ts.ifo" is found too.
  // Hidden and system files are asked for explicitly, as the listing would leave them out.
  const QStringList ifo = QDir(folder).entryList({QStringLiteral("VIDEO_TS.IFO")},
                                                 QDir::Files | QDir::Hidden | QDir::System);
  return ifo.isEmpty() ? noIfo + QLatin1Char(' ') + folder : QString();
}

DvdModeDialog::DvdModeDialog(int standard, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      convert(new QRadioButton),
      videoTs(new QRadioButton),
      asIs(new QRadioButton),
      standards(new QComboBox),
      ok(new QPushButton) {
  standards->addItems({QStringLiteral("PAL (16:9)"), QStringLiteral("PAL (4:3)"),
                       QStringLiteral("NTSC (16:9)"), QStringLiteral("NTSC (4:3)")});
  // The index itself is the standard's value, here and in accept(), so the order of the items must
  // not change. A value outside 0 to 3 falls back to 0.
  standards->setCurrentIndex(standard >= 0 && standard < standards->count() ? standard : 0);
  convert->setChecked(true);
  ok->setDefault(true);

  auto* standardRow = new QHBoxLayout;
  standardRow->setContentsMargins(24, 0, 0, 0);
  standardRow->addWidget(standards);
  standardRow->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(convert);
  layout->addLayout(standardRow);
  layout->addWidget(videoTs);
  layout->addWidget(asIs);
  layout->addStretch();
  layout->addLayout(buttons);

  for (QRadioButton* button : {convert, videoTs, asIs}) {
    // One click toggles two buttons, the one going off and the one going on. The handler reads the
    // state of convert instead of the signal's argument, so it ends up right whichever signal
    // comes last.
    connect(button, &QRadioButton::toggled, this,
            [this] { standards->setEnabled(convert->isChecked()); });
  }
  connect(ok, &QPushButton::clicked, this, &DvdModeDialog::accept);

  const auto text = [this](const char* section, const char* key, const char* english,
                           std::function<void(const QString&)> apply) {
    texts_.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
               std::move(apply));
  };
  text("Settings", "DVDMode", "DVD-Video mode", [this](const QString& t) { setWindowTitle(t); });
  text("v15.0", "Convert", "Convert files and burn",
       [this](const QString& t) { convert->setText(t); });
  text("v16.0", "NoConvert", "Burn files without conversion",
       [this](const QString& t) { asIs->setText(t); });
  text("v15.0", "TS", "Burn VIDEO_TS folder", [this](const QString& t) { videoTs->setText(t); });
  text("Buttons", "OK", "OK", [this](const QString& t) { ok->setText(t); });
  // This text and the next two belong to no control: they wait in members until accept() needs
  // them.
  text("Captions2", "DVDFolder",
       "Please select the folder that contains the DVD-Video files. The folder must contain "
       "VOB, IFO and BUP files and often called VIDEO_TS.",
       [this](const QString& t) { browseTitle_ = t; });
  text("Media", "NotAFolder",
       "This is not a folder:", [this](const QString& t) { notAFolder_ = t; });
  text("Media", "NoVideoTs", "This folder holds no DVD-Video set (VIDEO_TS.IFO):",
       [this](const QString& t) { noIfo_ = t; });
  texts_.Apply();
  window::AssignMnemonics(this);

  choose_ = [this](const QString& title) {
    return QFileDialog::getExistingDirectory(this, title, QString(), QFileDialog::ShowDirsOnly);
  };
  message_ = [this](const QString& t) {
    QMessageBox::warning(this, QString::fromLatin1(framework::kSuiteName), t);
  };
  // Sized last, because the size hint depends on the captions set above.
  resize(sizeHint().expandedTo(QSize(418, 224)));
}

void DvdModeDialog::accept() {
  // Recorded before the choice is looked at, so a change of the standard is kept even when nothing
  // is converted.
  standard_ = standards->currentIndex();
  // Cleared on each press of OK, so no folder from an earlier attempt can stay behind.
  folder_.clear();
  if (convert->isChecked()) {
    choice_ = DvdChoice::Convert;
  } else if (videoTs->isChecked()) {
    choice_ = DvdChoice::VideoTsFolder;
    const QString chosen = choose_(browseTitle_);
    // A cancelled browse is not refused: the dialog closes with VideoTsFolder as the choice and an
    // empty folder, which the caller has to expect.
    if (!chosen.isEmpty()) {
      const QString problem = VideoTsFolderProblem(chosen, notAFolder_, noIfo_);
      if (!problem.isEmpty()) {
        // Refused: the dialog stays for another folder or another choice.
        message_(problem);
        return;
      }
      folder_ = QDir::cleanPath(chosen);
    }
  } else {
    choice_ = DvdChoice::AsIs;
  }
  QDialog::accept();
}

}  // namespace vidora
