/*
 * Tests the nodes of the file tree: folders that own their children, files, attached attributes
 * and the packed record that describes a node. A node is built on its own and moved into a folder,
 * which gives it its name and parent; taking it out again hands back the ownership. Many tests
 * turn on the two ways to insert, since a normal child is sorted and renamed on a clash while one
 * marked to ignore existing names stays as it arrives. Lookups ignore case and return positions,
 * which change when children are added, removed, renamed or sorted. The record tests check exact
 * byte offsets, because its layout is fixed.
 */
#include "core/fs_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/format.h"
#include "platform/clock.h"

namespace {

using namespace FileSys;

// The offsets follow from packing without gaps. Each text field holds 260 units of two bytes, so
// the second starts at 520 and the third at 1040. A date takes 18 bytes, six for the values and
// twelve reserved, which leads from 1572 to 1590.
static_assert(offsetof(TFileEntryData, FilePath) == 520);
static_assert(offsetof(TFileEntryData, FileOrigin) == 1040);
static_assert(offsetof(TFileEntryData, Address) == 1560);
static_assert(offsetof(TFileEntryData, FileSize) == 1564);
static_assert(offsetof(TFileEntryData, DateTime) == 1572);
static_assert(offsetof(TFileEntryData, Attrib) == 1590);
static_assert(offsetof(TFileEntryData, CreationTime) == 1594);
static_assert(offsetof(TFileEntryData, AccessTime) == 1612);
static_assert(offsetof(TFileEntryData, UserParam) == 1630);

// Three different moments, so that a record or copy which mixes up the times can be told from a
// correct one.
const FileTimes kTimes{1000, 2000, 3000};

std::unique_ptr<FileImpl> MakeFile(int64_t size = 0, const char16_t* source = u"/src/f") {
  return NewFile(source, kTimes, 0x20, size);
}

std::unique_ptr<DirectoryImpl> MakeFolder() { return NewDirectory(kTimes, 0); }

FSObject& AddAsIs(Directory& folder, const char16_t* name) {
  auto file = MakeFile();
  // The flag must be set before the node goes in, because AddChild goes by it when it decides on
  // renaming and order.
  file->SetIgnoreExisting(true);
  return folder.AddChild(name, std::move(file));
}

// A packed field by value: gtest would bind a reference to its unaligned address.
template <typename T>
T Packed(T value) {
  return value;
}

// A text field of the record, up to its first zero.
std::u16string Text(const TFileEntryData& entry, std::size_t offset) {
  char16_t units[260];
  // The bytes are copied out rather than read through a char16_t pointer, as a packed record
  // guarantees no alignment. A field without a terminator gives all 260 units, and the next field
  // is not touched.
  std::memcpy(units, reinterpret_cast<const unsigned char*>(&entry) + offset, sizeof units);
  return std::u16string(units, std::find(units, units + 260, u'\0'));
}

std::vector<std::u16string> Names(const Directory& folder) {
  std::vector<std::u16string> names;
  for (const auto& child : folder.Children()) names.push_back(child->GetName().str());
  return names;
}

// An attribute whose copies can be told apart from the original.
struct Tag final : IAttribute {
  static constexpr AttributeKey kKey{"Tag"};
  explicit Tag(int v) : value(v) {}
  std::unique_ptr<IAttribute> Clone() const override { return std::make_unique<Tag>(value); }
  int value;
};

// In the second case the third child finds "a" taken and becomes New_a, and the fourth finds both
// taken and becomes New_New_a. In the fifth, children inserted as they are keep both their order
// and their equal names.
TEST(Directory, AddsInNameOrderAndRenamesClashes) {
  struct Case {
    std::vector<std::pair<const char16_t*, bool>> added;  // name, insert as is
    std::vector<std::u16string> listed;
  } cases[] = {
      {{{u"b", false}, {u"A", false}, {u"c", false}}, {u"A", u"b", u"c"}},
      {{{u"b", false}, {u"a", false}, {u"a", false}, {u"a", false}},
       {u"a", u"b", u"New_a", u"New_New_a"}},
      // Case is ignored: both are kept, the second renamed.
      {{{u"a", false}, {u"A", false}}, {u"a", u"New_A"}},
      // A prefixed name that is taken already moves the clash one "New_" further.
      {{{u"New_a", false}, {u"a", false}, {u"a", false}}, {u"a", u"New_a", u"New_New_a"}},
      {{{u"b", true}, {u"a", true}, {u"a", true}}, {u"b", u"a", u"a"}},
      // Children waiting for their place come before the first one kept in arrival order.
      {{{u"c", false}, {u"a", false}, {u"b", true}, {u"a", false}}, {u"a", u"c", u"b", u"New_a"}},
  };
  for (const auto& c : cases) {
    auto folder = MakeFolder();
    for (const auto& [name, asIs] : c.added) {
      auto file = MakeFile();
      file->SetIgnoreExisting(asIs);
      folder->AddChild(name, std::move(file));
    }
    EXPECT_EQ(Names(*folder), c.listed);
    // The size of a folder is the number of its direct children, not of bytes.
    EXPECT_EQ(folder->GetSize(), static_cast<int64_t>(c.listed.size()));
  }
}

// Lookups used to be a binary search that missed entries once insert-as-is children had
// broken the name order.
TEST(Directory, FindsEveryChildWhateverTheInsertMode) {
  auto folder = MakeFolder();
  const std::vector<std::u16string> names = {u"zeta", u"Mu", u"alpha", u"omega", u"beta"};
  // These names are deliberately out of order and are kept so, which means a search that relies on
  // sorted children would miss some.
  for (const auto& name : names) AddAsIs(*folder, name.c_str());
  folder->AddChild(u"gamma", MakeFile());
  AddAsIs(*folder, u"ALPHA");

  for (const auto& name : names) {
    // Searching in upper case and then in lower case shows that the spelling doesn't matter, while
    // the name returned is the stored one.
    const auto position = folder->Find(KWideString(name).ToUpper());
    ASSERT_NE(position, folder->End()) << std::string(name.begin(), name.end());
    EXPECT_EQ(folder->ChildAt(position)->GetName(), name);
    EXPECT_NE(folder->FindByPath(u"\\" + KWideString(name).ToLower()), nullptr);
  }
  // The first of two equal names, in the folder's order.
  EXPECT_EQ(folder->FindChild(u"alpha")->GetName(), u"alpha");
  // Five children were inserted as they are at positions 0 to 4, so gamma stands at 5 although its
  // name would sort before most of them.
  EXPECT_EQ(folder->Find(u"Gamma"), 5u);
  // A normal child still sees every name that is taken.
  EXPECT_EQ(folder->AddChild(u"OMEGA", MakeFile()).GetName(), u"New_OMEGA");
}

TEST(Directory, KeepsOrderAndPositionsWhileLookupsInterleave) {
  std::mt19937 random(7);
  std::vector<std::u16string> names;
  // Long shared prefixes, and case that disagrees with the order of the bytes.
  for (int i = 0; i < 5000; ++i) {
    // Two of three names start with IMG and the rest with img. Compared by bytes, all upper-case
    // names would come first; with case ignored, the number decides.
    names.push_back(core::Format(i % 3 ? u"IMG_2024_%05d.jpg" : u"img_2024_%05d_b.jpg", i).str());
  }
  std::shuffle(names.begin(), names.end(), random);
  auto folder = MakeFolder();
  for (std::size_t i = 0; i < names.size(); ++i) {
    folder->AddChild(names[i], MakeFile());
    // A lookup after every 97th insertion forces the folder to answer while it is still being
    // filled. The probe is drawn from the first i + 1 names, as the later ones aren't in the
    // folder yet.
    if (i % 97 == 0) {
      const auto& probe = names[random() % (i + 1)];
      ASSERT_EQ(folder->ChildAt(folder->Find(probe))->GetName(), probe);
    }
  }
  const auto listed = Names(*folder);
  ASSERT_EQ(listed.size(), names.size());
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
    return KWideString(a).CompareNoCase(b) < 0;
  }));
  // The numbers make the names unique, so the position found must be exactly the one listed.
  for (FSObject::Position p = 0; p < listed.size(); p += 499) {
    EXPECT_EQ(folder->Find(listed[p]), p);
  }
}

// The empty path returns the folder itself, which has no name as nobody has inserted it anywhere.
// A path that goes on behind a file finds nothing.
TEST(Directory, FindByPath) {
  auto root = MakeFolder();
  auto docs = MakeFolder();
  docs->AddChild(u"a.txt", MakeFile());
  root->AddChild(u"docs", std::move(docs));
  struct Case {
    const char16_t* path;
    const char16_t* found;  // null: nothing
  } cases[] = {
      {u"\\DOCS\\A.TXT", u"a.txt"},
      {u"\\docs", u"docs"},
      {u"", u""},
      {u"\\", nullptr},  // a child with an empty name
      {u"\\docs\\a.txt\\x", nullptr},
      {u"\\docs\\b.txt", nullptr},
      {u"\\nothing", nullptr},
  };
  for (const auto& c : cases) {
    const FSObject* node = root->FindByPath(c.path);
    if (!c.found) {
      EXPECT_EQ(node, nullptr) << std::u16string_view(c.path).size();
    } else {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->GetName(), c.found);
    }
  }
}

TEST(Directory, PathsSizesAndCounts) {
  auto root = MakeFolder();
  auto docs = MakeFolder();
  // This reference stays valid when docs is moved into the root below, since moving a unique_ptr
  // changes the owner and not the address of the node.
  auto& inner = docs->AddChild(u"inner", MakeFolder());
  inner.AsDirectory()->AddChild(u"deep", MakeFile(2049));
  const auto& a = docs->AddChild(u"a.txt", MakeFile(1));
  root->AddChild(u"docs", std::move(docs));
  root->AddChild(u"empty", MakeFile(0));
  root->AddChild(u"full", MakeFile(2048));
  root->AddChild(u"disc", MakeFile(5000, u""));  // no source: read from a disc

  EXPECT_EQ(root->GetPath(), u"\\");
  // The root's path is already one backslash, and another separates it from the child, hence two
  // at the start. Paths for FindByPath start with one, so this result isn't meant to be passed
  // there unchanged.
  EXPECT_EQ(root->FindChild(u"empty")->GetPath(), u"\\\\empty");
  EXPECT_EQ(a.GetPath(), u"\\\\docs\\a.txt");

  // 0 and 1 byte: a sector each, 2048: one, 2049: two; the disc file counts nothing.
  EXPECT_EQ(root->GetFileSectorCount(), 5u);
  EXPECT_EQ(root->GetTotalFileSize(false), 0 + 2048 + 5000);
  EXPECT_EQ(root->GetTotalFileSize(true), 0 + 2048 + 5000 + 1 + 2049);
  // Folders don't count here: the root has four children, but only empty, full and disc are files.
  // With subfolders, a.txt and deep make it five.
  EXPECT_EQ(root->CountChildren(true, false), 3);
  EXPECT_EQ(root->CountChildren(true, true), 5);
  EXPECT_EQ(root->CountDirectories(false), 1);
  EXPECT_EQ(root->CountDirectories(true), 2);
}

TEST(Directory, RemoveChildHandsOverAndRenumbers) {
  auto folder = MakeFolder();
  for (const char16_t* name : {u"a", u"b", u"c"}) folder->AddChild(name, MakeFile());
  auto removed = folder->RemoveChild(folder->Find(u"b"));
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->GetName(), u"b");
  // The node has no parent any more but keeps its name, and it now belongs to the caller.
  EXPECT_EQ(removed->GetParent(), nullptr);
  EXPECT_EQ(folder->FindChild(u"b"), nullptr);
  EXPECT_EQ(folder->Find(u"c"), 1u);
  // Two children are left at positions 0 and 1, so position 2 is past the end and gives null
  // without removing anything.
  EXPECT_EQ(folder->RemoveChild(2), nullptr);
  // The name is free again after the removal, so the node goes back in without a prefix and at its
  // sorted place.
  EXPECT_EQ(folder->AddChild(u"b", std::move(removed)).GetName(), u"b");
  EXPECT_EQ(Names(*folder), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(Directory, SortTakesAnyPredicate) {
  auto folder = MakeFolder();
  // As 7 and 300 have no common factor, the 300 names are all different, and no child is renamed.
  // The size records the order of insertion, which differs from that of the names.
  for (int i = 0; i < 300; ++i)
    folder->AddChild(core::Format(u"n%03d", (i * 7) % 300), MakeFile(i));
  folder->Sort([](const FSObject& a, const FSObject& b) { return a.GetSize() > b.GetSize(); });
  EXPECT_EQ(folder->ChildAt(0)->GetSize(), 299);
  EXPECT_EQ(folder->ChildAt(299)->GetSize(), 0);

  // A predicate that contradicts itself, as a caller's callback may: every child stays, once.
  std::mt19937 random(1);
  // Such an answer breaks the ordering that std::sort requires of its predicate, which would be
  // undefined behaviour there. The resulting order is open, but no child may be lost or doubled.
  folder->Sort([&](const FSObject&, const FSObject&) { return random() % 2 == 0; });
  std::vector<int64_t> sizes;
  for (const auto& child : folder->Children()) sizes.push_back(child->GetSize());
  std::sort(sizes.begin(), sizes.end());
  for (int64_t i = 0; i < 300; ++i) ASSERT_EQ(sizes[static_cast<std::size_t>(i)], i);
  // Whatever order came out, looking up a name must lead to the position where that child now
  // stands.
  for (const auto& child : folder->Children()) {
    EXPECT_EQ(folder->ChildAt(folder->Find(child->GetName())), child.get());
  }
}

TEST(Directory, RenamedChildIsFoundUnderItsNewName) {
  auto folder = MakeFolder();
  for (const char16_t* name : {u"a", u"b", u"c"}) folder->AddChild(name, MakeFile());
  // The name is changed on the child and not through the folder, yet the folder must drop the old
  // name and move the child from position 0 to 2.
  folder->FindChild(u"a")->SetName(u"d");
  EXPECT_EQ(folder->FindChild(u"a"), nullptr);
  EXPECT_EQ(folder->Find(u"D"), 2u);
  EXPECT_EQ(Names(*folder), (std::vector<std::u16string>{u"b", u"c", u"d"}));
}

TEST(FSObject, AttributesAreOwnedAndKeyedByIdentity) {
  auto file = MakeFile();
  // Held as pointers to the interface on purpose. A pointer to Tag would first be converted into a
  // temporary, which would empty the variable even when the attribute is refused.
  auto first = std::unique_ptr<IAttribute>(std::make_unique<Tag>(1));
  auto second = std::unique_ptr<IAttribute>(std::make_unique<Tag>(2));
  EXPECT_TRUE(file->AddAttribute(Tag::kKey, std::move(first)));
  EXPECT_EQ(first, nullptr);
  EXPECT_FALSE(file->AddAttribute(Tag::kKey, std::move(second)));
  ASSERT_NE(second, nullptr);  // refused, so still the caller's
  EXPECT_EQ(static_cast<const Tag*>(file->GetAttribute(Tag::kKey))->value, 1);

  // Another key object with the same text is another key.
  static constexpr AttributeKey kSameText{"Tag"};
  EXPECT_EQ(file->GetAttribute(kSameText), nullptr);
  EXPECT_FALSE(file->RemoveAttribute(kSameText));

  EXPECT_TRUE(file->RemoveAttribute(Tag::kKey));
  EXPECT_FALSE(file->RemoveAttribute(Tag::kKey));
  EXPECT_TRUE(file->AddAttribute(Tag::kKey, std::move(second)));
  // Clear drops the attributes along with the rest, so this lookup must give null after the key
  // was in use again.
  file->Clear();
  EXPECT_EQ(file->GetAttribute(Tag::kKey), nullptr);
}

TEST(FSObject, CloneIsDeepAndSortsAgain) {
  auto folder = MakeFolder();
  folder->SetUserParam(42);
  folder->AddAttribute(Tag::kKey, std::make_unique<Tag>(7));
  // The order b, a, a is neither sorted nor free of duplicates, which a folder allows only for
  // children inserted as they are. That makes it visible whether the copy keeps this state.
  auto& b = AddAsIs(*folder, u"b");
  b.AddAttribute(Tag::kKey, std::make_unique<Tag>(8));
  b.AsFile()->SetAddress(99);
  AddAsIs(*folder, u"a");
  AddAsIs(*folder, u"a");
  folder->AddChild(u"sub", MakeFolder()).AsDirectory()->AddChild(u"x", MakeFile(3));
  // The original is placed in a parent and so gets a name; otherwise an empty name and a null
  // parent in the copy would prove nothing.
  auto root = MakeFolder();
  auto& original = root->AddChild(u"orig", std::move(folder));

  const auto copy = original.Clone();
  EXPECT_TRUE(copy->GetName().IsEmpty());
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetUserParam(), 42);
  EXPECT_EQ(copy->GetTimes(), kTimes);
  EXPECT_NE(copy->GetAttribute(Tag::kKey), original.GetAttribute(Tag::kKey));
  EXPECT_EQ(static_cast<const Tag*>(copy->GetAttribute(Tag::kKey))->value, 7);
  const Directory& dir = *copy->AsDirectory();
  // In the copy the children go in as normal ones: they are sorted, and the second "a" clashes and
  // becomes New_a. Case is ignored in the order, so New_a stands before sub.
  EXPECT_EQ(Names(dir), (std::vector<std::u16string>{u"a", u"b", u"New_a", u"sub"}));
  const File& b2 = *dir.FindFile(u"b");
  // The mark to ignore existing names isn't copied, unlike the address, source, attributes and
  // attached objects checked next.
  EXPECT_FALSE(b2.GetIgnoreExisting());
  EXPECT_EQ(b2.GetAddress(), 99);
  EXPECT_EQ(b2.GetSourcePath(), u"/src/f");
  EXPECT_EQ(b2.GetAttributes(), 0x20);
  EXPECT_EQ(static_cast<const Tag*>(b2.GetAttribute(Tag::kKey))->value, 8);
  EXPECT_NE(b2.GetAttribute(Tag::kKey), b.GetAttribute(Tag::kKey));
  EXPECT_EQ(dir.FindByPath(u"\\sub\\x")->GetSize(), 3);
  EXPECT_EQ(dir.FindDirectory(u"sub")->GetParent(), &dir);
}

TEST(FSObject, FillEntry) {
  auto root = MakeFolder();
  auto& docs = *root->AddChild(u"docs", MakeFolder()).AsDirectory();
  auto& file = *docs.AddChild(u"a.txt", MakeFile(12345, u"/home/u/a.txt")).AsFile();
  file.SetAddress(77);
  file.SetUserParam(-5);
  TFileEntryData entry;
  // Filling the record with a pattern first shows up any byte that FillEntry leaves unwritten.
  std::memset(&entry, 0xAB, sizeof entry);
  ASSERT_TRUE(file.FillEntry(entry));
  EXPECT_EQ(Text(entry, offsetof(TFileEntryData, FileName)), u"a.txt");
  // The path field names the parent folder only, and with one leading backslash, unlike the result
  // of GetPath.
  EXPECT_EQ(Text(entry, offsetof(TFileEntryData, FilePath)), u"\\docs");
  EXPECT_EQ(Text(entry, offsetof(TFileEntryData, FileOrigin)), u"/home/u/a.txt");
  EXPECT_EQ(Packed(entry.Address), 77);
  EXPECT_EQ(Packed(entry.FileSize), 12345);
  EXPECT_EQ(Packed(entry.Attrib), 0x20);
  EXPECT_EQ(Packed(entry.UserParam), -5);
  const auto modified = platform::ToLocalTime(kTimes.modification);
  // The year is stored as the number of years since 1900, so that it fits into one byte.
  EXPECT_EQ(entry.DateTime.Year, modified.year - 1900);
  EXPECT_EQ(entry.DateTime.Minute, modified.minute);
  EXPECT_EQ(entry.CreationTime.Second, platform::ToLocalTime(kTimes.creation).second);
  EXPECT_EQ(entry.AccessTime.Second, platform::ToLocalTime(kTimes.access).second);
  // The rest of the record from byte 1638 on has to be zero, not the pattern set above.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
  EXPECT_TRUE(
      std::all_of(bytes + 1638, bytes + sizeof entry, [](unsigned char b) { return b == 0; }));

  // A folder: its allocation on the disc, if any, and always the folder bit.
  ASSERT_TRUE(docs.FillEntry(entry));
  // This folder lies directly in the root, for which the path field is empty rather than a single
  // backslash.
  EXPECT_EQ(Text(entry, offsetof(TFileEntryData, FilePath)), u"");
  EXPECT_EQ(Packed(entry.Address), 0);
  EXPECT_EQ(Packed(entry.FileSize), 0);
  // With its attributes cleared, the folder must still report 0x10, so the bit is added when the
  // record is filled.
  docs.SetAttributes(0);
  docs.AddAttribute(DirectoryAllocAttr::kKey,
                    std::make_unique<DirectoryAllocAttr>(300, 0xFFFFFFFFu));
  ASSERT_TRUE(docs.FillEntry(entry));
  EXPECT_EQ(Packed(entry.Address), 300);
  EXPECT_EQ(Packed(entry.FileSize), 0xFFFFFFFFll);
  EXPECT_EQ(Packed(entry.Attrib), 0x10);
}

TEST(FSObject, FillEntryFillsWholeFieldsAndRefusesLongerTexts) {
  auto root = MakeFolder();
  // 259 units and the leading backslash make exactly 260, the most that the path field can take.
  auto& folder = *root->AddChild(KWideString(259, u'f'), MakeFolder()).AsDirectory();
  auto& exact = folder.AddChild(KWideString(260, u'n'), MakeFile());
  TFileEntryData entry;
  ASSERT_TRUE(exact.FillEntry(entry));
  // No terminator: the name runs into the path, a backslash and 259 units.
  EXPECT_EQ(Text(entry, offsetof(TFileEntryData, FileName)), std::u16string(260, u'n'));
  EXPECT_EQ(Text(entry, offsetof(TFileEntryData, FilePath)), u"\\" + std::u16string(259, u'f'));

  struct Case {
    // One case is a unit too long in the name, with 261, and the other in the path, where 260
    // units and the backslash also make 261.
    KWideString folderName, name;
  } refused[] = {{u"f", KWideString(261, u'n')}, {KWideString(260, u'f'), u"n"}};
  for (const auto& c : refused) {
    auto top = MakeFolder();
    auto& node =
        top->AddChild(c.folderName, MakeFolder()).AsDirectory()->AddChild(c.name, MakeFile());
    std::memset(&entry, 0xAB, sizeof entry);
    EXPECT_FALSE(node.FillEntry(entry));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    // A refusal clears the whole record, so the caller finds neither old content nor a text cut
    // short.
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof entry, [](unsigned char b) { return b == 0; }));
  }
}

TEST(FSObject, PackedDates) {
  // A moment that no calendar date can express gives fixed marker bytes. Month and day are 0 and
  // the time fields 255, so it can't be mistaken for a real date.
  const auto invalid = MakePackedDate(std::numeric_limits<int64_t>::max());
  const uint8_t expected[6] = {148, 0, 0, 255, 255, 255};
  EXPECT_EQ(std::memcmp(&invalid, expected, 6), 0);

  const int64_t moment = 1700000000;
  // The expected values come from the same local-time conversion, so the test doesn't depend on
  // the time zone of the host.
  const auto local = platform::ToLocalTime(moment);
  const auto date = MakePackedDate(moment);
  const uint8_t want[6] = {
      static_cast<uint8_t>(local.year - 1900), static_cast<uint8_t>(local.month),
      static_cast<uint8_t>(local.day),         static_cast<uint8_t>(local.hour),
      static_cast<uint8_t>(local.minute),      static_cast<uint8_t>(local.second)};
  EXPECT_EQ(std::memcmp(&date, want, 6), 0);
  EXPECT_TRUE(std::all_of(date.Reserved, date.Reserved + 12, [](uint8_t b) { return b == 0; }));
}

}  // namespace
