// The compilation with 100,000 files: how long scanning them takes, putting them into the
// tree, showing and sorting a folder, removing many entries, and the compilation file both ways.
// Prints milliseconds; no test.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "compilation/adding.h"
#include "compilation/compilation_document.h"
#include "compilation/folder_list_model.h"

using namespace compilation;

namespace {

// Runs the step once, on the calling thread, and prints its elapsed time in whole milliseconds, so
// a step that takes less than one shows as 0.
template <typename F>
void Measure(const char* what, F&& step) {
  QElapsedTimer timer;
  timer.start();
  step();
  std::printf("%-44s %8lld ms\n", what, static_cast<long long>(timer.elapsed()));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  constexpr int kFolders = 4, kPerFolder = 25'000;
  QTemporaryDir host;
  QStringList folders;
  Measure("creating 100,000 host files", [&] {
    for (int f = 0; f < kFolders; ++f) {
      const QString folder = host.filePath(QStringLiteral("F%1").arg(f));
      QDir().mkpath(folder);
      folders << folder;
      for (int i = 0; i < kPerFolder; ++i) {
        // Each file stays empty, and leaving the loop body closes it, so 100,000 handles never
        // pile up.
        QFile file(folder + QStringLiteral("/file%1.dat").arg(i));
        file.open(QIODevice::WriteOnly);
      }
    }
  });
  ScanProgress progress;
  ScanResult scanned;
  Measure("scanning them (worker side)", [&] { scanned = ScanHostPaths(folders, progress); });
  CompilationTree tree;
  Measure("putting them into the tree", [&] {
    // The entries are moved out, so `scanned.entries` must not be read after this step. The four
    // folders have distinct names, F0 to F3, and go into a new tree.
    MergeScanned(tree, tree.Root(), std::move(scanned.entries),
                 [](const QString&) { return ClashAnswer::Skip; });
  });
  FolderListModel model(tree);
  Measure("showing the root (4 folders)", [&] { model.Show(&tree.Root()); });
  // Whichever folder comes first will do, since each was given 25,000 files.
  Entry* big = tree.Root().children.front().get();
  Measure("showing a folder of 25,000", [&] { model.Show(big); });
  Measure("sorting it by type", [&] { model.sort(FolderListModel::kType); });
  Measure("sorting it by name, descending",
          [&] { model.sort(FolderListModel::kName, Qt::DescendingOrder); });
  std::vector<Entry*> doomed;
  // Every 20th child, from index 0 to 999 * 20 = 19,980, which stays below 25,000 and spreads the
  // removals over the folder.
  for (int i = 0; i < 1000; ++i) doomed.push_back(big->children[static_cast<size_t>(i) * 20].get());
  Measure("removing 1,000 of them", [&] {
    // The model hears of the removal while the entries are still in the tree; after `Remove` the
    // pointers in `doomed` are not used again. Showing the folder anew counts towards the time.
    model.Removing(doomed);
    tree.Remove(doomed);
    model.Show(big);
  });
  QByteArray bytes;
  // This runs after the removal, so 100,000 - 1,000 = 99,000 files are left to write.
  Measure("formatting the compilation file", [&] { bytes = FormatCompilation(tree); });
  // The parsed result is dropped, so the total below is still that of `tree`.
  Measure("reading it back", [&] { ParseCompilation(bytes); });
  std::printf("compilation file: %lld bytes for %lld files\n", static_cast<long long>(bytes.size()),
              static_cast<long long>(tree.Total().files));
  return 0;
}
