#include "discbrowser/session_source.h"

#include <QMetaObject>

#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "vxdata.h"

namespace discbrowser {

using framework::sdk::TFileEntry;

SessionSource::SessionSource(framework::sdk::TYarrowkinSDK& sdk, QObject* parent)
    : QObject(parent), sdk_(sdk) {}

SessionSource::~SessionSource() {
  stop_ = true;
  Join();
  // Also a session whose reading had ended but not yet been handed over.
  if (sdk_.Active()) sdk_.SetDiskSession(-1);
}

void SessionSource::Join() {
  if (worker_.joinable()) worker_.join();
}

bool SessionSource::Open(int session) {
  if (Busy()) return false;
  Close();
  stop_ = false;
  const unsigned generation = ++generation_;
  const QString noFileSystem =
      framework::GetLangText(QStringLiteral("Browser"), QStringLiteral("NoFileSystem"),
                             QStringLiteral("no file system was found that can be read"));
  worker_ = std::thread([this, session, generation, noFileSystem] {
    SessionOpenResult result;
    result.session = session;
    DiscTree tree;
    QString label;
    if (!sdk_.Active()) {
      result.code = framework::sdk::kSdkNotInitialized;
    } else {
      sdk_.SetDiskSession(session);
      result.code = sdk_.LastError();
    }
    // The engine opens a session that holds no file system it knows without a tree: nothing
    // of it can be listed, and it is no session that merely has no files.
    if (result.code == 0) {
      std::vector<TFileEntry> root;
      if (!sdk_.LoadDirectory(kRootPath, root) && sdk_.LastError() == VX_BAD_REQUEST) {
        result.code = VX_INVALID_FORMAT;
        result.errorText = noFileSystem;
        sdk_.SetDiskSession(-1);
      }
    }
    if (result.code == 0) {
      result.opened = true;
      label = sdk_.ListedVolumeLabel();
      tree = DiscTree::Read(
          [this](const QString& path, std::vector<TFileEntry>& entries) {
            return sdk_.LoadDirectory(path, entries);
          },
          &stop_);
    } else if (result.errorText.isEmpty()) {
      result.errorText = sdk_.LastErrorText();
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, result, tree = std::move(tree), label]() mutable {
          Finish(generation, result, std::move(tree), label);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void SessionSource::Finish(unsigned generation, const SessionOpenResult& result, DiscTree tree,
                           const QString& label) {
  Join();
  // A result that Close overtook belongs to a session that is closed already.
  if (generation != generation_) return;
  open_ = result.opened;
  session_ = result.opened ? result.session : 0;
  tree_ = std::move(tree);
  volumeLabel_ = label;
  emit Opened(result);
}

void SessionSource::Close() {
  stop_ = true;
  Join();
  ++generation_;
  const bool wasOpen = open_;
  open_ = false;
  session_ = 0;
  tree_ = DiscTree();
  volumeLabel_.clear();
  // The handle may be open even when the reading's result was dropped.
  if (sdk_.Active()) sdk_.SetDiskSession(-1);
  if (wasOpen) emit Closed();
}

bool SessionSource::Eject(int index) {
  Close();
  return sdk_.EjectDevice(index);
}

}  // namespace discbrowser
