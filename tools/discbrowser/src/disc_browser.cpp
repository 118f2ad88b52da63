/*
 * Keeps a folder tree model, a list model and the status and totals texts in step with one disc
 * tree. Load fills the tree model and shows the root; ShowFolder fills the list, drops the
 * selection and sums up the folder, and SetSelection switches the totals text between folder and
 * selection. Changed goes out after the texts are set, so a listener can read them at once. The
 * disc tree is held by pointer and not copied, so it must stay alive until Clear or the next Load.
 */
#include "discbrowser/disc_browser.h"

#include <QLocale>

#include "framework/disc_path.h"

namespace discbrowser {
namespace {

// " (Files: 2, Folders: 1) ", as many parts as there are kinds; `count` writes a number.
template <typename Count>
QString CountsText(const Totals& totals, const compilation::Words& units, Count count) {
  const QString files = units.files + QLatin1Char(' ') + count(totals.files);
  const QString folders = units.folders + QLatin1Char(' ') + count(totals.folders);
  // No files and 3 folders give " (Folders: 3) ". With both at zero the folder part still stands,
  // showing 0.
  if (totals.files == 0) return QStringLiteral(" (") + folders + QStringLiteral(") ");
  if (totals.folders == 0) return QStringLiteral(" (") + files + QStringLiteral(") ");
  return QStringLiteral(" (") + files + QStringLiteral(", ") + folders + QStringLiteral(") ");
}

}  // namespace

QString FolderTotalsText(const Totals& totals, const BrowserWords& words) {
  if (totals.files == 0 && totals.folders == 0) return {};
  return words.totalSize + QLatin1Char(' ') + compilation::SizeInUnits(totals.size, words.units) +
         CountsText(totals, words.units,
                    [](int64_t n) { return QLocale().toString(qlonglong(n)); });
}

// The counts are plain digits here, while FolderTotalsText writes them in the form of the default
// locale, for instance with group separators.
QString SelectionTotalsText(const Totals& totals, const BrowserWords& words) {
  return words.units.selected + QLatin1Char(' ') +
         compilation::SizeInUnits(totals.size, words.units) +
         CountsText(totals, words.units, [](int64_t n) { return QString::number(n); });
}

// The setters hold a reference to the browser and pointers into its words, so the browser must be
// alive whenever the table is applied. Applying replaces the words only: texts already put
// together from them change at the next ShowFolder or SetSelection.
void AddBrowserTexts(framework::TextTable& texts, DiscBrowser& browser) {
  compilation::AddColumnTitles(texts, [&browser](int column, const QString& title) {
    browser.ListModel().SetColumnTitle(column, title);
  });
  BrowserWords& words = browser.EditWords();
  const struct {
    const char *section, *key;
    QString* word;
  } entries[] = {
      {"Strings2", "Bytes", &words.units.bytes},
      {"Strings2", "KB", &words.units.kb},
      {"Strings2", "MB", &words.units.mb},
      {"Strings2", "GB", &words.units.gb},
      {"Strings", "Selected", &words.units.selected},
      {"Strings", "Files", &words.units.files},
      {"Strings", "Folders", &words.units.folders},
      {"v11.1", "TotalSize", &words.totalSize},
      {"Browser", "UnreadableFolder", &words.unreadableFolder},
      {"Browser", "UnopenableSession", &words.unopenableSession},
  };
  for (const auto& entry : entries) {
    QString* word = entry.word;
    texts.Add(QString::fromLatin1(entry.section), QString::fromLatin1(entry.key), *word,
              [word](const QString& text) { *word = text; });
  }
}

DiscBrowser::DiscBrowser(QObject* parent) : QObject(parent) {}

void DiscBrowser::Load(const DiscTree& tree, const QString& rootText) {
  // Set before ShowFolder, which looks the root up through this pointer.
  treeData_ = &tree;
  tree_.Build(tree, rootText);
  ShowFolder(kRootPath);
}

void DiscBrowser::Clear() {
  treeData_ = nullptr;
  tree_.Clear();
  list_.Clear();
  current_.clear();
  readable_ = true;
  status_.clear();
  selection_ = {};
  SetFolderTotals({});
}

// Clear comes first because it empties the status text. Listeners get Changed twice, and the
// reason can be read only from the second on.
void DiscBrowser::ShowSessionFailure(const QString& reason) {
  Clear();
  status_ = words_.unopenableSession.arg(reason);
  emit Changed();
}

// An empty path means the root. A path that the tree does not hold still becomes the current one,
// with an empty list, zero totals and the text for an unreadable folder. The answer is true only
// for a folder that was found and is marked readable.
bool DiscBrowser::ShowFolder(const QString& path) {
  const QString folderPath = path.isEmpty() ? kRootPath : path;
  const DiscFolder* folder = treeData_ ? treeData_->Folder(folderPath) : nullptr;
  current_ = folderPath;
  selection_ = {};
  readable_ = folder && folder->readable;
  Totals totals;
  if (folder) {
    for (const DiscEntry& entry : folder->entries) {
      // A folder's size already holds what was read below it, so the sum covers the whole subtree,
      // while the counts cover the direct entries only.
      totals.size += entry.size;
      ++(entry.folder ? totals.folders : totals.files);
    }
    list_.Show(folderPath, folder->entries);
  } else {
    list_.Show(folderPath, {});
  }
  status_ = readable_ ? framework::ShownDiscPath(folderPath)
                      : words_.unreadableFolder.arg(framework::ShownDiscPath(folderPath));
  // Kept last because it emits Changed: list, status and current folder are the new ones by then.
  SetFolderTotals(totals);
  return readable_;
}

void DiscBrowser::SetFolderTotals(const Totals& totals) {
  folderTotalsText_ = FolderTotalsText(totals, words_);
  totalsText_ = folderTotalsText_;
  emit Changed();
}

void DiscBrowser::SetSelection(const std::vector<int>& rows) {
  selection_ = {};
  for (int row : rows) {
    if (row < 0 || row >= list_.Count()) continue;
    const ListRow& listed = list_.Row(row);
    if (listed.parentRow) {
      ++selection_.folders;  // ".." counts as a folder of no size
      continue;
    }
    selection_.size += listed.entry.size;
    ++(listed.entry.folder ? selection_.folders : selection_.files);
  }
  // Decided by the rows passed in, not by what was counted: if they are all out of range, the text
  // still speaks of a selection, with zero counts.
  if (rows.empty()) {
    totalsText_ = folderTotalsText_;
    // The message of an unreadable folder or a failed session stays when the selection is dropped.
    if (readable_ && treeData_) status_ = framework::ShownDiscPath(current_);
  } else {
    totalsText_ = SelectionTotalsText(selection_, words_);
  }
  emit Changed();
}

// Goes up one folder if the list has a parent row, and answers the row of the folder just left so
// that it can be selected again. Without a parent row, a tree folder directly below the root asks
// for the tree's root to be selected; otherwise the step is returned as constructed.
DiscBrowser::BackStep DiscBrowser::Backspace(const QString& treeFolder) {
  BackStep step;
  if (list_.HasParentRow()) {
    // Copied first, since ShowFolder replaces current_.
    const QString left = current_;
    ShowFolder(ParentPath(current_));
    step.kind = BackStep::kWentUp;
    step.selectRow = list_.RowOfPath(left);
  } else if (!treeFolder.isEmpty() && treeFolder != kRootPath &&
             ParentPath(treeFolder) == kRootPath) {
    step.kind = BackStep::kSelectTreeRoot;
  }
  return step;
}

// Empty for a file as well as for a row out of range.
QString DiscBrowser::FolderOfRow(int row) const {
  if (row < 0 || row >= list_.Count()) return {};
  const ListRow& listed = list_.Row(row);
  return listed.entry.folder ? listed.entry.path : QString();
}

}  // namespace discbrowser
