#pragma once
// The named data streams of a local file, as a folder of file nodes (one per stream) that the
// file's node carries as its attribute "StreamDirectory", so that a UDF image can record them
// as named streams. Files on Linux have no named streams: Build finds none, and no node gets a
// stream directory from a local file.
#include <memory>

#include "core/fs_object.h"
#include "core/wide_string.h"

namespace FileSys {

class StreamDirectory final : public IAttribute {
 public:
  static constexpr AttributeKey kKey{"StreamDirectory"};

  explicit StreamDirectory(std::unique_ptr<Directory> streams) : streams_(std::move(streams)) {}

  // The streams of the local file at a host path, or null when it has none.
  static std::unique_ptr<StreamDirectory> Build(const KWideString& path);

  // A copy made now: the current time, the folder bit alone, every stream node cloned.
  std::unique_ptr<IAttribute> Clone() const override;

  const Directory& GetStreams() const { return *streams_; }
  Directory& GetStreams() { return *streams_; }

 private:
  std::unique_ptr<Directory> streams_;
};

// Replaces the node's stream directory by the one Build makes from `path`, when it makes one.
void AttachStreamDirectory(FSObject& node, const KWideString& path);

}  // namespace FileSys
