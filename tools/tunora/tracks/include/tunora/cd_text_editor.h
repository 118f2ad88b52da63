#pragma once
// The CD-Text editor: on its Track tab the texts, ISRC and pause of the first selected track, on
// its Disc tab the album's texts and the catalogue number. The ISRC and the catalogue number
// are checked where they are typed: a character that cannot stand at its place is not taken, a
// lower-case letter of an ISRC becomes upper case, and OK refuses a code that is incomplete,
// naming it. Nothing is stored before OK; Store then writes the row and the album.
#include <QDialog>
#include <QValidator>

#include "framework/language.h"
#include "tunora/cd_text_rules.h"
#include "tunora/track_list.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace tunora {

// Takes what may still become a valid ISRC (upper-casing it) or catalogue number; accepts an
// empty or complete one.
class CodeValidator : public QValidator {
 public:
  enum class Code { kIsrc, kMcn };
  CodeValidator(Code code, QObject* parent) : QValidator(parent), code_(code) {}
  State validate(QString& input, int& pos) const override;

 private:
  Code code_;
};

class CdTextEditor : public QDialog {
  Q_OBJECT

 public:
  // `track`: the first selected row's track; null when no row is selected (the Disc tab only).
  CdTextEditor(const Track* track, const Album& album, QWidget* parent = nullptr);
  ~CdTextEditor() override;

  framework::TextTable& Texts() { return texts_; }
  bool TrackShown() const { return trackShown_; }
  QTabWidget& Tabs() { return *tabs_; }
  QLineEdit& IsrcEdit() { return *isrc_; }
  QLineEdit& McnEdit() { return *mcn_; }
  QSpinBox& PauseBox() { return *pause_; }
  QLineEdit& TrackEdit(int field);  // by the order of Fields below
  QLineEdit& DiscEdit(int field);
  // Shown while OK is refused: which code is incomplete; empty otherwise.
  QString Refusal() const;

  // The texts as typed, stored into `row` of `list` (when the Track tab is shown) and `album`.
  void Store(TrackList& list, int row, Album& album) const;

  // OK: refused, with the code named and its field focused, while an ISRC or catalogue number
  // is incomplete.
  void accept() override;

  // The text fields of both tabs, in the tabs' order.
  enum Field { kTitle, kPerformer, kSongwriter, kComposer, kArranger, kMessage, kFieldCount };

 private:
  framework::TextTable texts_;
  bool trackShown_;
  QTabWidget* tabs_;
  QLineEdit* name_;
  QLineEdit* trackEdits_[kFieldCount];
  QLineEdit* discEdits_[kFieldCount];
  QLineEdit* isrc_;
  QLineEdit* mcn_;
  QSpinBox* pause_;
  QLabel* refusal_;
  QString badIsrc_, badMcn_;
};

}  // namespace tunora
