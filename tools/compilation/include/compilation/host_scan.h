#pragma once
// Reading what the user adds from the host: files, and folders with everything in them, into
// entries that are not yet in the compilation. It runs on a worker; the entries join the tree
// afterwards on the main thread in one step, so that a cancelled scan leaves the compilation as
// it was. Whatever cannot be added is named with its reason, never left out silently.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include "compilation/compilation_tree.h"

namespace compilation {

struct ScanFailure {
  enum class Reason {
    Missing,         // nothing at the path (or a link that leads nowhere)
    NotReadable,     // a file that cannot be opened for reading
    FolderUnlisted,  // a folder whose contents cannot be read
    NotAFile,        // a pipe, socket or device
    LinkLoop,        // a link back to a folder that holds it
  };
  QString path;
  Reason reason;
};

struct ScanProgress {
  std::atomic<int64_t> files{0};
  std::atomic<int64_t> folders{0};
  std::atomic<int64_t> bytes{0};
  std::atomic<bool> cancel{false};
};

struct ScanResult {
  std::vector<std::unique_ptr<Entry>> entries;  // one per path that could be read
  std::vector<ScanFailure> failures;
  bool cancelled = false;
};

// Scans `paths` (host paths as framework::FromHostPath gives them). Checks `progress.cancel`
// between entries; a cancelled scan answers what it had with `cancelled` set.
ScanResult ScanHostPaths(const QStringList& paths, ScanProgress& progress);

}  // namespace compilation
