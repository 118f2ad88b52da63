#pragma once
// The properties windows of compilation entries: one entry (name, source, size, type, date,
// hidden flag and priority) and several at once (how many files and folders, their size, and a
// hidden flag and priority for all). OK writes into the entries themselves; any other close
// changes nothing. With several entries, a flag or priority that differs among them shows as
// mixed and stays as each entry has it unless the user sets it.
#include <QDialog>
#include <vector>

#include "compilation/compilation_tree.h"
#include "compilation/size_rules.h"
#include "framework/language.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QDialogButtonBox;

namespace compilation {

// The priority list of both windows: "Very Low" to "Very High" for the values 0 to 100.
void FillPriorityList(QComboBox& list, framework::TextTable& texts);

class PropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  PropertiesDialog(const Entry& entry, const QString& typeName, const Words& words,
                   QWidget* parent = nullptr);

  framework::TextTable& Texts() { return texts_; }
  QCheckBox& HiddenBox() { return *hidden_; }
  QComboBox& PriorityList() { return *priority_; }
  QString SourceText() const;
  // Writes the hidden flag and the priority into `entry`.
  void Apply(Entry& entry) const;
  // For a file of another tool's list (a track): what the file is, with no hidden flag nor
  // priority to set.
  void ShowFileOnly();

 private:
  framework::TextTable texts_;
  QLineEdit *name_, *source_, *size_, *type_, *modified_;
  QCheckBox* hidden_;
  QComboBox* priority_;
};

class MultiPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  MultiPropertiesDialog(const std::vector<Entry*>& entries, const Words& words,
                        QWidget* parent = nullptr);

  framework::TextTable& Texts() { return texts_; }
  QCheckBox& HiddenBox() { return *hidden_; }
  QComboBox& PriorityList() { return *priority_; }
  QString FilesText() const;
  QString FoldersText() const;
  QString SizeText() const;
  // Writes what the user set into every entry.
  void Apply(const std::vector<Entry*>& entries) const;

 private:
  framework::TextTable texts_;
  QLabel* selection_;
  QLineEdit *files_, *folders_, *size_;
  QCheckBox* hidden_;
  QComboBox* priority_;
};

}  // namespace compilation
