#pragma once
// The options of the audio grabbing tool: format, bit rate, FLAC level, tags, names, cue sheets
// and read speed. OK hands the edited settings back; Default fills the controls only.
#include <QDialog>

#include "grab_settings.h"
#include "window/options_parts.h"

class QComboBox;
class QLabel;

namespace ripola {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  OptionsDialog(const GrabSettings& settings, QWidget* parent = nullptr);
  GrabSettings Edited() const;
  void Defaults();

  QComboBox& Format() const { return *format_; }
  QComboBox& Bitrate() const { return *bitrate_; }
  QComboBox& Quality() const { return *quality_; }

 private:
  void Show(const GrabSettings& settings);
  void FormatChanged();

  // The check boxes and the settings they edit.
  static const window::CheckRow<OptionsDialog, GrabSettings> kChecks[5];
  QCheckBox *tags_ = nullptr, *name_ = nullptr, *cueText_ = nullptr, *cueTracks_ = nullptr,
            *lowest_ = nullptr;
  QComboBox *format_, *bitrate_, *quality_;
  QLabel *bitrateLabel_ = nullptr, *qualityLabel_ = nullptr;
};

}  // namespace ripola
