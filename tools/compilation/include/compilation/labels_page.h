#pragma once
// The "Labels" page of a compiling tool's options: the disc-name template with links that
// insert its macros, and the volume descriptor's texts, each edit as long as its field allows.
// Its texts go into the dialog's table.
#include <QWidget>
#include <array>
#include <optional>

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
  // Inserts a macro into the disc name at the caret, over the selection, and leaves the caret
  // after it. A macro link that took the focus finds the caret and selection as the edit had
  // them when it lost the focus.
  void InsertMacro(const QString& macro);

  static constexpr int kDiscNameLength = 64;

  QLineEdit* DiscName() const { return discName_; }
  // The edit of kVolumeTexts[index].
  QLineEdit* VolumeEdit(size_t index) const { return volume_[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Caret {
    int position = 0;
    int selectionStart = -1;
    int selectionLength = 0;
  };
  QLineEdit* discName_;
  // The disc name's caret and selection as the edit lost the focus.
  std::optional<Caret> left_;
  std::array<QLineEdit*, kVolumeTexts.size()> volume_{};
};

}  // namespace compilation
