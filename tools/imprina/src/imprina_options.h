#pragma once
// The image burning tool's options: cache size, number of copies, underrun protection,
// eject, finalize, power calibration, verification and the lowest write speed. OK checks
// every field first and then applies and stores them all, or, with a field that holds no
// valid number, applies and stores nothing and keeps the dialog open; Cancel changes nothing.
// Default sets the boxes and one copy, and keeps the cache size, until OK.
#include <QDialog>
#include <functional>

#include "framework/language.h"
#include "imprina_settings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace framework {
class Settings;
}

namespace imprina {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  OptionsDialog(const ImprinaSettings& current, framework::Settings& store,
                QWidget* parent = nullptr);

  framework::TextTable& Texts() { return texts_; }
  // The settings as OK left them (the ones given when it was not pressed).
  const ImprinaSettings& Result() const { return result_; }

  QSpinBox& Cache() { return *cache_; }
  QSpinBox& Copies() { return *copies_; }
  QCheckBox& BurnProof() { return *burnProof_; }
  QCheckBox& Eject() { return *eject_; }
  QCheckBox& Finalize() { return *finalize_; }
  QCheckBox& Lowest() { return *lowest_; }
  QCheckBox& Opc() { return *opc_; }
  QCheckBox& Verify() { return *verify_; }
  QPushButton& DefaultButton() { return *default_; }

  // A field that holds no valid number; a warning box unless a test replaces it.
  using Warning = std::function<void(const QString& text)>;
  void SetWarning(Warning warn) { warn_ = std::move(warn); }

  void accept() override;
  void RestoreDefaults();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildTexts();

  ImprinaSettings result_;
  framework::Settings& store_;
  framework::TextTable texts_;
  Warning warn_;
  bool shown_ = false;
  QString invalid_ = QStringLiteral("Please enter a valid number.");

  QLabel* cacheLabel_;
  QSpinBox* cache_;
  QLabel* copiesLabel_;
  QSpinBox* copies_;
  QCheckBox* burnProof_;
  QCheckBox* eject_;
  QCheckBox* finalize_;
  QCheckBox* lowest_;
  QCheckBox* opc_;
  QCheckBox* verify_;
  QWidget* page_;
  QTabWidget* tabs_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* default_;
};

}  // namespace imprina
