// CD-R and CD-RW track at once: one data track, or a run of tracks each closed before the next.
#include "core/logger.h"
#include "devices/capabilities.h"
#include "devices/disc_blocks.h"
#include "devices/write_parameters.h"
#include "tao_task.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

constexpr auto kFlush = 120000ms;
constexpr auto kTrackFlush = 300000ms;
constexpr auto kReadyCheck = 5000ms;
constexpr uint32_t kInvisibleTrack = 0xFF;  // READ TRACK INFORMATION: the incomplete track
constexpr uint8_t kByTrackNumber = 1;

}  // namespace

// A feature the recorder does not offer is left out of the page. For a test write this matters
// beyond the page: without the test bit SetWriteParams reports it as not kept, and Prepare then
// sends no data.
bool CDTAOTask::FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                                WritePage::Fields& fields) {
  uint64_t offered = 0;
  Device().GetCapabilities(offered,
                           DrvLib::Capability::WriteTest | DrvLib::Capability::UnderrunProtection);
  fields.writeType = WritePage::kTrackAtOnce;
  fields.trackMode = WritePage::kDataTrack;
  fields.linkSize = 0;
  // A test write never sets up a next session.
  fields.multiSession = multiSession && !testWrite;
  fields.fixedPacket = false;
  fields.testWrite = testWrite && (offered & DrvLib::Capability::WriteTest) != 0;
  fields.underrunFree =
      underrunProtection && (offered & DrvLib::Capability::UnderrunProtection) != 0;
  return true;
}

// The second form of the flush is tried only when the first one fails, and the failure is reported
// only when both do.
void CDTAOTask::FlushTrack() {
  DrvLib::MMDevice& device = Device();
  if (!device.FlushCache(kFlush, false) && !device.FlushCache(kFlush, true)) {
    CommandFailed(u"Error flushing cache: ");
  }
}

// If closing the track fails or the recorder does not become ready, the session is not attempted.
void CDTAOTask::CloseMedium() {
  // A recorder closes a session only over closed tracks.
  LogLine(u"Closing last track on CD medium.");
  CloseDVD(CloseFunction::kTrack, trackNumber_, u"Error closing track: ");
  if (!WaitAfterClose()) return;
  CloseSession();
}

// Shared by the single-track and multi-track tasks; each has dealt with its open track before
// calling.
void CDTAOTask::CloseSession() {
  LogLine(u"Closing last session on CD medium.");
  if (!Device().CloseTrackSession(1)) {
    CommandFailed(u"Error closing session: ");
    WaitForDeviceReady(kLongWait);
  }
}

// The base gets an empty list of post-burn tasks, so Close has none to run here.
MultiTAOTask::MultiTAOTask(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params,
                           CallBacks& callbacks, KWideString catalogueNumber,
                           std::vector<MultiTAOTrack> tracks)
    : CDTAOTask(std::move(cacher), params, callbacks, {}),
      catalogueNumber_(std::move(catalogueNumber)),
      tracks_(std::move(tracks)) {}

// Takes the place of the base's page building, so FillWriteParams is not used for these tracks.
// Prepare calls it for the first track and NextTrack for each later one, since kind and ISRC
// belong to the track at current_. Past the last track, kind 0 and an empty ISRC are sent.
bool MultiTAOTask::SetWriteParams(bool* testBitKept) {
  const MultiTAOTrack* track = current_ < tracks_.size() ? &tracks_[current_] : nullptr;
  DrvLib::MMDevice& device = Device();
  if (!DrvLib::ConfigureWriteParams(device, TestWrite(), Params().underrunProtection, !Finalizing(),
                                    mediumCode_, track ? track->kind : 0, catalogueNumber_,
                                    track ? track->isrc : KWideString())) {
    return false;
  }
  DrvLib::WriteParametersPage page{};
  if (!device.GetWriteParams(page)) return false;
  if (testBitKept) *testBitKept = (page[2] & WritePage::kTestWrite) != 0;
  return true;
}

// `units` comes in as the sectors offered and goes out as those written, because a packet never
// crosses a track boundary. With 990 of 1000 sectors written and 32 offered, 10 are written,
// `units` becomes 10 and NextTrack runs; the other 22 belong to the next track.
bool MultiTAOTask::WritePacket(const CacheBlock& block, uint32_t& units) {
  unitsOffered_ += units;
  if (current_ >= tracks_.size()) {
    LogLine(u"The data runs past the last track.");
    SetResult(VX_TOO_MUCH_DATA);
    return false;
  }
  // The subtraction cannot wrap: NextTrack resets writtenInTrack_ as soon as it reaches the
  // track's size.
  const uint32_t n = std::min(units, tracks_[current_].sectors - writtenInTrack_);
  if (!WriteUnits(block, n, false)) return false;
  units = n;
  writtenInTrack_ += n;
  if (writtenInTrack_ >= tracks_[current_].sectors) return NextTrack();
  return true;
}

void MultiTAOTask::CloseMedium() {
  // Every track but one cut short by the data is closed already.
  if (writtenInTrack_ > 0) {
    CloseDVD(CloseFunction::kTrack, trackNumber_, u"Error closing track: ");
    if (!WaitAfterClose()) return;
  }
  CloseSession();
}

// The counters move on before anything can return, so WritePacket splits the data into tracks even
// when nothing is sent. For real data the order is flush, close, wait, then ask for the address. A
// false return fails the packet that filled the track.
bool MultiTAOTask::NextTrack() {
  ++current_;
  writtenInTrack_ = 0;
  // Nothing reached the disc: nothing to close.
  if (!DataSent()) return true;
  DrvLib::MMDevice& device = Device();
  if (!device.FlushCache(kTrackFlush, false)) {
    CommandFailed(u"Error flushing cache: ");
    return false;
  }
  // trackNumber_ still names the track just filled; it goes up only once the next address is
  // known.
  CloseDVD(CloseFunction::kTrack, trackNumber_, u"Error closing track: ");
  if (!WaitAfterClose()) return false;
  device.TestUnitReady(kReadyCheck);
  DrvLib::TrackInformation info{};
  // The address is asked for, not added up, because track at once leaves link and gap sectors
  // between tracks.
  if (!device.ReadTrackInformation(kInvisibleTrack, info, kByTrackNumber)) {
    CommandFailed(u"Error reading the next track's address: ");
    return false;
  }
  nextWriteAddress_ = info.nextWritableAddress;
  ++trackNumber_;
  // After the last track there is nothing to set up. A refused page is logged and does not stop
  // the writing.
  if (current_ < tracks_.size() && !SetWriteParams()) LogLine(u"Error setting write params");
  return true;
}

}  // namespace Projects
