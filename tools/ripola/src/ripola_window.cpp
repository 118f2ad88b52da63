#include "ripola_window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/language.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "recorder/drive_panel.h"
#include "track_list.h"

namespace ripola {
namespace {

const QString kSection = QStringLiteral("Grabber");
constexpr int kColumnWidths[] = {360, 140, 200, 140};
constexpr int kColumns = 4;
constexpr int64_t kCacheBytes = int64_t{80} << 20;
// The row's track, by its place in the disc's list, under the caption's item.
constexpr int kTrackRole = Qt::UserRole + 1;

// The rip's window: its lines in their colours, the item in progress and Cancel, which turns
// into Close once the run has ended.
class GrabWindow : public QDialog {
 public:
  GrabWindow(GrabRun& run, const QString& title, const QString& cancel, const QString& close,
             QWidget* parent)
      : QDialog(parent), run_(run), item_(new QLabel), log_(new QPlainTextEdit) {
    setWindowTitle(title);
    setMinimumSize(520, 300);
    item_->setTextFormat(Qt::PlainText);
    log_->setReadOnly(true);
    auto* button = new QPushButton(recorder::WithMnemonic(cancel));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(item_);
    layout->addWidget(log_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    connect(button, &QPushButton::clicked, this, &GrabWindow::reject);
    connect(&run_, &GrabRun::ItemStarted, this,
            [this](int position, int count, const QString& label) {
              item_->setText(QStringLiteral("%1/%2  ").arg(position + 1).arg(count) + label);
            });
    connect(&run_, &GrabRun::Line, this, [this](const QString& text, LineKind kind) {
      const char* colour = kind == LineKind::Good ? "green" : kind == LineKind::Bad ? "red" : "";
      log_->appendHtml(QStringLiteral("<span style=\"color:%1\">%2</span>")
                           .arg(QString::fromLatin1(colour), text.toHtmlEscaped()));
    });
    // A rip that succeeded closes the window; one that failed stays, with its red lines, until
    // it is closed.
    connect(&run_, &GrabRun::Ended, this, [this, button, close](bool succeeded) {
      button->setText(recorder::WithMnemonic(close));
      if (succeeded) accept();
    });
  }

 protected:
  void reject() override {
    if (run_.Running()) {
      run_.Cancel();
      return;
    }
    QDialog::reject();
  }

 private:
  GrabRun& run_;
  QLabel* item_;
  QPlainTextEdit* log_;
};

}  // namespace

RipolaWindow::RipolaWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {kSection, false, false, QStringLiteral("v7.9"), QStringLiteral("Ripola"),
                      QStringLiteral("Ripola")},
                     parent),
      settings_(GrabSettings::Load(context.SharedSettings())),
      extract_(new QPushButton),
      extractAll_(new QPushButton),
      image_(new QPushButton),
      options_(new QPushButton),
      refresh_(new QPushButton),
      tracks_(new QStandardItemModel(0, kColumns, this)),
      view_(new QTreeView),
      status_(new QLabel) {
  setMinimumSize(300, 200);
  folderPicker_ = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, selectDir_, start);
  };
  imagePicker_ = [this](const QString& start) {
    QString path = QFileDialog::getSaveFileName(this, image_->toolTip(), start, imageFilter_);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".bin");
    return path;
  };

  auto* top = new QHBoxLayout;
  Drives().setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  top->addWidget(&Drives());
  for (QPushButton* button : {extract_, extractAll_, image_, options_, refresh_}) {
    top->addWidget(button, 0, Qt::AlignBottom);
  }
  top->addStretch();
  view_->setModel(tracks_);
  view_->setRootIsDecorated(false);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setUniformRowHeights(true);
  for (int i = 0; i < kColumns; ++i) view_->setColumnWidth(i, kColumnWidths[i]);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addWidget(status_);
  setCentralWidget(central);

  auto* commands = new QMenu(this);
  AddWindowCommands(commands, commands);
  commands->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_B), this,
                      &RipolaWindow::ExtractSelected);
  commands->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                      &RipolaWindow::SaveImage);
  commands->addAction(QString(), QKeySequence(Qt::Key_F10), this, &RipolaWindow::ShowOptions);
  commands->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_E), this, &RipolaWindow::Eject);
  addActions(commands->actions());

  // The list's pop-up menu, its items enabled as the buttons are when it opens.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(extract_->text() + QStringLiteral("..."), this, &RipolaWindow::ExtractSelected)
        ->setEnabled(extract_->isEnabled());
    menu.addAction(extractAll_->text(), this, &RipolaWindow::ExtractAll)->setEnabled(audioLoaded_);
    menu.addAction(image_->text() + QStringLiteral("..."), this, &RipolaWindow::SaveImage)
        ->setEnabled(audioLoaded_);
    menu.addSeparator();
    menu.addAction(selectAll_, view_, &QTreeView::selectAll)->setEnabled(tracks_->rowCount() > 0);
    menu.exec(view_->viewport()->mapToGlobal(at));
  });

  connect(extract_, &QPushButton::clicked, this, &RipolaWindow::ExtractSelected);
  connect(extractAll_, &QPushButton::clicked, this, &RipolaWindow::ExtractAll);
  connect(image_, &QPushButton::clicked, this, &RipolaWindow::SaveImage);
  connect(options_, &QPushButton::clicked, this, &RipolaWindow::ShowOptions);
  connect(refresh_, &QPushButton::clicked, this, &RipolaWindow::LoadDisc);
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RipolaWindow::ShowSelection);
  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { LoadDisc(); });
  view_->header()->setSectionsClickable(true);
  view_->header()->setSortIndicatorShown(true);
  view_->header()->setSortIndicator(kNameColumn, Qt::AscendingOrder);
  connect(view_->header(), &QHeaderView::sectionClicked, this, &RipolaWindow::SortByHeader);

  BuildTexts();
  const auto& s = context.SharedSettings();
  for (int i = 0; i < kColumns; ++i) {
    const int width = s.Integer(kSection, QStringLiteral("Column%1").arg(i + 1), 0);
    if (width > 0) view_->setColumnWidth(i, width);
  }
  for (QPushButton* button : {extract_, extractAll_, image_}) button->setEnabled(false);
}

RipolaWindow::~RipolaWindow() = default;

void RipolaWindow::BuildTexts() {
  auto& t = Texts();
  const auto column = [this](int index) {
    return
        [this, index](const QString& text) { tracks_->setHeaderData(index, Qt::Horizontal, text); };
  };
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn1"), QStringLiteral("Name"),
        column(0));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn2"), QStringLiteral("Size"),
        column(1));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn3"), QStringLiteral("Type"),
        column(2));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn4"), QStringLiteral("Modified"),
        column(3));
  t.Add(QStringLiteral("v7.0"), QStringLiteral("Extract"), QStringLiteral("Extract"),
        [this](const QString& text) { extract_->setText(recorder::WithMnemonic(text)); });
  t.Add(QStringLiteral("v14.0"), QStringLiteral("ExtractAll"), QStringLiteral("Extract all"),
        [this](const QString& text) { extractAll_->setText(recorder::WithMnemonic(text)); });
  t.Add(QStringLiteral("v18.0"), QStringLiteral("SaveAs"), QStringLiteral("Save as disc image"),
        [this](const QString& text) {
          image_->setText(recorder::WithMnemonic(text));
          image_->setToolTip(text + QStringLiteral(" (Ctrl+S)"));
        });
  t.Add(QStringLiteral("v2.3.3"), QStringLiteral("Options"), QStringLiteral("Options"),
        [this](const QString& text) { options_->setText(recorder::WithMnemonic(text)); });
  t.Add(QStringLiteral("Captions3"), QStringLiteral("Refresh"), QStringLiteral("Refresh"),
        [this](const QString& text) { refresh_->setText(recorder::WithMnemonic(text)); });
  selectAll_ = QStringLiteral("Select all");
  Word("Menus", "SelectAll", selectAll_);
  selectDir_ = QStringLiteral("Select directory");
  tracksWord_ = QStringLiteral("Tracks:");
  selectedWord_ = QStringLiteral("Selected:");
  loading_ = QStringLiteral("Loading content, please wait...");
  imageFilter_ = QStringLiteral("CUE/BIN Image File (*.bin)");
  Word("v18.0", "SelectDir", selectDir_);
  Word("Strings", "Tracks", tracksWord_);
  Word("Strings", "Selected", selectedWord_);
  Word("v3.0", "LoadingContent", loading_);
  cancel_ = QStringLiteral("Cancel");
  Word("Buttons", "Cancel", cancel_);
  Word("Strings2", "Bytes", sizeWords_.bytes);
  Word("Strings2", "KB", sizeWords_.kb);
  Word("Strings2", "MB", sizeWords_.mb);
  Word("v6.4", "Error", words_.error);
  Word("Buttons", "OK", words_.ok);
}

void RipolaWindow::SetSettings(const GrabSettings& settings) {
  settings_ = settings;
  Recaption();
}

void RipolaWindow::Started() {
  auto options = Sdk().Options();
  options.CacheSize = kCacheBytes;
  Sdk().SetOptions(options);
  LoadDisc();
}

void RipolaWindow::UseChosenDrive() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  UseDrive(Sdk(), slot);
}

void RipolaWindow::LoadDisc() {
  audioLoaded_ = false;
  disc_ = {};
  tracks_->removeRows(0, tracks_->rowCount());
  status_->clear();
  for (QPushButton* button : {extract_, extractAll_, image_}) button->setEnabled(false);
  UseChosenDrive();
  if (Drives().DriveSlot() > 0 && Sdk().Active()) {
    const recorder::DiscState state = ReadDisc();
    if (!state.noDisc && HoldsAudio(state.medium.ExtendedMediumType)) {
      recorder::RunWithWaitForm(this, loading_, [this] { disc_ = ReadDiscTracks(Sdk()); });
      audioLoaded_ = true;
      Sdk().SetReadSpeed(settings_.lowestSpeed ? 1 : -1);
    }
  }
  const QLocale locale;
  for (size_t i = 0; i < disc_.tracks.size(); ++i) {
    const DiscTrack& track = disc_.tracks[i];
    auto* name = new QStandardItem(track.Caption(settings_.tagsAsName));
    name->setData(static_cast<int>(i), kTrackRole);
    auto* size = new QStandardItem(locale.toString(static_cast<qlonglong>(track.Bytes())));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tracks_->appendRow({name, size, new QStandardItem(QStringLiteral("CD Audio Track")),
                        new QStandardItem(QStringLiteral("-"))});
  }
  image_->setEnabled(audioLoaded_);
  extractAll_->setEnabled(audioLoaded_ && tracks_->rowCount() > 0);
  ShowSelection();
  emit DiscLoaded();
}

void RipolaWindow::Recaption() {
  for (int row = 0; row < tracks_->rowCount(); ++row) {
    QStandardItem* item = tracks_->item(row, 0);
    const auto index = static_cast<size_t>(item->data(kTrackRole).toInt());
    if (index < disc_.tracks.size()) {
      item->setText(disc_.tracks[index].Caption(settings_.tagsAsName));
    }
  }
}

void RipolaWindow::ShowSelection() {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  extract_->setEnabled(!rows.isEmpty());
  if (rows.isEmpty()) {
    status_->setText(tracks_->rowCount() > 0 ? QLatin1Char(' ') + tracksWord_ + QLatin1Char(' ') +
                                                   QString::number(tracks_->rowCount())
                                             : QString());
    return;
  }
  int64_t bytes = 0;
  for (const QModelIndex& row : rows) {
    const auto index = static_cast<size_t>(row.data(kTrackRole).toInt());
    if (index < disc_.tracks.size()) bytes += disc_.tracks[index].Bytes();
  }
  status_->setText(QLatin1Char(' ') + selectedWord_ + QLatin1Char(' ') +
                   SizeText(bytes, sizeWords_) + QStringLiteral(" (") + tracksWord_ +
                   QLatin1Char(' ') + QString::number(rows.size()) + QLatin1Char(')'));
}

void RipolaWindow::SortByHeader(int column) {
  sort_.Click(column);
  view_->header()->setSortIndicator(column,
                                    sort_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  const auto bytes = [this](const QList<QStandardItem*>& row) {
    const auto index = static_cast<size_t>(row.first()->data(kTrackRole).toInt());
    return index < disc_.tracks.size() ? disc_.tracks[index].Bytes() : 0;
  };
  std::vector<QList<QStandardItem*>> rows;
  while (tracks_->rowCount() > 0) rows.push_back(tracks_->takeRow(0));
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return sort_.Compare(a.first()->text(), bytes(a), b.first()->text(), bytes(b)) < 0;
  });
  for (auto& row : rows) tracks_->appendRow(row);
}

void RipolaWindow::ExtractSelected() {
  if (view_->selectionModel()->selectedRows().isEmpty()) return;
  Extract(false);
}

void RipolaWindow::ExtractAll() {
  if (!audioLoaded_) return;
  Extract(true);
}

void RipolaWindow::Extract(bool all) {
  // A picker that was cancelled extracts nothing, whatever folder was chosen before.
  const QString folder = folderPicker_(lastFolder_);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  lastFolder_ = folder;
  std::vector<GrabRun::Item> items;
  // In the list's order, which may be sorted.
  for (int row = 0; row < tracks_->rowCount(); ++row) {
    const QModelIndex index = tracks_->index(row, 0);
    if (!all && !view_->selectionModel()->isRowSelected(row, {})) continue;
    const auto track = static_cast<size_t>(index.data(kTrackRole).toInt());
    if (track < disc_.tracks.size())
      items.push_back({disc_.tracks[track], index.data().toString()});
  }
  Run([&](GrabRun& run) { return run.StartTracks(folder, items, settings_, disc_); },
      extract_->text());
}

void RipolaWindow::SaveImage() {
  if (!audioLoaded_) return;
  const QString path = imagePicker_(lastFolder_);
  if (path.isEmpty()) return;
  Run([&](GrabRun& run) { return run.StartImage(path, disc_, settings_.cueCdText); },
      image_->text());
}

void RipolaWindow::Run(const std::function<bool(GrabRun&)>& start, const QString& title) {
  UseChosenDrive();
  GrabRun run(Sdk());
  run.SetWords(words_);
  lastLines_.clear();
  connect(&run, &GrabRun::Line, this,
          [this](const QString& text, LineKind) { lastLines_ << text; });
  GrabWindow window(run, QString(title).remove(QLatin1Char('&')), cancel_, Words().close, this);
  bool ended = false;
  connect(&run, &GrabRun::Ended, this, [this, &ended](bool succeeded) {
    ended = true;
    lastSucceeded_ = succeeded;
    auto& desktop = Context().Session();
    desktop.SetTaskbarProgress(
        succeeded ? framework::TaskbarStyle::None : framework::TaskbarStyle::Error, 0);
    emit RunEnded(succeeded);
  });
  lastSucceeded_ = false;
  if (!start(run)) return;
  if (runHook_) runHook_(run);
  // A rip that ended at once shows its window only when it failed, with the lines that say why.
  if (!ended || !lastSucceeded_) window.exec();
}

void RipolaWindow::ShowOptions() {
  OptionsDialog dialog(settings_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  SetSettings(dialog.Edited());
  settings_.Save(Context().SharedSettings());
}

void RipolaWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
  LoadDisc();
}

void RipolaWindow::closeEvent(QCloseEvent* event) {
  auto& settings = Context().SharedSettings();
  for (int i = 0; i < kColumns; ++i) {
    settings.SetInteger(kSection, QStringLiteral("Column%1").arg(i + 1), view_->columnWidth(i));
  }
  DiscToolWindow::closeEvent(event);
}

}  // namespace ripola
