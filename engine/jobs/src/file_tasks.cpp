// The import of files of a disc session into a local folder, and their verification.
#include "jobs/file_tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "core/exception.h"
#include "core/format.h"
#include "core/threads.h"
#include "devices/mm_device.h"
#include "file_reading.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_layout.h"
#include "platform/files.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;
using FileSys::FSObject;
namespace files = platform::files;

constexpr DrvLib::Milliseconds kReadyTimeout = 5000ms;
// The producer runs this far ahead of the writes.
constexpr size_t kRingBytes = 0x1400000;
constexpr size_t kConsumeBytes = 65536;

// The read speed for the job: the current one, or the drive's highest when it tells none.
void SetReadSpeed(DrvLib::MMDevice& device) {
  uint32_t speed = 0;
  if (!device.GetReadSpeed(speed) || speed == 0) device.GetMaxReadSpeed(speed);
  if (speed != 0) device.SetReadSpeed(speed);
}

uint64_t SizeOf(const FSObject& file) {
  return static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0));
}

// The sizes of every file of the walk, for progress. A disc's sizes are what it claims, up to
// 2^63 each: the sum stops at the largest number rather than wrap.
uint64_t TotalBytes(const std::vector<TreeStep>& steps) {
  uint64_t total = 0;
  for (const TreeStep& step : steps) {
    if (step.kind != TreeStep::kFile) continue;
    const uint64_t size = SizeOf(*step.node);
    total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
  }
  return total;
}

// ---- Import --------------------------------------------------------------------------------

// Reads the sectors of every file of the walk, in order, into the ring.
class ImportProducer final : public KThread {
 public:
  ImportProducer(SectorSource& source, const std::vector<FileRuns>& files, KCircularBuffer& ring)
      : source_(source), files_(files), ring_(ring) {}
  ~ImportProducer() override { Stop(); }

 protected:
  void Run() override {
    // The sectors of every file in order, where one file's run goes on where the last one
    // ended read as one run: the files of an image of many small files lie one after another,
    // and a read for each of them would cost more than the data.
    uint32_t start = 0;
    uint64_t count = 0;
    const auto flush = [&] {
      const bool more = count == 0 || source_.ReadRun(start, count, [&](auto data) {
        return ring_.Write(data.data(), data.size());
      });
      count = 0;
      return more;
    };
    for (const FileRuns& file : files_) {
      for (size_t i = 0; i < file.runs.size(); ++i) {
        if (file.runs[i].sparse) continue;
        const uint64_t sectors = file.RunSectors(i);
        if (count > 0 && uint64_t{start} + count == file.runs[i].start) {
          count += sectors;
          continue;
        }
        if (!flush()) return;  // the ring was aborted
        start = file.runs[i].start;
        count = sectors;
      }
    }
    if (flush()) ring_.SetEndOfData();
  }
  void OnStopRequested() override { ring_.Abort(); }

 private:
  SectorSource& source_;
  const std::vector<FileRuns>& files_;
  KCircularBuffer& ring_;
};

class ImportFileTask final : public ITask {
 public:
  ImportFileTask(ImportFileRequest request, CallBacks& callbacks)
      : request_(std::move(request)), callbacks_(callbacks) {}

  int32_t Run(DrvLib::MMDevice& device) override {
    try {
      return Import(device);
    } catch (const KException& e) {
      return e.Code();
    } catch (...) {
      return VX_UNKNOWN_ERROR;
    }
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override {
    aborted_ = true;
    ring_.Abort();
  }

 private:
  int32_t Import(DrvLib::MMDevice& device);
  // Takes one file's sectors from the ring into the open file; false when the ring ended.
  bool Consume(const FileRuns& runs, uint64_t size, files::File& target, bool& writeFailed);
  // Decodes one stored file of `storedSize` bytes into the open file: VX_OK (also when a
  // sector did not read, which sets `unreadable`), VX_ABORTED_BY_USER, or the decoder's code
  // for stored bytes that do not decode to the whole file (VX_GENERAL_ERROR for a chunk that
  // does not inflate, VX_NO_COMPRESSION_SIGNATURE and the like for a tail that does not hold).
  int32_t Decode(SectorSource& sectors, const FileRuns& runs, uint64_t storedSize,
                 files::File& target, bool& writeFailed, bool& unreadable);
  // Says in the log, and in an InfoText, that the file or folder could not be read, and why.
  void ReportUnreadable(const FSObject& node, const char16_t* why);
  void Report() {
    const auto total = static_cast<double>(total_);
    callbacks_.SetProgress(total_ ? static_cast<float>(written_ / total) : 1.0f, 0, 0, written_,
                           total);
  }

  ImportFileRequest request_;
  CallBacks& callbacks_;
  std::atomic<bool> aborted_{false};
  KCircularBuffer ring_;
  StoredLayout layout_ = StoredLayout::Plain;
  std::vector<uint8_t> key_;
  uint64_t total_ = 0;
  double written_ = 0;
  std::vector<uint8_t> block_ = std::vector<uint8_t>(kConsumeBytes);
};

int32_t ImportFileTask::Import(DrvLib::MMDevice& device) {
  if (!device.TestUnitReady(kReadyTimeout)) return VX_NO_MEDIUM;
  if (!request_.source.Node()) return VX_INVALID_SOURCE_PATH;
  const FSObject& source = *request_.source.Node();
  const std::vector<TreeStep> steps = WalkTree(source);
  total_ = TotalBytes(steps);
  callbacks_.SetProgress(0, 0, 0, 0, static_cast<double>(total_));

  // Once for the job: what the disc holds, the speed, the ring, the reader and its thread.
  layout_ = StoredLayoutFromSignature(device.CheckSignature());
  // Without the password an encrypted disc's files cannot be had: nothing is written.
  if (IsEncrypted(layout_) && request_.password.IsEmpty()) return VX_EMPTY_PASSWORD;
  if (IsEncrypted(layout_)) key_ = PasswordKey(request_.password);
  SetReadSpeed(device);

  auto destination = files::Folder::OpenOrMake(request_.destination.GetHost());
  if (!destination) return VX_INVALID_PATH;

  SectorSource sectors(device);
  // A file whose data cannot be had whole is known before anything is read: it gets no runs,
  // so that nothing of it is read or written.
  std::vector<FileRuns> runs;
  std::vector<bool> readable;
  for (const TreeStep& step : steps) {
    if (step.kind != TreeStep::kFile) continue;
    runs.push_back(GetFileRuns(*step.node->AsFile()));
    readable.push_back(runs.back().CanBeRead(SizeOf(*step.node), sectors.MediumSectors()));
    if (!readable.back()) runs.back().runs.clear();
  }
  // Plain files stream through the ring from a producer that reads ahead; stored ones are
  // decoded here, since their index must be read before their chunks.
  const bool plain = layout_ == StoredLayout::Plain;
  const std::vector<FileRuns> none;
  ring_.Allocate(plain ? kRingBytes : kConsumeBytes);
  ImportProducer producer(sectors, plain ? runs : none, ring_);
  if (!producer.Start(KThreadAttributes().SetPriority(KThreadPriority::High))) {
    return VX_GENERAL_ERROR;
  }
  // Files whose data did not read in part (stored ones) or could not be had at all, and
  // folders whose contents did not read.
  bool unreadableFiles = false;

  std::vector<files::Folder> folders;
  folders.push_back(std::move(*destination));
  int32_t result = VX_OK;
  size_t fileIndex = 0;
  for (const TreeStep& step : steps) {
    if (aborted_) break;
    const FSObject& node = *step.node;
    // Such a folder is made, empty, and the import goes on.
    if (step.kind == TreeStep::kEnter && FileSys::HasUnreadableEntry(node)) {
      unreadableFiles = true;
      ReportUnreadable(node, u"its contents could not be read");
    }
    if (&node == &source && node.GetName().IsEmpty()) {
      // A session's root: its entries go straight into the destination.
      continue;
    }
    if (step.kind == TreeStep::kEnter) {
      auto sub = folders.back().MakeSub(LocalName(node.GetName()));
      if (!sub) {
        result = VX_INVALID_PATH;
        break;
      }
      folders.push_back(std::move(*sub));
    } else if (step.kind == TreeStep::kLeave) {
      // After the children, whose writes would change them.
      folders.back().SetTimes(node.GetTimes().modification, node.GetTimes().access);
      folders.pop_back();
    } else {
      const FileRuns& fileRuns = runs[fileIndex];
      const bool canBeRead = readable[fileIndex++];
      auto target = folders.back().CreateFile(LocalName(node.GetName()));
      if (!target) {
        result = VX_INVALID_PATH;
        break;
      }
      callbacks_.PostBurnFile(request_.source.SessionPath(node));
      bool writeFailed = false;
      const uint64_t size = SizeOf(node);
      if (!canBeRead) {
        // Nothing of it can be had: the file is made, empty, and the others still come.
        unreadableFiles = true;
        ReportUnreadable(node, fileRuns.entryUnreadable
                                   ? u"its entry could not be read"
                                   : u"its extents do not hold its data on the medium");
        written_ += static_cast<double>(size);
        Report();
      } else if (!plain) {
        result = Decode(sectors, fileRuns, size, *target, writeFailed, unreadableFiles);
        if (result != VX_OK) break;
      } else if (!Consume(fileRuns, size, *target, writeFailed)) {
        if (!aborted_) result = VX_GENERAL_ERROR;
        break;
      }
      files::SetTimes(*target, node.GetTimes().modification, node.GetTimes().access);
      if (writeFailed || !target->Close()) {
        result = VX_GENERAL_ERROR;
        break;
      }
    }
  }
  ring_.Abort();
  producer.Join();
  if (aborted_) return VX_ABORTED_BY_USER;
  if (result != VX_OK) return result;
  // Every file was delivered whole, with zeros where the disc could not be read: that is
  // said at the end, not taken for success.
  return sectors.Unreadable() > 0 || unreadableFiles ? VX_UNRECOVERED_READ_ERROR : VX_OK;
}

void ImportFileTask::ReportUnreadable(const FSObject& node, const char16_t* why) {
  const KWideString path = request_.source.SessionPath(node);
  callbacks_.GetLogger().Line(
      core::Format(u"Error: %ls could not be read from the disc: %ls", path, why));
  callbacks_.PostInfoText(callbacks_.Texts().GetText(VX_UNRECOVERED_READ_ERROR) + u": " + path, 0);
}

int32_t ImportFileTask::Decode(SectorSource& sectors, const FileRuns& runs, uint64_t storedSize,
                               files::File& target, bool& writeFailed, bool& unreadable) {
  RunsStoredSource source(sectors, runs, storedSize);
  StoredFileDecoder decoder(source, layout_, key_);
  const double before = written_;
  const auto progress = [&] {
    written_ = before + static_cast<double>(source.Consumed());
    Report();
  };
  int32_t result = decoder.Open();
  for (int64_t got = 0; result == VX_OK && !aborted_;) {
    // A block of the cipher at a time: a read that fails gives nothing, so the bytes before
    // a sector that does not read come only from reads that end before it.
    got = decoder.Read(std::span(block_).first(kCipherBlockBytes));
    // A failure is never a byte count.
    if (got < 0) result = decoder.GetError();
    if (got <= 0) break;
    if (!writeFailed && !target.Write(std::span(block_).first(static_cast<size_t>(got)))) {
      writeFailed = true;
    }
    progress();
  }
  written_ = before + static_cast<double>(storedSize);
  Report();
  if (aborted_) return VX_ABORTED_BY_USER;
  // A sector that did not read leaves the file short; the others are still imported, and the
  // job ends with the read error. Stored bytes that do not decode end the import with what
  // the decoder found: no trailer, a tail or index that does not fit, or a chunk that does
  // not inflate (a wrong password among them).
  if (result != VX_OK && source.HitUnreadable()) {
    unreadable = true;
    return VX_OK;
  }
  return result;
}

bool ImportFileTask::Consume(const FileRuns& runs, uint64_t size, files::File& target,
                             bool& writeFailed) {
  uint64_t left = size;
  for (size_t i = 0; i < runs.runs.size(); ++i) {
    const FileRun& run = runs.runs[i];
    uint64_t skip = i == 0 ? runs.embeddedOffset : 0;
    uint64_t wanted = std::min(run.bytes, left);
    if (run.sparse) {
      // A disc may claim far more of these than it could ever hold: the zeros are written as
      // any other data, with progress, and an abort stops them.
      std::fill(block_.begin(), block_.end(), uint8_t{0});
      while (wanted > 0) {
        if (aborted_) return false;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block_.size(), wanted));
        if (!writeFailed && !target.Write(std::span(block_).first(n))) writeFailed = true;
        wanted -= n;
        left -= n;
        written_ += static_cast<double>(n);
        Report();
      }
      continue;
    }
    uint64_t stream = runs.RunSectors(i) * kUserDataBytes;
    while (stream > 0) {
      if (aborted_) return false;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block_.size(), stream));
      if (ring_.Read(block_.data(), n, true) != static_cast<int32_t>(n)) return false;
      stream -= n;
      const uint64_t from = std::min<uint64_t>(skip, n);
      skip -= from;
      const auto useful = static_cast<size_t>(std::min<uint64_t>(n - from, wanted));
      if (useful > 0 && !writeFailed &&
          !target.Write(std::span(block_).subspan(static_cast<size_t>(from), useful))) {
        writeFailed = true;
      }
      wanted -= useful;
      left -= useful;
      written_ += static_cast<double>(useful);
      // Told block by block, so that a large file's bar moves while it is copied.
      Report();
    }
  }
  Report();
  return true;
}

// ---- Verification ------------------------------------------------------------------------

class VerifyFileTask final : public ITask {
 public:
  VerifyFileTask(VerifyFileRequest request, CallBacks& callbacks)
      : request_(std::move(request)), callbacks_(callbacks) {}

  int32_t Run(DrvLib::MMDevice& device) override {
    if (!device.TestUnitReady(kReadyTimeout)) return VX_NO_MEDIUM;
    if (!request_.source.Node()) return VX_INVALID_SOURCE_PATH;
    int32_t result = VX_OK;
    try {
      result = Verify(device);
    } catch (const KException& e) {
      result = e.Code();
    } catch (...) {
      result = VX_UNKNOWN_ERROR;
    }
    callbacks_.PostVerifyDone(errors_);
    return result;
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override { aborted_ = true; }

 private:
  int32_t Verify(DrvLib::MMDevice& device);

  VerifyFileRequest request_;
  CallBacks& callbacks_;
  std::atomic<bool> aborted_{false};
  int32_t errors_ = 0;
};

int32_t VerifyFileTask::Verify(DrvLib::MMDevice& device) {
  const FSObject& source = *request_.source.Node();
  const std::vector<TreeStep> steps = WalkTree(source);
  const uint64_t total = TotalBytes(steps);
  callbacks_.SetProgress(0, 0, 0, 0, static_cast<double>(total));
  SetReadSpeed(device);
  std::optional<SectorSource> sectors;
  double done = 0;
  const auto progress = [&](uint64_t bytes) {
    done += static_cast<double>(bytes);
    callbacks_.SetProgress(total ? static_cast<float>(done / static_cast<double>(total)) : 1, 0, 0,
                           done, static_cast<double>(total));
  };
  for (const TreeStep& step : steps) {
    if (step.kind == TreeStep::kEnter && FileSys::HasUnreadableEntry(*step.node)) {
      // A folder whose contents did not read is an error as a file whose entry did not.
      ++errors_;
      callbacks_.PostVerifyError(request_.source.SessionPath(*step.node), u"Reading error");
    }
    if (step.kind != TreeStep::kFile) continue;
    if (aborted_) return VX_ABORTED_BY_USER;
    const FSObject& file = *step.node;
    callbacks_.PostVerifyFile(request_.source.SessionPath(file));
    const uint64_t size = SizeOf(file);
    const FileRuns runs = GetFileRuns(*file.AsFile());
    if (runs.Sectors() > 0 && !sectors) sectors.emplace(device);
    // A file whose entry could not be read, whose extents end before its size or reach beyond
    // the medium is an error without a sector read. Of any other file every run is read, and
    // a sector that could not be read is an error of the file even though the reader gave
    // zeros for it.
    const bool canBeRead = runs.CanBeRead(size, sectors ? sectors->MediumSectors() : 0);
    const uint64_t before = sectors ? sectors->Unreadable() : 0;
    for (size_t i = 0; canBeRead && i < runs.runs.size() && !aborted_; ++i) {
      const FileRun& run = runs.runs[i];
      if (run.sparse) {
        progress(run.bytes);
        continue;
      }
      // Progress counts the file's bytes alone: not those before it in its entry's sector,
      // nor those after it in its last sector.
      uint64_t skip = i == 0 ? runs.embeddedOffset : 0;
      uint64_t left = run.bytes;
      sectors->ReadRun(run.start, runs.RunSectors(i), [&](std::span<const uint8_t> data) {
        const uint64_t from = std::min<uint64_t>(skip, data.size());
        skip -= from;
        const uint64_t counted = std::min<uint64_t>(data.size() - from, left);
        left -= counted;
        progress(counted);
        return !aborted_;
      });
    }
    if (aborted_) return VX_ABORTED_BY_USER;
    if (!canBeRead) progress(size);
    if (!canBeRead || (sectors && sectors->Unreadable() != before)) {
      ++errors_;
      callbacks_.PostVerifyError(request_.source.SessionPath(file), u"Reading error");
    }
  }
  if (total == 0) callbacks_.SetProgress(1, 0, 0, 0, 0);
  return VX_OK;
}

}  // namespace

NodeCopy::NodeCopy(const FSObject& node)
    : holder_(FileSys::NewDirectory({}, 0)), path_(node.GetPath()) {
  holder_->AddChild(node.GetName(), node.Clone());
  // The root's empty name gives the path of a node below it a second leading separator.
  if (path_.StartsWith(u"\\\\")) path_ = path_.Mid(1);
}

const FSObject* NodeCopy::Node() const { return holder_ ? holder_->ChildAt(0) : nullptr; }

KWideString NodeCopy::SessionPath(const FSObject& node) const {
  // The names below the copied node, after the node's own path in the session.
  std::vector<const FSObject*> chain;
  for (const FSObject* n = &node; n && n != Node(); n = n->GetParent()) chain.push_back(n);
  KWideString path = path_;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.EndsWith(u"\\")) path += u'\\';  // the root's path is the separator itself
    path += (*it)->GetName();
  }
  return path;
}

std::string LocalName(const KWideString& name) {
  std::string local = name.GetHost();
  std::replace(local.begin(), local.end(), '/', '_');
  std::replace(local.begin(), local.end(), '\0', '_');
  if (!files::Folder::IsPlainName(local)) return "_";
  return local;
}

std::unique_ptr<ITask> CreateImportFileTask(ImportFileRequest request, CallBacks& callbacks) {
  return std::make_unique<ImportFileTask>(std::move(request), callbacks);
}

std::unique_ptr<ITask> CreateVerifyFileTask(VerifyFileRequest request, CallBacks& callbacks) {
  return std::make_unique<VerifyFileTask>(std::move(request), callbacks);
}

}  // namespace Projects
