/*
 * Reads files and folders of the host into trees of entries, one tree for each path given. A path
 * that cannot be added is noted in the result's failures and the scan goes on, so one result can
 * hold both entries and failures. The counters in the progress object grow during the scan, and
 * its cancel flag is polled between paths and between folder items. After a cancel, what was read
 * so far is still returned, marked as cancelled.
 */
#include "compilation/host_scan.h"

#include <QSet>
#include <utility>

#include "framework/host_paths.h"
#include "platform/files.h"

namespace compilation {
namespace {

namespace files = platform::files;
using Reason = ScanFailure::Reason;

QDateTime Modified(const files::Status& status) {
  return QDateTime::fromSecsSinceEpoch(status.modificationTime);
}

// Trailing slashes are cut first, so that "/a/b//" gives "b" and not an empty name. The root "/"
// keeps its one slash and gives an empty name.
QString LastName(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// Really opens the file, which asks the system itself instead of working out permission bits. The
// handle is closed again at once.
bool Readable(const std::string& path) {
  return files::File::Open(path, files::File::Mode::Read).has_value();
}

class Scanner {
 public:
  Scanner(ScanProgress& progress, ScanResult& result) : progress_(progress), result_(result) {}

  // One path the user gave; nothing when it cannot be added (then named in the failures).
  std::unique_ptr<Entry> Top(const QString& path) {
    const std::string host = framework::ToHostPath(path).toStdString();
    const auto status = files::GetStatus(host);
    if (!status) return Fail(path, Reason::Missing);
    return Add(path, host, LastName(path), *status);
  }

 private:
  // The null return lets a caller record the failure and give up in one statement.
  std::unique_ptr<Entry> Fail(const QString& path, Reason reason) {
    result_.failures.push_back({path, reason});
    return nullptr;
  }

  std::unique_ptr<Entry> Add(const QString& path, const std::string& host, const QString& name,
                             const files::Status& status) {
    switch (status.kind) {
      case files::Kind::Other:
        return Fail(path, Reason::NotAFile);
      case files::Kind::File: {
        if (!Readable(host)) return Fail(path, Reason::NotReadable);
        // Counted after the open test, so unreadable files are in neither the file count nor the
        // byte count.
        ++progress_.files;
        progress_.bytes += static_cast<int64_t>(status.size);
        return MakeFile(name, path, static_cast<int64_t>(status.size), Modified(status));
      }
      case files::Kind::Folder:
        return AddFolder(path, host, name, status);
    }
    return nullptr;
  }

  // A folder and everything in it, with an explicit stack: folders may nest deeper than the
  // call stack goes. The folders on the way down are remembered by their identity, so that a
  // link back up is named instead of followed for ever.
  std::unique_ptr<Entry> AddFolder(const QString& path, const std::string& host,
                                   const QString& name, const files::Status& status) {
    // The entry is a bare pointer into the tree that top owns; the stack owns just the listing and
    // its position in it.
    struct Open {
      Entry* entry;
      std::string host;
      QString path;
      std::pair<uint64_t, uint64_t> identity;
      std::vector<files::Entry> listing;
      size_t next = 0;
    };
    auto top = MakeFolder(name, Modified(status));
    std::vector<Open> stack;
    QSet<std::pair<uint64_t, uint64_t>> ancestors;
    // Lists a folder and puts it on the stack. If the listing fails, nothing is pushed, and the
    // folder stays in the tree as an empty entry beside its recorded failure.
    const auto enter = [&](Entry* entry, const std::string& folderHost, const QString& folderPath,
                           const files::Status& folderStatus) {
      std::vector<std::string> skipped;
      auto listing = files::ListFolder(folderHost, u"*", &skipped);
      if (!listing) {
        Fail(folderPath, Reason::FolderUnlisted);
        return;
      }
      for (const std::string& left : skipped) {
        const QString leftPath =
            Join(folderPath, framework::FromHostPath(QByteArray::fromStdString(left)));
        Fail(leftPath, files::Exists(folderHost + '/' + left) ? Reason::NotAFile : Reason::Missing);
      }
      const std::pair identity{folderStatus.device, folderStatus.inode};
      ancestors.insert(identity);
      stack.push_back({entry, folderHost, folderPath, identity, std::move(*listing)});
    };
    ++progress_.folders;
    enter(top.get(), host, path, status);
    while (!stack.empty()) {
      if (progress_.cancel) {
        result_.cancelled = true;
        break;
      }
      Open& open = stack.back();
      if (open.next == open.listing.size()) {
        // Removed on the way up, so the set holds just the folders above the current item. Two
        // links to one folder side by side are therefore both read, while a link in /a/b back to
        // /a is a loop.
        ancestors.remove(open.identity);
        stack.pop_back();
        continue;
      }
      // The position moves on before the item is handled, so the branches that continue cannot
      // meet the same item twice.
      const files::Entry& item = open.listing[open.next++];
      const QString itemName = framework::FromHostPath(QByteArray::fromStdString(item.name));
      const QString itemPath = Join(open.path, itemName);
      const std::string itemHost = open.host + '/' + item.name;
      if (item.status.kind != files::Kind::Folder) {
        if (auto file = Add(itemPath, itemHost, itemName, item.status)) {
          AppendDetached(*open.entry, std::move(file));
        }
        continue;
      }
      if (ancestors.contains({item.status.device, item.status.inode})) {
        Fail(itemPath, Reason::LinkLoop);
        continue;
      }
      ++progress_.folders;
      Entry* folder = AppendDetached(*open.entry, MakeFolder(itemName, Modified(item.status)));
      // This must stay the last step of the loop: enter may push onto the stack and move its
      // elements, which leaves the reference open dangling.
      enter(folder, itemHost, itemPath, item.status);
    }
    // AppendDetached counted each folder when it was still empty: the totals are summed again,
    // bottom up.
    RecountTotals(*top);
    return top;
  }

  // Avoids a doubled slash below the root: "/" and "a" give "/a", while "/a" and "b" give "/a/b".
  static QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
  }

  ScanProgress& progress_;
  ScanResult& result_;
};

}  // namespace

ScanResult ScanHostPaths(const QStringList& paths, ScanProgress& progress) {
  ScanResult result;
  Scanner scanner(progress, result);
  for (const QString& path : paths) {
    if (progress.cancel) {
      result.cancelled = true;
      break;
    }
    // Stored before the cancel test below, so a folder cut off half way is kept with the items it
    // already has.
    if (auto entry = scanner.Top(path)) result.entries.push_back(std::move(entry));
    if (result.cancelled) break;
  }
  return result;
}

}  // namespace compilation
