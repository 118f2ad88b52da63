// Projects::DataVerifier: every file of a data compilation read back from the written disc
// and compared with its source.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/file.h"
#include "devices/device_identity.h"
#include "devices/image_device_base.h"
#include "devices/mm_device.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/iso_builder.h"
#include "filesystems/readers.h"
#include "filesystems/udf/udf_builder.h"
#include "jobs/result_text.h"
#include "jobs/verifiers.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;
using FileSys::Directory;
using FileSys::File;

constexpr DrvLib::Milliseconds kReadyTimeout = 5000ms;
// Bounds both one request to the disc file reader and one compare step, since source_ and disc_
// are sized by it.
constexpr size_t kStepBytes = 32 * 1024;
constexpr uint32_t kSectorBytes = 2048;

// A file of the written disc as the disc file reader reads it across its extents. A sector
// that stays unreadable arrives as zeros, but makes the read an error.
class WrittenFileReader final : public IReader {
 public:
  WrittenFileReader(MMDevice& device, const File& file) : reader_(device, file) {}

  // Fills the whole buffer unless the file ends or a read fails. A failure after some bytes still
  // returns their count, so a short count alone does not tell an end from an error; the caller has
  // to ask GetError as well.
  int64_t Read(std::span<uint8_t> buffer) override {
    size_t copied = 0;
    while (copied < buffer.size()) {
      const auto want = static_cast<uint32_t>(std::min<size_t>(buffer.size() - copied, kStepBytes));
      const int32_t got = reader_.Read(buffer.data() + copied, want);
      if (got < 0) {
        failed_ = true;
        return copied > 0 ? static_cast<int64_t>(copied) : kReadError;
      }
      if (got == 0) break;
      copied += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(copied);
  }
  uint32_t GetBlockSize() const override { return kSectorBytes; }
  // Stays an error once failed_ is set, because nothing clears it.
  int32_t GetError() const override {
    return failed_ || reader_.GetUnreadableSectors() > 0 ? VX_UNRECOVERED_READ_ERROR : VX_OK;
  }

 private:
  FileSys::DiscFileReader reader_;
  bool failed_ = false;
};

// A copy that throws (a run beyond the medium) reads as a failure of that copy alone.
int64_t ReadCopy(IReader& reader, std::span<uint8_t> into) {
  // Only KException is turned into a read error; other exceptions pass through to the caller.
  try {
    return reader.Read(into);
  } catch (const KException&) {
    return IReader::kReadError;
  }
}

// The name space only shapes the path shown in messages. The copy itself is opened from the file
// node, not by this name.
KWideString NameOnDisc(const FileSys::FSObject& node, VerifiedNames names) {
  switch (names) {
    case VerifiedNames::ISO9660:
      return FileSys::ISOLib::GetISOName(node);
    case VerifiedNames::Joliet:
      return FileSys::ISOLib::GetJolietName(node);
    case VerifiedNames::UDF:
      return FileSys::UDFLib::GetUDFName(node);
  }
  throw KException(VX_GENERAL_ERROR, u"invalid file system code");
}

// The bytes the verification reads from the sources.
uint64_t SourceBytes(const Directory& folder) {
  uint64_t bytes = 0;
  for (const auto& child : folder.Children()) {
    if (const Directory* sub = child->AsDirectory()) {
      bytes += SourceBytes(*sub);
    } else if (!child->AsFile()->HasNoSourcePath()) {
      // Negative sizes count as zero, as in CompareFile, so the total and the compared bytes
      // follow the same rule.
      bytes += static_cast<uint64_t>(std::max<int64_t>(child->GetSize(), 0));
    }
  }
  return bytes;
}

// Run picks the devices that are ready, then walks the tree. For each file the source is read
// once, and every step of it is held against the copy on each device.
class DataVerifier final : public IVerifier {
 public:
  DataVerifier(const Directory& root, VerifiedNames names, CallBacks& callbacks,
               WrittenFileOpener opener)
      : root_(root),
        names_(names),
        callbacks_(callbacks),
        opener_(std::move(opener)),
        total_(SourceBytes(root)) {}

  // True needs both no errors and no abort; an aborted run still posts its error count. The
  // counters and devices_ are not reset here, so one object serves one run.
  bool Run(MMDevice& written) override {
    callbacks_.PostStartVerify();
    written.LockMedium(true);
    CollectDevices(written);
    // With image recorders alone there is nothing to read back and the result is success. A device
    // that is not ready has already been counted as an error.
    if (!devices_.empty()) {
      source_.resize(kStepBytes);
      disc_.resize(kStepBytes);
      WalkFolder(root_, u"\\");
      source_ = {};
      disc_ = {};
    }
    written.LockMedium(false);
    callbacks_.PostVerifyDone(errors_);
    return errors_ == 0 && !abort_;
  }

  // Only sets the flag. The walk looks at it before each child and CompareFile after each step, so
  // a step under way is finished first.
  void Abort() override { abort_ = true; }

 private:
  // Errors count per copy: a file that differs on two recorders adds two.
  void Error(const KWideString& name, int32_t text) {
    callbacks_.PostVerifyError(name, ResultText(callbacks_.Texts(), text));
    ++errors_;
  }

  void CollectDevices(MMDevice& written) {
    std::vector<MMDevice*> all;
    if (auto* set = dynamic_cast<DrvLib::IMultiDevice*>(&written)) {
      for (size_t i = 0; i < set->GetCount(); ++i) all.push_back(&set->GetDevice(i));
    } else {
      all.push_back(&written);
    }
    for (MMDevice* device : all) {
      // The image recorder writes a file, which is not read back.
      if (DrvLib::IsImageRecorder(*device)) continue;
      const KWideString name = device->GetIdentity().displayName;
      if (device->TestUnitReady(kReadyTimeout)) {
        devices_.push_back(device);
      } else {
        Error(name, VX_BURNED_FILE_UNREADABLE);
      }
    }
  }

  // The files first, then the folders, each in the folder's order.
  void WalkFolder(const Directory& folder, const KWideString& path) {
    for (const auto& child : folder.Children()) {
      if (abort_) return;
      if (const File* file = child->AsFile()) CompareFile(*file, path + NameOnDisc(*file, names_));
    }
    for (const auto& child : folder.Children()) {
      if (abort_) return;
      if (const Directory* sub = child->AsDirectory()) {
        // The path keeps its trailing backslash so that names can be appended directly: "\"
        // becomes "\DOCS\", and a file there "\DOCS\A.TXT".
        WalkFolder(*sub, path + NameOnDisc(*sub, names_) + u"\\");
      }
    }
  }

  struct Copy {
    KWideString name;  // the device's name and the disc path
    std::unique_ptr<IReader> reader;
  };

  void CompareFile(const File& file, const KWideString& path) {
    // Taken over from an earlier session, or made in memory: nothing to compare with.
    if (file.HasNoSourcePath()) return;
    KFile source(file.GetSourcePath(), KFile::Mode::Read);
    const auto* part =
        dynamic_cast<const PartialFileAttr*>(file.GetAttribute(PartialFileAttr::kKey));
    // For a partial file, comparing starts at the part's offset in the source, while the disc copy
    // is read from its own beginning.
    if (!source.IsOpen() ||
        (part && !source.Seek(static_cast<int64_t>(part->offset), SeekOrigin::Begin))) {
      Error(file.GetSourcePath(), VX_SOURCE_UNREADABLE);
      return;
    }
    std::vector<Copy> copies;
    for (MMDevice* device : devices_) {
      Copy copy{device->GetIdentity().displayName + path, nullptr};
      callbacks_.PostVerifyFile(copy.name);
      try {
        copy.reader = opener_(*device, file);
      } catch (const KException&) {
        // Only this device's copy drops out; the file is still compared on the others.
        Error(copy.name, VX_BURNED_FILE_DIFFERS);
        continue;
      }
      copies.push_back(std::move(copy));
    }
    // Differences found in the same step are thus reported by name, not in device order.
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.name.str() < b.name.str(); });
    // The node's size is what was written: a source that grew since is compared up to it.
    uint64_t left = static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0));
    // Once every copy has failed, the rest of the source is not read, so progress may end below 1.
    while (!copies.empty()) {
      // A file of 70000 bytes takes steps of 32768, 32768 and 4464, then one with want 0 that
      // checks the end.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kStepBytes));
      const auto read =
          want > 0 ? source.Read(std::span(source_).first(want)) : std::optional<size_t>(0);
      // An empty optional is a failed read, unlike 0, which is the end. A source that shrank gives
      // 0 early, and a copy that still has data then counts as different.
      if (!read) {
        Error(file.GetSourcePath(), VX_SOURCE_UNREADABLE);
        return;
      }
      const auto from = std::span(source_).first(*read);
      left -= *read;
      verified_ += *read;
      for (auto it = copies.begin(); it != copies.end();) {
        // At the source's end each copy must end too: one byte more is a difference.
        const auto into = std::span(disc_).first(*read > 0 ? *read : 1);
        const int64_t got = ReadCopy(*it->reader, into);
        // The length is checked first, because disc_ is shared by all copies and may hold bytes of
        // an earlier read beyond got.
        const bool same = *read > 0 ? got == static_cast<int64_t>(*read) &&
                                          std::equal(from.begin(), from.end(), into.begin())
                                    : got == 0;
        // Unreadable sectors arrive as zeros and would match a source of zeros, so equal bytes are
        // not enough.
        if (same && it->reader->GetError() == VX_OK) {
          ++it;
          continue;
        }
        Error(it->name, VX_BURNED_FILE_DIFFERS);
        // Erasing the copy also keeps it from being reported again for this file.
        it = copies.erase(it);
      }
      if (abort_) return;
      // A total of 0 means only empty files; this avoids dividing by it.
      callbacks_.SetProgress(total_ == 0 ? 1.0f
                                         : static_cast<float>(static_cast<double>(verified_) /
                                                              static_cast<double>(total_)),
                             0, 0, static_cast<double>(verified_), static_cast<double>(total_));
      if (*read == 0) return;
    }
  }

  // The tree and the callbacks are held by reference and must outlive the verifier.
  const Directory& root_;
  const VerifiedNames names_;
  CallBacks& callbacks_;
  const WrittenFileOpener opener_;
  const uint64_t total_;
  uint64_t verified_ = 0;
  int32_t errors_ = 0;
  std::atomic<bool> abort_{false};
  std::vector<MMDevice*> devices_;
  std::vector<uint8_t> source_;
  std::vector<uint8_t> disc_;
};

}  // namespace

std::unique_ptr<IReader> OpenWrittenFile(MMDevice& device, const File& file) {
  return std::make_unique<WrittenFileReader>(device, file);
}

// The source sizes are summed here, in the constructor, not when Run starts.
std::unique_ptr<IVerifier> CreateDataVerifier(const Directory& root, VerifiedNames names,
                                              CallBacks& callbacks, WrittenFileOpener opener) {
  return std::make_unique<DataVerifier>(root, names, callbacks, std::move(opener));
}

}  // namespace Projects
