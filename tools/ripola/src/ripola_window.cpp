/*
 * Lists the tracks of the disc in the chosen drive and rips the selected ones, the whole list or
 * an image of the disc. Choosing a drive, refreshing and ejecting lead to LoadDisc, which fills
 * disc_ and the rows; a row finds its track through the index under kTrackRole, so sorting moves
 * rows and leaves disc_ alone. The extract and image commands ask for a target and hand Run a
 * function that starts the job. Run owns one GrabRun, shows it in a GrabWindow and repeats its
 * progress on the taskbar.
 */
#include "ripola_window.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "compilation/folder_list_model.h"
#include "compilation/frame_icons.h"
#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "options_dialog.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/image_files.h"
#include "track_list.h"
#include "window/tool_window.h"

namespace ripola {
namespace {

const QString kSection = QStringLiteral("Grabber");
constexpr int kColumnWidths[] = {360, 140, 200, 140};
constexpr int kColumns = 4;
// 80 shifted by 20 bits is 83,886,080 bytes, or 80 MiB.
constexpr int64_t kCacheBytes = int64_t{80} << 20;
// The row's track, by its place in the disc's list, under the caption's item.
constexpr int kTrackRole = Qt::UserRole + 1;

// The rip's window: the item in progress with its bar and percentage, the whole run's bar, the
// lines in their colours, and Cancel, which turns into Close once the run has ended.
class GrabWindow : public QDialog {
 public:
  // The window keeps a reference to the run, which must outlive it, and follows it by signals
  // alone. It therefore has to exist before the run is started, or the first lines and an early
  // end would be missed.
  GrabWindow(GrabRun& run, const QString& title, const QString& cancel, const QString& close,
             QWidget* parent)
      : QDialog(parent),
        run_(run),
        item_(new QLabel),
        percent_(new QLabel(QStringLiteral("0%"))),
        itemBar_(new QProgressBar),
        totalBar_(new QProgressBar),
        log_(new QPlainTextEdit) {
    setWindowTitle(title);
    setMinimumSize(520, 300);
    // Captions come from the disc's texts; as plain text, one that looks like markup is shown as
    // it is.
    item_->setTextFormat(Qt::PlainText);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QProgressBar* bar : {itemBar_, totalBar_}) {
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
    }
    log_->setReadOnly(true);
    auto* button = new QPushButton(recorder::WithMnemonic(cancel));
    auto* layout = new QVBoxLayout(this);
    auto* itemLine = new QHBoxLayout;
    itemLine->addWidget(item_, 1);
    itemLine->addWidget(percent_);
    layout->addLayout(itemLine);
    layout->addWidget(itemBar_);
    layout->addWidget(totalBar_);
    layout->addWidget(log_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    connect(button, &QPushButton::clicked, this, &GrabWindow::reject);
    connect(&run_, &GrabRun::ItemStarted, this,
            [this](int position, int count, const QString& label) {
              // The position counts from 0 and is shown from 1: the first of 12 reads "1/12". The
              // label is added after the numbers are filled in, so a "%1" inside a title is left
              // alone.
              item_->setText(QStringLiteral("%1/%2  ").arg(position + 1).arg(count) + label);
              Show(RipProgress::At(position, count, 0));
            });
    connect(&run_, &GrabRun::Progress, this, &GrabWindow::Show);
    connect(&run_, &GrabRun::Line, this, [this](const QString& text, framework::LogKind kind) {
      // In the colours of the tools' logs, readable in light and dark themes.
      const QPalette palette = log_->palette();
      const uint32_t colour =
          framework::ToolLog::Colour(kind, palette.color(QPalette::Base).lightness() < 128,
                                     palette.color(QPalette::Text).rgb() & 0xFFFFFF);
      // Escaping keeps a "<" in a title or an error text from being read as a tag. Both values go
      // into one arg call, which does not search the inserted text for further places.
      log_->appendHtml(QStringLiteral("<span style=\"color:%1\">%2</span>")
                           .arg(QColor::fromRgb(colour).name(), text.toHtmlEscaped()));
    });
    // A rip that succeeded closes the window; one that failed stays, with its red lines, until
    // it is closed, and claims no percentage of the item it stopped at.
    connect(&run_, &GrabRun::Ended, this, [this, button, close](bool succeeded) {
      button->setText(recorder::WithMnemonic(close));
      if (succeeded) {
        accept();
        return;
      }
      percent_->clear();
    });
  }

 protected:
  // Cancel, Escape and the title bar's close button end up here. While the run goes on they only
  // ask it to stop, and the window stays until Ended has come; after that the same button closes
  // it.
  void reject() override {
    if (run_.Running()) {
      run_.Cancel();
      return;
    }
    QDialog::reject();
  }

 private:
  void Show(const RipProgress& progress) {
    itemBar_->setValue(progress.item);
    percent_->setText(QString::number(progress.item) + QLatin1Char('%'));
    // The range has to come first, as a progress bar ignores a value outside its range: a total of
    // 250 out of 400 would be lost while the bar still ends at 100.
    totalBar_->setRange(0, progress.totalMax);
    totalBar_->setValue(progress.total);
  }

  GrabRun& run_;
  QLabel* item_;
  QLabel* percent_;
  QProgressBar* itemBar_;
  QProgressBar* totalBar_;
  QPlainTextEdit* log_;
};

// A toolbar button that shows its picture only; its text is its hint.
QToolButton* PictureButton(const QIcon& icon) {
  // Made without a parent; the layout that takes the button gives it one.
  auto* button = new QToolButton;
  button->setIcon(icon);
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// Builds the toolbar, the list and the menus, then the texts that go into them, and leaves the
// disc commands off. The disc is not read here but in Started.
RipolaWindow::RipolaWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {kSection, false, false, QStringLiteral("v7.9"), QStringLiteral("Ripola"),
                      QStringLiteral("Ripola")},
                     parent),
      settings_(GrabSettings::Load(context.SharedSettings())),
      extract_(new QPushButton),
      tracks_(new QStandardItemModel(0, kColumns, this)),
      view_(new QTreeView),
      status_(new QLabel) {
  setMinimumSize(300, 200);
  // The three questions to the user are held as functions, so the commands that call them deal
  // only with the answer. For both pickers an empty path means that nothing was chosen.
  folderPicker_ = [this](const QString& start) { return extractFolder_.Show(this, start); };
  imagePicker_ = [this](const QString& start) {
    QFileDialog dialog(this, imageTitle_, start, imageFilter_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "disc" becomes "disc.bin".
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    // The window asks about the two files the engine will write, not only the one chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  question_ = [this](const QString& text) {
    // Closing the question without an answer counts as No.
    return QMessageBox::question(this, QString::fromLatin1(framework::kSuiteName), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };

  auto* top = new QHBoxLayout;
  BuildToolbar(top);
  // The selection model used further down belongs to this model. Giving the view another model
  // would replace it and cut the connection to ShowSelection.
  view_->setModel(tracks_);
  view_->setRootIsDecorated(false);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setUniformRowHeights(true);
  // The columns keep the widths they are given, the last one too: those are the widths stored.
  view_->header()->setStretchLastSection(false);
  for (int i = 0; i < kColumns; ++i) view_->setColumnWidth(i, kColumnWidths[i]);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addWidget(status_);
  setCentralWidget(central);
  BuildMenus();

  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RipolaWindow::ShowSelection);
  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { LoadDisc(); });
  view_->header()->setSectionsClickable(true);
  view_->header()->setSortIndicatorShown(true);
  view_->header()->setSortIndicator(kNameColumn, Qt::AscendingOrder);
  connect(view_->header(), &QHeaderView::sectionClicked, this, &RipolaWindow::SortByHeader);

  // Must follow BuildToolbar and BuildMenus: the functions registered here hold the buttons and
  // menus those two create, by pointer.
  BuildTexts();
  const auto& s = context.SharedSettings();
  for (int i = 0; i < kColumns; ++i) {
    // A width that was not stored reads as 0 and leaves the default set above in place.
    const int width = s.Integer(kSection, QStringLiteral("Column%1").arg(i + 1), 0);
    if (width > 0) view_->setColumnWidth(i, width);
  }
  extract_->setEnabled(false);
  for (QToolButton* button : {extractAll_, image_}) button->setEnabled(false);
  for (QAction* action : {actions_.extractAll, actions_.image}) action->setEnabled(false);
}

// The member textOptions_ is destroyed before the base classes, so the dialog it owns takes itself
// off this window's list of children first and is not deleted a second time.
RipolaWindow::~RipolaWindow() = default;

void RipolaWindow::BuildToolbar(QHBoxLayout* top) {
  const auto standard = [this](QStyle::StandardPixmap pixmap) {
    return style()->standardIcon(pixmap, nullptr, this);
  };
  // Extract shows its picture and its caption, the others their pictures only.
  QFont bold = extract_->font();
  bold.setBold(true);
  extract_->setFont(bold);
  extract_->setIcon(standard(QStyle::SP_DialogSaveButton));
  extract_->setIconSize(QSize(24, 24));
  extractAll_ = PictureButton(standard(QStyle::SP_DirOpenIcon));
  image_ = PictureButton(compilation::FrameIcon("disc"));
  options_ = PictureButton(standard(QStyle::SP_FileDialogDetailedView));
  info_ = PictureButton(recorder::DiscIcon(recorder::DiscPicture::Session));
  refresh_ = PictureButton(standard(QStyle::SP_BrowserReload));
  // Held to its preferred width, the drive panel leaves the spare room to the stretch at the end
  // of the row, and the buttons stay beside it.
  Drives().setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  top->addWidget(&Drives());
  top->addWidget(extract_, 0, Qt::AlignBottom);
  for (QToolButton* button : {extractAll_, image_, options_, info_, refresh_}) {
    top->addWidget(button, 0, Qt::AlignBottom);
  }
  top->addStretch();
  // Room for the toolbar on a small or highly scaled screen: the drive's name may be cut.
  Drives().DriveList().setMinimumContentsLength(14);
  connect(extract_, &QPushButton::clicked, this, &RipolaWindow::ExtractSelected);
  connect(extractAll_, &QToolButton::clicked, this, &RipolaWindow::ExtractAll);
  connect(image_, &QToolButton::clicked, this, &RipolaWindow::SaveImage);
  connect(options_, &QToolButton::clicked, this, &RipolaWindow::ShowOptions);
  connect(info_, &QToolButton::clicked, this, &RipolaWindow::ShowDiscInformation);
  connect(refresh_, &QToolButton::clicked, this, &RipolaWindow::LoadDisc);
}

void RipolaWindow::BuildMenus() {
  // Takes a method of the window or a lambda alike, and an empty key sequence for a command
  // without a shortcut. The window owns the actions, so the same ones can stand in the menu bar
  // and in the pop-up menu.
  const auto make = [this](QKeySequence keys, auto slot) {
    auto* action = new QAction(this);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  auto& a = actions_;
  a.extract = make(QKeySequence(Qt::CTRL | Qt::Key_B), &RipolaWindow::ExtractSelected);
  a.extractAll = make({}, &RipolaWindow::ExtractAll);
  a.image = make(QKeySequence(Qt::CTRL | Qt::Key_S), &RipolaWindow::SaveImage);
  a.options = make(QKeySequence(Qt::Key_F10), &RipolaWindow::ShowOptions);
  a.selectAll = make(QKeySequence::SelectAll, [this] { view_->selectAll(); });
  a.info = make(QKeySequence(Qt::Key_F5), &RipolaWindow::ShowDiscInformation);
  a.eject = make(QKeySequence(Qt::CTRL | Qt::Key_E), &RipolaWindow::Eject);
  a.refresh = make({}, &RipolaWindow::LoadDisc);
  // Select all has no entry in the menu bar; its keys work wherever the focus is.
  addAction(a.selectAll);

  fileMenu_ = menuBar()->addMenu(QString());
  fileMenu_->addActions({a.extract, a.extractAll, a.image, a.options});
  fileMenu_->addSeparator();
  recorderMenu_ = menuBar()->addMenu(QString());
  recorderMenu_->addActions({a.info, a.eject, a.refresh});
  helpMenu_ = menuBar()->addMenu(QString());
  AddWindowCommands(fileMenu_, helpMenu_);
  connect(fileMenu_, &QMenu::aboutToShow, this, &RipolaWindow::UpdateCommands);

  // The list's pop-up menu: the same commands.
  popup_ = new QMenu(this);
  popup_->addActions({a.extract, a.extractAll, a.image});
  popup_->addSeparator();
  popup_->addAction(a.selectAll);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateCommands();
    popup_->popup(view_->viewport()->mapToGlobal(at));
  });
}

// Brings the commands up to date just before the File menu or the pop-up menu opens. Extract
// copies its button, which ShowSelection keeps in step with the selection.
void RipolaWindow::UpdateCommands() {
  actions_.extract->setEnabled(extract_->isEnabled());
  actions_.extractAll->setEnabled(audioLoaded_);
  actions_.image->setEnabled(audioLoaded_);
  actions_.selectAll->setEnabled(tracks_->rowCount() > 0);
  extractAll_->setEnabled(actions_.extractAll->isEnabled());
}

// Ties the texts to the controls that show them. The helpers below build the functions that
// receive a text: one for an action, one for a hint, and one that passes the text on to two
// receivers. What is appended, such as the dots or the name of a key, stays outside the text
// itself.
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
  const auto S = [](const char* text) { return QString::fromLatin1(text); };
  const auto add = [&t, S](const char* section, const char* key, const char* english,
                           std::function<void(const QString&)> apply) {
    t.Add(S(section), S(key), S(english), std::move(apply));
  };
  const auto action = [](QAction* item, const QString& append = {}) {
    return [item, append](const QString& text) { item->setText(text + append); };
  };
  const auto hint = [](QWidget* control, const QString& keys = {}) {
    return [control, keys](const QString& text) { control->setToolTip(text + keys); };
  };
  const auto both = [](auto first, auto second) {
    return [first, second](const QString& text) {
      first(text);
      second(text);
    };
  };
  auto& a = actions_;
  // The same text serves as the menu entry and as the hint of the picture button, which has no
  // caption of its own.
  add("v14.0", "ExtractAll", "Extract all", both(action(a.extractAll), hint(extractAll_)));
  add("v2.3.0", "Probera", "Disc information", both(action(a.info), hint(info_, S(" (F5)"))));
  add("Captions3", "Refresh", "Refresh", both(action(a.refresh), hint(refresh_)));
  add("Menus", "SelectAll", "Select all", action(a.selectAll));
  // The caption's letter is given with the other controls' once every text is known.
  add("v7.0", "Extract", "Extract",
      both(action(a.extract, S("...")), [this](const QString& text) { extract_->setText(text); }));
  add("v3.1.2", "Extract", "Extract selected", hint(extract_, S(" (Ctrl+B)")));
  add("v18.0", "SaveAs", "Save as disc image",
      both(action(a.image, S("...")), [this](const QString& text) {
        image_->setToolTip(text + QStringLiteral(" (Ctrl+S)"));
        // Kept without the dots of the menu entry, as the title of the save dialog and of the
        // rip's window.
        imageTitle_ = text;
      }));
  add("v3.0", "File", "File", window::MenuTitleInto(fileMenu_));
  add("Menus", "Eject", "Eject disc", action(a.eject));
  add("Menus", "Recorder", "Recorder", window::MenuTitleInto(recorderMenu_));
  add("Menus", "Help", "Help", window::MenuTitleInto(helpMenu_));
  add("v2.3.3", "Options", "Options", both(action(a.options), hint(options_, S(" (F10)"))));
  tracksWord_ = QStringLiteral("Tracks:");
  selectedWord_ = QStringLiteral("Selected:");
  loading_ = QStringLiteral("Loading content, please wait...");
  imageFilter_ = QStringLiteral("CUE/BIN Image File (*.bin)");
  // SaveImage puts the names of the files already there in the place of %1.
  overwrite_ = QStringLiteral("The file %1 exists already. Overwrite it?");
  Word("Messages2", "Overwrite", overwrite_);
  extractFolder_.AddTexts(Texts());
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
  Word("Ripola", "Extracting", words_.extracting);
  Word("Ripola", "DataTrack", words_.dataTrack);
  Word("Ripola", "NoFile", words_.noFile);
  Word("Ripola", "CueFailed", words_.cueFailed);
  Word("Ripola", "Cancelled", words_.cancelled);
  Word("Ripola", "NoTrack", words_.nothing);
  trackType_ = QStringLiteral("CD Audio Track");
  Word("Ripola", "TrackType", trackType_);
}

// The new captions show at once, while the read speed is passed to the engine when LoadDisc next
// finds an audio disc.
void RipolaWindow::SetSettings(const GrabSettings& settings) {
  settings_ = settings;
  Recaption();
}

void RipolaWindow::Started() {
  // The texts are in place once the window is shown: each control gets a letter of its own,
  // apart from the menus'.
  window::AssignMnemonics(this);
  // The options are copied, changed in one field and set again, so the other fields keep the
  // values the engine had.
  auto options = Sdk().Options();
  options.CacheSize = kCacheBytes;
  Sdk().SetOptions(options);
  LoadDisc();
}

// Points the engine at the drive shown in the panel. It is called before a disc is read and again
// before a rip, because the calls to the engine name the read device and not the drive. Without a
// chosen drive or an active engine nothing changes.
void RipolaWindow::UseChosenDrive() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  UseDrive(Sdk(), slot);
}

// Starts by clearing the list and switching the commands off, so that a missing drive, an empty
// one or a disc without audio leaves an empty window. The commands come back at the end, as far as
// the disc allows.
void RipolaWindow::LoadDisc() {
  audioLoaded_ = false;
  // Emptied before the rows are removed: a change of selection on the way runs ShowSelection,
  // whose index check then skips a row that no longer has a track.
  disc_ = {};
  tracks_->removeRows(0, tracks_->rowCount());
  status_->clear();
  extract_->setEnabled(false);
  for (QToolButton* button : {extractAll_, image_}) button->setEnabled(false);
  for (QAction* action : {actions_.extractAll, actions_.image}) action->setEnabled(false);
  // ReadDisc and ReadDiscTracks both ask the engine about its current device, so the drive has to
  // be set first.
  UseChosenDrive();
  if (Drives().DriveSlot() > 0 && Sdk().Active()) {
    const recorder::DiscState state = ReadDisc();
    if (!state.noDisc && HoldsAudio(state.medium.ExtendedMediumType)) {
      recorder::RunWithWaitForm(this, loading_, [this] { disc_ = ReadDiscTracks(Sdk()); });
      // Depends on the type of the disc, not on the tracks read: with an empty list the image
      // command is still on, while extracting the whole list also needs a row.
      audioLoaded_ = true;
      Sdk().SetReadSpeed(settings_.lowestSpeed ? 1 : -1);
    }
  }
  const QLocale locale;
  const QIcon trackIcon = recorder::DiscIcon(recorder::DiscPicture::AudioTrack);
  // The desktop's name of a track's file type, where it knows one.
  const QString type = compilation::FileTypes().TypeNameOr(QStringLiteral("track.cda"), trackType_);
  for (size_t i = 0; i < disc_.tracks.size(); ++i) {
    const DiscTrack& track = disc_.tracks[i];
    auto* name = new QStandardItem(trackIcon, track.Caption(settings_.tagsAsName));
    // The index into disc_.tracks travels with the item, so it still fits after the list has been
    // sorted.
    name->setData(static_cast<int>(i), kTrackRole);
    // The size is the uncompressed one: 20,000 sectors of 2352 bytes are shown as 47,040,000, with
    // the separators of the user's locale.
    auto* size = new QStandardItem(locale.toString(static_cast<qlonglong>(track.Bytes())));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tracks_->appendRow(
        {name, size, new QStandardItem(type), new QStandardItem(QStringLiteral("-"))});
  }
  image_->setEnabled(audioLoaded_);
  actions_.image->setEnabled(audioLoaded_);
  actions_.extractAll->setEnabled(audioLoaded_ && tracks_->rowCount() > 0);
  extractAll_->setEnabled(actions_.extractAll->isEnabled());
  actions_.selectAll->setEnabled(tracks_->rowCount() > 0);
  // Called directly, because adding rows changes no selection and so sends no signal; without it
  // the status line would stay empty.
  ShowSelection();
  emit DiscLoaded();
}

// Changes the text of the items in place, which keeps the order of the rows and the selection. The
// track comes from the stored index, as a row's number no longer tells it once the list is sorted.
void RipolaWindow::Recaption() {
  for (int row = 0; row < tracks_->rowCount(); ++row) {
    QStandardItem* item = tracks_->item(row, 0);
    const auto index = static_cast<size_t>(item->data(kTrackRole).toInt());
    if (index < disc_.tracks.size()) {
      item->setText(disc_.tracks[index].Caption(settings_.tagsAsName));
    }
  }
}

// Sets the status line and the Extract command from the selection. With nothing selected the line
// counts the tracks of the list, as in "Tracks: 12"; otherwise it gives the total size and the
// number of the selected ones.
void RipolaWindow::ShowSelection() {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  // The keys follow the selection as the button does, whatever a menu showed when it opened.
  extract_->setEnabled(!rows.isEmpty());
  actions_.extract->setEnabled(!rows.isEmpty());
  if (rows.isEmpty()) {
    status_->setText(tracks_->rowCount() > 0 ? QLatin1Char(' ') + tracksWord_ + QLatin1Char(' ') +
                                                   QString::number(tracks_->rowCount())
                                             : QString());
    return;
  }
  int64_t bytes = 0;
  for (const QModelIndex& row : rows) {
    // The rows selected are given by their first column, the one whose items hold the index.
    const auto index = static_cast<size_t>(row.data(kTrackRole).toInt());
    if (index < disc_.tracks.size()) bytes += disc_.tracks[index].Bytes();
  }
  status_->setText(QLatin1Char(' ') + selectedWord_ + QLatin1Char(' ') +
                   SizeText(bytes, sizeWords_) + QStringLiteral(" (") + tracksWord_ +
                   QLatin1Char(' ') + QString::number(rows.size()) + QLatin1Char(')'));
}

// The clicked header settles the column and the direction in sort_, which the comparison then uses
// with the name and the size in bytes; the formatted size would not sort by its value.
void RipolaWindow::SortByHeader(int column) {
  sort_.Click(column);
  view_->header()->setSortIndicator(column,
                                    sort_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  const auto bytes = [this](const QList<QStandardItem*>& row) {
    const auto index = static_cast<size_t>(row.first()->data(kTrackRole).toInt());
    return index < disc_.tracks.size() ? disc_.tracks[index].Bytes() : 0;
  };
  // The rows are taken out of the model, sorted and put back. Taking one out hands over its items,
  // so they must all be appended again, and it also drops the selection.
  std::vector<QList<QStandardItem*>> rows;
  while (tracks_->rowCount() > 0) rows.push_back(tracks_->takeRow(0));
  // Stable, so rows that compare as equal keep the order they had.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return sort_.Compare(a.first()->text(), bytes(a), b.first()->text(), bytes(b)) < 0;
  });
  for (auto& row : rows) tracks_->appendRow(row);
}

void RipolaWindow::ExtractSelected() {
  // With nothing selected the folder is not asked for.
  if (view_->selectionModel()->selectedRows().isEmpty()) return;
  Extract(false);
}

void RipolaWindow::ExtractAll() {
  if (!audioLoaded_) return;
  Extract(true);
}

// Collects the rows of the list, or just the selected ones, and starts a rip into the chosen
// folder. Data tracks are passed on like the others, as GrabRun reports and skips them itself.
void RipolaWindow::Extract(bool all) {
  // A picker that was cancelled extracts nothing, whatever folder was chosen before.
  const QString folder = folderPicker_(lastFolder_);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  // Remembered as the place where the next folder or image dialog opens.
  lastFolder_ = folder;
  std::vector<GrabRun::Item> items;
  // In the list's order, which may be sorted.
  for (int row = 0; row < tracks_->rowCount(); ++row) {
    const QModelIndex index = tracks_->index(row, 0);
    // Leaves out the unselected rows, unless the whole list was asked for.
    if (!all && !view_->selectionModel()->isRowSelected(row, {})) continue;
    const auto track = static_cast<size_t>(index.data(kTrackRole).toInt());
    // The caption is taken from the row, so the file is named after what the list shows.
    if (track < disc_.tracks.size())
      items.push_back({disc_.tracks[track], index.data().toString()});
  }
  // The button's text serves as the title of the rip's window, without the "&" that marks its
  // letter.
  Run([&](GrabRun& run) { return run.StartTracks(folder, items, settings_, disc_); },
      QString(extract_->text()).remove(QLatin1Char('&')));
}

// The chosen name is first turned into the path of the BIN file, and the cue sheet's path is
// derived from that. Both are then checked, so a sheet left from an earlier rip is also asked
// about before it is replaced.
void RipolaWindow::SaveImage() {
  if (!audioLoaded_) return;
  const QString chosen = imagePicker_(lastFolder_);
  if (chosen.isEmpty()) return;
  const QString path = recorder::BinImagePath(chosen);
  const QStringList taken = recorder::ExistingFiles({path, recorder::CueSheetBeside(path)});
  if (!taken.isEmpty() && !question_(overwrite_.arg(taken.join(QStringLiteral(", "))))) return;
  Run([&](GrabRun& run) { return run.StartImage(path, disc_, settings_.cueCdText); }, imageTitle_);
}

// Carries one rip from start to end and returns when it is over and its window is closed. The run
// is declared before the window that refers to it and is therefore destroyed after it. The
// functions connected below use local variables by reference, which works because the connections
// end with the run.
void RipolaWindow::Run(const std::function<bool(GrabRun&)>& start, const QString& title) {
  UseChosenDrive();
  GrabRun run(Sdk());
  run.SetWords(words_);
  lastLines_.clear();
  // The lines are kept here as well, for the last run only, since its window goes away with them.
  connect(&run, &GrabRun::Line, this,
          [this](const QString& text, framework::LogKind) { lastLines_ << text; });
  // Made before the start, so that it receives the lines and the end of a run that fails at once.
  GrabWindow window(run, title, cancel_, Words().close, this);
  bool ended = false;
  // The taskbar button shows the whole run's share done; a failed run leaves it in the error
  // state where it stopped.
  auto& desktop = Context().Session();
  int percent = 0;
  connect(&run, &GrabRun::ItemStarted, this, [&desktop, &percent](int position, int count) {
    // The third of four items begins at position 2, with 200 of 400 done, so the taskbar shows 50.
    percent = RipProgress::At(position, count, 0).Percent();
    desktop.SetTaskbarProgress(framework::TaskbarStyle::Normal, percent);
  });
  connect(&run, &GrabRun::Progress, this, [&desktop, &percent](const RipProgress& progress) {
    // Kept outside the function because Ended brings no percentage, and the error state needs the
    // last one.
    percent = progress.Percent();
    desktop.SetTaskbarProgress(framework::TaskbarStyle::Normal, percent);
  });
  connect(&run, &GrabRun::Ended, this, [this, &ended, &desktop, &percent](bool succeeded) {
    ended = true;
    lastSucceeded_ = succeeded;
    if (succeeded) {
      desktop.SetTaskbarProgress(framework::TaskbarStyle::None, 0);
    } else {
      desktop.SetTaskbarProgress(framework::TaskbarStyle::Error, percent);
    }
    emit RunEnded(succeeded);
  });
  // Reset first, so that a start that is refused does not leave the success of the run before.
  lastSucceeded_ = false;
  if (!start(run)) return;
  if (runHook_) runHook_(run);
  // A rip that ended at once shows its window only when it failed, with the lines that say why.
  if (!ended || !lastSucceeded_) window.exec();
}

// A cancelled dialog changes nothing. Accepted settings first go into the window and the captions,
// then into the shared settings.
void RipolaWindow::ShowOptions() {
  OptionsDialog dialog(settings_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  SetSettings(dialog.Edited());
  settings_.Save(Context().SharedSettings());
}

void RipolaWindow::LanguageTables() {
  // Made once and kept. It has two owners, this window as its parent and the smart pointer, which
  // deletes it first.
  if (!textOptions_) textOptions_ = std::make_unique<OptionsDialog>(settings_, this);
}

// The drive is unlocked first, since a locked one does not open its tray. Reading again afterwards
// empties the list of the disc that has gone.
void RipolaWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
  LoadDisc();
}

// Stores the widths under the keys Column1 to Column4, which the constructor reads back. This
// comes before the base class handles the event, so they are written whether or not the window is
// then allowed to close.
void RipolaWindow::closeEvent(QCloseEvent* event) {
  auto& settings = Context().SharedSettings();
  for (int i = 0; i < kColumns; ++i) {
    settings.SetInteger(kSection, QStringLiteral("Column%1").arg(i + 1), view_->columnWidth(i));
  }
  DiscToolWindow::closeEvent(event);
}

}  // namespace ripola
