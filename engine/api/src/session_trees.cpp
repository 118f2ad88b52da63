#include "session_trees.h"

#include "devices/tracks.h"
#include "filesystems/iso/iso_session_reader.h"
#include "filesystems/udf/udf_session_reader.h"
#include "vxdata.h"

namespace NewSDK {

int32_t ReadSessionTree(DrvLib::MMDevice& device, int32_t session, SessionTreeKind& kind,
                        std::unique_ptr<FileSys::Directory>& tree) {
  tree.reset();
  const uint16_t sessions = DrvLib::GetSessionCount(device);
  if (session < 1 || session > sessions) return VX_INVALID_SESSION;
  // The readers take a track, not a session: a session is read from its first track.
  TSessionInfo info{};
  if (const int32_t result = DrvLib::GetSessionInformation(device, session, info)) return result;
  const bool any = kind == SessionTreeKind::kAutomatic;
  // UDF first: a bridge disc's UDF tree is the fuller one.
  if (any || kind == SessionTreeKind::kUDF) {
    tree = FileSys::ReadUDFSessionTree(device, info.FirstTrack);
    if (tree || !any) {
      if (tree) kind = SessionTreeKind::kUDF;
      return VX_OK;
    }
  }
  FileSys::ISOLib::ISOSessionReader reader(device, info.FirstTrack);
  // In the order of preference: Rock Ridge names, then Joliet's, then ISO 9660's.
  const auto take = [&](SessionTreeKind which, auto read) {
    if (tree || !(any || kind == which)) return;
    tree = (reader.*read)();
    if (tree) kind = which;
  };
  if (kind == SessionTreeKind::kBoot) {
    tree = reader.ReadBootTree();
    return VX_OK;
  }
  take(SessionTreeKind::kRockRidge, &FileSys::ISOLib::ISOSessionReader::ReadRockRidgeTree);
  take(SessionTreeKind::kJoliet, &FileSys::ISOLib::ISOSessionReader::ReadJolietTree);
  take(SessionTreeKind::kISO9660, &FileSys::ISOLib::ISOSessionReader::ReadISO9660Tree);
  return VX_OK;
}

}  // namespace NewSDK
