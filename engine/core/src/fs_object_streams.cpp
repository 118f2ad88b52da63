#include "core/fs_object_streams.h"

namespace FileSys {

std::unique_ptr<StreamDirectory> StreamDirectory::Build(const KWideString&) {
  // Linux files carry one unnamed stream of data; extended attributes are metadata, not
  // streams a reader of the disc would expect as file content.
  return nullptr;
}

std::unique_ptr<IAttribute> StreamDirectory::Clone() const {
  std::unique_ptr<FSObject> copy = streams_->Clone();
  copy->SetTimes(FileTimes());
  copy->SetAttributes(kAttributeDirectory);
  copy->SetUserParam(0);
  // The clone of a folder is a folder.
  return std::make_unique<StreamDirectory>(
      std::unique_ptr<Directory>(copy.release()->AsDirectory()));
}

void AttachStreamDirectory(FSObject& node, const KWideString& path) {
  auto streams = StreamDirectory::Build(path);
  if (!streams) return;
  node.RemoveAttribute(StreamDirectory::kKey);
  std::unique_ptr<IAttribute> attribute = std::move(streams);
  node.AddAttribute(StreamDirectory::kKey, std::move(attribute));
}

}  // namespace FileSys
