#include "checkora_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/desktop.h"
#include "framework/disc_path.h"
#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/disc_description.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"

namespace checkora {
namespace {

const QString kSection = QStringLiteral("Verify");
constexpr int kColumnWidths[] = {280, 250, 150};
constexpr int kColumns = 3;

QIcon IconOfFile(const QString& name) {
  static const QMimeDatabase mimes;
  const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

// While it reads, the form shows the file it is at and how many it has read; Cancel stops it.
class VerifyForm : public QDialog {
 public:
  VerifyForm(recorder::ReadBack& readBack, const QString& title, const QString& checked,
             const QString& cancel, QWidget* parent)
      : QDialog(parent), readBack_(readBack), file_(new QLabel), count_(new QLabel) {
    setWindowTitle(title);
    file_->setTextFormat(Qt::PlainText);
    file_->setMinimumWidth(420);
    file_->setWordWrap(true);
    auto* stop = new QPushButton(recorder::WithMnemonic(cancel));
    stop->setDefault(true);
    connect(stop, &QPushButton::clicked, this, &VerifyForm::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(title));
    layout->addWidget(file_);
    layout->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    layout->addLayout(buttons);
    connect(&readBack_, &recorder::ReadBack::Reading, this,
            [this, checked](const QString& path, int files) {
              file_->setText(path);
              count_->setText(QString::number(files) + QLatin1Char(' ') + checked);
            });
    connect(&readBack_, &recorder::ReadBack::Finished, this, [this] {
      ended_ = true;
      accept();
    });
  }

 protected:
  // Cancel, Esc and the window's close stop the walk; the form goes when it has stopped.
  void reject() override {
    if (ended_) {
      QDialog::reject();
      return;
    }
    readBack_.Cancel();
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    reject();
  }

 private:
  recorder::ReadBack& readBack_;
  QLabel* file_;
  QLabel* count_;
  bool ended_ = false;
};

}  // namespace

VerifyOutcome OutcomeOf(const recorder::ReadBackResult& result) {
  if (result.cancelled) return VerifyOutcome::Cancelled;
  if (result.treeUnreadable) return VerifyOutcome::Unreadable;
  return result.failures.empty() ? VerifyOutcome::Succeeded : VerifyOutcome::Failed;
}

CheckoraWindow::CheckoraWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {kSection, false, false, QStringLiteral("v6.0"), QStringLiteral("Checkora"),
                      QStringLiteral("Verify Disc")},
                     parent),
      verify_(new QPushButton),
      files_(new QStandardItemModel(0, kColumns, this)),
      view_(new QTreeView),
      status_(new QLabel) {
  setMinimumSize(300, 200);

  auto* top = new QHBoxLayout;
  Drives().setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  top->addWidget(&Drives());
  top->addWidget(verify_, 0, Qt::AlignBottom);
  top->addStretch();
  verify_->setDefault(true);
  view_->setModel(files_);
  view_->setRootIsDecorated(false);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setUniformRowHeights(true);
  view_->header()->setSectionsClickable(true);
  view_->header()->setSortIndicatorShown(true);
  view_->header()->setSortIndicator(0, Qt::AscendingOrder);
  for (int i = 0; i < kColumns; ++i) view_->setColumnWidth(i, kColumnWidths[i]);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addWidget(status_);
  setCentralWidget(central);

  auto* commands = new QMenu(this);
  AddWindowCommands(commands, commands);
  commands->addAction(QString(), QKeySequence(Qt::Key_F9), this, &CheckoraWindow::Verify);
  commands->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_E), this, &CheckoraWindow::Eject);
  commands->addAction(QString(), QKeySequence(Qt::Key_F5), this,
                      &CheckoraWindow::ShowDiscInformation);
  addActions(commands->actions());

  connect(verify_, &QPushButton::clicked, this, &CheckoraWindow::Verify);
  connect(view_->header(), &QHeaderView::sectionClicked, this, &CheckoraWindow::SortByHeader);
  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this](int slot) {
    Sdk().SetBurnDevice(slot);
    ReadDisc();
  });

  BuildTexts();
  LoadColumns();
}

CheckoraWindow::~CheckoraWindow() = default;

void CheckoraWindow::BuildTexts() {
  auto& t = Texts();
  const auto word = [this](const char* section, const char* key, QString& field) {
    Word(section, key, field);
  };
  const auto column = [this](int index) {
    return
        [this, index](const QString& text) { files_->setHeaderData(index, Qt::Horizontal, text); };
  };
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn1"), QStringLiteral("Name"),
        column(0));
  t.Add(QStringLiteral("v6.4"), QStringLiteral("Path"), QStringLiteral("Path"), column(1));
  t.Add(QStringLiteral("v6.4"), QStringLiteral("Error"), QStringLiteral("Error"), column(2));
  t.Add(QStringLiteral("v7.0"), QStringLiteral("Verify"), QStringLiteral("Verify"),
        [this](const QString& text) { verify_->setText(recorder::WithMnemonic(text)); });
  cancelText_ = QStringLiteral("Cancel");
  noDisc_ = QStringLiteral("There is no disc in the drive.");
  succeeded_ = QStringLiteral("Verify process completed successfully");
  failed_ = QStringLiteral("Verify process failed");
  cancelled_ = QStringLiteral("Verify process cancelled");
  unreadable_ = QStringLiteral("The file system of the disc could not be read.");
  checked_ = QStringLiteral("files checked");
  errors_ = QStringLiteral("Errors:");
  unableRead_ = QStringLiteral("Unable to read file");
  verifying_ = QStringLiteral("Verifying files, please wait...");
  word("Buttons", "Cancel", cancelText_);
  word("Messages", "NoDisc", noDisc_);
  word("Messages2", "VerifySuccess", succeeded_);
  word("Messages2", "VerifyFailed", failed_);
  word("Messages2", "VerifyCancelled", cancelled_);
  word("Messages2", "VerifyUnreadable", unreadable_);
  word("Strings2", "Checked", checked_);
  word("Strings", "Errors", errors_);
  word("v7.7", "UnableRead", unableRead_);
  word("v7.7", "Verifying", verifying_);
}

void CheckoraWindow::LoadColumns() {
  const auto& settings = Context().SharedSettings();
  for (int i = 0; i < kColumns; ++i) {
    const int width = settings.Integer(kSection, QStringLiteral("Column%1").arg(i + 1), 0);
    if (width > 0) view_->setColumnWidth(i, width);
  }
}

void CheckoraWindow::SaveColumns() {
  auto& settings = Context().SharedSettings();
  for (int i = 0; i < kColumns; ++i) {
    settings.SetInteger(kSection, QStringLiteral("Column%1").arg(i + 1), view_->columnWidth(i));
  }
}

void CheckoraWindow::closeEvent(QCloseEvent* event) {
  SaveColumns();
  ToolWindow::closeEvent(event);
}

void CheckoraWindow::AddFailure(const recorder::ReadFailure& failure) {
  auto* name = new QStandardItem(IconOfFile(failure.name), failure.name);
  auto* folder = new QStandardItem(framework::ShownDiscPath(failure.folder));
  auto* error = new QStandardItem(unableRead_);
  files_->appendRow({name, folder, error});
}

void CheckoraWindow::Verify() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  filesChecked_ = 0;
  files_->removeRows(0, files_->rowCount());
  status_->clear();
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = ReadDisc();
  if (disc.noDisc) {
    Report(noDisc_, true);
    return;
  }
  Sdk().UnlockDevice(slot);

  auto& desktop = Context().Session();
  recorder::ReadBack readBack(Sdk());
  recorder::ReadBackResult result;
  connect(&readBack, &recorder::ReadBack::Failed, this, &CheckoraWindow::AddFailure);
  connect(&readBack, &recorder::ReadBack::Reading, this,
          [this](const QString&, int files) { filesChecked_ = files; });
  connect(&readBack, &recorder::ReadBack::Finished, this,
          [&result](const recorder::ReadBackResult& r) { result = r; });
  VerifyForm form(readBack, verifying_, checked_, cancelText_, this);
  desktop.SetTaskbarProgress(framework::TaskbarStyle::Indeterminate, 0);
  readBack.Start();
  if (formHook_) formHook_(form, readBack);
  form.exec();
  desktop.SetTaskbarProgress(framework::TaskbarStyle::None, 0);
  filesChecked_ = result.files;

  const QString counted =
      QStringLiteral(".\n\n") + QString::number(result.files) + QLatin1Char(' ') + checked_;
  switch (OutcomeOf(result)) {
    case VerifyOutcome::Succeeded:
      Report(succeeded_ + counted, false);
      break;
    case VerifyOutcome::Failed:
      Report(failed_ + counted, true);
      break;
    case VerifyOutcome::Cancelled:
      Report(cancelled_ + counted, true);
      break;
    case VerifyOutcome::Unreadable:
      Report(failed_ + QStringLiteral(".\n\n") + unreadable_, true);
      break;
  }
  status_->setText(errors_ + QLatin1Char(' ') + QString::number(files_->rowCount()));
  emit Verified();
}

void CheckoraWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
}

void CheckoraWindow::SortByHeader(int column) {
  descending_ = column == sortColumn_ ? !descending_ : false;
  sortColumn_ = column;
  view_->header()->setSortIndicator(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  // Whichever header was clicked, the rows go by file name, without regard to case.
  files_->setSortRole(Qt::DisplayRole);
  std::vector<QList<QStandardItem*>> rows;
  while (files_->rowCount() > 0) rows.push_back(files_->takeRow(0));
  std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
    const int order = QString::compare(a.first()->text(), b.first()->text(), Qt::CaseInsensitive);
    return descending_ ? order > 0 : order < 0;
  });
  for (auto& row : rows) files_->appendRow(row);
}

}  // namespace checkora
