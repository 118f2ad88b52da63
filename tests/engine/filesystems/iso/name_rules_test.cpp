// The identifiers a layout gives: character rules, length rules per level, and uniqueness in
// a directory for every name kind.
#include "filesystems/iso/name_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/exception.h"
#include "filesystems/iso/iso_builder.h"
#include "iso_image.h"

namespace {

using namespace FileSys::ISOLib;
using FileSys::NamingRule;

// One child to make. As an aggregate with defaults, {u"a"} alone means a file of one byte; size is
// not used when directory is true.
struct Node {
  std::u16string name;
  bool directory = false;
  int64_t size = 1;
};

// The children are kept in the order given (insert as is), so the first keeps a contested name.
std::unique_ptr<FileSys::DirectoryImpl> Tree(const std::vector<Node>& nodes) {
  auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
  for (const Node& node : nodes) {
    std::unique_ptr<FileSys::FSObject> made;
    if (node.directory) {
      made = FileSys::NewDirectory(FileSys::FileTimes(), 0);
    } else {
      // The size is stated here rather than taken from the source, so a case can have a file of 2
      // GiB without any such data on the host.
      made = FileSys::NewFile(u"/dev/null", FileSys::FileTimes(), 0, node.size);
    }
    // Has to come before AddChild: the move there leaves made null.
    made->SetIgnoreExisting(true);
    root->AddChild(KWideString(node.name), std::move(made));
  }
  return root;
}

// The three lists run in child order, so one index means the same child in each of them.
struct Names {
  std::vector<std::u16string> iso, joliet, rockRidge;
};

// The options come by value because Joliet and Rock Ridge are switched on here whatever the caller
// passed; one build then yields all three kinds of name.
Names Build(const std::vector<Node>& nodes, ISOBuildOptions options) {
  options.joliet = options.rockRidge = true;
  auto root = Tree(nodes);
  // Constructing the builder is what gives the nodes their identifiers. Nothing is written to an
  // image; the names are read back from the children, and copied as strings because the tree ends
  // with this function.
  ISOBuilder builder(*root, options);
  Names names;
  for (const auto& child : root->Children()) {
    names.iso.push_back(GetISOName(*child).str());
    names.joliet.push_back(GetJolietName(*child).str());
    names.rockRidge.push_back(GetRockRidgeName(*child).str());
  }
  return names;
}

// With suffix set, files carry a version and folders do not: A.TXT becomes A.TXT;1 while DIR stays
// DIR.
ISOBuildOptions Level(int32_t level, bool longNames = false, bool suffix = false) {
  ISOBuildOptions options;
  options.info.isoLevel = level;
  options.info.longISONames = longNames;
  options.info.addSuffix = suffix;
  return options;
}

TEST(ISOLevelCheckers, RulesSizesAndDepths) {
  struct Case {
    int32_t level;
    bool longNames;
    NamingRule file, directory;
    bool twoGiB;
  } cases[] = {
      {1, false, {8, 3, 12}, {8, 0, 8}, false},
      {2, false, {31, 31, 32}, {32, 0, 32}, false},
      {3, false, {127, 127, 128}, {128, 0, 128}, true},
      {4, false, {127, 127, 128}, {128, 0, 128}, false},
      {1, true, {206, 206, 207}, {207, 0, 207}, false},
      {3, true, {206, 206, 207}, {207, 0, 207}, true},
  };
  // Each rule is compared as base, extension and total. At level 1 a file has 8 + 3 characters and
  // the dot, 12 in total, while a directory has no extension at all.
  for (const auto& c : cases) {
    const auto checker = CreateISOLevelChecker(c.level, c.longNames);
    ASSERT_TRUE(checker);
    const NamingRule f = checker->GetFileRule();
    const NamingRule d = checker->GetDirectoryRule();
    EXPECT_EQ(std::tie(f.maxBase, f.maxExtension, f.maxTotal),
              std::tie(c.file.maxBase, c.file.maxExtension, c.file.maxTotal));
    EXPECT_EQ(std::tie(d.maxBase, d.maxExtension, d.maxTotal),
              std::tie(c.directory.maxBase, c.directory.maxExtension, c.directory.maxTotal));
    // The boundary is tried from both sides: 2^31 - 1 bytes pass at every level listed, 2^31 only
    // at level 3, with or without long names.
    EXPECT_TRUE(checker->IsFileSizeAllowed((uint64_t{1} << 31) - 1));
    EXPECT_EQ(checker->IsFileSizeAllowed(uint64_t{1} << 31), c.twoGiB) << c.level;
    EXPECT_TRUE(checker->IsDepthAllowed(8, false));
    EXPECT_FALSE(checker->IsDepthAllowed(9, false));
    EXPECT_TRUE(checker->IsDepthAllowed(100, true));
    // Long names take away the case that level 4 keeps: "Mixed Case.Txt" gives Mixed_Case.Txt
    // without them and MIXED_CASE.TXT with them.
    EXPECT_EQ(checker->KeepsCase(), c.level == 4 && !c.longNames);
  }
  // Levels just outside 1 to 4 give a null checker, with long names or without.
  EXPECT_FALSE(CreateISOLevelChecker(0, false));
  EXPECT_FALSE(CreateISOLevelChecker(5, true));
}

// The number takes the place of characters where the name is full. At level 2, 41 x's and .txt are
// cut to 27 X's like the name before, so the second becomes 26 X's, "_1" and .TXT. Level 1 adds a
// bare digit: readme.htm meets the cut readme.html and becomes README0.HTM.
TEST(ISONames, CutAndMadeUniqueInTreeOrder) {
  struct Case {
    ISOBuildOptions options;
    std::vector<Node> nodes;
    std::vector<std::u16string> iso;
  } cases[] = {
      {Level(1),
       {{u"readme.html"}, {u"readme.htm"}, {u"readme.htmx"}},
       {u"README.HTM", u"README0.HTM", u"README1.HTM"}},
      {Level(1), {{u"my.long.file.name.txt"}}, {u"MY_LONG_.TXT"}},
      {Level(1), {{u"Program Files", true}}, {u"PROGRAM_"}},
      {Level(2),
       {{u"abcdefghijklmnopqrstuvwxyz0123456789.txt"}},
       {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0.TXT"}},
      {Level(1, false, true), {{u"A.TXT"}, {u"DIR", true}}, {u"A.TXT;1", u"DIR"}},
      {Level(4), {{u"Mixed Case.Txt"}}, {u"Mixed_Case.Txt"}},
      {Level(4, true), {{u"Mixed Case.Txt"}}, {u"MIXED_CASE.TXT"}},
      // A folder's identifier has no separator: its dots become "_", so a dot folder keeps a
      // name and versions stay apart.
      {Level(1), {{u".git", true}, {u"v1.1", true}, {u"v1.2", true}}, {u"_GIT", u"V1_1", u"V1_2"}},
      {Level(2), {{u".git", true}, {u"v1.1", true}, {u"v1.2", true}}, {u"_GIT", u"V1_1", u"V1_2"}},
      {Level(1), {{u".gitignore"}, {u".git"}}, {u".GIT", u"0.GIT"}},
      // Cuts that meet get numbers at every level, files and folders alike.
      {Level(2),
       {{std::u16string(40, u'x') + u".txt"}, {std::u16string(41, u'x') + u".txt"}},
       {std::u16string(27, u'X') + u".TXT", std::u16string(26, u'X') + u"_1.TXT"}},
      {Level(1), {{u"a b"}, {u"A_B", true}, {u"a+b"}}, {u"A_B", u"A_B0", u"A_B1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Build(c.nodes, c.options).iso, c.iso) << KWideString(c.nodes[0].name).GetUTF8();
  }
}

// Joliet names stop at 64 UTF-16 units: 60 j's and .txt, then 58 j's, "_1" and .txt for the name
// that meets it. Rock Ridge keeps both long names whole, so they never meet, but turns the
// accented letter into "_", and the surrogate pair of the emoji into a single "_".
TEST(ISONames, JolietAndRockRidgeKeepWhatTheyCan) {
  const auto names = Build({{u"a:b.txt"},
                            {u"caf\u00E9.txt"},
                            {u"a_b.txt"},
                            {std::u16string(70, u'j') + u".txt"},
                            {std::u16string(71, u'j') + u".txt"},
                            {u"\U0001F600 smile.txt"}},
                           Level(1));
  EXPECT_EQ(names.joliet,
            (std::vector<std::u16string>{
                u"a_b.txt", u"caf\u00E9.txt", u"a_b_1.txt", std::u16string(60, u'j') + u".txt",
                std::u16string(58, u'j') + u"_1.txt", u"\U0001F600 smile.txt"}));
  EXPECT_EQ(names.rockRidge,
            (std::vector<std::u16string>{u"a_b.txt", u"caf_.txt", u"a_b_1.txt",
                                         std::u16string(70, u'j') + u".txt",
                                         std::u16string(71, u'j') + u".txt", u"_ smile.txt"}));
  EXPECT_EQ(names.iso[1], u"CAF_.TXT");
}

// Every identifier is unique in its directory and none is empty, whatever collides.
TEST(ISONames, UniqueAndNeverEmptyUnderEveryRule) {
  // Seven bases with four extensions, each as a file and as a folder with "_d" added, make 56
  // nodes. Many differ only in case, in a dot against a blank, or in an accented letter, which the
  // stricter rules map to the same identifier.
  std::vector<Node> nodes;
  for (const char16_t* base : {u".", u"..x", u"a.b.c", u"A.B.C", u"a b c", u"\u00E9", u"\u00E8"}) {
    for (const char16_t* ext : {u"", u".txt", u".TXT", u".longer"}) {
      nodes.push_back({std::u16string(base) + ext});
      nodes.push_back({std::u16string(base) + ext + u"_d", true});
    }
  }
  // Relies on "." and the empty extension coming first in the loops above; in another order this
  // would drop a different node.
  nodes.erase(nodes.begin());  // "." itself
  for (int32_t level = 1; level <= 4; ++level) {
    for (const bool longNames : {false, true}) {
      // Level 2 alone runs with version suffixes, so names that carry ;1 are checked for
      // uniqueness as well.
      const auto names = Build(nodes, Level(level, longNames, level == 2));
      for (const auto* kind : {&names.iso, &names.joliet, &names.rockRidge}) {
        std::set<std::u16string> seen;
        for (const auto& name : *kind) {
          EXPECT_FALSE(name.empty()) << level;
          EXPECT_TRUE(seen.insert(name).second) << level << " " << KWideString(name).GetUTF8();
        }
      }
    }
  }
}

TEST(ISONames, LimitsOfTheLevel) {
  struct Case {
    ISOBuildOptions options;
    std::vector<Node> nodes;
    int32_t code;
  } cases[] = {
      {Level(2), {{u"big", false, int64_t{1} << 31}}, VX_FILE_TOO_BIG},
      {Level(4), {{u"big", false, int64_t{1} << 31}}, VX_FILE_TOO_BIG},
      {Level(3), {{u"big", false, int64_t{1} << 31}}, VX_OK},
      {Level(1), {{u"big", false, (int64_t{1} << 31) - 1}}, VX_OK},
  };
  for (const auto& c : cases) {
    auto root = Tree(c.nodes);
    // Stays VX_OK unless the constructor throws, which is where the limits are enforced; no image
    // needs to be written.
    int32_t code = VX_OK;
    try {
      ISOBuilder builder(*root, c.options);
    } catch (const KException& e) {
      code = e.Code();
    }
    EXPECT_EQ(code, c.code);
  }

  for (const bool many : {false, true}) {
    auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
    FileSys::Directory* dir = root.get();
    for (int depth = 1; depth <= 9; ++depth) {
      // dir moves on to the folder just added, so the nine folders named "d" nest in one chain and
      // their equal names never meet in one directory.
      dir = dir->AddChild(u"d", FileSys::NewDirectory(FileSys::FileTimes(), 0)).AsDirectory();
    }
    ISOBuildOptions options;
    options.info.manyDirectories = many;
    int32_t code = VX_OK;
    try {
      ISOBuilder builder(*root, options);
    } catch (const KException& e) {
      code = e.Code();
    }
    EXPECT_EQ(code, many ? VX_OK : VX_NESTING_TOO_DEEP);
  }
}

// ECMA-119 9.3: name parts padded with blanks, then extensions, then the higher version first.
TEST(ISOIdentifiers, RecordOrder) {
  // The name part decides before the extension: "A.B" precedes "A0" because the padded "A " sorts
  // before "A0", and "AB.A" precedes "AB_" likewise. An identifier without a version comes after
  // those with one.
  const std::vector<std::string> sorted = {"A",    "A.B;2", "A.B;1", "A.B", "A0",
                                           "AB.A", "AB_",   "B.",    "B.A", "_"};
  for (size_t i = 0; i < sorted.size(); ++i) {
    // Every pair is compared in both directions and each entry with itself, so the comparison must
    // be antisymmetric and give zero only for equal entries.
    for (size_t j = 0; j < sorted.size(); ++j) {
      const int c = CompareFileIdentifiers(sorted[i], sorted[j]);
      EXPECT_EQ(c < 0, i < j) << sorted[i] << " " << sorted[j];
      EXPECT_EQ(c == 0, i == j) << sorted[i] << " " << sorted[j];
    }
  }
  EXPECT_LT(ComparePaddedIdentifiers(std::string_view("A"), std::string_view("A0")), 0);
  // Order goes by character code, not alphabet: Z is 0x5A and a is 0x61.
  EXPECT_LT(ComparePaddedIdentifiers(std::u16string_view(u"Z"), std::u16string_view(u"a")), 0);
  EXPECT_LT(
      CompareFileIdentifiers(std::u16string_view(u"\u00E9"), std::u16string_view(u"\U0001F600")),
      0);
}

}  // namespace
