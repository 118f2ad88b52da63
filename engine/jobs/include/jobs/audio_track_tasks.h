#pragma once
// Tasks that read one track of the disc in the read device and send it elsewhere, each the
// only task of its job:
// - the grabbing task encodes an audio track into a compressed audio file, tagged from the
//   disc's CD-Text or a stored answer of the online disc database, and lets the drive spin
//   down two seconds after it ends;
// - the saving task writes a track as a WAVE file, as user data, as raw sectors with a cue
//   sheet, or as the MPEG stream of a video CD track;
// - the playing task plays an audio track on the default sound output.
// All read through DrvLib::DiscReader, which retries and delivers an unreadable sector as
// zeros. A task answers 0 only when everything it wrote reached its file.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/wide_string.h"
#include "jobs/audio_encoder.h"
#include "jobs/task.h"

class CallBacks;
class NetworkTagsStore;

namespace DrvLib {
class MMDevice;
}

namespace Projects {

// Where a grab's tags come from.
enum class TagExtraction : uint8_t {
  None = 0,
  CDText = 1,
  Network = 2,
  CDTextNetwork = 3,  // the online answer, then CD-Text over it
  NetworkCDText = 4,  // CD-Text, then the online answer over it
};

struct AudioGrabbingParams {
  AudioEncoderSettings settings{};
  uint8_t tagExtraction = 0;  // TagExtraction
  // The answer of the database in the engine's store; the grab closes it once it has read it.
  int32_t networkTagsHandle = -1;
  NetworkTagsStore* networkTags = nullptr;
};

// Opens a new handle of the current read device, for the drive's spin-down after a grab.
using ReadDeviceOpener = std::function<std::unique_ptr<DrvLib::MMDevice>()>;

std::unique_ptr<ITask> CreateAudioGrabbingTask(const AudioGrabbingParams& params, uint16_t track,
                                               const KWideString& outputPath, CallBacks& callbacks,
                                               ReadDeviceOpener openDevice);

// The file formats of a saved track.
enum class SaveTrackFormat : int32_t { Wave = 0, ISO = 1, Bin = 2, MPEG = 3 };

// 0 when the track suits the format (a CD for Bin; an audio, Mode 1 or Mode 2 track for Wave,
// ISO and MPEG), 1 when it does not or the device is not ready within 5 seconds, or the track
// information's code; asked of the device that the save then reads.
int32_t CheckTrackType(int32_t format, uint16_t track, DrvLib::MMDevice& device);

std::unique_ptr<ITask> CreateSaveTrackTask(uint16_t track, int32_t format,
                                           const KWideString& outputPath, CallBacks& callbacks);

std::unique_ptr<ITask> CreateAudioTrackPlayTask(uint16_t track, CallBacks& callbacks);

// The drive is told to stop its spindle this long after a grab, unless a grab starts first.
inline constexpr uint32_t kSpinDownDelayMs = 2000;
// Ends a spin-down that is still waiting (at the engine's end, or before a new grab).
void CancelSpinDown();

}  // namespace Projects
