// The video CD compilations: the fixed folders, the analysis of each added MPEG file on a
// thread of its own, the entries' play-list settings, the layout and the write tasks.
#include "projects/vcd_project.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/exception.h"
#include "core/file.h"
#include "core/format.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "jobs/cacher.h"
#include "projects/audio_project.h"
#include "projects/mpeg2_analyzer.h"
#include "projects/vcd_attributes.h"
#include "projects/vcd_builder.h"
#include "projects/vcd_items.h"

namespace Projects {
namespace {

constexpr char16_t kSegmentFolder[] = u"SEGMENT";
constexpr uint8_t kMode1DataBlock = 8;
// MMC-6 6.33.3.16: a data track; the XA sectors come whole from the host (21h), the lead-in
// and lead-out are generated Mode 2 (34h).
constexpr uint8_t kDataTrackControl = 0x41;
constexpr uint8_t kXARawForm = 0x21, kGeneratedMode2 = 0x34;
constexpr uint32_t kPregap = 150;
constexpr int32_t kFirstKey = 1, kLastKey = 99;
// Keys 1 to 99 are stored in an entry's key map; the four from 101 to 104 each have a field of
// their own. 100 belongs to neither group.
constexpr int32_t kDefaultKey = 101, kReturnKey = 102, kPreviousKey = 103, kNextKey = 104;

// VCD 2.0 and the Super Video CD: the stream limits.
constexpr int32_t kVCDWidth = 352, kSVCDWidth = 480;
constexpr int32_t kMostVCDBitRate = 2151929;
constexpr int32_t kVariableBitRate = 104800000;  // the all-ones bit rate value, x 400
constexpr uint32_t kMostSVCDBuffer = 112;

struct SystemFile {
  const char16_t* name;
  uint32_t size;
  uint8_t fileNumber;
};
constexpr SystemFile kVCDFiles[] = {
    {u"INFO.VCD", 2048, 0}, {u"ENTRIES.VCD", 2048, 0}, {u"LOT.VCD", 65536, 0}, {u"PSD.VCD", 8, 0}};
constexpr SystemFile kSVCDFiles[] = {{u"INFO.SVD", 2048, 0}, {u"ENTRIES.SVD", 2048, 0},
                                     {u"LOT.SVD", 65536, 0}, {u"TRACKS.SVD", 2048, 0},
                                     {u"SEARCH.DAT", 24, 1}, {u"PSD.SVD", 8, 1}};

// Lets the rates be compared with ==: 24000/1001 is 23.97602..., which becomes 23976/1000, the
// same double as the literal 23.976.
double RoundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// TAspectRatio of aspect_ratio_information.
int32_t AspectCode(uint8_t aspect) {
  switch (aspect) {
    case 1:
      return 0;  // square pixels
    case 2:
      return 1;  // 4:3
    case 3:
      return 2;  // 16:9
    case 4:
      return 3;  // 2.21:1
    default:
      return 4;
  }
}

// Copies bytes because the record is packed: the double at offset 13 is not aligned. T fixes how
// many bytes are written, so calls name it outright, and the caller must keep offset plus size
// within the record.
template <typename T>
void Put(CallBacks::VideoFormat& record, size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

// The record the scan's caller receives: a state byte at 0, then width at 1, height at 5, bit rate
// at 9, frame rate at 13, aspect at 21 and playing time in seconds at 25. A field still at -1 was
// not reached by the analysis.
CallBacks::VideoFormat EmptyFormat() {
  CallBacks::VideoFormat record{};
  Put<int32_t>(record, 1, -1);
  Put<int32_t>(record, 5, -1);
  Put<int32_t>(record, 9, -1);
  Put<double>(record, 13, -1.0);
  Put<int32_t>(record, 21, -1);
  Put<int32_t>(record, 25, -1);
  return record;
}

}  // namespace

// Decides from the first pass's figures whether a stream may go on the disc. The width is tested
// first and differs between the two formats, so a stream made for one is refused by the other.
int32_t CheckVideoCDStream(const MPEGAnalysisResult& s, bool superVideoCD) {
  if (s.width != (superVideoCD ? kSVCDWidth : kVCDWidth)) return VX_INVALID_FORMAT;
  const bool film = RoundTo(s.frameRate, 3) == 23.976;
  switch (s.height) {
    case 240:
      // 240 lines go with 23.976 or 29.97 frames; 30000/1001 is 29.97002... and matches after
      // rounding to two places.
      if (superVideoCD || !(film || RoundTo(s.frameRate, 2) == 29.97)) return VX_INVALID_FORMAT;
      break;
    case 288:
      if (superVideoCD || !(s.frameRate == 25.0 || film)) return VX_INVALID_FORMAT;
      break;
    case 480:
    case 576:
      if (!superVideoCD) return VX_INVALID_FORMAT;
      break;
    default:
      break;
  }
  // Rates above the second constant stand for a variable bit rate and pass, so what is refused is
  // the band between the two limits: 3000000 fails, 104857200 does not.
  if (!superVideoCD && s.bitRate > kMostVCDBitRate && s.bitRate <= kVariableBitRate) {
    return VX_INVALID_FORMAT;
  }
  // Aspect codes 2 and 3 are 4:3 and 16:9, as in AspectCode; square pixels and 2.21:1 are refused.
  if (superVideoCD && ((s.aspect != 2 && s.aspect != 3) || s.vbvSize > kMostSVCDBuffer)) {
    return VX_INVALID_FORMAT;
  }
  return VX_OK;
}

// ---- The analysis thread ----------------------------------------------------------------

class AnalyserThread final : public KThread, public IMPEGAnalyserProgress {
 public:
  AnalyserThread(VCDProjectBase& project, KWideString path, uint64_t size, bool still, bool svcd)
      : project_(project), path_(std::move(path)), size_(size), still_(still), svcd_(svcd) {}
  // Stopping and joining here, while the members still exist, keeps Run from touching the path or
  // the flags after they are destroyed.
  ~AnalyserThread() override {
    Abort();
    Join();
  }

  // The flag is set before the wake-up, so that a thread woken in EnterTree finds it set instead
  // of going back to wait.
  void Abort() {
    abort_.store(true, std::memory_order_release);
    RequestStop();
  }
  // Turns true while the thread is still running its last callback, so the object has to be joined
  // before it is dropped; EndAnalysis does so.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // The tree lock, taken as soon as it is free; false once the analysis is asked to stop.
  bool EnterTree(KCriticalSection& lock) {
    using namespace std::chrono_literals;
    // A blocking lock could deadlock here: the lock's holder may be inside EndAnalysis, joining
    // this very thread. On true the caller owns the lock and must release it.
    while (!abort_.load(std::memory_order_acquire)) {
      if (lock.TryLock()) return true;
      // The lock's holder may be waiting for this thread to stop: wake at once when asked.
      WaitForWake(platform::GetClock().Now() + 5ms);
    }
    return false;
  }

 protected:
  // The result is posted on success, refusal and abort alike, along with as much of the format as
  // was filled in.
  void Run() override {
    CallBacks::VideoFormat format = EmptyFormat();
    const int32_t code = Analyse(format);
    // Over before its end is told, so that the caller may add the next file at once.
    finished_.store(true, std::memory_order_release);
    project_.Callbacks().PostVideoScanDone(path_, code, format);
  }
  void OnProgress(uint64_t read, uint64_t all) override {
    // A total of zero would divide by zero, so no progress is told then. Both passes of Analyse
    // report here, so the value can start again from the beginning.
    if (all > 0) {
      project_.Callbacks().SetVideoScannerProgress(
          static_cast<float>(std::min<double>(1.0, double(read) / double(all))), path_);
    }
  }

 private:
  // Works in two passes: the first reads the stream's figures, enough to refuse it early; the
  // second goes through the file again for the scan points and the video or audio bit of each
  // pack. The finished node is then handed to the project.
  int32_t Analyse(CallBacks::VideoFormat& format) {
    CMPEG2Analyzer analyser;
    MPEGAnalysisResult stream;
    const int32_t first = analyser.Analyse(path_, stream, abort_, this, nullptr, nullptr);
    // Asked before the analyser's own code is looked at, so that a stopped pass is reported as an
    // abort and not as a bad file.
    if (abort_.load(std::memory_order_acquire)) return VX_ABORTED_BY_USER;
    if (first == CMPEG2Analyzer::kCannotOpen) return VX_FILE_NOT_OPENED;
    if (first != CMPEG2Analyzer::kAnalysed)
      return first == 0 ? VX_INVALID_FORMAT : VX_GENERAL_ERROR;
    // 1 marks a stream whose figures are known but which has not been accepted; it goes back to 0
    // just before the entry is added. The figures are filled in before the check, so a refused
    // stream is reported with them.
    format[0] = 1;
    Put<int32_t>(format, 1, stream.width);
    Put<int32_t>(format, 5, stream.height);
    Put<int32_t>(format, 9, stream.bitRate);
    Put<double>(format, 13, stream.frameRate);
    Put<int32_t>(format, 21, AspectCode(stream.aspect));
    if (const int32_t refused = CheckVideoCDStream(stream, svcd_)) return refused;

    auto flags = std::make_unique<VCDAVFlags>();
    std::vector<MPEGScanPoint> points;
    analyser.Analyse(path_, stream, abort_, this, &points, &flags->bits);
    if (abort_.load(std::memory_order_acquire)) return VX_ABORTED_BY_USER;

    auto node = FileSys::NewFile(path_, FileSys::FileTimes(), 0, static_cast<int64_t>(size_));
    auto attributes = std::make_unique<VCDAttributes>();
    // Hours are folded into the minutes: 1 h 12 min 5 s is stored as 72 and 5, and is told to the
    // caller below as 4325 seconds.
    attributes->playMinutes = static_cast<uint16_t>(stream.hours * 60 + stream.minutes);
    attributes->playSeconds = static_cast<uint16_t>(stream.seconds);
    // The cast drops the fraction, so 25.0 gives true and 23.976 and 29.97 give false.
    attributes->pal = static_cast<int32_t>(stream.frameRate) == 25;
    attributes->mpeg = true;
    attributes->scanPoints = std::move(points);
    node->AddAttribute(VCDAttributes::kKey, std::move(attributes));
    node->AddAttribute(VCDAVFlags::kKey, std::move(flags));

    Put<int32_t>(format, 25, (stream.hours * 60 + stream.minutes) * 60 + stream.seconds);
    format[0] = 0;
    // VideoScanDone follows the add, so that the caller finds the entry when it comes.
    return project_.AddAnalysed(std::move(node), still_, *this);
  }

  VCDProjectBase& project_;
  KWideString path_;
  uint64_t size_;
  bool still_;
  bool svcd_;
  // Set by the thread that calls Abort and read by this one; the analyser gets a reference to it,
  // so a long pass can be stopped midway.
  std::atomic<bool> abort_{false};
  std::atomic<bool> finished_{false};
};

// ---- The project ----------------------------------------------------------------------------

VCDProjectBase::VCDProjectBase(CallBacks& callbacks) : DataProject(callbacks) {}

// The analysis thread works on this object through a reference, so it is stopped and joined before
// any member is destroyed.
VCDProjectBase::~VCDProjectBase() { EndAnalysis(true); }

std::unique_ptr<VCDProjectBase> CreateVCDProject(bool superVideoCD, CallBacks& callbacks) {
  if (superVideoCD) return std::make_unique<SVCDProject>(callbacks);
  return std::make_unique<VCDProject>(callbacks);
}

// The running analysis uses both members, so it is ended before they are replaced. The lock is
// borrowed and must outlive the project's use of it; both have to be set before a file is
// analysed, as AddAnalysed uses them unchecked.
void VCDProjectBase::SetTreeLock(KCriticalSection& lock, std::function<bool()> jobRunning) {
  EndAnalysis(true);
  treeLock_ = &lock;
  jobRunning_ = std::move(jobRunning);
}

// Throws when the folder is missing, unlike SegmentFolder, which returns null and leaves the test
// to its callers.
FileSys::Directory& VCDProjectBase::MpegFolder() const {
  auto* folder =
      const_cast<Directory&>(GetRoot()).FindDirectory(IsVideoCD() ? u"MPEGAV" : u"MPEG2");
  if (!folder) throw KException(VX_GENERAL_ERROR, u"The video CD has no MPEG folder");
  return *folder;
}

FileSys::Directory* VCDProjectBase::SegmentFolder() const {
  return const_cast<Directory&>(GetRoot()).FindDirectory(kSegmentFolder);
}

int32_t VCDProjectBase::ClearAll() {
  // Stopped before the tree is emptied; otherwise the thread could add its entry to a tree that is
  // being cleared.
  EndAnalysis(true);
  if (const int32_t result = DataProject::ClearAll()) return result;
  return BuildVCDDirectory();
}

// May be called again on a tree that is already built: folders and system files that exist are
// left as they are, and just the missing ones are added.
int32_t VCDProjectBase::BuildVCDDirectory() {
  Directory& root = GetRoot();
  const std::vector<const char16_t*> folders =
      IsVideoCD() ? std::vector<const char16_t*>{u"EXT", u"MPEGAV", u"VCD", u"CDI", kSegmentFolder}
                  : std::vector<const char16_t*>{u"EXT", u"MPEG2", u"SVCD", kSegmentFolder};
  for (const char16_t* name : folders) {
    if (!root.FindDirectory(name)) {
      root.AddChild(name,
                    FileSys::NewDirectory(FileSys::FileTimes(), FileSys::kAttributeDirectory));
    }
  }
  Directory* system = root.FindDirectory(IsVideoCD() ? u"VCD" : u"SVCD");
  if (!system || !SegmentFolder() || !root.FindDirectory(IsVideoCD() ? u"MPEGAV" : u"MPEG2") ||
      (IsVideoCD() && !root.FindDirectory(u"EXT"))) {
    return VX_GENERAL_ERROR;
  }
  const auto add = [&](const SystemFile& file) {
    if (system->FindFile(file.name)) return;
    auto node = FileSys::NewFile(KWideString(), FileSys::FileTimes(), 0, file.size);
    auto attributes = std::make_unique<VCDAttributes>();
    attributes->subHeader = {file.fileNumber, 0, SubMode::kData, 0};
    // This mark makes the file's reader put the end-of-file sub-mode on its last sector; the file
    // number above goes into the sub-header of all its sectors.
    attributes->systemFile = true;
    node->AddAttribute(VCDAttributes::kKey, std::move(attributes));
    system->AddChild(file.name, std::move(node));
  };
  if (IsVideoCD()) {
    for (const SystemFile& file : kVCDFiles) add(file);
  } else {
    for (const SystemFile& file : kSVCDFiles) add(file);
  }
  // The tree may have changed, so a layout computed earlier no longer counts.
  ClearPrepared();
  return VX_OK;
}

int32_t VCDProjectBase::SetDefaultOptions() {
  if (const int32_t result = DataProject::SetDefaultOptions()) return result;
  Options().JolietFileSystem = kUnchangedByte;
  Options().Bootable = kUnchangedByte;
  Options().VerifyAfterBurn = kUnchangedByte;
  return BuildVCDDirectory();
}

uint16_t VCDProjectBase::GetOptionMask() const {
  return OptionBit::kVolumeLabel | OptionBit::kWriteMethod | OptionBit::kEject;
}

bool VCDProjectBase::IsMediumSupported(uint8_t mediumCode) const {
  return DrvLib::IsCD(mediumCode);
}

uint64_t VCDProjectBase::GetImageSize() {
  // The sector total comes from the layout, so before a successful PrepareForDevice the size is 0.
  if (!IsPrepared()) return 0;
  return uint64_t{totalSectors_} * kRawSectorBytes;
}

uint8_t VCDProjectBase::GetImageMediumType() const { return DrvLib::MediumType::kCDR; }

// ---- Adding -----------------------------------------------------------------------------------

int32_t VCDProjectBase::AddFile(Directory& folder, const KWideString& sourcePath,
                                const KWideString&, int32_t) {
  // VX_OK means that the analysis has started, not that the file was accepted; the verdict comes
  // later through PostVideoScanDone. The name passed in is not used, since entries get numbered
  // names.
  return StartAnalysis(folder, sourcePath);
}

int32_t VCDProjectBase::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                    const KWideString& name, int32_t savePath,
                                    const platform::files::Status& status) {
  // Files of the folders of the root's other entries ("EXT", "CDI", folders of the caller's)
  // are data files of the disc's first track.
  if (&folder == &GetRoot() || &folder == SegmentFolder()) return StartAnalysis(folder, sourcePath);
  return DataProject::AddHostFile(folder, sourcePath, name, savePath, status);
}

// A thread that has finished but is not yet joined does not count, which lets the next file be
// added from the moment the flag is set.
bool VCDProjectBase::IsAnalysing() const { return analysis_ && !analysis_->Finished(); }

// Without stop this waits until the analysis ends by itself, which for a long file may take a
// while; the callers that pass false have first made sure that none is running.
void VCDProjectBase::EndAnalysis(bool stop) {
  if (!analysis_) return;
  if (stop) analysis_->Abort();
  analysis_->Join();
  analysis_.reset();
}

int32_t VCDProjectBase::StartAnalysis(Directory& folder, const KWideString& sourcePath) {
  const bool still = &folder == SegmentFolder();
  if (&folder != &GetRoot() && !still) return VX_NOT_ALLOWED;
  if (IsAnalysing()) return VX_NOT_ALLOWED;
  EndAnalysis(false);  // the one before has ended: join it
  uint64_t size = 0;
  {
    // Opening the file here reports a missing one to the caller at once. The inner scope closes it
    // again before the thread opens the same path.
    KFile file;
    if (!file.Open(sourcePath, KFile::Mode::Read)) return VX_FILE_NOT_OPENED;
    size = file.GetSize();
  }
  analysis_ = std::make_unique<AnalyserThread>(*this, sourcePath, size, still, !IsVideoCD());
  if (!analysis_->Start()) {
    analysis_.reset();
    return VX_GENERAL_ERROR;
  }
  return VX_OK;
}

// Runs on the analysis thread. The node is owned here, so on either early return it is destroyed
// and the tree stays unchanged.
int32_t VCDProjectBase::AddAnalysed(std::unique_ptr<FileSys::FileImpl> node, bool still,
                                    AnalyserThread& thread) {
  if (!thread.EnterTree(*treeLock_)) return VX_ABORTED_BY_USER;
  // EnterTree has already taken the lock, so it is adopted and not locked again; it is held to the
  // end, which includes the OnAddFile event.
  std::unique_lock<KCriticalSection> held(*treeLock_, std::adopt_lock);
  // Asked under the lock, so that the answer still holds while the tree is changed; a running job
  // depends on the tree as it was laid out.
  if (jobRunning_()) return VX_BUSY_BURNING;
  // Path and size are read now because the node is moved into the folder before the event needs
  // them.
  const KWideString source = node->GetSourcePath();
  const int64_t size = node->GetSize();
  Directory* folder = nullptr;
  KWideString name;
  if (still) {
    if (!SegmentFolder()) {
      GetRoot().AddChild(kSegmentFolder,
                         FileSys::NewDirectory(FileSys::FileTimes(), FileSys::kAttributeDirectory));
    }
    folder = SegmentFolder();
    // The number is the folder's count plus one: with two stills present the next is ITEM0003.
    // This gives a free name because EraseMpegByIndex closes the gaps.
    name = core::Format(u"ITEM%04d.", static_cast<int32_t>(folder->GetSize() + 1)) +
           GetMpegExtension();
  } else {
    folder = &MpegFolder();
    name = core::Format(u"AVSEQ%02d.", static_cast<int32_t>(folder->GetSize() + 1)) +
           GetMpegExtension();
  }
  ClearPrepared();
  folder->AddChild(name, std::move(node));
  if (auto* events = GetEvents()) events->OnAddFile(source, name, name, KWideString(), 0, size);
  return VX_OK;
}

int32_t VCDProjectBase::StopMpegAction() {
  // An analysis that is already over is joined, and the call is refused because there was nothing
  // left to stop.
  if (!IsAnalysing()) {
    EndAnalysis(false);
    return VX_NOT_ALLOWED;
  }
  EndAnalysis(true);
  return VX_OK;
}

// ---- The entries ------------------------------------------------------------------------

FileSys::File* VCDProjectBase::EntryFile(int32_t index) const {
  // One index covers both folders: numbers below kFirstStillEntry are sequences, and
  // kFirstStillEntry + 2 is the third still. A negative index gives null.
  if (index < 0) return nullptr;
  Directory* folder = index >= kFirstStillEntry ? SegmentFolder() : &MpegFolder();
  if (!folder) return nullptr;
  const int32_t position = index >= kFirstStillEntry ? index - kFirstStillEntry : index;
  FileSys::FSObject* child = folder->ChildAt(position);
  return child ? child->AsFile() : nullptr;
}

int32_t VCDProjectBase::GetMpegCount() const {
  return static_cast<int32_t>(MpegFolder().GetSize());
}

// Removes an entry, renumbers those behind it, then corrects the targets in both folders, as a
// sequence may point to a still and the other way round.
int32_t VCDProjectBase::EraseMpegByIndex(int32_t index) {
  if (index < 0) return VX_NOT_ALLOWED;
  const bool still = index >= kFirstStillEntry;
  Directory* folder = still ? SegmentFolder() : &MpegFolder();
  const int32_t position = still ? index - kFirstStillEntry : index;
  if (!folder || position >= static_cast<int32_t>(folder->GetSize())) return VX_NOT_ALLOWED;
  // Must build the same names as AddAnalysed, since the entries are looked up by them.
  const auto nameOf = [&](int32_t number) {
    return (still ? core::Format(u"ITEM%04d.", number) : core::Format(u"AVSEQ%02d.", number)) +
           GetMpegExtension();
  };
  ClearPrepared();
  folder->RemoveChild(folder->Find(nameOf(position + 1).str()));
  // The later entries move up one number, so that the names stay consecutive.
  const auto count = static_cast<int32_t>(folder->GetSize());
  // Erasing position 1 of four removes number 02 and leaves three, so the loop runs from 3 to 4:
  // 03 becomes 02, then 04 becomes 03. Going upwards, each new name has been freed by the step
  // before.
  for (int32_t number = position + 2; number <= count + 1; ++number) {
    auto node = folder->RemoveChild(folder->Find(nameOf(number).str()));
    if (node) folder->AddChild(nameOf(number - 1), std::move(node));
  }
  // Targets follow their entries: those of the erased one go, the later ones move up.
  const int32_t first = still ? kFirstStillEntry : 0;
  // The range keeps the two groups apart: erasing a sequence must not shift targets that point to
  // stills, although their indexes are higher.
  const int32_t last = still ? 0x7FFFFFFF : kFirstStillEntry - 1;
  // With entry 1 erased, target 1 becomes kNoEntry, 3 becomes 2 and 0 stays. kNoEntry is left out
  // of the shift so that an unset target remains unset.
  const auto follow = [&](int32_t& target) {
    if (target == index) {
      target = kNoEntry;
    } else if (target > index && target >= first && target <= last && target != kNoEntry) {
      --target;
    }
  };
  for (Directory* entries : {&MpegFolder(), SegmentFolder()}) {
    if (!entries) continue;
    for (const auto& child : entries->Children()) {
      auto* attributes = static_cast<VCDAttributes*>(child->GetAttribute(VCDAttributes::kKey));
      if (!attributes) continue;
      for (int32_t* target :
           {&attributes->defaultTarget, &attributes->returnTarget, &attributes->previousTarget,
            &attributes->nextTarget, &attributes->timeOutTarget}) {
        follow(*target);
      }
      // A key whose target is gone is dropped from the map. Erasing invalidates the iterator, so
      // the loop goes on from the one erase returns.
      for (auto key = attributes->keys.begin(); key != attributes->keys.end();) {
        follow(key->second);
        key = key->second == kNoEntry ? attributes->keys.erase(key) : std::next(key);
      }
    }
  }
  return VX_OK;
}

int32_t VCDProjectBase::SetVCDKeyHandler(int32_t index, int32_t key, int32_t target) {
  FileSys::File* entry = EntryFile(index);
  // The entry and its target must both exist when the key is set; from then on EraseMpegByIndex
  // keeps the target in step.
  if (!entry || !EntryFile(target)) return VX_BAD_PARAMETER;
  const bool listKey = key >= kFirstKey && key <= kLastKey;
  // Refuses what lies outside both groups, 100 included, so that the default branch below sees
  // just 1 to 99.
  if (!listKey && (key < kDefaultKey || key > kNextKey)) return VX_BAD_PARAMETER;
  VCDAttributes& attributes = GetVCDAttributes(*entry);
  switch (key) {
    case kDefaultKey:
      attributes.defaultTarget = target;
      break;
    case kReturnKey:
      attributes.returnTarget = target;
      break;
    case kPreviousKey:
      attributes.previousTarget = target;
      break;
    case kNextKey:
      attributes.nextTarget = target;
      break;
    default:
      attributes.keys[key] = target;
      break;
  }
  ClearPrepared();
  return VX_OK;
}

// Packs seconds into one byte: up to 60 as they are, above that in steps of ten. 75 gives 61, and
// 2000 gives 254, which also serves as the result for values out of range.
uint8_t TimeOutWaitByte(int32_t seconds) {
  // Has to come first, because 0xFFFF is above 2000 and would otherwise turn into 254.
  if (seconds == 0xFFFF) return kWaitForEver;
  if (seconds < 0 || seconds > 2000) return 254;
  if (seconds <= 60) return static_cast<uint8_t>(seconds);
  return static_cast<uint8_t>(60 + (seconds - 60) / 10);
}

int32_t VCDProjectBase::SetVCDTimeOutHandler(int32_t index, int32_t seconds, int32_t target) {
  FileSys::File* entry = EntryFile(index);
  if (!entry || !EntryFile(target)) return VX_BAD_PARAMETER;
  VCDAttributes& attributes = GetVCDAttributes(*entry);
  attributes.timeOutTarget = target;
  attributes.wait = TimeOutWaitByte(seconds);
  ClearPrepared();
  return VX_OK;
}

// ---- The layout and the tasks -------------------------------------------------------------

int32_t VCDProjectBase::PrepareForDevice(DrvLib::MMDevice& device) {
  // An analysis still running could add an entry after the layout has been computed.
  if (IsAnalysing()) return VX_NOT_ALLOWED;
  if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
  // The project counts as unprepared until SetPrepared at the end, so a wrong medium or too much
  // data leaves no layout that could be burned.
  ClearPrepared();
  const uint8_t medium = device.GetMediumType();
  if (!IsMediumSupported(medium)) return VX_WRONG_MEDIUM;
  const bool trackAtOnce = Options().WriteMethod == WriteMethod::kTrackAtOnce;
  const KWideString label(Options().VolumeLabel);
  std::unique_ptr<VCDBuilderBase> builder;
  if (IsVideoCD()) {
    builder = std::make_unique<VCDBuilder>();
  } else {
    builder = std::make_unique<SVCDBuilder>();
  }
  // Fills the image's items, the track list and the sector total, from which the task methods and
  // the cue sheet work later; they depend on this having run.
  builder->Build(GetRoot(), Image(), tracks_, label, totalSectors_, trackAtOnce, Callbacks());
  discEnd_ = builder->GetDiscEnd();
  const uint32_t capacity = DrvLib::GetMediumSize(device);
  // A medium without a fixed capacity skips the test; a disc end equal to the capacity still fits.
  if (capacity != DrvLib::kNoFixedCapacity && capacity < discEnd_) return VX_TOO_MUCH_DATA;
  SetPrepared(device, medium);
  return VX_OK;
}

int32_t VCDProjectBase::CheckDevice(DrvLib::MMDevice& device) {
  const uint8_t medium = device.GetMediumType();
  if (!DrvLib::IsCD(medium)) return VX_NOT_ALLOWED;
  DrvLib::ConfigureWriteParams(device, false, false, false, medium, kMode1DataBlock, KWideString(),
                               KWideString());
  // With automatic erasing on, what the disc holds now does not matter, so its next writable
  // address is not asked for.
  if (Options().AutoErase == 1) return VX_OK;
  uint32_t address = 0;
  if (const int32_t result =
          DrvLib::GetNextWritableAddress(device, address, Callbacks().GetLogger())) {
    return result;
  }
  // The layout starts at sector 0, so the next writable address has to be 0 too; anything else
  // means that the disc already holds data.
  return address == 0 ? VX_OK : VX_PROGRAM_AREA_NOT_EMPTY;
}

int32_t VCDProjectBase::CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                       const WriteTaskParams& params) {
  if (const int32_t result = CheckDevice(device)) return result;
  // The size counts blocks of kXABlockBytes, not raw sectors, to match the readers, which leave
  // out sync and header in this mode.
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize),
                                        uint64_t{totalSectors_} * kXABlockBytes, Image().Items(),
                                        Callbacks());
  tasks.AddTask(CreateMultiTAOTask(std::move(cacher), params, Callbacks(), KWideString(), tracks_));
  return VX_OK;
}

// Positions count from the start of the first pregap. Tracks of 300 and 1000 sectors give index 0
// at 0 and index 1 at 150, then 450 and 600, and a lead-out at 1600.
DAOCueSheet VCDProjectBase::BuildCueSheet() const {
  DAOCueSheet sheet;
  sheet.Add(AudioCueEntry(kDataTrackControl, DAOCueSheetEntry::kLeadIn, 0, kGeneratedMode2, 0));
  uint32_t position = 0;
  uint8_t number = 1;
  for (const MultiTAOTrack& track : tracks_) {
    sheet.Add(AudioCueEntry(kDataTrackControl, number, 0, kXARawForm, position));
    position += kPregap;
    sheet.Add(AudioCueEntry(kDataTrackControl, number, 1, kXARawForm, position));
    // The track's own sectors do not include the pregap, which has been added above.
    position += track.sectors;
    ++number;
  }
  sheet.Add(
      AudioCueEntry(kDataTrackControl, DAOCueSheetEntry::kLeadOut, 1, kGeneratedMode2, position));
  return sheet;
}

int32_t VCDProjectBase::CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                       const WriteTaskParams& params) {
  if (const int32_t result = CheckDevice(device)) return result;
  // Here the readers deliver full raw sectors, so the cacher gets GetImageSize, which counts
  // kRawSectorBytes for each.
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), GetImageSize(),
                                        Image().Items(), Callbacks());
  tasks.AddTask(
      CreateDAOJob(BuildCueSheet(), std::move(cacher), params, Callbacks(), Options().WriteMethod));
  return VX_OK;
}

}  // namespace Projects
