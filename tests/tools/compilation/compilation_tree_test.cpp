// The compilation tree: entries by identity, names compared without case, totals kept along
// the path on every change, and the name rules.
#include "compilation/compilation_tree.h"

#include <gtest/gtest.h>

namespace compilation {
namespace {

// The tree owns the new entry; the pointer returned stays the test's handle on it through moves
// and renames. The host path is only "/src/" plus the name, and no file has to exist there.
Entry* File(CompilationTree& tree, Entry& folder, const QString& name, int64_t size) {
  return tree.Attach(folder, MakeFile(name, QStringLiteral("/src/") + name, size, {}));
}

Entry* Folder(CompilationTree& tree, Entry& parent, const QString& name) {
  return tree.Attach(parent, MakeFolder(name, {}));
}

// The totals of every folder, summed afresh, against what the tree kept.
void ExpectTotalsKept(const CompilationTree& tree) {
  // A growing work list stands in for recursion. It is walked by index because push_back may
  // reallocate and would invalidate iterators.
  std::vector<const Entry*> folders{&tree.Root()};
  for (size_t i = 0; i < folders.size(); ++i) {
    Totals summed;
    for (const auto& child : folders[i]->children) {
      // A subfolder adds the total it keeps itself, so each check covers one level; a wrong total
      // further down shows when that folder's own turn comes.
      summed += child->Weight();
      if (child->folder) folders.push_back(child.get());
    }
    EXPECT_EQ(summed, folders[i]->inside) << CompilationTree::PathOf(*folders[i]).toStdString();
  }
}

TEST(CompilationTreeTest, EditsKeepEveryFoldersTotals) {
  CompilationTree tree;
  Entry& root = tree.Root();
  Entry* docs = Folder(tree, root, QStringLiteral("Docs"));
  Entry* year = Folder(tree, *docs, QStringLiteral("2020"));
  File(tree, *year, QStringLiteral("a.txt"), 100);
  Entry* b = File(tree, *year, QStringLiteral("b.txt"), 50);
  Entry* top = File(tree, root, QStringLiteral("top.bin"), 7);
  Entry* other = Folder(tree, root, QStringLiteral("Other"));

  struct Step {
    const char* what;
    std::function<void()> edit;
    Totals total;
  };
  // Totals read bytes, folders, files, and the edits build on each other, so their order matters.
  // 100 + 50 + 7 gives 157, and b growing to 60 gives 167. Since b has moved up to the root by
  // then, removing Docs takes only a.txt and two folders: 60 + 7 = 67 remain, in Other and two
  // files. The last step leaves top alone with its 7 bytes.
  const std::vector<Step> steps = {
      {"built", [] {}, {157, 3, 3}},
      {"size changed", [&] { tree.SetSize(*b, 60); }, {167, 3, 3}},
      {"file moved up", [&] { tree.Move({b}, root); }, {167, 3, 3}},
      {"folder moved into a sibling", [&] { tree.Move({docs}, *other); }, {167, 3, 3}},
      {"renamed", [&] { tree.Rename(*top, QStringLiteral("TOP.BIN")); }, {167, 3, 3}},
      {"folder with contents removed", [&] { tree.Remove({docs}); }, {67, 1, 2}},
      {"entry and its folder removed together",
       [&] {
         tree.Remove({other, b});
       },
       {7, 0, 1}},
  };
  for (const Step& step : steps) {
    step.edit();
    SCOPED_TRACE(step.what);
    EXPECT_EQ(tree.Total(), step.total);
    ExpectTotalsKept(tree);
  }
  // The entry is now called "TOP.BIN", so finding it by the old spelling shows that the lookup
  // ignores case after a rename too.
  EXPECT_EQ(tree.Named(root, QStringLiteral("top.bin")).front(), top);
}

TEST(CompilationTreeTest, NamesDifferingInCaseAreTwoEntriesFoundByThemselves) {
  CompilationTree tree;
  Entry* lower = File(tree, tree.Root(), QStringLiteral("a"), 1);
  Entry* upper = File(tree, tree.Root(), QStringLiteral("A"), 2);
  // Both spellings match the one question, and the matches come in the order the entries were
  // attached.
  EXPECT_EQ(tree.Named(tree.Root(), QStringLiteral("a")), (std::vector<Entry*>{lower, upper}));
  // Removing the second leaves the first, whatever its name says.
  tree.Remove({upper});
  ASSERT_EQ(tree.Root().children.size(), 1u);
  EXPECT_EQ(tree.Root().children.front().get(), lower);
  // Only "a" is left, yet "A" still counts as taken, because Holds ignores case as Named does.
  EXPECT_TRUE(tree.Holds(tree.Root(), QStringLiteral("A")));
  EXPECT_EQ(tree.Total().bytes, 1);
}

TEST(CompilationTreeTest, MoveSkipsClashesAndFoldersIntoThemselves) {
  CompilationTree tree;
  Entry& root = tree.Root();
  Entry* target = Folder(tree, root, QStringLiteral("T"));
  File(tree, *target, QStringLiteral("Same.txt"), 1);
  // Differs from the target's "Same.txt" in case alone, which is enough for a clash.
  Entry* same = File(tree, root, QStringLiteral("same.TXT"), 2);
  Entry* other = File(tree, root, QStringLiteral("other.txt"), 3);
  Entry* inner = Folder(tree, *target, QStringLiteral("inner"));
  // The clash stays where it was, silently; the target cannot go below itself.
  EXPECT_EQ(tree.Move({same, other, target}, *target), std::vector<Entry*>{other});
  // Here the destination lies inside the folder being moved, which would cut the branch off in a
  // ring. Move returns just the entries that really moved, so a refusal is an empty list.
  EXPECT_EQ(tree.Move({target}, *inner), std::vector<Entry*>{});
  EXPECT_EQ(same->parent, &root);
  EXPECT_EQ(other->parent, target);
  ExpectTotalsKept(tree);
}

TEST(CompilationTreeTest, FoldersAreFoundByTheirExactPath) {
  CompilationTree tree;
  Entry* docs = Folder(tree, tree.Root(), QStringLiteral("Docs"));
  // A sibling differing only in case: path lookup, unlike Named, must tell the two apart.
  Entry* docsLower = Folder(tree, tree.Root(), QStringLiteral("docs"));
  Entry* year = Folder(tree, *docs, QStringLiteral("2020"));
  File(tree, *docs, QStringLiteral("file"), 1);
  EXPECT_EQ(tree.FindFolder(QStringLiteral("\\")), &tree.Root());
  EXPECT_EQ(tree.FindFolder(QStringLiteral("\\Docs\\2020")), year);
  EXPECT_EQ(tree.FindFolder(QStringLiteral("\\docs")), docsLower);
  // The path exists but names a file, and FindFolder answers null for it just as for a path that
  // leads nowhere.
  EXPECT_EQ(tree.FindFolder(QStringLiteral("\\Docs\\file")), nullptr);
  EXPECT_EQ(tree.FindFolder(QStringLiteral("\\Gone")), nullptr);
  EXPECT_EQ(CompilationTree::PathOf(*year), QStringLiteral("\\Docs\\2020"));
}

TEST(CompilationTreeTest, NameRules) {
  // Blanks around a name are ignored when it is judged, so "   " is empty and " .. " is reserved,
  // while a leading blank before other text is accepted. Only one or two dots are reserved; three
  // make an ordinary name.
  const std::vector<std::pair<QString, NameProblem>> cases = {
      {QStringLiteral("Docs"), NameProblem::None},
      {QStringLiteral(" leading blank"), NameProblem::None},
      {QStringLiteral("a.b.c"), NameProblem::None},
      {QStringLiteral("..."), NameProblem::None},
      {QString(), NameProblem::Empty},
      {QStringLiteral("   "), NameProblem::Empty},
      {QStringLiteral("."), NameProblem::Reserved},
      {QStringLiteral(".."), NameProblem::Reserved},
      {QStringLiteral(" .. "), NameProblem::Reserved},
  };
  for (const auto& [name, problem] : cases) {
    EXPECT_EQ(CheckName(name), problem) << name.toStdString();
  }
  for (const QChar refused : QStringLiteral("\"*/:<>?\\|")) {
    // The character stands between two letters, so the refusal can come from nothing but the
    // character itself.
    EXPECT_EQ(CheckName(QStringLiteral("a") + refused + QStringLiteral("b")),
              NameProblem::InvalidCharacter)
        << QString(refused).toStdString();
  }
}

TEST(CompilationTreeTest, AVeryDeepTreeIsWalkedAndFreedWithoutRecursion) {
  auto tree = std::make_unique<CompilationTree>();
  auto top = MakeFolder(QStringLiteral("d"), {});
  Entry* at = top.get();
  // Starts at 1 because top is already the first folder: 199,999 more make a chain of 200,000.
  for (int depth = 1; depth < 200000; ++depth) {
    at = AppendDetached(*at, MakeFolder(QStringLiteral("d"), {}));
  }
  AppendDetached(*at, MakeFile(QStringLiteral("leaf"), {}, 5, {}));
  // The branch is counted before it joins the tree, as Total() below must find the leaf's 5 bytes
  // at the root.
  RecountTotals(*top);
  tree->Attach(tree->Root(), std::move(top));
  int visited = 0;
  tree->Walk(tree->Root(), [&](Entry&) { ++visited; });
  // 200,000 folders and the leaf; the root the walk starts from is not visited.
  EXPECT_EQ(visited, 200001);
  EXPECT_EQ(tree->Total().bytes, 5);
  tree.reset();  // would overflow the stack if entries freed their children recursively
}

}  // namespace
}  // namespace compilation
