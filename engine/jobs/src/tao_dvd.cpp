// DVD track at once: DVD-R (DL), DVD-RW, DVD+R (DL), DVD+RW and DVD-RAM.
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/logger.h"
#include "devices/capabilities.h"
#include "devices/device_result.h"
#include "devices/formatting.h"
#include "tao_task.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadyWait = 10000ms, kReadyStep = 1000ms;
constexpr uint8_t kNoMediumDescriptor = 3;        // READ FORMAT CAPACITIES
constexpr uint8_t kBackgroundFormatBits = 0x03;   // READ DISC INFORMATION byte 7
constexpr uint8_t kAscIncompatibleFormat = 0x30;  // with ASCQ 05h/06h: the disc needs a format
constexpr int32_t kDVDPlusRWFormatError = 161;    // "Error formatting DVD+RW medium"

// A disc whose information cannot be read counts as not empty.
bool DiscIsEmpty(DrvLib::MMDevice& device) {
  DrvLib::DiscStatusBlock status{};
  return device.ReadDiscInformation(status) && status.DiscStatus() == VX_MEDIUM_STATUS_EMPTY;
}

// Rounds up to whole sectors: 2048 bytes give 1, 2049 give 2, and 0 gives 0.
uint32_t SectorsOf(uint64_t bytes) { return static_cast<uint32_t>((bytes + 2047) / 2048); }

// Speeds within 2 KB/s of a bound count as the bound.
bool Above(uint32_t s, uint32_t bound) { return s > bound + 2; }
// Adds to the speed instead of subtracting from the bound, so unsigned values do not wrap. 1198 is
// not below 1200, 1197 is.
bool Below(uint32_t s, uint32_t bound) { return s + 2 < bound; }

}  // namespace

// Prepare calls this once with the speed read back from the recorder. 1385 KB/s gives 5, 2770
// gives 14, 5540 gives 27 and 11080 gives 40. Speeds in the gaps between the ranges, such as 2000,
// also get 40.
uint32_t DVDTAOTask::GetBufferPollPeriod(uint32_t s) {
  if (!Below(s, 1200) && Below(s, 1600)) return 5;
  if (Above(s, 2400) && Below(s, 2900)) return 14;
  if (Above(s, 3000) && Below(s, 3800)) return 14;
  if (Above(s, 4000) && Below(s, 6500)) return 27;
  return 40;
}

// Needs sendData_ settled, so it is called from PrepareTrack and not from CheckMedium. A refused
// reservation is logged and the job goes on.
void DVDTAOTask::ReserveWholeTrack(std::u16string_view logFormat, std::u16string_view error) {
  const uint32_t sectors = SectorsOf(GetSize());
  if (!DataSent()) {
    LogLine(u"Test write: no track is reserved.");
    return;
  }
  LogLine(core::Format(logFormat, sectors));
  if (!Device().ReserveTrack(sectors, false)) {
    LogLine(KWideString(error) + Device().GetSenseCode().ToText());
  }
}

// The test and underrun arguments are ignored and their fields stay false, so Apply clears both
// bits. A test write then finds the test bit missing when the page is read back, and Prepare sends
// no data to the disc.
bool DVDPlusTAOTask::FillWriteParams(bool, bool, bool multiSession, WritePage::Fields& fields) {
  fields.writeType = WritePage::kSessionAtOnce;
  fields.trackMode = WritePage::kDataTrack;
  fields.linkSize = 0;
  fields.multiSession = multiSession;
  return true;
}

// The track is closed first, then either the session or the whole disc, and a failed track close
// ends the sequence. Finalizing sends functions 1 and 5, otherwise 1 and 2.
void DVDRPlusTask::CloseMedium() {
  if (Params().close) SetWriteParams();
  LogLine(u"Closing last track on DVD+R disc.");
  CloseDVD(CloseFunction::kTrack, trackNumber_, u"Error closing track: ");
  if (!WaitAfterClose()) return;
  if (Finalizing()) {
    LogLine(u"Finalizing DVD+R disc.");
    CloseDVD(CloseFunction::kFinalizeDVDPlusR, 0, u"Error finalizing disc: ");
  } else {
    LogLine(u"Closing last session on DVD+R disc.");
    CloseDVD(CloseFunction::kSession, 0, u"Error closing session: ");
  }
  WaitAfterClose();
}

// An empty disc that is to be finalized is written session at once without fixed packets. In the
// other cases, a disc that already holds data or one left appendable, it is incremental with fixed
// packets. The test bit is requested without asking for the capability; SetWriteParams reads back
// whether it was kept.
bool DVDRMinusTask::FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                                    WritePage::Fields& fields) {
  const bool empty = DiscIsEmpty(Device());
  fields.writeType = Finalizing() && empty ? WritePage::kSessionAtOnce : WritePage::kIncremental;
  fields.trackMode = WritePage::kDVDTrack;
  fields.linkSize = WritePage::kLinkSize;
  fields.multiSession = multiSession;
  fields.fixedPacket = multiSession || !empty;
  fields.testWrite = testWrite;
  fields.underrunFree = underrunProtection;
  return true;
}

// DiscAtOnce depends on trackNumber_, which Prepare sets shortly before this call. The reservation
// has to come before the first sector is written.
void DVDRMinusTask::PrepareTrack(uint32_t speed) {
  TAOTask::PrepareTrack(speed);
  if (DiscAtOnce()) {
    ReserveWholeTrack(u"Reserving track of %d sectors on DVD-R disc.",
                      u"Track reservation failed: ");
  }
  Device().WaitForReady(kReadyWait, kReadyStep);
}

// Outside disc at once, the track must be closed before the session, and the session is skipped
// when the track fails.
void DVDRMinusTask::CloseMedium() {
  if (Params().close) SetWriteParams();
  // Written at once: the recorder closed the disc as the reserved track filled.
  if (DiscAtOnce()) return;
  LogLine(u"Closing last track on DVD-R disc.");
  CloseDVD(CloseFunction::kTrack, trackNumber_, u"Error closing track: ");
  if (!WaitAfterClose()) return;
  LogLine(u"Closing last session on DVD-R disc.");
  CloseDVD(CloseFunction::kSession, 0, u"Error closing session: ");
  WaitAfterClose();
}

// Starts from the single-layer choice and changes only the write type, so fixed packets and link
// size stay as set there. Without layer jump support an appendable disc is written incrementally,
// and a finalized one keeps the base's choice.
bool DVDRMinusDLTask::FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                                      WritePage::Fields& fields) {
  DVDRMinusTask::FillWriteParams(testWrite, underrunProtection, multiSession, fields);
  if (multiSession) {
    uint64_t offered = 0;
    Device().GetCapabilities(offered, DrvLib::Capability::LayerJumpRecording);
    if (offered & DrvLib::Capability::LayerJumpRecording) {
      fields.writeType = WritePage::kLayerJump;
    } else {
      LogLine(
          u"Multisession is requested on DVD-R DL disc, but the drive doesn't support Layer Jump "
          u"recording.");
    }
  }
  return true;
}

// The test bit is always off, so a test write on this medium ends up sending nothing. Underrun
// protection is on whatever the caller asked for.
bool DVDRAMTask::FillWriteParams(bool, bool, bool multiSession, WritePage::Fields& fields) {
  fields.writeType = WritePage::kIncremental;
  fields.trackMode = WritePage::kDVDTrack;
  fields.linkSize = WritePage::kLinkSize;
  fields.multiSession = multiSession;
  fields.fixedPacket = true;
  fields.underrunFree = true;
  fields.linkSizeValid = true;
  fields.testWrite = false;
  return true;
}

// Formatting waits until this step and is not done in CheckMedium, because it needs DataSent() and
// the speed read back from the recorder. Unreadable disc information ends the job, as the format
// state would be unknown.
void DVDRWPlusTask::PrepareTrack(uint32_t speed) {
  TAOTask::PrepareTrack(speed);
  DrvLib::MMDevice& device = Device();
  DrvLib::DiscStatusBlock status{};
  if (!device.ReadDiscInformation(status)) {
    throw KException(DeviceResult());
  }
  if ((status.validity & kBackgroundFormatBits) != 0) {
    LogLine(u"The disc is partially or full formatted.");
  } else if (!DataSent() || TestWrite()) {
    LogLine(u"Test write: the disc has never been formatted and is not formatted now.");
  } else {
    LogLine(u"The disc has never been formatted.");
    // Set before the attempt, so that ReportWriteError does not format a second time.
    formatTried_ = true;
    if (const int32_t r = DrvLib::FormatDVDRWPlus(Callbacks(), device, speed)) throw KException(r);
  }
}

// Returns true only after a successful format. Any other error, a repeated one or a failed format
// goes to the base with the original sense.
bool DVDRWPlusTask::ReportWriteError(const DrvLib::SenseCode& sense) {
  // A disc that turns out to need a format gets it once; a second refusal is a write error.
  if (sense.asc == kAscIncompatibleFormat && (sense.ascq == 0x05 || sense.ascq == 0x06) &&
      !formatTried_ && DataSent()) {
    formatTried_ = true;
    DrvLib::MMDevice& device = Device();
    if (DrvLib::FormatDVDRWPlus(Callbacks(), device, writeSpeed_) == VX_OK) {
      // After the format the speed is read again and both the page and the speed are sent anew
      // before writing goes on.
      device.GetWriteSpeed(writeSpeed_);
      SetWriteParams();
      device.SetWriteSpeed(writeSpeed_);
      return true;
    }
    LogLine(Callbacks().Texts().GetText(kDVDPlusRWFormatError));
  }
  return WriteTaskBase::ReportWriteError(sense);
}

// Both branches send the same command; only the log texts differ. Without the close option nothing
// is sent, so a background format is not stopped here.
void DVDRWPlusTask::CloseMedium() {
  if (!Params().close) return;
  SetWriteParams();
  // Close function 010b ends a running background format and leaves the disc readable as it
  // is (000b is reserved for this disc); finalizing asks no more of a disc written in place.
  if (Finalizing()) {
    LogLine(u"Closing last session on DVD+RW disc.");
    CloseDVD(CloseFunction::kSession, 0, u"Error closing session: ");
  } else {
    LogLine(u"Stopping background formatting of DVD+RW disc.");
    CloseDVD(CloseFunction::kSession, 0, u"Error stopping background formatting: ");
  }
  WaitAfterClose();
}

// An appendable disc is written incrementally in fixed packets with a valid link size; a finalized
// one session at once without them. The underrun argument is ignored and protection is always on.
bool DVDRWMinusTask::FillWriteParams(bool testWrite, bool, bool multiSession,
                                     WritePage::Fields& fields) {
  if (RestrictedOverwrite()) return false;  // written in place: the page stays as it is
  fields.writeType = multiSession ? WritePage::kIncremental : WritePage::kSessionAtOnce;
  fields.linkSizeValid = multiSession;
  fields.trackMode = WritePage::kDVDTrack;
  fields.linkSize = WritePage::kLinkSize;
  fields.multiSession = multiSession;
  fields.fixedPacket = multiSession;
  fields.underrunFree = true;
  fields.testWrite = testWrite;
  return true;
}

// Goes on for a restricted overwrite disc, or for a sequential one that stays appendable. A
// sequential disc to be finalized is left unformatted, as PrepareTrack reserves one track on it
// for all the data.
void DVDRWMinusTask::CheckMedium() {
  const bool sequential = mediumCode_ == DrvLib::MediumType::kDVDRWSequential;
  if (!RestrictedOverwrite() && !(sequential && !Finalizing())) return;
  LogLine(u"This medium requres formatting prior writting.");
  DrvLib::FormatCapacity capacity;
  // When the capacity cannot be read or the descriptor says there is no medium, the disc is left
  // alone and mediumCode_ keeps its value.
  if (!Device().GetFormatCapacity(capacity) || capacity.descriptorType == kNoMediumDescriptor) {
    return;
  }
  if (TestWrite()) {
    LogLine(u"Test write: the disc is not formatted.");
    return;
  }
  if (const int32_t r =
          DrvLib::FormatDVDRWMinus(Callbacks(), Device(), Params().writeSpeed, mediumCode_)) {
    throw KException(r);
  }
  // From here on the disc counts as written in place: FillWriteParams leaves the page alone,
  // PrepareTrack reserves nothing and CloseMedium closes the session. Prepare must therefore call
  // CheckMedium before SetWriteParams.
  mediumCode_ = DrvLib::MediumType::kDVDRWRestrictedOverwrite;
}

void DVDRWMinusTask::PrepareTrack(uint32_t speed) {
  TAOTask::PrepareTrack(speed);
  if (Finalizing() && mediumCode_ == DrvLib::MediumType::kDVDRWSequential) {
    ReserveWholeTrack(u"Reserving track of size %d on DVD-RW medium.", u"Error reserving track: ");
  }
  Device().WaitForReady(kReadyWait, kReadyStep);
}

// Mirrors the condition in CheckMedium. A finalized sequential disc gets no close command, only
// the wait, because its data filled the reserved track. No separate track close is sent in either
// case.
void DVDRWMinusTask::CloseMedium() {
  if (!Params().close) return;
  SetWriteParams();
  const bool sequential = mediumCode_ == DrvLib::MediumType::kDVDRWSequential;
  if (RestrictedOverwrite() || (sequential && !Finalizing())) {
    LogLine(u"Closing last session on DVD-RW disc.");
    CloseDVD(CloseFunction::kSession, 0, u"Error closing session: ");
  }
  WaitAfterClose();
}

}  // namespace Projects
