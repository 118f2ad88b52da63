/*
 * Shows the host's folders in a browser window and hands the chosen paths on through the
 * AddRequested signal, leaving the window open for more. One file model feeds both an icon view
 * and a details view, which share a single selection and the same root index, so switching views
 * loses nothing. SetFolder is where the folder changes, whether by the path edit, the up button or
 * an opened entry. A BrowserSetup decides the caption, the filters and the settings sections; the
 * constructor restores the layout from those sections and done() writes it back.
 */
#include "compilation/add_files_dialog.h"
#include "compilation/frame_icons.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "compilation/folder_list_model.h"
#include "compilation/frame_widgets.h"
#include "framework/settings.h"

namespace compilation {
namespace {

// Where the browsers of the compilation kinds keep their view and size.
const QString kDataSection = QStringLiteral("Quillmere - Data");

// The host folder as the compilation list shows its own entries: the same pictures and type
// names, sizes in bytes grouped as there, and the same form of date.
class HostFolderModel : public QFileSystemModel {
 public:
  using QFileSystemModel::QFileSystemModel;

  // Both views draw through this one function. It replaces what is shown in the size, type and
  // date columns, the picture of the name and the alignment of sizes; any other request goes to
  // the base model.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int column = index.column();
    if (role == Qt::DecorationRole && column == FolderListModel::kName) {
      return types_.Icon(fileInfo(index).fileName(), isDir(index));
    }
    if (role == Qt::TextAlignmentRole && column == FolderListModel::kSize) {
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return QFileSystemModel::data(index, role);
    switch (column) {
      case FolderListModel::kSize:
        // A folder has no size of its own to show, so its cell stays empty.
        return isDir(index) ? QString() : FolderListModel::Bytes(size(index));
      case FolderListModel::kType:
        return types_.TypeName(fileInfo(index).fileName(), isDir(index));
      case FolderListModel::kModified:
        return FolderListModel::DisplayDate(lastModified(index));
    }
    // What is left here is the display text of the remaining columns, the name among them.
    return QFileSystemModel::data(index, role);
  }

  // The column titles of the compilation list.
  void SetHeader(int column, const QString& title) {
    // The column indexes the array without a check, so it must lie from 0 to kColumns - 1. The
    // signal makes a header that is already on screen take the new title.
    headers_[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FolderListModel::kColumns) {
      return headers_[section];
    }
    return QFileSystemModel::headerData(section, orientation, role);
  }

 private:
  // Mutable because data() is const but has to call on this member as a changeable object.
  mutable FileTypes types_;
  QString headers_[FolderListModel::kColumns];  // set from the window's texts
};

}  // namespace

// Makes one filter for each format and, in front of them, one that holds the patterns of all.
// {{"avi"}, {"mpg"}} gives three: a nameless one with "*.avi" and "*.mpg", then " - AVI" and " -
// MPG". A format is named after its first extension, so no inner list may be empty.
std::vector<BrowserSetup::Filter> FormatFilters(
    std::initializer_list<std::initializer_list<const char*>> formats) {
  // The joint filter exists from the start, nameless; the dialog's text table names its row in the
  // box.
  std::vector<BrowserSetup::Filter> filters(1);
  for (const auto& extensions : formats) {
    BrowserSetup::Filter filter;
    filter.name = QStringLiteral(" - ") + QString::fromLatin1(*extensions.begin()).toUpper();
    for (const char* extension : extensions) {
      filter.patterns << QStringLiteral("*.") + QString::fromLatin1(extension);
    }
    // The patterns are copied to the joint filter before the next line moves the filter away.
    filters.front().patterns << filter.patterns;
    filters.push_back(std::move(filter));
  }
  return filters;
}

// Every kind shares the layout section, while the place section differs by kind. Blu-ray and data
// kinds get no filters, and the dialog takes an empty filter list as the sign to hide the filter
// box.
BrowserSetup BrowserSetupFor(Kind kind) {
  BrowserSetup setup;
  setup.layoutSection = kDataSection;
  setup.caption = {QStringLiteral("v3.0"), QStringLiteral("AddFiles"), QStringLiteral("Add files")};
  switch (kind) {
    case Kind::Mp3:
      setup.placeSection = QStringLiteral("Quillmere - MP3");
      setup.filters = FormatFilters(
          {{"wav"}, {"mp3"}, {"ogg"}, {"wma"}, {"flac"}, {"m4a"}, {"aac"}, {"ac3"}, {"ape"}});
      setup.allFormats = {QStringLiteral("v16.0"), QStringLiteral("AudioFormats"),
                          QStringLiteral("All audio formats")};
      break;
    case Kind::DvdVideo:
      setup.placeSection = QStringLiteral("Quillmere - DVDVideo");
      setup.filters =
          FormatFilters({{"avi"}, {"mpg"}, {"mov"}, {"mp4"}, {"wmv"}, {"mkv"}, {"vob"}});
      setup.allFormats = {QStringLiteral("v16.0"), QStringLiteral("VideoFormats"),
                          QStringLiteral("All video formats")};
      break;
    case Kind::Bdmv:
      setup.placeSection = QStringLiteral("Quillmere - BDMV");
      break;
    case Kind::Data:
      setup.placeSection = kDataSection;
      break;
  }
  return setup;
}

AddFilesDialog::AddFilesDialog(framework::Settings& settings, Kind kind, QWidget* parent)
    : AddFilesDialog(settings, BrowserSetupFor(kind), parent) {}

// The order matters: widgets are made and filled first, then connected, then given their texts,
// and the stored layout comes last because it works through the finished views and boxes.
AddFilesDialog::AddFilesDialog(framework::Settings& settings, BrowserSetup setup, QWidget* parent)
    : QDialog(parent), settings_(settings), setup_(std::move(setup)) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);
  setMinimumSize(320, 240);
  files_ = new HostFolderModel(this);
  // Folders are listed whatever the filter, so that one can go into them.
  files_->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden |
                    QDir::System);
  // Files that do not match the filter disappear instead of being listed greyed out.
  files_->setNameFilterDisables(false);
  files_->setReadOnly(true);
  // This does not choose the folder on show; the views' root index does that, in SetFolder.
  files_->setRootPath(QDir::rootPath());

  path_ = new QLineEdit(this);
  auto* completer = new QCompleter(this);
  // The completion has a model of its own, limited to folders, so that neither files nor the name
  // filter of the views reach it. The completer owns it.
  auto* folders = new QFileSystemModel(completer);
  folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  folders->setRootPath(QDir::rootPath());
  completer->setModel(folders);
  path_->setCompleter(completer);
  up_ = new QToolButton(this);
  up_->setIcon(FrameIcon("up"));
  up_->setAutoRaise(true);

  icons_ = new QListView(this);
  details_ = new QTreeView(this);
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(details_)}) {
    view->setModel(files_);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // selectedRows() counts a row only when all its columns are selected. Selecting whole rows
    // makes a choice in the icon view, which shows one column, count as well.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(false);
  }
  // Must follow setModel, which gives each view a new selection model. From here on both views
  // hold one selection, and the rest of the code asks details_ for it whichever view is shown.
  icons_->setSelectionModel(details_->selectionModel());
  icons_->setUniformItemSizes(true);
  icons_->setResizeMode(QListView::Adjust);
  details_->setRootIsDecorated(false);
  // A folder is entered through Open, not unfolded in place, so the list stays one level deep.
  details_->setItemsExpandable(false);
  details_->setUniformRowHeights(true);
  details_->setSortingEnabled(true);
  // The tree view sorts the shared model itself, so the icon view follows the same order.
  details_->sortByColumn(0, Qt::AscendingOrder);
  SizeFileColumns(*details_->header(), fontMetrics().averageCharWidth() * 36);
  views_ = new QStackedWidget(this);
  views_->addWidget(icons_);
  views_->addWidget(details_);

  view_ = new QComboBox(this);
  // The rows stand in the order of kIcons, kList and kDetails, because the row number serves as
  // the view number, also in the settings. The text table replaces these names.
  view_->addItems({QStringLiteral("Icons"), QStringLiteral("List"), QStringLiteral("Details")});
  view_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  filter_ = new QComboBox(this);
  filter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  add_ = new QPushButton(this);
  // SelectionChanged enables the button once something is selected.
  add_->setEnabled(false);
  close_ = new QPushButton(this);
  // Enter belongs to the list (adds what is chosen, opens a folder) and to the path (goes
  // there), never to a button behind them.
  add_->setAutoDefault(false);
  close_->setAutoDefault(false);
  auto* viewLabel = new QLabel(this);
  viewLabel->setBuddy(view_);
  auto* filterLabel = new QLabel(this);
  filterLabel->setBuddy(filter_);

  // Filled before the box is connected: the first item added becomes current, and that change
  // should not reach SetFilter yet.
  for (const BrowserSetup::Filter& filter : setup_.filters) filter_->addItem(filter.name);
  filter_->setVisible(!setup_.filters.empty());
  filterLabel->setVisible(!setup_.filters.empty());

  auto* top = new QHBoxLayout;
  top->addWidget(up_);
  top->addWidget(path_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(viewLabel);
  bottom->addWidget(view_);
  bottom->addWidget(filterLabel);
  bottom->addWidget(filter_, 1);
  bottom->addStretch();
  bottom->addWidget(add_);
  bottom->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(views_, 1);
  layout->addLayout(bottom);
  setTabOrder(path_, views_);
  setTabOrder(views_, view_);
  setTabOrder(view_, filter_);
  setTabOrder(filter_, add_);
  setTabOrder(add_, close_);

  connect(up_, &QToolButton::clicked, this, [this] {
    QDir folder(Folder());
    // At the root cdUp() fails and the folder stays as it is.
    if (folder.cdUp()) SetFolder(folder.absolutePath());
  });
  connect(path_, &QLineEdit::returnPressed, this, [this] { SetFolder(path_->text()); });
  connect(icons_, &QAbstractItemView::activated, this, &AddFilesDialog::Open);
  connect(details_, &QAbstractItemView::activated, this, &AddFilesDialog::Open);
  // One connection serves both views, since they share this selection model.
  connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &AddFilesDialog::SelectionChanged);
  connect(view_, &QComboBox::currentIndexChanged, this, &AddFilesDialog::SetView);
  connect(filter_, &QComboBox::currentIndexChanged, this, &AddFilesDialog::SetFilter);
  connect(add_, &QPushButton::clicked, this, &AddFilesDialog::AddSelected);
  // reject() leads to done(), so closing saves the layout too.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  // Makes a setter for a widget's text. The inner function holds a copy of the pointer, so it
  // stays usable after the constructor has returned.
  const auto set = [](auto* widget) { return [widget](const QString& t) { widget->setText(t); }; };
  AddColumnTitles(texts_, [this](int column, const QString& title) {
    // The cast holds because files_ was created above as a HostFolderModel and is not replaced.
    static_cast<HostFolderModel*>(files_)->SetHeader(column, title);
  });
  texts_
      .Add(setup_.caption.section, setup_.caption.key, setup_.caption.english,
           [this](const QString& t) { setWindowTitle(t); })
      .Add("Buttons", "Add", "&Add", set(add_))
      .Add("Buttons", "Close", "&Close", set(close_))
      .Add("Compilation", "View", "&View:", set(viewLabel))
      .Add("Compilation", "Filter", "&Show:", set(filterLabel))
      .Add("Compilation", "Up", "Up one folder", [this](const QString& t) { up_->setToolTip(t); })
      .Add("Strings", "Icons", "Icons", [this](const QString& t) { view_->setItemText(kIcons, t); })
      .Add("Strings", "List", "List", [this](const QString& t) { view_->setItemText(kList, t); })
      .Add("Strings", "Details", "Details",
           [this](const QString& t) { view_->setItemText(kDetails, t); });
  // Without filters the box has no row 0 to name.
  if (!setup_.filters.empty()) {
    texts_.Add(setup_.allFormats.section, setup_.allFormats.key, setup_.allFormats.english,
               [this](const QString& t) { filter_->setItemText(0, t); });
  }
  // Applied before the widths are measured below, so that the measuring sees the names in use.
  texts_.Apply();
  // Room for the longest view name beside the arrow, also where a theme frames the list and
  // its size hint leaves the arrow out.
  int longest = 0;
  for (int i = 0; i < view_->count(); ++i) {
    longest = std::max(longest, view_->fontMetrics().horizontalAdvance(view_->itemText(i)));
  }
  // The scroll bar's width stands for the arrow, and four average characters give the margin.
  view_->setMinimumWidth(longest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                         view_->fontMetrics().averageCharWidth() * 4);

  // The stored layout; a folder that no longer exists gives the home folder.
  const QString& layoutSection = setup_.layoutSection;
  const QString& section = setup_.placeSection;
  resize(800, 600);
  // Width and height are restored each on its own; one that is missing keeps its default from the
  // 800 by 600 above.
  if (settings_.Find(layoutSection, QStringLiteral("Width"))) {
    resize(settings_.Integer(layoutSection, QStringLiteral("Width"), 800), height());
  }
  if (settings_.Find(layoutSection, QStringLiteral("Height"))) {
    resize(width(), settings_.Integer(layoutSection, QStringLiteral("Height"), 600));
  }
  const int view = settings_.Integer(layoutSection, QStringLiteral("View"), kDetails);
  // A stored number outside the known views gives the details.
  view_->setCurrentIndex(view >= kIcons && view <= kDetails ? view : kDetails);
  // setCurrentIndex signals only a change, and the first row is current already since the box was
  // filled. The direct call sets the view in that case too.
  SetView(view_->currentIndex());
  if (!setup_.filters.empty()) {
    const int filter = settings_.Integer(section, QStringLiteral("Filter"), 0);
    // A stored row the box does not have falls back to row 0, all formats. SetFilter is then
    // called directly for the same reason as SetView above.
    filter_->setCurrentIndex(filter >= 0 && filter < filter_->count() ? filter : 0);
    SetFilter(filter_->currentIndex());
  }
  const QString folder = settings_.Text(section, QStringLiteral("Path"));
  SetFolder(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath());
}

AddFilesDialog::~AddFilesDialog() = default;

// The details view's root index is the one record of the current folder, read here even while the
// icons are shown. The path edit may hold text that has not been entered yet.
QString AddFilesDialog::Folder() const { return files_->filePath(details_->rootIndex()); }

// Takes any text the user typed. What is not an existing folder changes nothing but the path edit,
// which goes back to the current folder.
void AddFilesDialog::SetFolder(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir()) {
    path_->setText(Folder());
    return;
  }
  const QModelIndex root = files_->index(info.absoluteFilePath());
  // Entries of the former folder must not stay selected: they would be out of sight and still be
  // added.
  details_->selectionModel()->clear();
  details_->setRootIndex(root);
  icons_->setRootIndex(root);
  path_->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
  // The disabled button also stops the Backspace key, which works by clicking it.
  up_->setEnabled(!info.isRoot());
  SelectionChanged();
}

// Icons and list are one widget in two modes; the details have their own.
void AddFilesDialog::SetView(int view) {
  if (view < kIcons || view > kDetails) return;
  if (view == kDetails) {
    views_->setCurrentWidget(details_);
  } else {
    icons_->setViewMode(view == kIcons ? QListView::IconMode : QListView::ListMode);
    // Icons fill rows from left to right; the list fills columns from top to bottom. Wrapping
    // starts the next row or column.
    icons_->setFlow(view == kIcons ? QListView::LeftToRight : QListView::TopToBottom);
    icons_->setWrapping(true);
    views_->setCurrentWidget(icons_);
  }
}

int AddFilesDialog::CurrentView() const { return view_->currentIndex(); }

void AddFilesDialog::SetFilter(int index) {
  // A box without a current row gives -1, which is ignored like any other row without a filter.
  if (index < 0 || index >= static_cast<int>(setup_.filters.size())) return;
  files_->setNameFilters(setup_.filters[index].patterns);
}

bool AddFilesDialog::FilterShown() const { return !setup_.filters.empty(); }
QStringList AddFilesDialog::FilterPatterns() const { return files_->nameFilters(); }

QAbstractItemView* AddFilesDialog::Shown() const {
  return views_->currentWidget() == details_ ? static_cast<QAbstractItemView*>(details_) : icons_;
}

// Activating a folder enters it. Activating a file adds the whole selection, not just the file
// under the cursor.
void AddFilesDialog::Open(const QModelIndex& index) {
  if (files_->isDir(index)) {
    SetFolder(files_->filePath(index));
  } else {
    AddSelected();
  }
}

void AddFilesDialog::SelectionChanged() {
  add_->setEnabled(!details_->selectionModel()->selectedRows().isEmpty());
}

// Replaces the selection by the named entries of the current folder; names the model does not find
// are passed over.
void AddFilesDialog::SelectNames(const QStringList& names) {
  QItemSelection selection;
  for (const QString& name : names) {
    const QModelIndex index = files_->index(QDir(Folder()).filePath(name));
    // The range runs from the first to the last column, since a row selected in part would be
    // missing from selectedRows().
    if (index.isValid()) selection.select(index, index.siblingAtColumn(files_->columnCount() - 1));
  }
  details_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QStringList AddFilesDialog::SelectedPaths() const {
  QStringList paths;
  // There is one index for each selected row, so a path comes once however many columns are
  // selected.
  for (const QModelIndex& index : details_->selectionModel()->selectedRows()) {
    paths << files_->filePath(index);
  }
  return paths;
}

void AddFilesDialog::AddSelected() {
  const QStringList paths = SelectedPaths();
  // The check is needed although the button is disabled without a selection, because Open comes
  // here without the button.
  if (!paths.isEmpty()) emit AddRequested(paths);
}

// Sees the keys that the focused widget has left unhandled. While the path has the focus, both
// keys keep their meaning for editing text.
void AddFilesDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll) && !path_->hasFocus()) {
    Shown()->selectAll();
    return;
  }
  if (event->key() == Qt::Key_Backspace && !path_->hasFocus()) {
    // click() does nothing on a disabled button, so Backspace has no effect at the root.
    up_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// View and size go to the section the kinds share, folder and filter to the kind's own.
void AddFilesDialog::SaveSettings() {
  const QString& layoutSection = setup_.layoutSection;
  const QString& section = setup_.placeSection;
  settings_.SetInteger(layoutSection, QStringLiteral("View"), view_->currentIndex());
  settings_.SetInteger(layoutSection, QStringLiteral("Width"), width());
  settings_.SetInteger(layoutSection, QStringLiteral("Height"), height());
  settings_.SetText(section, QStringLiteral("Path"), Folder());
  // A box without rows would store -1, so kinds without filters write no number.
  if (!setup_.filters.empty())
    settings_.SetInteger(section, QStringLiteral("Filter"), filter_->currentIndex());
  settings_.Save();
}

// accept() and reject() both end here, so the layout is saved however the dialog is closed.
void AddFilesDialog::done(int result) {
  SaveSettings();
  QDialog::done(result);
}

}  // namespace compilation
