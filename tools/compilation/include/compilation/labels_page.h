#pragma once
// The "Labels" page of a compiling tool's options: the disc-name template with links that
// insert its macros, and the volume descriptor's texts, each edit as long as its field allows.
// Its texts go into the dialog's table.
#include <QWidget>
#include <array>

#include "compilation/tool_settings.h"
#include "framework/language.h"

class QLineEdit;

namespace compilation {

class LabelsPage : public QWidget {
  Q_OBJECT

 public:
  explicit LabelsPage(framework::TextTable& texts, QWidget* parent = nullptr);

  void Show(const VolumeTexts& volume, const QString& discLabel);
  void Take(VolumeTexts& volume, QString& discLabel) const;
  // Inserts a macro into the disc name at the caret, over the selection.
  void InsertMacro(const QString& macro);

  QLineEdit* DiscName() const { return discName_; }
  // The edit of kVolumeTexts[index].
  QLineEdit* VolumeEdit(size_t index) const { return volume_[index]; }

 private:
  QLineEdit* discName_;
  std::array<QLineEdit*, kVolumeTexts.size()> volume_{};
};

}  // namespace compilation
