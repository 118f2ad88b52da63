/*
 * Edits the CD-Text of one track and of the album on two tabs, with an ISRC and an MCN field held
 * to their rules. The constructor copies the values into the edits, and nothing goes back until
 * Store() is called. CodeValidator limits typing to what can still become a code, and accept()
 * turns away a code left half typed. Store() writes without checking, so it belongs after an
 * accepted dialog. Without a track, trackShown_ keeps accept() and Store() off the track's fields.
 */
#include "tunora/cd_text_editor.h"

#include <QAbstractSpinBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tunora {
namespace {

// The language keys of the six texts, which both tabs share.
struct FieldText {
  const char* key;
  const char* english;
};
// The position in this table is the field number. TrackText() and AlbumText() list their members
// in the same order, so field 2 is the songwriter in all three; a new order in one alone would put
// texts under the wrong label.
constexpr FieldText kFieldTexts[CdTextEditor::kFieldCount] = {
    {"Title", "Title"},       {"Performer", "Performer"}, {"Songwriter", "Songwriter"},
    {"Composer", "Composer"}, {"Arranger", "Arranger"},   {"Message", "Message"},
};

// The pointer leads into the given track and is good only as long as that track lives; field must
// lie between 0 and kFieldCount - 1.
QString* TrackText(Track& track, int field) {
  QString* texts[] = {&track.title,    &track.performer, &track.songwriter,
                      &track.composer, &track.arranger,  &track.message};
  return texts[field];
}

QString* AlbumText(Album& album, int field) {
  QString* texts[] = {&album.title,    &album.performer, &album.songwriter,
                      &album.composer, &album.arranger,  &album.message};
  return texts[field];
}

}  // namespace

QValidator::State CodeValidator::validate(QString& input, int& /*pos*/) const {
  // Writing back to input turns typed small letters into capitals in the field itself; CheckIsrc()
  // takes capitals only.
  if (code_ == Code::kIsrc) input = NormalIsrc(input);
  switch (code_ == Code::kIsrc ? CheckIsrc(input) : CheckMcn(input)) {
    case CodeState::kNone:
    // An empty code passes, since both codes are optional.
    case CodeState::kValid:
      return Acceptable;
    case CodeState::kIncomplete:
      // A beginning such as USRC1 must stay typable; Invalid would refuse the keystroke.
      return Intermediate;
    case CodeState::kInvalid:
      break;
  }
  return Invalid;
}

CdTextEditor::CdTextEditor(const Track* track, const Album& album, QWidget* parent)
    : QDialog(parent), trackShown_(track != nullptr) {
  setWindowTitle(QStringLiteral("CD-Text"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  tabs_ = new QTabWidget(this);
  auto* trackPage = new QWidget;
  auto* discPage = new QWidget;
  auto* trackForm = new QFormLayout(trackPage);
  auto* discForm = new QFormLayout(discPage);

  name_ = new QLineEdit(trackPage);
  name_->setReadOnly(true);
  name_->setFocusPolicy(Qt::NoFocus);
  name_->setEnabled(false);  // grey: the file name is no CD-Text
  auto* nameLabel = new QLabel(trackPage);
  trackForm->addRow(nameLabel, name_);
  QLabel* trackLabels[kFieldCount];
  QLabel* discLabels[kFieldCount];
  for (int field = 0; field < kFieldCount; ++field) {
    trackEdits_[field] = new QLineEdit(trackPage);
    trackLabels[field] = new QLabel(trackPage);
    trackLabels[field]->setBuddy(trackEdits_[field]);
    trackForm->addRow(trackLabels[field], trackEdits_[field]);
    discEdits_[field] = new QLineEdit(discPage);
    discLabels[field] = new QLabel(discPage);
    discLabels[field]->setBuddy(discEdits_[field]);
    discForm->addRow(discLabels[field], discEdits_[field]);
  }
  isrc_ = new QLineEdit(trackPage);
  isrc_->setMaxLength(kIsrcLength);
  // A line edit does not own its validator; the parent given here is what deletes it.
  isrc_->setValidator(new CodeValidator(CodeValidator::Code::kIsrc, isrc_));
  trackForm->addRow(QStringLiteral("ISRC:"), isrc_);
  pause_ = new QSpinBox(trackPage);
  pause_->setRange(0, 99);
  auto* pauseLabel = new QLabel(trackPage);
  pauseLabel->setBuddy(pause_);
  trackForm->addRow(pauseLabel, pause_);
  mcn_ = new QLineEdit(discPage);
  mcn_->setMaxLength(kMcnLength);
  mcn_->setValidator(new CodeValidator(CodeValidator::Code::kMcn, mcn_));
  discForm->addRow(QStringLiteral("MCN:"), mcn_);
  const int trackTab = tabs_->addTab(trackPage, QString());
  const int discTab = tabs_->addTab(discPage, QString());
  const int editWidth = fontMetrics().averageCharWidth() * 40;
  // The text fields, not the pause box's own editor, which its box sizes.
  for (QLineEdit* edit : tabs_->findChildren<QLineEdit*>()) {
    if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) edit->setMinimumWidth(editWidth);
  }
  refusal_ = new QLabel(this);
  refusal_->setWordWrap(true);
  refusal_->setStyleSheet(QStringLiteral("color: #d02020;"));
  refusal_->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(refusal_);
  layout->addWidget(buttons);
  // The dialog follows its size hint, so it grows when the refusal appears and shrinks again when
  // that is hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &CdTextEditor::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CdTextEditor::reject);
  // textEdited comes from the user's own changes, so the first correction takes the old refusal
  // away.
  for (QLineEdit* code : {isrc_, mcn_}) {
    connect(code, &QLineEdit::textEdited, refusal_, &QLabel::hide);
  }

  const auto set = [](auto* widget) { return [widget](const QString& t) { widget->setText(t); }; };
  for (int field = 0; field < kFieldCount; ++field) {
    texts_.Add(QStringLiteral("v7.7"), QString::fromLatin1(kFieldTexts[field].key),
               QString::fromLatin1(kFieldTexts[field].english),
               [track = trackLabels[field], disc = discLabels[field]](const QString& t) {
                 track->setText(t + QLatin1Char(':'));
                 disc->setText(t + QLatin1Char(':'));
               });
  }
  texts_.Add("Captions2", "DataColumn1", "Name",
             [nameLabel](const QString& t) { nameLabel->setText(t + QLatin1Char(':')); });
  texts_.Add("v2.3.0", "Track", "Track",
             [this, trackTab](const QString& t) { tabs_->setTabText(trackTab, t); });
  texts_.Add("Menus", "Disc", "Disc",
             [this, discTab](const QString& t) { tabs_->setTabText(discTab, t); });
  texts_.Add("v2.3.6", "Pause", "Pause (in seconds):", set(pauseLabel));
  texts_.Add("Buttons", "OK", "OK", set(buttons->button(QDialogButtonBox::Ok)));
  texts_.Add("Buttons", "Cancel", "Cancel", set(buttons->button(QDialogButtonBox::Cancel)));
  // The two refusal texts go to members, since refusal_ shows whichever one accept() picks.
  texts_.Add("v7.7", "InvalidISRC",
             "An ISRC has 12 characters: two letters, three letters or digits, then seven "
             "digits.",
             [this](const QString& t) { badIsrc_ = t; });
  texts_.Add("v7.7", "InvalidMCN", "A catalogue number (MCN) has 13 digits.",
             [this](const QString& t) { badMcn_ = t; });
  texts_.Apply();

  if (track != nullptr) {
    // TrackText() needs a Track it may change, so the const one is copied.
    Track shown = *track;
    name_->setText(shown.name);
    for (int field = 0; field < kFieldCount; ++field) {
      trackEdits_[field]->setText(*TrackText(shown, field));
    }
    // Stored before the rules held, a code may not fit: it is shown as it is, to be mended.
    isrc_->setText(shown.isrc);
    pause_->setValue(shown.pause);
  } else {
    // Hiding the tab instead of removing it keeps discTab a valid index, which the caption setter
    // above still uses.
    tabs_->setTabVisible(trackTab, false);
    tabs_->setCurrentIndex(discTab);
  }
  Album shown = album;
  for (int field = 0; field < kFieldCount; ++field) {
    discEdits_[field]->setText(*AlbumText(shown, field));
  }
  mcn_->setText(shown.ean);
}

CdTextEditor::~CdTextEditor() = default;

QLineEdit& CdTextEditor::TrackEdit(int field) { return *trackEdits_[field]; }
QLineEdit& CdTextEditor::DiscEdit(int field) { return *discEdits_[field]; }

QString CdTextEditor::Refusal() const {
  return refusal_->isHidden() ? QString() : refusal_->text();
}

void CdTextEditor::accept() {
  QLineEdit* bad = nullptr;
  // The ISRC is checked first, so with both codes wrong the user sees the MCN's refusal only after
  // mending the ISRC.
  if (trackShown_ && !IsrcFits(NormalIsrc(isrc_->text()))) {
    bad = isrc_;
    refusal_->setText(badIsrc_);
  } else if (!McnFits(mcn_->text())) {
    bad = mcn_;
    refusal_->setText(badMcn_);
  }
  if (bad != nullptr) {
    refusal_->show();
    // Each code's parent is its tab page. That page has to be in front before the focus is set,
    // since an edit on a hidden tab cannot take it.
    tabs_->setCurrentWidget(bad->parentWidget());
    bad->setFocus();
    bad->end(false);
    return;
  }
  QDialog::accept();
}

void CdTextEditor::Store(TrackList& list, int row, Album& album) const {
  // A row outside the list skips the track, but the album texts are still stored.
  if (trackShown_ && row >= 0 && row < list.Count()) {
    Track track = list.At(row);
    for (int field = 0; field < kFieldCount; ++field) {
      *TrackText(track, field) = trackEdits_[field]->text();
    }
    track.isrc = NormalIsrc(isrc_->text());
    track.pause = pause_->value();
    list.SetTrack(row, track);
  }
  for (int field = 0; field < kFieldCount; ++field) {
    *AlbumText(album, field) = discEdits_[field]->text();
  }
  album.ean = mcn_->text();
}

}  // namespace tunora
