#pragma once
// The DVD-Video mode dialog that opens every new compilation in DVD mode: convert the
// compilation's videos (with the video standard and aspect), burn a VIDEO_TS folder that exists
// (the folder is chosen here and becomes \VIDEO_TS on the disc), or burn the files as they are.
// OK is its only way out. It only shows and tells what was chosen; the window applies it.
#include <QDialog>
#include <functional>

#include "framework/language.h"
#include "media_mode.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace vidora {

// Why `folder` cannot be burned as a DVD-Video folder: empty when it is a folder that holds
// VIDEO_TS.IFO (in any letter case).
QString VideoTsFolderProblem(const QString& folder, const QString& notAFolder,
                             const QString& noIfo);

class DvdModeDialog : public QDialog {
  Q_OBJECT

 public:
  // `standard` is the video standard shown first (0 PAL 16:9 .. 3 NTSC 4:3).
  explicit DvdModeDialog(int standard, QWidget* parent = nullptr);

  DvdChoice Choice() const { return choice_; }
  // The standard shown when OK was pressed, whatever was chosen.
  int Standard() const { return standard_; }
  // The VIDEO_TS folder chosen; empty when none (a cancelled browse).
  const QString& Folder() const { return folder_; }

  // Asks for the folder: the folder browser unless a test replaces it; empty for none.
  using FolderChooser = std::function<QString(const QString& title)>;
  void SetFolderChooser(FolderChooser choose) { choose_ = std::move(choose); }
  // Tells why a folder is refused: a message box unless a test replaces it.
  using MessageSink = std::function<void(const QString& text)>;
  void SetMessageSink(MessageSink sink) { message_ = std::move(sink); }

  const framework::TextTable& Texts() const { return texts_; }
  void accept() override;
  // No Cancel: Esc does nothing.
  void reject() override {}

  QRadioButton* convert;
  QRadioButton* videoTs;
  QRadioButton* asIs;
  QComboBox* standards;
  QPushButton* ok;

 private:
  framework::TextTable texts_;
  QString browseTitle_, notAFolder_, noIfo_;
  FolderChooser choose_;
  MessageSink message_;
  DvdChoice choice_ = DvdChoice::Convert;
  int standard_ = 0;
  QString folder_;
};

}  // namespace vidora
