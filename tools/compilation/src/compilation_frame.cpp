/*
 * Shows a disc compilation as a browsable folder list with its disc name, size and fill gauge, and
 * carries out the commands that change it. The frame owns the tree, while the list model works
 * with pointers to its entries, so the model must hear of removals first and move to a new tree
 * before the old one goes. An edit takes the selection or some host paths, asks through prompts_,
 * changes the tree, refreshes the list and emits CompilationChanged. Replacing the whole tree goes
 * through ReplaceTree, which emits CompilationReset instead. Reading and scanning finish before
 * the tree is touched, so a failed or cancelled one leaves the compilation as it was.
 */
#include "compilation/compilation_frame.h"

#include <functional>
#include "compilation/frame_icons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "compilation/add_files_dialog.h"
#include "compilation/adding.h"
#include "compilation/compilation_document.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_widgets.h"
#include "compilation/properties_dialog.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "playlist/playlist_files.h"

namespace compilation {
namespace {

// Disc path of the root folder. ReplaceTree puts it into the path box first, so item 0 there stays
// the root.
const QString kRootPath = QStringLiteral("\\");
// Stands in for the disc colour on the wheel while the contents do not fit; discColor_ keeps the
// chosen one.
constexpr QColor kOverfullColor{220, 73, 63};
constexpr int kNameWidth = 360;

QString Suite() { return QString::fromLatin1(framework::kSuiteName); }

}  // namespace

void Prompts::Warn(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, Suite(), text);
}

// With forAll the box has four buttons and No as its default, so Enter alone does not agree to a
// whole series. Without it the box offers Yes, No and Cancel, with Yes as the default.
Prompts::Answer Prompts::Ask(QWidget* parent, const QString& text, bool forAll) {
  const auto buttons =
      forAll ? QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll
             : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  switch (QMessageBox::question(parent, Suite(), text, buttons,
                                forAll ? QMessageBox::No : QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::YesToAll:
      return Answer::YesToAll;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::NoToAll:
      return Answer::NoToAll;
    // A result without a case of its own takes the mildest answer of the set: No where there is no
    // Cancel button, Cancel otherwise.
    default:
      return forAll ? Answer::No : Answer::Cancel;
  }
}

// Anything but an explicit Yes counts as a refusal, closing the box included.
bool Prompts::Confirm(QWidget* parent, const QString& text) {
  return QMessageBox::warning(parent, Suite(), text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) == QMessageBox::Yes;
}

// Returns nullopt when cancelled. An accepted but empty edit comes back as an empty string, which
// NameAllowed later turns down without a message.
std::optional<QString> Prompts::AskName(QWidget* parent, const QString& caption,
                                        const QString& label, const QString& start) {
  QInputDialog prompt(parent);
  SetUpNamePrompt(prompt, caption, label, start);
  if (prompt.exec() != QDialog::Accepted) return std::nullopt;
  return prompt.textValue();
}

void Prompts::SetUpNamePrompt(QInputDialog& prompt, const QString& caption, const QString& label,
                              const QString& start) {
  prompt.setWindowTitle(caption);
  prompt.setLabelText(label);
  prompt.setTextValue(start);
  // The prompt keeps to its contents' size: the room goes to its edit.
  if (auto* edit = prompt.findChild<QLineEdit*>()) {
    // With an average character 7 pixels wide, the edit gets at least 336 pixels.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 48);
  }
}

QString Prompts::OpenFile(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

// Uses a dialog object because the default suffix has to be set on it and kept in step with the
// filter. An empty result means that the user cancelled.
QString Prompts::SaveFile(QWidget* parent, const QString& caption, const QString& filter) {
  QFileDialog dialog(parent, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension takes the one of the chosen filter's first pattern,
  // "(*.iso)".
  static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
  // For "(*.vxfl)" the capture is "vxfl", so a typed "mix" comes back as "mix.vxfl". A filter
  // without such a pattern gives an empty capture, and no suffix is added.
  dialog.setDefaultSuffix(pattern.match(filter).captured(1));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& chosen) {
                     // Follows the user to another filter; otherwise the name would still get the
                     // suffix of the first one.
                     dialog.setDefaultSuffix(pattern.match(chosen).captured(1));
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

int Prompts::Exec(QDialog& dialog) { return dialog.exec(); }

// The steps depend on each other: the model needs the tree, the actions connect to the buttons of
// the layout, and the texts go into both. NewCompilation comes last because it shows a folder and
// the sizes, which needs all the widgets and the unit words.
CompilationFrame::CompilationFrame(framework::ToolContext& context, Kind kind, QWidget* parent)
    : QWidget(parent),
      context_(context),
      kind_(kind),
      tree_(std::make_unique<CompilationTree>()),
      prompts_(std::make_unique<Prompts>()),
      discColor_(1, 166, 171) {
  model_ = new FolderListModel(*tree_, this);
  BuildLayout();
  BuildActions();
  BuildTexts();
  // Also gives the disc size list its items, which a text callback adds.
  texts_.Apply();
  NewCompilation();
}

CompilationFrame::~CompilationFrame() = default;

// Takes ownership and drops the earlier object. The frame calls through prompts_ without checking
// it, so it must not be null.
void CompilationFrame::SetPrompts(std::unique_ptr<Prompts> prompts) {
  prompts_ = std::move(prompts);
}

// Creates the widgets first, then arranges them, and connects the signals last, since the slots
// reach for nearly every widget made here.
void CompilationFrame::BuildLayout() {
  const auto tool = [this](const char* icon) {
    auto* button = new QToolButton(this);
    button->setIcon(FrameIcon(icon));
    button->setAutoRaise(true);
    return button;
  };
  parentButton_ = tool("up");
  addButton_ = tool("add");
  addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  newFolderButton_ = tool("new_folder");
  removeButton_ = tool("remove");
  propertiesButton_ = tool("properties");
  pasteButton_ = tool("paste");
  pathList_ = new QComboBox(this);
  pathList_->setEditable(false);
  // The width follows the minimum length of 24 characters, not the longest path, so visiting a
  // deep folder does not widen the window.
  pathList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  pathList_->setMinimumContentsLength(24);

  list_ = new FileListView(this);
  list_->setModel(model_);
  SizeFileColumns(*list_->header(), kNameWidth);
  list_->header()->setSortIndicator(FolderListModel::kName, Qt::AscendingOrder);
  // The context menu is made from the actions that BuildActions adds to the list.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);

  // A child of the viewport rather than of the list, so it covers the area of the rows and leaves
  // the header free. PlaceNote sizes it, as no layout does.
  note_ = new QLabel(list_->viewport());
  note_->setAlignment(Qt::AlignCenter);
  note_->setCursor(Qt::PointingHandCursor);
  note_->setObjectName(QStringLiteral("compilationNote"));
  // Grey and underlined, as a link that reads on the light and the dark list alike.
  QFont noteFont = note_->font();
  noteFont.setUnderline(true);
  note_->setFont(noteFont);
  note_->setStyleSheet(QStringLiteral("color: #808080;"));
  list_->viewport()->installEventFilter(this);
  note_->installEventFilter(this);

  current_ = new QLabel(this);
  discName_ = new QLineEdit(this);
  discName_->setMaxLength(128);
  discSize_ = new QComboBox(this);
  fileSystem_ = new QComboBox(this);
  // Filled before currentIndexChanged is connected: the first item moves the index from -1 to 0,
  // and UpdateSizeDisplay would then run while wheel_ does not exist yet.
  for (const auto& fs : kFileSystems) fileSystem_->addItem(QString::fromLatin1(fs.text));
  wheel_ = new SizeWheel(this);
  total_ = new QLabel(this);
  free_ = new QLabel(this);
  discNameLabel_ = new QLabel(this);
  discSizeLabel_ = new QLabel(this);
  fileSystemLabel_ = new QLabel(this);
  discNameLabel_->setBuddy(discName_);
  discSizeLabel_->setBuddy(discSize_);
  fileSystemLabel_->setBuddy(fileSystem_);
  // Lets eventFilter hide and show the label together with this list.
  fileSystem_->installEventFilter(this);

  auto* top = new QHBoxLayout;
  top->addWidget(addButton_);
  top->addWidget(pasteButton_);
  top->addWidget(newFolderButton_);
  top->addWidget(removeButton_);
  top->addWidget(propertiesButton_);
  top->addSpacing(fontMetrics().averageCharWidth() * 2);
  top->addWidget(parentButton_);
  top->addWidget(pathList_, 1);

  auto* disc = new QGridLayout;
  disc->addWidget(discNameLabel_, 0, 0);
  disc->addWidget(discName_, 0, 1, 1, 3);
  disc->addWidget(discSizeLabel_, 1, 0);
  disc->addWidget(discSize_, 1, 1);
  disc->addWidget(fileSystemLabel_, 1, 2);
  disc->addWidget(fileSystem_, 1, 3);
  disc->addWidget(total_, 2, 0, 1, 4);
  disc->addWidget(free_, 3, 0, 1, 4);
  disc->setColumnStretch(1, 1);
  disc->setColumnStretch(3, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(disc, 1);
  bottom->addWidget(wheel_, 0, Qt::AlignVCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addWidget(current_);
  layout->addLayout(bottom);

  // Tab runs from the list down through the disc fields to the wheel and reaches the path box
  // last, although that stands above the list.
  setTabOrder(list_, discName_);
  setTabOrder(discName_, discSize_);
  setTabOrder(discSize_, fileSystem_);
  setTabOrder(fileSystem_, wheel_);
  setTabOrder(wheel_, pathList_);

  connect(list_, &FileListView::Opened, this, &CompilationFrame::OpenRow);
  connect(list_, &FileListView::ParentRequested, this, &CompilationFrame::GoToParent);
  connect(list_, &FileListView::RowsDropped, this, [this](int row) {
    // A drop on the ".." row means the parent of the current folder, which has no entry of its own
    // in the list. Another row is its own target, and a row without an entry moves nothing.
    Entry* target =
        row == 0 && model_->IsParentRow(0) ? CurrentFolder()->parent : model_->EntryAt(row);
    if (target) MoveEntries(SelectedEntries(), *target);
  });
  // The timer's lambda keeps its own copy of the paths, since the argument is gone when it fires.
  // With this as its context, it does not fire into a destroyed frame.
  connect(list_, &FileListView::FilesDropped, this, [this](const QStringList& paths) {
    // After the drop has returned to the file manager, which waits for it.
    QTimer::singleShot(100, this, [this, paths] { DropPaths(paths); });
  });
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CompilationFrame::HeaderClicked);
  // Has to follow setModel, which gives the list a new selection model; a connection made earlier
  // would stay with the old one.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CompilationFrame::SelectionChanged);
  // A model reset empties the selection without a selectionChanged signal, so the commands are
  // brought up to date from here.
  connect(model_, &QAbstractItemModel::modelReset, this, &CompilationFrame::SelectionChanged);
  connect(parentButton_, &QToolButton::clicked, this, &CompilationFrame::GoToParent);
  // Activated comes only from a choice by the user, so the setCurrentIndex in RememberPath does
  // not lead back into ChoosePath.
  connect(pathList_, &QComboBox::activated, this,
          [this](int index) { ChoosePath(pathList_->itemData(index).toString()); });
  connect(discName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The field changes both when the user types and when PrepareDiscLabel writes to it. If the
    // template expands to "Backup 5", that text equals lastExpanded_ and the template stays; if
    // the user then types "Music", "Music" becomes the template.
    if (text != lastExpanded_) labelTemplate_ = text;
  });
  connect(discSize_, &QComboBox::currentIndexChanged, this, &CompilationFrame::UpdateSizeDisplay);
  connect(fileSystem_, &QComboBox::currentIndexChanged, this, &CompilationFrame::UpdateSizeDisplay);
  connect(wheel_, &SizeWheel::Clicked, this, [this] {
    QColorDialog dialog(discColor_, this);
    if (prompts_->Exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) {
      SetDiscColor(dialog.selectedColor());
      // Emitted for a colour picked here, not by SetDiscColor, so a colour set from outside is not
      // reported back.
      emit DiscColorChanged(discColor_);
    }
  });
}

// Makes one QAction per command, shared by the buttons, the list's menu and the menus of
// AddToolMenus, so that a key, a text and a slot are set in one place.
void CompilationFrame::BuildActions() {
  const auto make = [this](QKeySequence key, Qt::ShortcutContext context, auto slot) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(context);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  // Keys that edit text elsewhere (Del, Ins, F2) act only in the list.
  constexpr auto kFrame = Qt::WidgetWithChildrenShortcut;
  // Such a shortcut works only while a widget that holds the action has the focus itself, which is
  // why these actions are added to the list and not to the frame.
  constexpr auto kList = Qt::WidgetShortcut;
  // The compilation's own commands work wherever the focus is in the window; a frame behind
  // another page of a shown window (the progress of a burn) takes none of them.
  constexpr auto kWindow = Qt::WindowShortcut;
  // Wraps a slot in a check of visibility. Behind another page the frame is hidden but its window
  // is not, and nothing runs; when the window is hidden as a whole, the command still runs.
  // std::invoke lets the wrapper take member functions and lambdas alike.
  const auto shown = [this](auto slot) {
    return [this, slot] {
      if (isVisible() || !window()->isVisible()) std::invoke(slot, this);
    };
  };
  actions_.add =
      make(QKeySequence(Qt::CTRL | Qt::Key_D), kWindow, shown(&CompilationFrame::ShowAddFiles));
  actions_.paste = make(QKeySequence::Paste, kFrame, &CompilationFrame::Paste);
  actions_.selectAll = make(QKeySequence::SelectAll, kFrame, &CompilationFrame::SelectAll);
  actions_.newFolder = make(QKeySequence(Qt::Key_Insert), kList, [this] { NewFolder(); });
  actions_.rename = make(QKeySequence(Qt::Key_F2), kList, &CompilationFrame::StartRename);
  actions_.remove = make(QKeySequence::Delete, kList, &CompilationFrame::RemoveSelected);
  actions_.properties = make(QKeySequence(Qt::Key_F4), kFrame, &CompilationFrame::ShowProperties);
  // QuerySave must agree first, because starting anew drops the current tree.
  actions_.newCompilation = make(QKeySequence::New, kWindow, shown([](CompilationFrame* frame) {
                                   if (frame->QuerySave()) frame->StartNewCompilation();
                                 }));
  actions_.open = make(QKeySequence::Open, kWindow, shown(&CompilationFrame::OpenCompilation));
  actions_.save = make(QKeySequence::Save, kWindow,
                       shown([](CompilationFrame* frame) { frame->SaveCompilationAs(); }));
  // New folder, rename and remove are left out because they belong to the list alone.
  for (QAction* action : {actions_.add, actions_.paste, actions_.selectAll, actions_.properties,
                          actions_.newCompilation, actions_.open, actions_.save}) {
    addAction(action);
  }
  // The list's own menu; its keys work while the list has the focus.
  const auto separator = [this] {
    auto* line = new QAction(this);
    line->setSeparator(true);
    return line;
  };
  for (QAction* action :
       {actions_.add, actions_.paste, separator(), actions_.newFolder, actions_.rename,
        actions_.remove, separator(), actions_.selectAll, separator(), actions_.properties}) {
    list_->addAction(action);
  }
  connect(addButton_, &QToolButton::clicked, actions_.add, &QAction::trigger);
  // Follows each change of the action's text, a new language included: "Add files..." in the menu
  // becomes "Add files" on the button.
  connect(actions_.add, &QAction::changed, this,
          [this] { addButton_->setText(actions_.add->text().remove(QStringLiteral("..."))); });
  connect(pasteButton_, &QToolButton::clicked, actions_.paste, &QAction::trigger);
  // Paste is offered while the clipboard holds file names, or text for the disc name.
  const auto clipboardChanged = [this] {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const bool files = !ClipboardPaths(mime).isEmpty();
    actions_.paste->setEnabled(files || (mime && mime->hasText()));
    // The button only triggers the action and is not bound to it, so its enabled state has to be
    // copied.
    pasteButton_->setEnabled(actions_.paste->isEnabled());
  };
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
  // The signal reports later changes only; this call sets the state for what the clipboard holds
  // already.
  clipboardChanged();
  connect(newFolderButton_, &QToolButton::clicked, actions_.newFolder, &QAction::trigger);
  connect(removeButton_, &QToolButton::clicked, actions_.remove, &QAction::trigger);
  connect(propertiesButton_, &QToolButton::clicked, actions_.properties, &QAction::trigger);
}

// Pairs each text with a callback that puts it where it is shown: on an action, a button's tip, a
// label, or into words_ and messages_. The constructor and the first showEvent both call Apply, so
// a callback must replace what it set before and not add to it.
void CompilationFrame::BuildTexts() {
  const auto text = [](QAction* action, QString suffix = {}) {
    return [action, suffix](const QString& t) { action->setText(t + suffix); };
  };
  // The same word can serve twice with different endings: "Add files" becomes "Add files..." on
  // the action and "Add files (Ctrl+D)" as the button's tip.
  const auto hint = [](QToolButton* button, QString suffix) {
    return [button, suffix](const QString& t) { button->setToolTip(t + suffix); };
  };
  // Keeps a reference to the field, so it may only be given fields that live as long as texts_,
  // such as those of words_.
  const auto word = [](QString& field) { return [&field](const QString& t) { field = t; }; };
  // The key is the one MessageText looks up and may differ from the key of the text itself:
  // "NewFolder" is stored as "NewFolderCaption".
  const auto message = [this](const char* key) {
    return [this, key](const QString& t) { messages_[QString::fromLatin1(key)] = t; };
  };
  const auto label = [](QLabel* target) {
    return [target](const QString& t) { target->setText(t); };
  };
  auto& t = texts_;
  AddColumnTitles(t,
                  [this](int column, const QString& title) { model_->SetHeader(column, title); });
  t.Add("v3.0", "AddFiles", "Add files", text(actions_.add, QStringLiteral("...")))
      .Add("v3.0", "AddFiles", "Add files", hint(addButton_, QStringLiteral(" (Ctrl+D)")))
      .Add("Menus", "Paste", "Paste", text(actions_.paste))
      .Add("Menus", "Paste", "Paste", hint(pasteButton_, QStringLiteral(" (Ctrl+V)")))
      .Add("Menus", "SelectAll", "Select all", text(actions_.selectAll))
      .Add("Captions", "NewFolder", "New folder", text(actions_.newFolder))
      .Add("v3.0", "MakeFolder", "Make folder", hint(newFolderButton_, QStringLiteral(" (Ins)")))
      .Add("Captions", "Rename", "Rename", text(actions_.rename))
      .Add("Buttons", "Remove", "Remove", text(actions_.remove))
      .Add("Buttons", "Remove", "Remove", hint(removeButton_, QStringLiteral(" (Del)")))
      .Add("v2.1.2", "Properties2", "Properties", text(actions_.properties))
      .Add("v2.1.2", "Properties2", "Properties", hint(propertiesButton_, QStringLiteral(" (F4)")))
      .Add("Menus", "NewCompilation", "New compilation", text(actions_.newCompilation))
      .Add("v2.2", "Load", "Load file list...", text(actions_.open))
      .Add("v2.2", "Save", "Save file list...", text(actions_.save))
      .Add("v3.0", "ClickFiles", "Click here to add files", label(note_))
      .Add("Compilation", "Parent", "Up one folder (Backspace)",
           [this](const QString& s) { parentButton_->setToolTip(s); })
      .Add("Compilation", "DiscLabel", "Disc &label:", label(discNameLabel_))
      .Add("Compilation", "DiscSize", "Disc si&ze:", label(discSizeLabel_))
      .Add("Compilation", "FileSystem", "File s&ystem:", label(fileSystemLabel_))
      .Add("Compilation", "Gauge", "How full the disc is; click to choose its colour",
           [this](const QString& s) { wheel_->setAccessibleName(s); })
      .Add("Strings", "Files", "Files:", word(words_.files))
      .Add("Strings", "Folders", "Folders:", word(words_.folders))
      .Add("Strings", "Selected", "Selected:", word(words_.selected))
      .Add("Strings2", "Bytes", "bytes", word(words_.bytes))
      .Add("Strings2", "KB", "KB", word(words_.kb))
      .Add("Strings2", "MB", "MB", word(words_.mb))
      .Add("Strings2", "GB", "GB", word(words_.gb))
      .Add("Captions3", "Free", "Free space:", word(words_.free))
      .Add("Strings2", "MBRequired", "MB required", word(words_.required))
      .Add("v11.1", "SizeonDisc", "Size on disc:", word(words_.sizeOnDisc))
      .Add("Captions", "FolderName", "Type a name for the folder:", message("FolderName"))
      .Add("Captions", "FileName", "Type a name for the file:", message("FileName"))
      .Add("Captions", "NewFolder", "New folder", message("NewFolderCaption"))
      .Add("Captions", "Rename", "Rename", message("RenameCaption"))
      .Add("Messages2", "InvalidChar", "The folder name contains invalid characters.",
           message("InvalidChar"))
      .Add("Messages2", "InvalidChar1", "The file name contains invalid characters.",
           message("InvalidChar1"))
      .Add("Messages2", "ReservedName", "\".\" and \"..\" cannot be used as names.",
           message("ReservedName"))
      .Add("Messages2", "FolderExists", "Folder with this name already exists.",
           message("FolderExists"))
      .Add("Messages2", "FileExists", "File with this name already exists.", message("FileExists"))
      .Add("v9.4", "Confirm", "Do you want to save your compilation?", message("Confirm"))
      .Add("Messages", "Exists",
           "File or folder with following name already exists:", message("Exists"))
      .Add("Messages", "Overwrite", "Overwrite?", message("Overwrite"))
      .Add("Compilation", "FileFilter", "Quillmere File List (*.vxfl)", message("FileFilter"))
      .Add("Compilation", "NotAdded",
           "These files and folders could not be added:", message("NotAdded"))
      .Add("Compilation", "Missing", "it does not exist", message("Missing"))
      .Add("Compilation", "NotReadable", "it cannot be read", message("NotReadable"))
      .Add("Compilation", "FolderUnlisted", "its contents cannot be read",
           message("FolderUnlisted"))
      .Add("Compilation", "NotAFile", "it is not a file or folder", message("NotAFile"))
      .Add("Compilation", "LinkLoop", "a link that leads back into a folder above it",
           message("LinkLoop"))
      .Add("Compilation", "NotLoaded", "The compilation could not be loaded:", message("NotLoaded"))
      .Add("Compilation", "NotSaved", "The compilation could not be saved:", message("NotSaved"))
      .Add("Compilation", "NotXml", "The file is not a compilation file", message("NotXml"))
      .Add("Compilation", "PlaylistUnread",
           "The playlist could not be read:", message("PlaylistUnread"))
      .Add("Compilation", "PlaylistTooLarge", "it is too large for a playlist",
           message("PlaylistTooLarge"))
      .Add("Compilation", "PlaylistCut",
           "Only the first %1 entries of the playlist were added:", message("PlaylistCut"))
      .Add("Compilation", "BadValue", "Unreadable value", message("BadValue"))
      .Add("Compilation", "Line", "line", message("Line"))
      .Add("Strings2", "MB", "MB", [this](const QString& mb) {
        // The disc sizes carry the unit words directly after their numbers.
        const int chosen = std::max(discSize_->currentIndex(), 0);
        // Clearing loses the chosen row, so its index was read beforehand. On the first run the
        // list is empty, and the index of -1 has been raised to 0.
        discSize_->clear();
        for (const auto& disc : kDiscSizes) {
          // Needs words_.gb as well, which the "GB" text above fills, so this callback belongs
          // after it.
          discSize_->addItem(QString::fromLatin1(disc.text) + (disc.gigabytes ? words_.gb : mb));
        }
        discSize_->setCurrentIndex(chosen);
        // The new items are all enabled and visible, so the limits set by OfferDiscSizes have to
        // be applied again.
        ShowOfferedDiscSizes();
      });
}

// An unknown key gives an empty string and no error, so a key used here must match one registered
// in BuildTexts exactly.
QString CompilationFrame::MessageText(const char* key) const {
  const auto it = messages_.find(QString::fromLatin1(key));
  return it == messages_.end() ? QString() : it->second;
}

void CompilationFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Texts are applied again on the first show only. The sizes follow them, because their lines are
  // built from the unit words in words_.
  if (!shown_) {
    shown_ = true;
    texts_.Apply();
    UpdateSizeDisplay();
  }
  PlaceNote();
}

// Only the click on the note is consumed; the other events are watched and passed on, so the
// widgets still handle them.
bool CompilationFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) PlaceNote();
  // A list the tool hides takes its label with it.
  if (watched == fileSystem_ && event->type() == QEvent::HideToParent) fileSystemLabel_->hide();
  // These two events tell of the list being hidden or shown by itself, not along with its window,
  // so switching pages leaves the label alone.
  if (watched == fileSystem_ && event->type() == QEvent::ShowToParent) fileSystemLabel_->show();
  if (watched == note_ && event->type() == QEvent::MouseButtonRelease) {
    // Opens the dialog once the mouse event has been dealt with, so that its event loop does not
    // run inside this filter.
    QTimer::singleShot(0, this, &CompilationFrame::ShowAddFiles);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The ".." row counts as a row, so the note appears in an empty root but not in an empty
// subfolder.
void CompilationFrame::PlaceNote() {
  note_->setGeometry(list_->viewport()->rect());
  note_->setVisible(model_->rowCount() == 0);
}

// Asks the model and not the label, whose isVisible() is false whenever the frame itself is
// hidden.
bool CompilationFrame::NoteShown() const { return model_->rowCount() == 0; }

// ---- Folders ---------------------------------------------------------------------------

Entry* CompilationFrame::CurrentFolder() const { return model_->Folder(); }

QString CompilationFrame::CurrentPath() const {
  return CurrentFolder() ? CompilationTree::PathOf(*CurrentFolder()) : kRootPath;
}

// The list shows a folder's path with "/", as paths read here; each item keeps the disc path
// itself as its data.
void CompilationFrame::RememberPath(const QString& path) {
  // Searched by the disc path in the item data, not by the shown text, so a folder visited again
  // is selected and not listed twice.
  int at = pathList_->findData(path);
  if (at < 0) {
    pathList_->addItem(CompilationTree::Shown(path), path);
    at = pathList_->count() - 1;
  }
  pathList_->setCurrentIndex(at);
}

// The common way to refresh the list: edits call it for the folder already shown to get its new
// rows. It clears the selection, so a caller that wants entries selected must do that afterwards.
void CompilationFrame::ShowFolder(Entry& folder) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  list_->selectionModel()->clear();
  model_->Show(&folder);
  RememberPath(CompilationTree::PathOf(folder));
  current_->clear();
  // Only the root has no parent, so the button is off there.
  parentButton_->setEnabled(folder.parent != nullptr);
  PlaceNote();
  QApplication::restoreOverrideCursor();
}

// A path that leads to no folder changes nothing.
void CompilationFrame::ShowFolder(const QString& path) {
  if (Entry* folder = tree_->FindFolder(path)) ShowFolder(*folder);
}

// The path box keeps folders that were visited earlier and may be gone by now. Such a choice drops
// the stale item and shows the root.
void CompilationFrame::ChoosePath(const QString& path) {
  if (Entry* folder = tree_->FindFolder(path)) {
    ShowFolder(*folder);
    return;
  }
  // Removed or renamed since it was visited.
  for (int i = pathList_->count() - 1; i > 0; --i) {
    // The loop counts down, so that removing an item does not shift those still to be checked, and
    // it stops before item 0, the root.
    if (pathList_->itemData(i).toString() == path) pathList_->removeItem(i);
  }
  pathList_->setCurrentIndex(0);
  ShowFolder(tree_->Root());
}

void CompilationFrame::GoToParent() {
  Entry* folder = CurrentFolder();
  if (!folder || !folder->parent) return;
  // Read before the list changes. Going up by the button while another widget has the focus does
  // not pull it into the list.
  const bool focused = list_->hasFocus();
  ShowFolder(*folder->parent);
  // The user lands on the folder just left.
  const int row = model_->RowOf(folder);
  if (row >= 0) {
    list_->setCurrentIndex(model_->index(row, 0));
    list_->scrollTo(model_->index(row, 0));
    if (focused) list_->setFocus();
  }
}

// The ".." row goes up, a folder is entered, and a file is opened from its source on the host. A
// file without a source has nothing to open and is passed over.
void CompilationFrame::OpenRow(int row) {
  if (model_->IsParentRow(row)) {
    GoToParent();
    return;
  }
  Entry* entry = model_->EntryAt(row);
  if (!entry) return;
  if (entry->folder) {
    ShowFolder(*entry);
  } else if (!entry->source.isEmpty()) {
    context_.Session().OpenFile(entry->source);
  }
}

// A second click on the sorted column turns the order round; another column starts ascending. From
// name ascending, a click on the name gives descending, and a click on a different column gives
// ascending there.
void CompilationFrame::HeaderClicked(int section) {
  Qt::SortOrder order = Qt::AscendingOrder;
  if (section == model_->SortColumn()) {
    order = model_->SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  }
  model_->sort(section, order);
  list_->header()->setSortIndicator(section, order);
}

// Returns the entries in the order they have on screen, which selectedRows() does not promise,
// hence the sort by row. Rows without an entry, such as "..", are dropped. Callers rely on the
// order: StartRename takes the first one.
std::vector<Entry*> CompilationFrame::SelectedEntries() const {
  std::vector<std::pair<int, Entry*>> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    if (Entry* entry = model_->EntryAt(index.row())) rows.emplace_back(index.row(), entry);
  }
  std::sort(rows.begin(), rows.end());
  std::vector<Entry*> entries;
  for (const auto& [row, entry] : rows) entries.push_back(entry);
  return entries;
}

// Entries that are not in the shown folder have no row and are skipped. The ranges are gathered
// first and selected in one step, which replaces the earlier selection.
void CompilationFrame::SelectEntries(const std::vector<Entry*>& entries) {
  QItemSelection selection;
  for (const Entry* entry : entries) {
    const int row = model_->RowOf(entry);
    if (row >= 0)
      selection.select(model_->index(row, 0), model_->index(row, FolderListModel::kColumns - 1));
  }
  list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!entries.empty()) {
    // Moves the keyboard position to the first entry; NoUpdate keeps the selection just made.
    const int row = model_->RowOf(entries.front());
    if (row >= 0)
      list_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                               QItemSelectionModel::NoUpdate);
  }
}

QString CompilationFrame::SelectionText() const { return current_->text(); }

void CompilationFrame::SelectionChanged() {
  QItemSelectionModel* selection = list_->selectionModel();
  const QModelIndexList rows = selection->selectedRows();
  const bool parentSelected = model_->IsParentRow(0) && selection->isRowSelected(0, QModelIndex());
  // Alone, ".." may stay selected: SelectedEntries is then empty and the commands for entries are
  // switched off. Together with others it is deselected.
  if (parentSelected && rows.size() > 1) {
    // ".." is no entry: taken out of a selection of several.
    selection->select(model_->index(0, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return;  // called again for the change
  }
  const std::vector<Entry*> entries = SelectedEntries();
  const bool any = !entries.empty();
  actions_.remove->setEnabled(any);
  actions_.properties->setEnabled(any);
  actions_.rename->setEnabled(any);
  removeButton_->setEnabled(any);
  propertiesButton_->setEnabled(any);
  actions_.selectAll->setEnabled(model_->rowCount() > 0);
  if (!any) {
    current_->clear();
    return;
  }
  // A folder adds the bytes of its contents but counts as one folder, whatever is in it. A folder
  // holding 3 MB selected with a file of 1 MB gives 4 MB, one file and one folder.
  int64_t bytes = 0, files = 0, folders = 0;
  for (const Entry* entry : entries) {
    bytes += entry->folder ? entry->inside.bytes : entry->size;
    (entry->folder ? folders : files) += 1;
  }
  current_->setText(SelectionSummary(bytes, files, folders, words_));
}

// ---- Adding ----------------------------------------------------------------------------

void CompilationFrame::ShowAddFiles() {
  // An existing dialog is used again; a new one is made and connected only when there is none.
  if (!browser_) {
    browser_ = new AddFilesDialog(context_.SharedSettings(), kind_, this);
    browser_->setAttribute(Qt::WA_DeleteOnClose);
    connect(browser_, &AddFilesDialog::AddRequested, this, &CompilationFrame::AddPaths);
  }
  prompts_->Exec(*browser_);
}

// Scans the host paths in a dialog of its own, then merges the result into the folder shown. The
// tree changes only in MergeScanned, so cancelling the scan leaves it untouched.
void CompilationFrame::AddPaths(const QStringList& hostPaths) {
  Entry* folder = CurrentFolder();
  if (hostPaths.isEmpty() || !folder) return;
  // While the file browser is open it becomes the parent of the dialogs that follow, so they come
  // up over it and not behind it.
  QWidget* owner = browser_ && browser_->isVisible() ? static_cast<QWidget*>(browser_) : this;
  AddingDialog adding(hostPaths, owner);
  if (prompts_->Exec(adding) != QDialog::Accepted) return;  // cancelled: nothing joins
  ScanResult scanned = adding.TakeResult();
  if (scanned.cancelled) return;
  const auto ask = [&](const QString& name) {
    const QString text = MessageText("Exists") + QStringLiteral("\n") + name +
                         QStringLiteral("\n\n") + MessageText("Overwrite");
    switch (prompts_->Ask(owner, text, true)) {
      case Prompts::Answer::Yes:
        return ClashAnswer::Overwrite;
      case Prompts::Answer::YesToAll:
        return ClashAnswer::OverwriteAll;
      case Prompts::Answer::NoToAll:
        return ClashAnswer::SkipAll;
      // No ends up here too. Whatever is not a clear Yes keeps the entry that is already there.
      default:
        return ClashAnswer::Skip;
    }
  };
  // The last callback passes the replaced entries to model_->Removing, the same notice that
  // RemoveSelected gives.
  const std::vector<Entry*> added =
      MergeScanned(*tree_, *folder, std::move(scanned.entries), ask,
                   [this](const std::vector<Entry*>& replaced) { model_->Removing(replaced); });
  // The rows must be rebuilt first, since SelectEntries finds the new entries by their rows.
  ShowFolder(*folder);
  SelectEntries(added);
  UpdateSizeDisplay();
  // When every clash was skipped and nothing joined, the compilation is unchanged and no signal
  // goes out.
  if (!added.empty()) emit CompilationChanged();
  if (!scanned.failures.empty()) ShowFailures(scanned.failures);
}

// Only a single path to a real file with a playlist's format is read as a playlist. A folder named
// "mix.m3u", or a playlist dropped along with other files, is added like anything else.
void CompilationFrame::DropPaths(const QStringList& hostPaths) {
  if (playlists_ == Playlists::OpenAndDrop && hostPaths.size() == 1 &&
      playlist::FormatOf(hostPaths.front()) && QFileInfo(hostPaths.front()).isFile()) {
    AddPlaylist(hostPaths.front());
    return;
  }
  AddPaths(hostPaths);
}

// Adds to the folder shown and keeps what the compilation holds, unlike OpenPath, which starts a
// new one.
bool CompilationFrame::AddPlaylist(const QString& hostPath) {
  return ReadPlaylistInto(hostPath, false);
}

bool CompilationFrame::ReadPlaylistInto(const QString& hostPath, bool startNew) {
  // Read before anything changes: a playlist that cannot be read leaves the compilation as
  // it is.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const playlist::ReadResult read = playlist::ReadPlaylist(hostPath);
  QApplication::restoreOverrideCursor();
  using Error = playlist::ReadResult::Error;
  switch (read.error) {
    case Error::None:
      break;
    case Error::Missing:
      return false;  // gone since it was chosen: nothing to add
    case Error::CannotRead:
    case Error::TooLarge:
      prompts_->Warn(
          this,
          MessageText("PlaylistUnread") + QLatin1Char('\n') + hostPath + QStringLiteral("\n\n") +
              MessageText(read.error == Error::TooLarge ? "PlaylistTooLarge" : "NotReadable"));
      return false;
  }
  // NewCompilation leaves the root as the current folder, so the entries then land there; without
  // startNew they join whichever folder is shown.
  if (startNew) StartNewCompilation();
  QStringList paths;
  for (const playlist::Entry& entry : read.entries) paths << entry.path;
  AddPaths(paths);
  if (read.truncated) {
    prompts_->Warn(this, MessageText("PlaylistCut").arg(QLocale().toString(playlist::kMaxEntries)) +
                             QLatin1Char('\n') + hostPath);
  }
  // Says that the playlist was read, not that its files joined: the user may still have cancelled
  // in AddPaths.
  return true;
}

// Lists up to 20 failures and then the total, not the remainder: 25 failures give 20 lines and
// "... (25)".
void CompilationFrame::ShowFailures(const std::vector<ScanFailure>& failures) {
  constexpr size_t kShown = 20;
  QString text = MessageText("NotAdded") + QLatin1Char('\n');
  for (size_t i = 0; i < failures.size() && i < kShown; ++i) {
    // The message keys of the reasons, in the order of ScanFailure::Reason.
    static constexpr const char* kReasons[] = {"Missing", "NotReadable", "FolderUnlisted",
                                               "NotAFile", "LinkLoop"};
    // The enum value is the index, so a new Reason needs its key at the same place in kReasons,
    // and a text for it in BuildTexts.
    const char* reason = kReasons[static_cast<int>(failures[i].reason)];
    // Both values go in with one arg() call, so a path that itself contains "%2" is not filled in
    // a second time.
    text += QStringLiteral("\n%1 (%2)").arg(failures[i].path, MessageText(reason));
  }
  if (failures.size() > kShown) {
    text += QStringLiteral("\n... (%1)").arg(QLocale().toString(qulonglong(failures.size())));
  }
  prompts_->Warn(this, text);
}

// The shortcut covers the whole frame and so takes Ctrl+V away from the name field; the field is
// served by hand when it has the focus.
void CompilationFrame::Paste() {
  if (discName_->hasFocus()) {
    discName_->paste();
    return;
  }
  const QStringList paths = ClipboardPaths(QApplication::clipboard()->mimeData());
  if (!paths.isEmpty()) AddPaths(paths);
}

// Ctrl+A is taken from the name field in the same way as in Paste, and given back here.
void CompilationFrame::SelectAll() {
  if (discName_->hasFocus()) {
    discName_->selectAll();
    return;
  }
  list_->selectAll();
}

// ---- Editing ---------------------------------------------------------------------------

bool CompilationFrame::NewFolder() {
  const auto name = prompts_->AskName(this, MessageText("NewFolderCaption"),
                                      MessageText("FolderName"), QString());
  return name && MakeFolder(*name);
}

// Shows the warning itself, so callers just give up on false. The folder flag only picks the
// wording.
bool CompilationFrame::NameAllowed(const QString& name, bool folder) {
  switch (CheckName(name)) {
    case NameProblem::Empty:
      return false;  // nothing typed: nothing to say
    case NameProblem::InvalidCharacter:
      prompts_->Warn(this, MessageText(folder ? "InvalidChar" : "InvalidChar1"));
      return false;
    case NameProblem::Reserved:
      prompts_->Warn(this, MessageText("ReservedName"));
      return false;
    case NameProblem::None:
      break;
  }
  return true;
}

// Returns false and leaves the tree alone when no folder is shown, the name is not allowed or the
// name is taken. On success the new folder is selected and scrolled into view.
bool CompilationFrame::MakeFolder(const QString& name) {
  Entry* folder = CurrentFolder();
  if (!folder) return false;
  if (!NameAllowed(name, true)) return false;
  if (tree_->Holds(*folder, name, true)) {
    prompts_->Warn(this, MessageText("FolderExists"));
    return false;
  }
  // The qualified name is needed because the method MakeFolder hides the function of that name in
  // the namespace.
  Entry* made = tree_->Attach(*folder, compilation::MakeFolder(name, QDateTime::currentDateTime()));
  ShowFolder(*folder);
  SelectEntries({made});
  list_->scrollTo(model_->index(model_->RowOf(made), 0));
  list_->setFocus();
  UpdateSizeDisplay();
  emit CompilationChanged();
  return true;
}

// With several entries selected, the topmost one is renamed.
void CompilationFrame::StartRename() {
  const std::vector<Entry*> entries = SelectedEntries();
  if (entries.empty()) return;
  Entry& entry = *entries.front();
  const auto name =
      prompts_->AskName(this, MessageText("RenameCaption"),
                        MessageText(entry.folder ? "FolderName" : "FileName"), entry.name);
  if (name) RenameEntry(entry, *name);
}

bool CompilationFrame::RenameEntry(Entry& entry, const QString& name) {
  if (!NameAllowed(name, entry.folder)) return false;
  // The same name again clashes with the entry itself; only a change of case does not.
  const bool caseOnly = name != entry.name && FoldedName(name) == FoldedName(entry.name);
  // "readme.txt" to "README.TXT" folds to the same name and skips this check, as the only match
  // would be the entry itself.
  if (!caseOnly && entry.parent && tree_->Holds(*entry.parent, name)) {
    prompts_->Warn(this, MessageText(entry.folder ? "FolderExists" : "FileExists"));
    return false;
  }
  tree_->Rename(entry, name);
  // A change of case only refreshes the row. Another name can move it, so the list is sorted again
  // and the row looked up afresh before it is made current.
  if (caseOnly) {
    model_->Changed(&entry);
  } else {
    model_->Resort();
    const QModelIndex index = model_->index(model_->RowOf(&entry), 0);
    list_->setFocus();
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
  }
  emit CompilationChanged();
  return true;
}

void CompilationFrame::RemoveSelected() {
  const std::vector<Entry*> entries = SelectedEntries();
  Entry* folder = CurrentFolder();
  if (entries.empty() || !folder) return;
  // Must come before Remove, while the pointers still lead to entries in the tree. Nothing below
  // uses the selected entries again.
  model_->Removing(entries);
  tree_->Remove(entries);
  ShowFolder(*folder);
  UpdateSizeDisplay();
  emit CompilationChanged();
}

void CompilationFrame::ShowProperties() {
  const std::vector<Entry*> entries = SelectedEntries();
  if (entries.empty()) return;
  if (entries.size() == 1) {
    Entry& entry = *entries.front();
    // The type text is read from the list's own type column, so the dialog and the list name it
    // alike.
    PropertiesDialog dialog(
        entry,
        model_->data(model_->index(model_->RowOf(&entry), FolderListModel::kType)).toString(),
        words_, this);
    if (prompts_->Exec(dialog) == QDialog::Accepted) {
      // Runs only after the dialog was accepted; the row is refreshed afterwards so that it shows
      // the new values.
      dialog.Apply(entry);
      model_->Changed(&entry);
      emit CompilationChanged();
    }
    return;
  }
  MultiPropertiesDialog dialog(entries, words_, this);
  if (prompts_->Exec(dialog) == QDialog::Accepted) {
    dialog.Apply(entries);
    for (const Entry* entry : entries) model_->Changed(entry);
    emit CompilationChanged();
  }
}

void CompilationFrame::MoveEntries(const std::vector<Entry*>& entries, Entry& target) {
  Entry* folder = CurrentFolder();
  std::vector<Entry*> moving;
  for (Entry* entry : entries) {
    // A folder can be part of the selection and the drop target at once; it stays where it is
    // while the rest moves into it.
    if (entry != &target) moving.push_back(entry);
  }
  const std::vector<Entry*> moved = tree_->Move(moving, target);
  if (folder) ShowFolder(*folder);
  // Move returns what was really moved, so a drop that changes nothing sends no signal.
  if (!moved.empty()) emit CompilationChanged();
}

// ---- The compilation as a whole --------------------------------------------------------

void CompilationFrame::ReplaceTree(std::unique_ptr<CompilationTree> tree) {
  // The list lets go of the old tree's entries before they go.
  std::unique_ptr<CompilationTree> old = std::move(tree_);
  tree_ = std::move(tree);
  // From here the model reads the new tree. The old one is destroyed when this method ends, after
  // the path box and the list have moved on as well.
  model_->Reset(*tree_);
  pathList_->clear();
  // The root goes in first and becomes item 0, which ChoosePath falls back on and does not remove.
  RememberPath(kRootPath);
  ShowFolder(tree_->Root());
  UpdateSizeDisplay();
  emit CompilationReset();
}

// Asks nothing and keeps the disc name; a caller that may lose work has to call QuerySave first.
void CompilationFrame::NewCompilation() { ReplaceTree(std::make_unique<CompilationTree>()); }

// A tool that has set startNew_ decides what starting anew involves; otherwise the tree is simply
// replaced.
void CompilationFrame::StartNewCompilation() {
  if (startNew_) {
    startNew_();
  } else {
    NewCompilation();
  }
}

// True means the caller may discard the compilation. No agrees to that, and Yes does so only if
// the save succeeds: a cancelled file dialog or a failed write returns false and keeps the
// contents. An empty tree is not asked about.
bool CompilationFrame::QuerySave() {
  if (tree_->Empty()) return true;
  switch (prompts_->Ask(this, MessageText("Confirm"), false)) {
    case Prompts::Answer::No:
      return true;
    case Prompts::Answer::Yes:
      return SaveCompilationAs();
    default:
      return false;
  }
}

bool CompilationFrame::SaveCompilationAs() {
  const QString path = prompts_->SaveFile(this, actions_.save->text(),
                                          MessageText("FileFilter") + QStringLiteral(";;"));
  // An empty path means the dialog was cancelled, and QuerySave then treats the save as not done.
  return !path.isEmpty() && SaveTo(path);
}

bool CompilationFrame::SaveTo(const QString& path) {
  // The disc name travels in the document as the name of the root; LoadFile takes it from there
  // again.
  tree_->Root().name = discName_->text();
  // The error converts to true when there is one, so the branch is entered on failure only.
  if (const DocumentError error = SaveCompilation(*tree_, path)) {
    prompts_->Warn(this, ErrorText(error, path));
    return false;
  }
  return true;
}

void CompilationFrame::OpenCompilation() {
  // The file that is loaded replaces the compilation: what is unsaved is asked about first.
  if (!QuerySave()) return;
  const QString path = prompts_->OpenFile(this, actions_.open->text(), OpenFilter());
  if (!path.isEmpty()) OpenPath(path);
}

QString CompilationFrame::OpenFilter() const {
  QString filter = MessageText("FileFilter");
  // The playlists are offered where a dropped one is read too; typed by name, one opens
  // wherever the tool takes them.
  if (playlists_ == Playlists::OpenAndDrop) {
    filter +=
        QStringLiteral(";;M3U Playlist (*.m3u);;PLS Playlist (*.pls);;M3U8 Playlist (*.m3u8)");
  }
  return filter;
}

// A playlist starts a new compilation; other files are read as saved compilations. With
// Playlists::None even a name such as "mix.m3u" goes to LoadFile.
void CompilationFrame::OpenPath(const QString& path) {
  if (playlists_ == Playlists::None || !playlist::FormatOf(path)) {
    LoadFile(path);
    return;
  }
  ReadPlaylistInto(path, true);
}

// Loads into a tree of its own and replaces the current one only when that worked. A file that
// does not exist returns false without a message; other errors are shown.
bool CompilationFrame::LoadFile(const QString& path) {
  if (!QFileInfo::exists(path)) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LoadResult loaded = LoadCompilation(path);
  QApplication::restoreOverrideCursor();
  if (loaded.error) {
    prompts_->Warn(this, ErrorText(loaded.error, path));
    return false;
  }
  // Copied now, because loaded.tree is empty after the move below.
  const QString name = loaded.tree->Root().name;
  ReplaceTree(std::move(loaded.tree));
  // Set after ReplaceTree, so it stands over anything a receiver of CompilationReset puts into the
  // field. Through textChanged it also becomes the label template, unless it equals the last
  // expansion.
  discName_->setText(name);
  return true;
}

QString CompilationFrame::ErrorText(const DocumentError& error, const QString& path) const {
  using Fault = DocumentError::Kind;
  const bool saving = error.kind == Fault::CannotWrite;
  QString text = MessageText(saving ? "NotSaved" : "NotLoaded") + QLatin1Char('\n') + path +
                 QStringLiteral("\n\n");
  switch (error.kind) {
    case Fault::CannotOpen:
    case Fault::CannotWrite:
    case Fault::NotXml:
      text +=
          error.kind == Fault::NotXml ? MessageText("NotXml") + QStringLiteral(": ") : QString();
      text += error.detail;
      break;
    case Fault::NoCompilation:
    case Fault::TooLarge:
      text += MessageText("NotXml");
      break;
    case Fault::BadSize:
    case Fault::BadDate:
    case Fault::BadPriority:
      text += MessageText("BadValue") + QStringLiteral(": \"") + error.detail + QLatin1Char('"');
      break;
    case Fault::None:
      break;
  }
  // A line of 0 means that the error belongs to no particular line.
  if (error.line > 0) text += QStringLiteral(" (%1 %2)").arg(MessageText("Line")).arg(error.line);
  return text;
}

// ---- Label and size --------------------------------------------------------------------

void CompilationFrame::SetLabelTemplate(const QString& labelTemplate) {
  // Only stored: the name field keeps its text until PrepareDiscLabel expands the template.
  labelTemplate_ = labelTemplate;
}

void CompilationFrame::PrepareDiscLabel() {
  // Must be stored before setText. The textChanged handler compares with it and would otherwise
  // take the expanded text for a new template, so that later calls could no longer fill in the
  // current time.
  lastExpanded_ = ExpandDiscLabel(labelTemplate_, QDateTime::currentDateTime());
  discName_->setText(lastExpanded_);
}

void CompilationFrame::SetDiscColor(const QColor& color) {
  discColor_ = color;
  UpdateSizeDisplay();
}

// Switches the frame to counting a fixed number of bytes per entry, which needs no file system, so
// that list is hidden. The sizes are row numbers of the disc size list.
void CompilationFrame::OfferDiscSizes(std::vector<int> sizes, int64_t entryBytes) {
  offeredSizes_ = std::move(sizes);
  // Has to be set before ShowOfferedDiscSizes, which does nothing without it.
  entryBytes_ = entryBytes;
  fileSystem_->hide();
  ShowOfferedDiscSizes();
  UpdateSizeDisplay();
}

void CompilationFrame::ShowOfferedDiscSizes() {
  if (!entryBytes_) return;
  auto* model = qobject_cast<QStandardItemModel*>(discSize_->model());
  auto* view = qobject_cast<QListView*>(discSize_->view());
  const auto offered = [this](int row) {
    return std::find(offeredSizes_.begin(), offeredSizes_.end(), row) != offeredSizes_.end();
  };
  for (int row = 0; row < discSize_->count(); ++row) {
    // Hiding a row affects only the open list. Disabling it as well keeps the arrow keys from
    // choosing it while the box is closed.
    if (model && model->item(row)) model->item(row)->setEnabled(offered(row));
    if (view) view->setRowHidden(row, !offered(row));
  }
  // The row chosen so far may no longer be offered; the first offered one takes its place.
  if (discSize_->count() > 0 && !offered(discSize_->currentIndex())) SetDiscItem(0);
}

// Gives the position among the offered sizes, not the row. With rows 2, 5 and 7 offered and row 5
// chosen, the result is 1. A row that is not offered gives 0, as does an empty list.
int CompilationFrame::DiscItem() const {
  if (!entryBytes_) return std::max(discSize_->currentIndex(), 0);
  const auto found =
      std::find(offeredSizes_.begin(), offeredSizes_.end(), discSize_->currentIndex());
  return found == offeredSizes_.end() ? 0 : int(found - offeredSizes_.begin());
}

// The reverse of DiscItem: with rows 2, 5 and 7 offered, item 1 chooses row 5.
void CompilationFrame::SetDiscItem(int item) {
  if (!entryBytes_ || offeredSizes_.empty()) {
    discSize_->setCurrentIndex(item);
    return;
  }
  // Items out of range go to the nearest end: with three sizes, 9 becomes 2 and -1 becomes 0. An
  // empty list was handled above, as clamp needs an upper bound that is not below the lower one.
  discSize_->setCurrentIndex(
      offeredSizes_[std::clamp<int>(item, 0, int(offeredSizes_.size()) - 1)]);
}

// Works out the fill from the tree's total and writes it to the wheel and both labels. Call it
// after any change to the contents, the disc size, the file system, the colour or the unit words.
void CompilationFrame::UpdateSizeDisplay() {
  PlaceNote();
  // Once entryBytes_ is set, its fixed size per entry takes the place of the file system in the
  // calculation.
  fill_ = entryBytes_ ? ComputeFillOfEntries(tree_->Total(), discSize_->currentIndex(),
                                             *entryBytes_, words_)
                      : ComputeFill(tree_->Total(), discSize_->currentIndex(),
                                    fileSystem_->currentIndex(), words_);
  wheel_->SetFillColor(fill_.fits ? discColor_ : kOverfullColor);
  wheel_->SetPosition(fill_.percent);
  free_->setText(fill_.freeText);
  total_->setText(fill_.totalText);
}

// The menus and the two actions made here have no text yet; the returned pointers let the caller
// fill it in. The other commands are the frame's own actions, so their texts and enabled states
// stay the same here and in the list's menu.
CompilationFrame::ToolMenus CompilationFrame::AddToolMenus(QMenuBar& bar, QObject* receiver,
                                                           std::function<void()> main,
                                                           std::function<void()> options) const {
  const Commands& a = actions_;
  ToolMenus menus{};
  menus.compilation = bar.addMenu(QString());
  menus.compilation->addAction(a.newCompilation);
  menus.compilation->addAction(a.open);
  menus.compilation->addAction(a.save);
  menus.compilation->addSeparator();
  // The receiver is the context of the connection, so the callback is no longer called once that
  // object is destroyed.
  menus.main = menus.compilation->addAction(QString(), receiver, std::move(main));
  menus.main->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  menus.options = menus.compilation->addAction(QString(), receiver, std::move(options));
  menus.options->setShortcut(QKeySequence(Qt::Key_F10));
  // Sets apart whatever the caller adds to the end of this menu.
  menus.compilation->addSeparator();

  menus.edit = bar.addMenu(QString());
  menus.edit->addAction(a.add);
  menus.edit->addAction(a.paste);
  menus.edit->addAction(a.selectAll);
  menus.edit->addSeparator();
  menus.edit->addAction(a.newFolder);
  menus.edit->addAction(a.rename);
  menus.edit->addAction(a.remove);
  menus.edit->addAction(a.properties);
  return menus;
}

namespace {
// Loading and saving share this count, so the two stay in step.
constexpr int kKeptColumns = 4;
// The keys count from one: column 0 is "Column1" and column 3 is "Column4".
QString ColumnKey(int column) { return QStringLiteral("Column%1").arg(column + 1); }
}  // namespace

// A column keeps its present width when its value is absent, is no number or is not above zero, so
// "abc" and "0" are both passed over.
void CompilationFrame::LoadColumnWidths(const framework::Settings& settings,
                                        const QString& section) {
  QHeaderView* header = list_->header();
  for (int column = 0; column < kKeptColumns; ++column) {
    if (const auto width = settings.Find(section, ColumnKey(column))) {
      bool ok = false;
      const int value = width->toInt(&ok);
      if (ok && value > 0) header->resizeSection(column, value);
    }
  }
}

// Writes the keys that LoadColumnWidths reads. A hidden column is saved with a width of 0, which
// loading then ignores.
void CompilationFrame::SaveColumnWidths(framework::Settings& settings,
                                        const QString& section) const {
  const QHeaderView* header = list_->header();
  for (int column = 0; column < kKeptColumns; ++column) {
    settings.SetInteger(section, ColumnKey(column), header->sectionSize(column));
  }
}

}  // namespace compilation
