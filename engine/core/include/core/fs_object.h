#pragma once
// The nodes of a file tree: the compilation of a data project before it is laid out, or what a
// session reader found on a disc. A folder owns its children, every node owns its typed
// attributes, and a file names the local file its data comes from.
//
// Names inside a folder ignore case: a component DOCS finds the folder docs, and a second "a"
// beside "A" is stored as "New_a". Lookup by name goes through a hash of the upper-cased names,
// so it stays O(1) however the children were added; the name order of the children is settled
// lazily, so that filling a folder of n children costs O(n log n) and not O(n^2).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/wide_string.h"
#include "vxdata.h"

namespace FileSys {

class Directory;
class File;

// The Windows attribute bit of a folder; the tree stores attribute bits as given otherwise.
inline constexpr int32_t kAttributeDirectory = 0x10;

// Seconds since 1970 UTC.
struct FileTimes {
  // All three the current time.
  FileTimes();
  FileTimes(int64_t creationTime, int64_t modificationTime, int64_t accessTime)
      : creation(creationTime), modification(modificationTime), access(accessTime) {}
  friend bool operator==(const FileTimes&, const FileTimes&) = default;

  int64_t creation;
  int64_t modification;
  int64_t access;
};

// Data that a file-system builder or a project hangs on a node without the tree knowing its
// type (allocation, ISO, Joliet, Rock Ridge, UDF, audio, video CD information).
class IAttribute {
 public:
  virtual ~IAttribute() = default;
  virtual std::unique_ptr<IAttribute> Clone() const = 0;
};

// The key of one kind of attribute. Keys compare by identity, not by text: each kind has
// exactly one key object in the program, a constant beside its attribute type.
class AttributeKey {
 public:
  explicit constexpr AttributeKey(const char* name) : name_(name) {}
  AttributeKey(const AttributeKey&) = delete;
  AttributeKey& operator=(const AttributeKey&) = delete;
  const char* Name() const { return name_; }

 private:
  const char* name_;
};

// Where a session reader found the directory of a folder on the disc.
struct DirectoryAllocAttr final : IAttribute {
  static constexpr AttributeKey kKey{"DirectoryAllocAttr"};

  DirectoryAllocAttr(int32_t start, uint32_t size) : startSector(start), extentSize(size) {}
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<DirectoryAllocAttr>(*this);
  }

  int32_t startSector;
  uint32_t extentSize;
};

class FSObject {
 public:
  // A child's place in its folder, counted from 0 in the folder's order.
  using Position = std::size_t;

  virtual ~FSObject();
  FSObject(const FSObject&) = delete;
  FSObject& operator=(const FSObject&) = delete;

  // Stores the attribute under the key and takes it. False when the key is present already:
  // the attribute then stays with the caller.
  bool AddAttribute(const AttributeKey& key, std::unique_ptr<IAttribute>&& attribute);
  // Deletes the attribute; false when there is none.
  bool RemoveAttribute(const AttributeKey& key);
  IAttribute* GetAttribute(const AttributeKey& key);
  const IAttribute* GetAttribute(const AttributeKey& key) const;

  // Folders: the number of children. Files: bytes.
  virtual int64_t GetSize() const = 0;
  virtual bool IsFile() const = 0;
  // A copy without name and parent, to be inserted normally (a folder's copy is deep).
  virtual std::unique_ptr<FSObject> Clone() const = 0;
  // Deletes every attribute; a folder also deletes every child.
  virtual void Clear();

  virtual Directory* AsDirectory() { return nullptr; }
  virtual const Directory* AsDirectory() const { return nullptr; }
  virtual File* AsFile() { return nullptr; }
  virtual const File* AsFile() const { return nullptr; }

  // Clears the whole record, then fills it. A name or path longer than its field is refused,
  // never cut: false, with the record left cleared.
  [[nodiscard]] virtual bool FillEntry(TFileEntryData& entry) const;

  int32_t GetAttributes() const { return attributes_; }
  void SetAttributes(int32_t attributes) { attributes_ = attributes; }
  // Insert-as-is: the node is appended to its folder in arrival order, never renamed.
  bool GetIgnoreExisting() const { return ignoreExisting_; }
  void SetIgnoreExisting(bool ignore) { ignoreExisting_ = ignore; }
  const FileTimes& GetTimes() const { return times_; }
  void SetTimes(const FileTimes& times) { times_ = times; }
  // The caller's value; the tree never looks at it.
  int64_t GetUserParam() const { return userParam_; }
  void SetUserParam(int64_t value) { userParam_ = value; }

  const KWideString& GetName() const { return name_; }
  // Renames in place. The folder that holds the node finds it under the new name; no
  // "New_" rule applies here.
  void SetName(KWideString name);
  // A backslash and the name of the node and of every folder above it, the root's empty name
  // included: "\\a.txt" for a file of the root, "\\docs\a.txt" below the folder docs, "\" for
  // the root itself.
  KWideString GetPath() const;

  Directory* GetParent() { return parent_; }
  const Directory* GetParent() const { return parent_; }

 protected:
  FSObject(const FileTimes& times, int32_t attributes) : times_(times), attributes_(attributes) {}
  // Gives this node a clone of every attribute of `other`.
  void CloneAttributesFrom(const FSObject& other);

 private:
  friend class DirectoryImpl;

  bool ignoreExisting_ = false;
  KWideString name_;
  Directory* parent_ = nullptr;
  FileTimes times_;
  int32_t attributes_;
  std::map<const AttributeKey*, std::unique_ptr<IAttribute>> attributeMap_;
  int64_t userParam_ = 0;
  // The node's position in its folder, kept by the folder once the order is settled.
  mutable Position slot_ = 0;
};

class File : public FSObject {
 public:
  File* AsFile() override { return this; }
  const File* AsFile() const override { return this; }

  // A host path (KWideString::FromHost); empty for data that comes from elsewhere, such as
  // a file read from a disc.
  virtual const KWideString& GetSourcePath() const = 0;
  bool HasNoSourcePath() const { return GetSourcePath().IsEmpty(); }
  // The first sector on the medium: set by the layout or read from a disc, 0 until then.
  virtual int32_t GetAddress() const = 0;
  virtual void SetAddress(int32_t address) = 0;
  virtual void SetSize(int64_t size) = 0;

 protected:
  using FSObject::FSObject;
};

class Directory : public FSObject {
 public:
  // True when the first node goes before the second.
  using Predicate = std::function<bool(const FSObject&, const FSObject&)>;

  Directory* AsDirectory() override { return this; }
  const Directory* AsDirectory() const override { return this; }

  // Takes the node as the child `name`. A normal node whose name a child has already (case
  // ignored) is named "New_" + name, with "New_" put in front again while that is taken too,
  // and takes its place in name order. An insert-as-is node keeps its name and is appended;
  // the folder then keeps arrival order for every child that follows.
  virtual FSObject& AddChild(KWideString name, std::unique_ptr<FSObject> node) = 0;
  // Detaches the child at the position and hands it over; null for a position not in range.
  virtual std::unique_ptr<FSObject> RemoveChild(Position position) = 0;
  // The children in the folder's order.
  virtual std::span<const std::unique_ptr<FSObject>> Children() const = 0;
  // The position of the first child of that name (case ignored), else End().
  virtual Position Find(std::u16string_view name) const = 0;
  // Reorders the children with the caller's predicate. A predicate that contradicts itself
  // gives some order, never undefined behaviour.
  virtual void Sort(const Predicate& before) = 0;

  Position Begin() const { return 0; }
  Position End() const { return static_cast<Position>(GetSize()); }
  // Null for a position not in range.
  FSObject* ChildAt(Position position);
  const FSObject* ChildAt(Position position) const;
  // The first child of that name (case ignored), or null.
  FSObject* FindChild(std::u16string_view name) { return LookupChild(name); }
  const FSObject* FindChild(std::u16string_view name) const { return LookupChild(name); }
  File* FindFile(std::u16string_view name);
  const File* FindFile(std::u16string_view name) const;
  Directory* FindDirectory(std::u16string_view name);
  const Directory* FindDirectory(std::u16string_view name) const;
  // The node a tree path names below this folder: components each after one backslash
  // ("\docs\a.txt"), compared ignoring case. The empty path names this folder; there is no
  // "." or "..". The first unit is taken as the separator whatever it is.
  FSObject* FindByPath(KWideString path);
  const FSObject* FindByPath(KWideString path) const;

  // The bytes of the files among the children; with `recursive` those of every sub-folder too.
  int64_t GetTotalFileSize(bool recursive) const;
  // The children that are files (`files`) or folders; with `recursive` in every sub-folder too.
  int64_t CountChildren(bool files, bool recursive) const;
  int64_t CountDirectories(bool recursive) const { return CountChildren(false, recursive); }
  // The 2048-byte sectors of every file with a source path here and below, an empty file
  // counting one.
  uint64_t GetFileSectorCount() const;

 protected:
  using FSObject::FSObject;
  friend class FSObject;

  virtual FSObject* LookupChild(std::u16string_view name) const = 0;
  // Called by FSObject::SetName on a child of this folder after its name changed.
  virtual void ChildRenamed(FSObject& child, const KWideString& oldName) = 0;
};

class FileImpl final : public File {
 public:
  FileImpl(KWideString sourcePath, const FileTimes& times, int32_t attributes, int64_t size)
      : File(times, attributes), sourcePath_(std::move(sourcePath)), size_(size) {}

  int64_t GetSize() const override { return size_; }
  bool IsFile() const override { return true; }
  std::unique_ptr<FSObject> Clone() const override;
  [[nodiscard]] bool FillEntry(TFileEntryData& entry) const override;

  const KWideString& GetSourcePath() const override { return sourcePath_; }
  int32_t GetAddress() const override { return address_; }
  void SetAddress(int32_t address) override { address_ = address; }
  void SetSize(int64_t size) override { size_ = size; }

 private:
  KWideString sourcePath_;
  int64_t size_;
  int32_t address_ = 0;
};

class DirectoryImpl : public Directory {
 public:
  // The folder bit is added to the attributes.
  DirectoryImpl(const FileTimes& times, int32_t attributes);
  ~DirectoryImpl() override;

  int64_t GetSize() const override;
  bool IsFile() const override { return false; }
  std::unique_ptr<FSObject> Clone() const override;
  void Clear() override;
  [[nodiscard]] bool FillEntry(TFileEntryData& entry) const override;

  FSObject& AddChild(KWideString name, std::unique_ptr<FSObject> node) override;
  std::unique_ptr<FSObject> RemoveChild(Position position) override;
  std::span<const std::unique_ptr<FSObject>> Children() const override;
  Position Find(std::u16string_view name) const override;
  void Sort(const Predicate& before) override;

 protected:
  FSObject* LookupChild(std::u16string_view name) const override;
  void ChildRenamed(FSObject& child, const KWideString& oldName) override;

 private:
  using ChildList = std::vector<std::unique_ptr<FSObject>>;

  // Brings pending children into their places. Readers may run on several threads at once
  // (a job reads the tree that no export changes meanwhile), so settling is guarded; changes
  // themselves are made by one thread at a time.
  void Settle() const;
  void Renumber(Position from) const;
  FSObject* LookupKey(const std::u16string& key) const;
  void Unindex(const FSObject& child, const KWideString& name);

  // The settled order.
  mutable ChildList children_;
  // Children added in name order that are not yet in their places.
  mutable ChildList pending_;
  // Upper-cased name to child; several children share a name only when inserted as is.
  std::unordered_multimap<std::u16string, FSObject*> index_;
  // Settled and pending children; readers take it without settling.
  std::size_t count_ = 0;
  // The children are in name order: no insert-as-is child and no Sort since the folder was
  // last empty.
  bool byName_ = true;
  // A child was renamed in place, so the whole order must be settled again.
  mutable bool resort_ = false;
  mutable std::atomic<bool> dirty_{false};
  mutable std::mutex settling_;
};

// An unnamed folder; the folder bit is added to the attributes.
std::unique_ptr<DirectoryImpl> NewDirectory(const FileTimes& times, int32_t attributes);
std::unique_ptr<FileImpl> NewFile(KWideString sourcePath, const FileTimes& times,
                                  int32_t attributes, int64_t size);

// The local time of a moment; a moment that cannot be converted gives the invalid date
// 148, 0, 0, 255, 255, 255.
TPackedDateTime MakePackedDate(int64_t unixSeconds);
// "." and "..".
bool IsDotName(std::u16string_view name);

}  // namespace FileSys
