#pragma once
// The tasks that read files of a disc session back: the import into a local folder and the
// verification that every sector of them can be read.
#include <memory>
#include <string>

#include "core/callbacks.h"
#include "core/fs_object.h"
#include "core/wide_string.h"
#include "jobs/task.h"

namespace Projects {

// A copy of a file or folder of a session, under its own name, which a job owns: the session's
// tree may go while the job runs.
class NodeCopy {
 public:
  NodeCopy() = default;  // nothing: the name named no entry
  explicit NodeCopy(const FileSys::FSObject& node);
  const FileSys::FSObject* Node() const;
  // The path of a node of the copy as it is in the session.
  KWideString SessionPath(const FileSys::FSObject& node) const;

 private:
  std::unique_ptr<FileSys::Directory> holder_;
  KWideString path_;  // of the copied node in the session
};

struct ImportFileRequest {
  NodeCopy source;
  KWideString destination;  // a local folder (KWideString::FromHost); made where missing
  KWideString password;
};

struct VerifyFileRequest {
  NodeCopy source;
};

std::unique_ptr<ITask> CreateImportFileTask(ImportFileRequest request, CallBacks& callbacks);
std::unique_ptr<ITask> CreateVerifyFileTask(VerifyFileRequest request, CallBacks& callbacks);

// The name a node of a disc takes in a local folder: one plain component, whatever the disc
// says ("", ".", "..", and names with "/" or NUL become "_").
std::string LocalName(const KWideString& name);

}  // namespace Projects
