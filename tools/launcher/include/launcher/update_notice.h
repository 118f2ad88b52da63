#pragma once
// The notice that a newer version is published: Yes opens the web site, and a tick switches
// the check off.
#include <QDialog>

class QCheckBox;

namespace launcher {

class UpdateNotice : public QDialog {
  Q_OBJECT

 public:
  UpdateNotice(const QString& version, QWidget* parent);
  // "Don't check for updates" is ticked.
  bool DontCheck() const;

 private:
  QCheckBox* dontCheck_;
};

}  // namespace launcher
