/*
 * Builds the erase window and carries out its commands on the drive chosen in the panel. The
 * constructor sets up the job runner, the layout, the shortcuts and the texts, in that order.
 * Start-up and a change of drive lead to Refresh, which points the engine at the drive and refills
 * the speed list that ChooseSpeed later reads. Erase reads the disc again, runs the form, ejects
 * if asked, reports and then signals the end. Refresh, Erase and Eject do nothing without a
 * positive drive slot and an active engine.
 */
#include "blankora_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/drive_panel.h"
#include "recorder/erase_form.h"
#include "recorder/medium_rules.h"
#include "recorder/speed_list.h"

namespace blankora {
namespace {

const QString kShared = QString::fromLatin1(framework::kSharedSection);

// Changes a copy of the widget's own font, so family and size stay as they are.
void Embolden(QWidget* widget) {
  QFont bold = widget->font();
  bold.setBold(true);
  widget->setFont(bold);
}

// A hint under its choice, in the theme's dimmed text.
QLabel* Hint() {
  // Made without a parent: the layout it is added to hands it to the central widget, which then
  // owns it. The colour is a palette role, not a fixed value, so it follows the palette in use.
  auto* label = new QLabel;
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setContentsMargins(22, 0, 0, 6);
  return label;
}

}  // namespace

BlankoraSettings BlankoraSettings::Load(const framework::Settings& settings) {
  BlankoraSettings s;
  s.lowSpeed = settings.Boolean(kShared, QStringLiteral("LowSpeed"), false);
  // The stored value goes into keepAwake without negation: "Sleep" set to true keeps the system
  // awake, whatever the key's name suggests.
  s.keepAwake = settings.Boolean(kShared, QStringLiteral("Sleep"), true);
  return s;
}

BlankoraWindow::BlankoraWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {QString(), true, true, QStringLiteral("v3.0"), QStringLiteral("Erase"),
                      QStringLiteral("Erase Disc")},
                     parent),
      settings_(BlankoraSettings::Load(context.SharedSettings())),
      quick_(new QRadioButton),
      quickHint_(Hint()),
      format_(new QRadioButton),
      formatHint_(Hint()),
      eject_(new QCheckBox),
      erase_(new QPushButton),
      close_(new QPushButton) {
  // The base class gets a bare pointer and ownership stays here. As a member, the runner is
  // destroyed before the base part of the window, so the base destructor must not use it.
  runner_ = std::make_unique<framework::JobRunner>(context.Session(), [this] { Sdk().Abort(); });
  runner_->Attach(Sdk());
  runner_->SetKeepAwake(settings_.keepAwake);
  SetJobRunner(runner_.get());

  // Both radio buttons end up under the same parent and so exclude each other. Erase asks only
  // this one and takes unchecked to mean the complete format.
  quick_->setChecked(true);
  Embolden(quick_);
  Embolden(format_);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(&Drives());
  layout->addSpacing(8);
  layout->addWidget(quick_);
  layout->addWidget(quickHint_);
  layout->addWidget(format_);
  layout->addWidget(formatHint_);
  layout->addWidget(eject_);
  layout->addStretch();
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  layout->addWidget(line);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(erase_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  erase_->setDefault(true);
  setCentralWidget(central);

  // The menu serves as a holder for the actions. Adding them to the window itself is what makes
  // their shortcuts work there without a menu bar; those added below have no text.
  auto* commands = new QMenu(this);
  AddWindowCommands(commands, commands);
  commands->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_E), this, &BlankoraWindow::Eject);
  commands->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_Delete), this,
                      &BlankoraWindow::Erase);
  commands->addAction(QString(), QKeySequence(Qt::Key_Escape), this, &QWidget::close);
  addActions(commands->actions());

  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { Refresh(); });
  connect(&Drives(), &recorder::DrivePanel::SpeedChosen, this, &BlankoraWindow::ChooseSpeed);
  connect(erase_, &QPushButton::clicked, this, &BlankoraWindow::Erase);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);

  BuildTexts();
  resize(QSize(470, 380));
}

BlankoraWindow::~BlankoraWindow() = default;

void BlankoraWindow::BuildTexts() {
  auto& t = Texts();
  const auto word = [this](const char* section, const char* key, QString& field) {
    Word(section, key, field);
  };
  // The returned setter captures the button pointer by value, since it may be called after
  // BuildTexts has returned and its locals are gone.
  const auto caption = [](QAbstractButton* b) {
    return [b](const QString& text) { b->setText(recorder::WithMnemonic(text)); };
  };
  const auto label = [](QLabel* l) { return [l](const QString& text) { l->setText(text); }; };
  t.Add(QStringLiteral("v3.1.2"), QStringLiteral("EjectAfterErase"),
        QStringLiteral("E&ject disc after erase"), caption(eject_));
  t.Add(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close"),
        [this](const QString& text) { close_->setText(recorder::WithMnemonic(text)); });
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Erase"), QStringLiteral("Erase"),
        caption(erase_));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("Quick"),
        QStringLiteral("Erase rewritable disc (&quick erase)"), caption(quick_));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("Complete"),
        QStringLiteral("Format rewritable disc (complete erase)"), caption(format_));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("QuickTip"),
        QStringLiteral("The disc will appear to be empty but data is not physically erased. Do "
                       "not use this method if the disc contains confidential data."),
        label(quickHint_));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("CompleteTip"),
        QStringLiteral("Selecting this option will physically erase all data on the disc. "
                       "Formatting will take some time."),
        label(formatHint_));
  // The English text goes in first and Word then gets the field by reference; the other way round,
  // the default would overwrite a translated text.
  erasing_ = QStringLiteral("Erasing disc, please wait...");
  formatting_ = QStringLiteral("Formatting disc, please wait...");
  word("Strings", "Erase", erasing_);
  word("Strings", "Format", formatting_);
  noDisc_ = QStringLiteral("There is no disc in the drive.");
  notErasable_ = QStringLiteral("The disc is not erasable.");
  erased_ = QStringLiteral("Disc erased successfully.");
  word("Messages", "NoDisc", noDisc_);
  word("Messages", "NoErase", notErasable_);
  word("Messages", "EraseSuccess", erased_);
}

void BlankoraWindow::Refresh() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  // Comes before the reading and the speeds: neither call below is given the slot, so both depend
  // on the device set here.
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = ReadDisc();
  recorder::SdkSpeedDrive speedDrive(Sdk());
  const auto shown = recorder::BuildAndApply(speedDrive, disc.noDisc, settings_.lowSpeed);
  Drives().ShowSpeeds(shown.list, shown.choice);
}

void BlankoraWindow::ChooseSpeed(int position) {
  if (!Sdk().Active()) return;
  // The position is a row of the panel's list, not a speed. The lowSpeed passed here must be the
  // one Refresh built the list with, or the row could be taken for another speed.
  Sdk().SetBurnSpeed(recorder::SpeedOfChoice(Drives().Speeds(), position, settings_.lowSpeed));
}

void BlankoraWindow::Erase() {
  const int slot = Drives().DriveSlot();
  // The busy test matters because the shortcut leads here as well as the button, and the form's
  // exec() keeps events running during a job.
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  // Read afresh, because the disc may have been changed since the last Refresh. The empty drive is
  // tested first so that it gets its own message and not the one about the medium type.
  const recorder::DiscState disc = ReadDisc();
  if (disc.noDisc) {
    Report(noDisc_, true);
    return;
  }
  if (!recorder::IsErasable(disc.medium.MediumTypeCode)) {
    Report(notErasable_, true);
    return;
  }
  QString error;
  {
    // Read once, so that the mode given to the form and the text shown in it agree.
    const bool quick = quick_->isChecked();
    recorder::EraseForm form(Sdk(), *runner_, quick, quick ? erasing_ : formatting_, this);
    form.exec();
    // The form's outcome is taken from this text alone, as the result of exec() is not used. It is
    // copied out because the form is gone at the end of the block.
    error = form.Error();
  }
  // The tray opens after the form, also after a failed erase; the engine's own eject is
  // never asked for.
  if (eject_->isChecked()) {
    // Unlocking comes first, since a drive whose tray is locked refuses to eject.
    Sdk().UnlockDevice(slot);
    Sdk().EjectDevice(slot);
    ReadDisc();
  }
  // An empty error means success: the erased text goes out with false, while a failure sends its
  // own text with true, as the two early reports above do.
  Report(error.isEmpty() ? erased_ : error, !error.isEmpty());
  close_->setFocus();
  // Sent last, after a failed erase too, but not when the method returned early for a missing or
  // unerasable disc.
  emit EraseEnded();
}

void BlankoraWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
  // Rebuilds the speed list for the drive as it is after the eject.
  Refresh();
}

}  // namespace blankora
