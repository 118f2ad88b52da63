#pragma once
// The compilation: the folders and files a user puts together for one disc, as a tree held in
// memory. Entries are identified by themselves (their address stays while they are in the
// tree), never by name: two entries may carry names that differ only in case, and a name found
// in a list row can name the wrong one. Every folder keeps the totals of everything below it,
// updated on each change along the path to the root, so that showing a folder never walks what
// lies below it, however large the compilation.
#include <QDateTime>
#include <QMultiHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace compilation {

// What lies below a folder: the sum of every "size" (folders included), the folders and the
// files, at any depth.
struct Totals {
  int64_t bytes = 0;
  int64_t folders = 0;
  int64_t files = 0;

  Totals& operator+=(const Totals& other);
  Totals& operator-=(const Totals& other);
  bool operator==(const Totals&) const = default;
};

// The priorities an entry can carry, in the order the properties windows list them.
inline constexpr int kPriorities[] = {0, 25, 50, 75, 100};
// The position of a priority in that list; -1 for another value.
int PriorityPosition(int priority);

struct Entry {
  QString name;
  bool folder = false;
  // The element's name in the compilation file: "dir" for folders, "file" or whatever the file
  // held for files (every element that is not "dir" is a file).
  QString tag;
  QDateTime date;  // invalid: none
  QString parameter;
  int priority = 0;
  bool hidden = false;
  int64_t size = 0;  // the entry's own "size"
  QString source;    // files: the path on the host
  // Attributes this tool does not use, kept so that saving gives them back.
  std::vector<std::pair<QString, QString>> extra;

  Entry* parent = nullptr;
  // Folders: the entries inside, in document order; their names folded for case-blind look-ups;
  // the totals of everything below.
  std::vector<std::unique_ptr<Entry>> children;
  QMultiHash<QString, Entry*> index;
  Totals inside;

  // What this entry adds to the totals of the folders above it.
  Totals Weight() const;
};

std::unique_ptr<Entry> MakeFolder(const QString& name, const QDateTime& date);
std::unique_ptr<Entry> MakeFile(const QString& name, const QString& source, int64_t size,
                                const QDateTime& date);
// Adds `child` as the last entry of `folder` while neither is in a tree: the building step of
// a loader or a host scan. Updates `folder`'s index and totals only.
Entry* AppendDetached(Entry& folder, std::unique_ptr<Entry> child);

// Sums the totals of `folder` and every folder below it afresh, bottom up: for trees built
// with AppendDetached, which counts a folder when it is still empty.
void RecountTotals(Entry& folder);

// The form in which names are compared: without regard to case.
QString FoldedName(const QString& name);

// Why a name typed for an entry is refused.
enum class NameProblem { None, Empty, InvalidCharacter, Reserved };
// Empty after trimming blanks; one of " * / : < > ? \ |; or "." or ".." (which a disc's
// folders use for themselves and their parent). Any other character, blanks too, is kept.
NameProblem CheckName(const QString& name);

class CompilationTree {
 public:
  // A new compilation's disc name.
  static constexpr const char* kDefaultName = "MyISO";

  CompilationTree();
  ~CompilationTree();
  CompilationTree(const CompilationTree&) = delete;
  CompilationTree& operator=(const CompilationTree&) = delete;

  // The root folder; its name is the disc name.
  Entry& Root() { return *root_; }
  const Entry& Root() const { return *root_; }
  // The whole compilation's totals.
  const Totals& Total() const { return root_->inside; }
  bool Empty() const { return root_->children.empty(); }
  // Attributes of the root that this tool does not use, kept for saving.
  std::vector<std::pair<QString, QString>>& RootExtra() { return rootExtra_; }
  const std::vector<std::pair<QString, QString>>& RootExtra() const { return rootExtra_; }

  // "\" for the root, else "\" and the folder names from the top joined by "\".
  static QString PathOf(const Entry& entry);
  // A disc path as the windows show it: with "/" between the names, as paths read here.
  static QString Shown(QString discPath);
  // The folder at `path` (exact names), or nullptr.
  Entry* FindFolder(const QString& path);
  // The children of `folder` named `name` without regard to case, in document order.
  std::vector<Entry*> Named(const Entry& folder, const QString& name) const;
  // Whether `folder` holds an entry of that name (case ignored); `foldersOnly` counts folders
  // only.
  bool Holds(const Entry& folder, const QString& name, bool foldersOnly = false) const;
  // True when `entry` is `folder` or lies below it.
  static bool Within(const Entry& entry, const Entry& folder);

  // Calls `visit` for each child of `folder` in document order; counted in Visits().
  void ForEachChild(const Entry& folder, const std::function<void(Entry&)>& visit) const;
  // Calls `visit` for every entry below `folder`, depth first in document order, parents
  // before children; counted in Visits().
  void Walk(const Entry& folder, const std::function<void(Entry&)>& visit) const;
  // The number of entries the two above have visited: how much of the tree a step read.
  uint64_t Visits() const { return visits_; }

  // Puts `entry` (with everything below it) as the last child of `folder`.
  Entry* Attach(Entry& folder, std::unique_ptr<Entry> entry);
  // Takes `entry` out of the tree with everything below it.
  std::unique_ptr<Entry> Detach(Entry& entry);
  // Removes the entries (and what lies below them); entries inside others removed with them
  // are fine.
  void Remove(const std::vector<Entry*>& entries);
  // Moves each entry into `target` unless the target holds a name like it already, or it is
  // the target or holds it. The entries moved, in order.
  std::vector<Entry*> Move(const std::vector<Entry*>& entries, Entry& target);
  void Rename(Entry& entry, const QString& name);
  // Sets an entry's own size; the totals above follow.
  void SetSize(Entry& entry, int64_t size);

 private:
  static void AddToPath(Entry* folder, const Totals& weight);
  static void SubtractFromPath(Entry* folder, const Totals& weight);

  std::unique_ptr<Entry> root_;
  std::vector<std::pair<QString, QString>> rootExtra_;
  mutable uint64_t visits_ = 0;
};

}  // namespace compilation
