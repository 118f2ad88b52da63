/*
 * Keeps a compilation in memory as a tree of folders and files, with lookup by name and running
 * totals. A folder's children list owns its entries, while the index and the parent pointers only
 * refer to them, so the three have to change together. Each folder caches the totals of what lies
 * below it, and Attach, Detach, Remove and SetSize carry their change up to the root. For building
 * in bulk, AppendDetached updates just the one folder, and RecountTotals can then put nested
 * totals right.
 */
#include "compilation/compilation_tree.h"

#include <QSet>
#include <algorithm>

#include "framework/disc_path.h"

namespace compilation {
namespace {
const QString kDirTag = QStringLiteral("dir");
const QString kFileTag = QStringLiteral("file");
constexpr char16_t kRefused[] = u"\"*/:<>?\\|";
}  // namespace

Totals& Totals::operator+=(const Totals& other) {
  bytes += other.bytes;
  folders += other.folders;
  files += other.files;
  return *this;
}

Totals& Totals::operator-=(const Totals& other) {
  bytes -= other.bytes;
  folders -= other.folders;
  files -= other.files;
  return *this;
}

// Gives -1 for a priority that kPriorities does not list, so test the result before using it as an
// index.
int PriorityPosition(int priority) {
  const auto* at = std::find(std::begin(kPriorities), std::end(kPriorities), priority);
  return at == std::end(kPriorities) ? -1 : static_cast<int>(at - std::begin(kPriorities));
}

// What the entry adds to its parent's totals: all that is inside, its own size, and one for
// itself. A folder of size 0 holding files of 100 and 50 bytes weighs 150 bytes, 1 folder and 2
// files.
Totals Entry::Weight() const {
  Totals weight = inside;
  weight.bytes += size;
  (folder ? weight.folders : weight.files) += 1;
  return weight;
}

std::unique_ptr<Entry> MakeFolder(const QString& name, const QDateTime& date) {
  auto entry = std::make_unique<Entry>();
  entry->name = name;
  entry->folder = true;
  entry->tag = kDirTag;
  entry->date = date;
  return entry;
}

std::unique_ptr<Entry> MakeFile(const QString& name, const QString& source, int64_t size,
                                const QDateTime& date) {
  auto entry = std::make_unique<Entry>();
  entry->name = name;
  entry->tag = kFileTag;
  entry->source = source;
  entry->size = size;
  entry->date = date;
  return entry;
}

// Adds the child's weight to this folder alone, not to those above it. That is enough if a subtree
// is filled before it is appended itself; in any other order RecountTotals has to follow.
Entry* AppendDetached(Entry& folder, std::unique_ptr<Entry> child) {
  Entry* added = child.get();
  added->parent = &folder;
  folder.inside += added->Weight();
  folder.index.insert(FoldedName(added->name), added);
  folder.children.push_back(std::move(child));
  return added;
}

void RecountTotals(Entry& folder) {
  std::vector<Entry*> folders{&folder};
  // Indexed rather than iterated, because push_back may move the list's storage while it is being
  // read.
  for (size_t i = 0; i < folders.size(); ++i) {
    for (auto& child : folders[i]->children) {
      if (child->folder) folders.push_back(child.get());
    }
  }
  // Parents were listed before their subfolders, so going backwards finishes each subfolder before
  // its parent reads its Weight.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    Totals inside;
    for (const auto& child : (*it)->children) inside += child->Weight();
    (*it)->inside = inside;
  }
}

// The key of the folder index: "ReadMe" and "README" share one. Insertion, lookup and removal must
// all use it.
QString FoldedName(const QString& name) { return name.toCaseFolded(); }

NameProblem CheckName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return NameProblem::Empty;
  for (const QChar c : name) {
    // The length leaves out the terminating null of kRefused, which would otherwise count as a
    // refused character.
    if (std::char_traits<char16_t>::find(kRefused, std::size(kRefused) - 1, c.unicode())) {
      return NameProblem::InvalidCharacter;
    }
  }
  // Compared after trimming, so " .. " is refused as well, whereas "..." passes.
  if (trimmed == QLatin1String(".") || trimmed == QLatin1String("..")) return NameProblem::Reserved;
  return NameProblem::None;
}

CompilationTree::CompilationTree()
    : root_(MakeFolder(QString::fromLatin1(kDefaultName), QDateTime())) {
  root_->tag = QStringLiteral("compilation");
}

CompilationTree::~CompilationTree() {
  // A deep tree is taken apart from the bottom, so that no destructor recurses through it.
  std::vector<std::unique_ptr<Entry>> pending;
  pending.push_back(std::move(root_));
  while (!pending.empty()) {
    std::unique_ptr<Entry> entry = std::move(pending.back());
    pending.pop_back();
    // The children leave before the entry is freed at the end of this pass, so its destructor
    // finds only null pointers.
    for (auto& child : entry->children) pending.push_back(std::move(child));
  }
}

QString CompilationTree::Shown(QString discPath) {
  return framework::ShownDiscPath(std::move(discPath));
}

// The climb stops at the root without taking its name: "b" in the root's folder "a" gives "\a\b",
// and the root itself "\".
QString CompilationTree::PathOf(const Entry& entry) {
  QStringList names;
  for (const Entry* at = &entry; at->parent; at = at->parent) names.prepend(at->name);
  return QLatin1Char('\\') + names.join(QLatin1Char('\\'));
}

Entry* CompilationTree::FindFolder(const QString& path) {
  if (path.isEmpty() || path[0] != QLatin1Char('\\')) return nullptr;
  Entry* folder = root_.get();
  // Without this, "\" would split into one empty name and be looked up as a child.
  if (path.size() == 1) return folder;
  for (const QString& name : path.mid(1).split(QLatin1Char('\\'))) {
    Entry* next = nullptr;
    for (Entry* candidate : Named(*folder, name)) {
      // Named ignores case, but a path does not: "\docs" will not find a folder called "Docs".
      if (candidate->folder && candidate->name == name) {
        next = candidate;
        break;
      }
    }
    if (!next) return nullptr;
    folder = next;
  }
  return folder;
}

std::vector<Entry*> CompilationTree::Named(const Entry& folder, const QString& name) const {
  std::vector<Entry*> found;
  const QString key = FoldedName(name);
  for (auto it = folder.index.constFind(key); it != folder.index.cend() && it.key() == key; ++it) {
    found.push_back(it.value());
  }
  if (found.size() > 1) {
    // The index keeps no order; the folder's list does.
    std::vector<Entry*> ordered;
    for (const auto& child : folder.children) {
      if (std::find(found.begin(), found.end(), child.get()) != found.end()) {
        ordered.push_back(child.get());
      }
    }
    return ordered;
  }
  return found;
}

bool CompilationTree::Holds(const Entry& folder, const QString& name, bool foldersOnly) const {
  const QString key = FoldedName(name);
  for (auto it = folder.index.constFind(key); it != folder.index.cend() && it.key() == key; ++it) {
    if (!foldersOnly || it.value()->folder) return true;
  }
  return false;
}

// An entry counts as within itself, which Move needs to refuse a folder as its own target.
bool CompilationTree::Within(const Entry& entry, const Entry& folder) {
  for (const Entry* at = &entry; at; at = at->parent) {
    if (at == &folder) return true;
  }
  return false;
}

// The callback must not add or remove children of this folder, as the loop is still running over
// them.
void CompilationTree::ForEachChild(const Entry& folder,
                                   const std::function<void(Entry&)>& visit) const {
  for (const auto& child : folder.children) {
    ++visits_;
    visit(*child);
  }
}

void CompilationTree::Walk(const Entry& folder, const std::function<void(Entry&)>& visit) const {
  // An explicit stack: a compilation may nest deeper than the call stack would allow.
  std::vector<std::pair<const Entry*, size_t>> stack{{&folder, 0}};
  while (!stack.empty()) {
    auto& [at, next] = stack.back();
    if (next == at->children.size()) {
      stack.pop_back();
      continue;
    }
    // The position advances before emplace_back below, which may move the stack and leave at and
    // next dangling; child refers into the tree and is not affected.
    Entry& child = *at->children[next++];
    ++visits_;
    visit(child);
    if (child.folder && !child.children.empty()) stack.emplace_back(&child, 0);
  }
}

// Starts with the folder itself. A null folder does nothing, which covers SetSize on the root.
void CompilationTree::AddToPath(Entry* folder, const Totals& weight) {
  for (; folder; folder = folder->parent) folder->inside += weight;
}

void CompilationTree::SubtractFromPath(Entry* folder, const Totals& weight) {
  for (; folder; folder = folder->parent) folder->inside -= weight;
}

Entry* CompilationTree::Attach(Entry& folder, std::unique_ptr<Entry> entry) {
  Entry* added = entry.get();
  const Totals weight = added->Weight();
  added->parent = &folder;
  folder.index.insert(FoldedName(added->name), added);
  folder.children.push_back(std::move(entry));
  AddToPath(&folder, weight);
  return added;
}

// Hands the entry and its whole subtree to the caller. The object stays at the same address, so
// pointers to it hold as long as the result is kept.
std::unique_ptr<Entry> CompilationTree::Detach(Entry& entry) {
  Entry* folder = entry.parent;
  if (!folder) return nullptr;  // the root stays
  // Removes by key and pointer, since siblings may share the key. The name must still be the one
  // it was indexed under.
  folder->index.remove(FoldedName(entry.name), &entry);
  auto at = std::find_if(folder->children.begin(), folder->children.end(),
                         [&](const auto& child) { return child.get() == &entry; });
  std::unique_ptr<Entry> taken = std::move(*at);
  folder->children.erase(at);
  SubtractFromPath(folder, taken->Weight());
  taken->parent = nullptr;
  return taken;
}

void CompilationTree::Remove(const std::vector<Entry*>& entries) {
  // Entries below others of the list go with those; the rest leave their folders in one pass
  // per folder, so that removing many entries of a large folder stays linear.
  QSet<const Entry*> chosen(entries.begin(), entries.end());
  QSet<const Entry*> removed;
  std::vector<Entry*> folders;
  for (Entry* entry : entries) {
    if (!entry->parent || removed.contains(entry)) continue;
    bool covered = false;
    for (const Entry* up = entry->parent; up; up = up->parent) {
      // With "\a" and "\a\b" both listed, only "\a" is taken out, or the weight of "b" could be
      // subtracted twice. The root is never removed, so listing it covers nothing.
      if (chosen.contains(up) && up->parent) covered = true;
    }
    if (covered) continue;
    removed.insert(entry);
    Entry* folder = entry->parent;
    folder->index.remove(FoldedName(entry->name), entry);
    SubtractFromPath(folder, entry->Weight());
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  std::vector<std::unique_ptr<Entry>> doomed;
  for (Entry* folder : folders) {
    auto& children = folder->children;
    auto keep = std::stable_partition(children.begin(), children.end(), [&](const auto& child) {
      return !removed.contains(child.get());
    });
    std::move(keep, children.end(), std::back_inserter(doomed));
    children.erase(keep, children.end());
  }
  // Freed through a tree of their own, which takes deep ones apart without recursing.
  CompilationTree sink;
  for (auto& entry : doomed) {
    // The sink's index and totals are left alone: it dies on return, and its destructor reads only
    // the children.
    entry->parent = sink.root_.get();
    sink.root_->children.push_back(std::move(entry));
  }
}

// Returns just the entries that moved; the others stay where they were. Unlike in Remove, an entry
// below another listed one is moved out on its own.
std::vector<Entry*> CompilationTree::Move(const std::vector<Entry*>& entries, Entry& target) {
  std::vector<Entry*> moved;
  if (!target.folder) return moved;
  for (Entry* entry : entries) {
    if (!entry->parent || entry->parent == &target || Within(target, *entry)) continue;
    // Asked anew for each entry, so of "a.txt" and "A.txt" from two folders only the first gets
    // in.
    if (Holds(target, entry->name)) continue;
    Attach(target, Detach(*entry));
    moved.push_back(entry);
  }
  return moved;
}

// The index entry is replaced while the old name is still known, as its key comes from that name.
// Neither CheckName nor Holds is asked here.
void CompilationTree::Rename(Entry& entry, const QString& name) {
  if (entry.parent) {
    entry.parent->index.remove(FoldedName(entry.name), &entry);
    entry.parent->index.insert(FoldedName(name), &entry);
  }
  entry.name = name;
}

// Only the difference travels upwards: going from 100 to 40 bytes adds -60 to each folder above,
// with the counts unchanged.
void CompilationTree::SetSize(Entry& entry, int64_t size) {
  Totals change;
  change.bytes = size - entry.size;
  entry.size = size;
  AddToPath(entry.parent, change);
}

}  // namespace compilation
