/*
 * Implements an in-memory tree of files and folders, with attributes attached to nodes and
 * fixed-size records filled from them. A folder owns its children in an ordered vector and finds
 * them by name through an index of upper-cased names. Additions in name order first wait in a
 * pending list, and the first call that needs positions merges them in through Settle, so adding
 * many children stays cheap. A node knows its parent by plain pointer and reports a rename to it,
 * since the index and the order both depend on the name.
 */
#include "core/fs_object.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/text.h"

namespace FileSys {
namespace {

constexpr std::size_t kEntryTextUnits = 260;
constexpr int64_t kSectorBytes = 2048;
constexpr std::u16string_view kClashPrefix = u"New_";

// The hash key of a name: upper-cased unit by unit, as KWideString::CompareNoCase compares.
std::u16string KeyOf(std::u16string_view name) {
  std::u16string key(name);
  for (auto& c : key) c = platform::text::ToUpper(c);
  return key;
}

bool NameBefore(const std::unique_ptr<FSObject>& a, const std::unique_ptr<FSObject>& b) {
  return a->GetName().CompareNoCase(b->GetName()) < 0;
}

// A bottom-up merge sort that only ever compares and moves inside its bounds. The predicate may
// come from a caller's callback; std::sort with a predicate that contradicts itself may run
// past the ends of the range.
void SortSafely(std::vector<std::unique_ptr<FSObject>>& items, const Directory::Predicate& before) {
  // Runs of 1, 2, 4 and so on are merged pairwise; five items take three passes. A bad predicate
  // can give a strange order but cannot lose or repeat an item, as both indexes stay within their
  // runs.
  const std::size_t n = items.size();
  std::vector<std::unique_ptr<FSObject>> merged(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t mid = std::min(low + width, n);
      const std::size_t high = std::min(low + 2 * width, n);
      std::size_t i = low, j = mid, k = low;
      while (i < mid && j < high) {
        // The right-hand item goes first only when it is strictly before the left one, so items
        // that compare equal keep their order.
        merged[k++] = before(*items[j], *items[i]) ? std::move(items[j++]) : std::move(items[i++]);
      }
      while (i < mid) merged[k++] = std::move(items[i++]);
      while (j < high) merged[k++] = std::move(items[j++]);
    }
    items.swap(merged);
  }
}

// Copies a text into one of the record's 260-unit fields, which the caller has zeroed.
bool PutText(TFileEntryData& entry, std::size_t offset, std::u16string_view text) {
  // Text that is too long is refused, not shortened, and the record stays untouched.
  if (text.size() > kEntryTextUnits) return false;
  std::memcpy(reinterpret_cast<unsigned char*>(&entry) + offset, text.data(),
              text.size() * sizeof(char16_t));
  return true;
}

void ClearEntry(TFileEntryData& entry) { std::memset(&entry, 0, sizeof entry); }

}  // namespace

// The clock is read once, so all three times of a new node are equal.
FileTimes::FileTimes() : FileTimes(0, 0, 0) {
  const int64_t now = platform::UnixTimeNow();
  creation = modification = access = now;
}

// ---- FSObject ------------------------------------------------------------------------------

FSObject::~FSObject() = default;

// On failure the attribute is not moved from, so the caller still owns it. The map stores the
// key's address, so the key object must outlive the entry.
bool FSObject::AddAttribute(const AttributeKey& key, std::unique_ptr<IAttribute>&& attribute) {
  if (!attribute || attributeMap_.contains(&key)) return false;
  attributeMap_.emplace(&key, std::move(attribute));
  return true;
}

bool FSObject::RemoveAttribute(const AttributeKey& key) { return attributeMap_.erase(&key) > 0; }

// The map keeps ownership; the pointer is good until the attribute is removed or the node is
// cleared.
IAttribute* FSObject::GetAttribute(const AttributeKey& key) {
  const auto it = attributeMap_.find(&key);
  return it == attributeMap_.end() ? nullptr : it->second.get();
}

const IAttribute* FSObject::GetAttribute(const AttributeKey& key) const {
  return const_cast<FSObject*>(this)->GetAttribute(key);
}

void FSObject::Clear() { attributeMap_.clear(); }

bool FSObject::FillEntry(TFileEntryData& entry) const {
  ClearEntry(entry);
  // The folder's path without the extra leading backslash that the root's empty name gives.
  const KWideString folder = parent_ ? parent_->GetPath().Mid(1) : KWideString();
  // A name or folder path that does not fit leaves the record all zero, never half filled.
  if (!PutText(entry, offsetof(TFileEntryData, FileName), name_) ||
      !PutText(entry, offsetof(TFileEntryData, FilePath), folder)) {
    ClearEntry(entry);
    return false;
  }
  entry.FileSize = GetSize();
  entry.DateTime = MakePackedDate(times_.modification);
  entry.Attrib = attributes_;
  entry.CreationTime = MakePackedDate(times_.creation);
  entry.AccessTime = MakePackedDate(times_.access);
  entry.UserParam = userParam_;
  return true;
}

// The new name is in place before the parent is told, because ChildRenamed indexes the child under
// its current name and needs the old one only to find the previous entry. No check for clashes is
// made, so siblings can end up with equal names.
void FSObject::SetName(KWideString name) {
  const KWideString old = std::exchange(name_, std::move(name));
  if (parent_) parent_->ChildRenamed(*this, old);
}

// Collects the nodes up to the root, then writes them from the root down. Under a root with an
// empty name, "a" gives two backslashes and then "a"; the first belongs to the root.
KWideString FSObject::GetPath() const {
  std::vector<const FSObject*> chain;
  for (const FSObject* node = this; node; node = node->parent_) chain.push_back(node);
  KWideString path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += u'\\';
    path += (*it)->name_;
  }
  return path;
}

void FSObject::CloneAttributesFrom(const FSObject& other) {
  // A key that is already present keeps its attribute, since emplace does not overwrite.
  for (const auto& [key, attribute] : other.attributeMap_) {
    attributeMap_.emplace(key, attribute->Clone());
  }
}

// ---- Directory -----------------------------------------------------------------------------

FSObject* Directory::ChildAt(Position position) {
  const auto children = Children();
  return position < children.size() ? children[position].get() : nullptr;
}

const FSObject* Directory::ChildAt(Position position) const {
  return const_cast<Directory*>(this)->ChildAt(position);
}

// A folder of that name gives null, just as a missing name does.
File* Directory::FindFile(std::u16string_view name) {
  FSObject* child = LookupChild(name);
  return child ? child->AsFile() : nullptr;
}

const File* Directory::FindFile(std::u16string_view name) const {
  return const_cast<Directory*>(this)->FindFile(name);
}

Directory* Directory::FindDirectory(std::u16string_view name) {
  FSObject* child = LookupChild(name);
  return child ? child->AsDirectory() : nullptr;
}

const Directory* Directory::FindDirectory(std::u16string_view name) const {
  return const_cast<Directory*>(this)->FindDirectory(name);
}

FSObject* Directory::FindByPath(KWideString path) {
  // An empty path means this folder. Any other path must begin with a separator, as its first
  // character is dropped unseen.
  if (path.IsEmpty()) return this;
  // The leading separator goes and a closing one comes, so that every component ends in one.
  path.Delete(0, 1);
  path += u'\\';
  Directory* folder = this;
  std::u16string_view rest = path;
  for (;;) {
    // The separator is always found, because the text ends in one and the loop goes on only while
    // some is left. For "\a\b" the rounds look up "a", then "b", and the empty rest ends the
    // search.
    const std::size_t separator = rest.find(u'\\');
    FSObject* child = folder->LookupChild(rest.substr(0, separator));
    if (!child) return nullptr;
    rest.remove_prefix(separator + 1);
    if (rest.empty()) return child;
    // A file in the middle of the path ends the search with null.
    folder = child->AsDirectory();
    if (!folder) return nullptr;
  }
}

const FSObject* Directory::FindByPath(KWideString path) const {
  return const_cast<Directory*>(this)->FindByPath(std::move(path));
}

int64_t Directory::GetTotalFileSize(bool recursive) const {
  int64_t total = 0;
  for (const auto& child : Children()) {
    // Folders add nothing of their own, since a DirectoryImpl reports its number of children as
    // its size, not bytes.
    if (child->IsFile()) {
      total += child->GetSize();
    } else if (recursive) {
      total += child->AsDirectory()->GetTotalFileSize(true);
    }
  }
  return total;
}

int64_t Directory::CountChildren(bool files, bool recursive) const {
  int64_t count = 0;
  for (const auto& child : Children()) {
    if (child->IsFile() == files) ++count;
    // Descends into subfolders also when files are counted, so those deeper down are included.
    if (recursive && !child->IsFile()) count += child->AsDirectory()->CountChildren(files, true);
  }
  return count;
}

uint64_t Directory::GetFileSectorCount() const {
  uint64_t sectors = 0;
  for (const auto& child : Children()) {
    if (const File* file = child->AsFile()) {
      if (file->HasNoSourcePath()) continue;
      const int64_t size = file->GetSize();
      // Rounds up to whole sectors, with at least one for an empty file: 0 and 2048 bytes take 1,
      // 2049 bytes take 2.
      sectors += size <= 0 ? 1 : static_cast<uint64_t>((size + kSectorBytes - 1) / kSectorBytes);
    } else {
      sectors += child->AsDirectory()->GetFileSectorCount();
    }
  }
  return sectors;
}

// ---- FileImpl ------------------------------------------------------------------------------

std::unique_ptr<FSObject> FileImpl::Clone() const {
  // The copy is not given this file's name or parent; AddChild sets both when the copy is put into
  // a folder.
  auto copy = std::make_unique<FileImpl>(sourcePath_, GetTimes(), GetAttributes(), size_);
  copy->address_ = address_;
  copy->SetUserParam(GetUserParam());
  copy->CloneAttributesFrom(*this);
  return copy;
}

bool FileImpl::FillEntry(TFileEntryData& entry) const {
  if (!FSObject::FillEntry(entry)) return false;
  // The base class has already filled its part, so a source path that is too long has to clear the
  // whole record again.
  if (!PutText(entry, offsetof(TFileEntryData, FileOrigin), sourcePath_)) {
    ClearEntry(entry);
    return false;
  }
  entry.Address = address_;
  return true;
}

// ---- DirectoryImpl -------------------------------------------------------------------------

DirectoryImpl::DirectoryImpl(const FileTimes& times, int32_t attributes)
    : Directory(times, attributes | kAttributeDirectory) {}

DirectoryImpl::~DirectoryImpl() = default;

// Counts pending children too, without having to settle them first.
int64_t DirectoryImpl::GetSize() const { return static_cast<int64_t>(count_); }

std::unique_ptr<FSObject> DirectoryImpl::Clone() const {
  auto copy = std::make_unique<DirectoryImpl>(GetTimes(), GetAttributes());
  copy->SetUserParam(GetUserParam());
  // Added anew, so the copy is in name order and duplicates of insert-as-is children are
  // renamed.
  for (const auto& child : Children()) copy->AddChild(child->GetName(), child->Clone());
  copy->CloneAttributesFrom(*this);
  return copy;
}

// Also returns the folder to name order, as if newly made. Child pointers obtained earlier are
// dangling afterwards.
void DirectoryImpl::Clear() {
  FSObject::Clear();
  index_.clear();
  children_.clear();
  pending_.clear();
  count_ = 0;
  byName_ = true;
  resort_ = false;
  dirty_.store(false, std::memory_order_relaxed);
}

bool DirectoryImpl::FillEntry(TFileEntryData& entry) const {
  if (!FSObject::FillEntry(entry)) return false;
  // Overrides what the base class wrote: a folder's size in the record is its extent, not its
  // number of children. Without the allocation attribute, both address and size are 0.
  const auto* alloc =
      dynamic_cast<const DirectoryAllocAttr*>(GetAttribute(DirectoryAllocAttr::kKey));
  entry.Address = alloc ? alloc->startSector : 0;
  entry.FileSize = alloc ? alloc->extentSize : 0;
  entry.Attrib = GetAttributes() | kAttributeDirectory;
  return true;
}

// Takes ownership of a node that must not be null. The returned reference stays good while the
// folder reorders its children, because only the owning pointers move, not the nodes.
FSObject& DirectoryImpl::AddChild(KWideString name, std::unique_ptr<FSObject> node) {
  FSObject& child = *node;
  const bool asIs = child.GetIgnoreExisting();
  std::u16string key = KeyOf(name);
  // A clash is settled by prefixing until the name is free: with "a" and "New_a" present, another
  // "a" becomes "New_New_a". Children marked to ignore existing ones skip this and may share a
  // name.
  if (!asIs && LookupKey(key)) {
    const std::u16string keyPrefix = KeyOf(kClashPrefix);
    KWideString candidate = KWideString(kClashPrefix) + name;
    // The key is extended along with the candidate. This equals the key of the new name, since
    // upper-casing works unit by unit.
    key.insert(0, keyPrefix);
    while (LookupKey(key)) {
      candidate = KWideString(kClashPrefix) + candidate;
      key.insert(0, keyPrefix);
    }
    name = std::move(candidate);
  }
  child.parent_ = this;
  child.name_ = std::move(name);
  // Indexed at once, so a child can be found by name while it is still pending.
  index_.emplace(std::move(key), &child);
  ++count_;
  if (byName_ && !asIs) {
    pending_.push_back(std::move(node));
    dirty_.store(true, std::memory_order_release);
  } else {
    // Children waiting for their places in name order come before the first one in arrival
    // order.
    Settle();
    // From here on children are appended in arrival order, until the folder is cleared or its last
    // child is removed.
    byName_ = false;
    child.slot_ = children_.size();
    children_.push_back(std::move(node));
  }
  return child;
}

std::unique_ptr<FSObject> DirectoryImpl::RemoveChild(Position position) {
  // Positions refer to the settled order, so pending children must be placed before one is picked.
  Settle();
  if (position >= children_.size()) return nullptr;
  auto node = std::move(children_[position]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  // The children behind the gap have moved down by one, and their stored slots must follow.
  Renumber(position);
  Unindex(*node, node->name_);
  --count_;
  // A later rename of the detached node must not reach this folder.
  node->parent_ = nullptr;
  if (children_.empty()) byName_ = true;
  return node;
}

// The span points into the vector itself, so it must not be used after the folder is changed.
std::span<const std::unique_ptr<FSObject>> DirectoryImpl::Children() const {
  Settle();
  return children_;
}

FSObject::Position DirectoryImpl::Find(std::u16string_view name) const {
  const FSObject* child = LookupChild(name);
  if (!child) return End();
  // The lookup settles only when several children share the name, and a pending child has no valid
  // slot before that.
  Settle();
  return child->slot_;
}

void DirectoryImpl::Sort(const Predicate& before) {
  Settle();
  SortSafely(children_, before);
  Renumber(0);
  // The caller's order now holds, so later additions go to the end instead of being merged by
  // name. An empty folder has no order to protect and stays in name order.
  byName_ = children_.empty();
}

FSObject* DirectoryImpl::LookupChild(std::u16string_view name) const {
  return LookupKey(KeyOf(name));
}

FSObject* DirectoryImpl::LookupKey(const std::u16string& key) const {
  const auto [first, last] = index_.equal_range(key);
  if (first == last) return nullptr;
  // A unique name is answered without settling, which keeps the clash check in AddChild cheap
  // during long runs of additions.
  if (std::next(first) == last) return first->second;
  // Several children of that name: the first in the folder's order.
  Settle();
  return std::min_element(
             first, last,
             [](const auto& a, const auto& b) { return a.second->slot_ < b.second->slot_; })
      ->second;
}

void DirectoryImpl::ChildRenamed(FSObject& child, const KWideString& oldName) {
  Unindex(child, oldName);
  index_.emplace(KeyOf(child.name_), &child);
  // In arrival order a renamed child keeps its place; only name order has to be restored.
  if (byName_) {
    resort_ = true;
    dirty_.store(true, std::memory_order_release);
  }
}

// Runs from const methods, so several readers may arrive at once; the lock lets one of them do the
// work. Adding, removing and renaming take no lock against readers, so callers must keep them
// apart.
void DirectoryImpl::Settle() const {
  if (!dirty_.load(std::memory_order_acquire)) return;
  const std::lock_guard lock(settling_);
  // Another thread may have settled while this one waited for the lock.
  if (!dirty_.load(std::memory_order_relaxed)) return;
  // A rename may have left the settled children out of order, which rules out the binary search
  // below, so everything is sorted again.
  if (resort_) {
    for (auto& node : pending_) children_.push_back(std::move(node));
    std::stable_sort(children_.begin(), children_.end(), NameBefore);
    resort_ = false;
    Renumber(0);
  } else {
    // Merge from the back: each pending child finds its place by binary search and the
    // settled children after it move up as one block, so a settle costs k log n comparisons
    // and one pass of moves, however often lookups interleave with additions.
    // Children mostly come in name order already (a folder's listing is sorted).
    if (!std::is_sorted(pending_.begin(), pending_.end(), NameBefore)) {
      // Needs no stable sort: AddChild keeps these names distinct, and any rename leads to the
      // other branch.
      std::sort(pending_.begin(), pending_.end(), NameBefore);
    }
    // With b, d settled and c, a pending, the vector grows to four slots. For c, d moves to slot 3
    // and c takes slot 2; for a, b moves to slot 1 and a takes slot 0.
    auto settledEnd = static_cast<std::ptrdiff_t>(children_.size());
    children_.resize(children_.size() + pending_.size());
    const auto first = children_.begin();
    auto out = static_cast<std::ptrdiff_t>(children_.size());
    for (auto node = pending_.rbegin(); node != pending_.rend(); ++node) {
      // Searches only below settledEnd. The slots from there up to out have been moved from and
      // hold null, which NameBefore would dereference.
      const auto place = std::upper_bound(first, first + settledEnd, *node, NameBefore) - first;
      std::move_backward(first + place, first + settledEnd, first + out);
      out -= settledEnd - place;
      settledEnd = place;
      children_[static_cast<Position>(--out)] = std::move(*node);
    }
    // Children before the first insertion have not moved, so their slots are still right.
    Renumber(static_cast<Position>(settledEnd));
  }
  pending_.clear();
  // Cleared last and with release order, so a thread that sees false without taking the lock also
  // sees the finished order.
  dirty_.store(false, std::memory_order_release);
}

// Keeps each child's slot equal to its index in the vector, which Find and the choice among equal
// names rely on.
void DirectoryImpl::Renumber(Position from) const {
  for (Position i = from; i < children_.size(); ++i) children_[i]->slot_ = i;
}

// The name must be the one the child was indexed under. Entries of equal names are told apart by
// the child's address, so a sibling's entry is left alone.
void DirectoryImpl::Unindex(const FSObject& child, const KWideString& name) {
  auto [first, last] = index_.equal_range(KeyOf(name));
  for (auto it = first; it != last; ++it) {
    if (it->second == &child) {
      index_.erase(it);
      return;
    }
  }
}

// ---- Free functions ------------------------------------------------------------------------

std::unique_ptr<DirectoryImpl> NewDirectory(const FileTimes& times, int32_t attributes) {
  return std::make_unique<DirectoryImpl>(times, attributes);
}

std::unique_ptr<FileImpl> NewFile(KWideString sourcePath, const FileTimes& times,
                                  int32_t attributes, int64_t size) {
  return std::make_unique<FileImpl>(std::move(sourcePath), times, attributes, size);
}

TPackedDateTime MakePackedDate(int64_t unixSeconds) {
  // Starts with all fields zero; the failing path relies on this for month and day.
  TPackedDateTime date{};
  const auto local = platform::TryToLocalTime(unixSeconds);
  if (!local) {
    // Month and day 0 mark the date as invalid.
    date.Year = 148;
    date.Hour = date.Minute = date.Second = 255;
    return date;
  }
  // The year is stored as an offset from 1900 in one byte: 2024 becomes 124, and the last year
  // that fits is 2155.
  date.Year = static_cast<uint8_t>(local->year - 1900);
  date.Month = static_cast<uint8_t>(local->month);
  date.Day = static_cast<uint8_t>(local->day);
  date.Hour = static_cast<uint8_t>(local->hour);
  date.Minute = static_cast<uint8_t>(local->minute);
  date.Second = static_cast<uint8_t>(local->second);
  return date;
}

bool IsDotName(std::u16string_view name) { return name == u"." || name == u".."; }

}  // namespace FileSys
