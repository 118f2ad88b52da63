// The settings of an audio compilation's tracks and of its CD-Text, for the kinds that have
// audio tracks (Projects::ISupportAudioProperties); any other kind answers VX_NOT_FOR_BURNER.
#include <cstddef>
#include <cstring>

#include "api/frame.h"
#include "projects/audio_project.h"

namespace {

// Only the record's fields are read, not its reserve.
constexpr size_t kReadBytes = offsetof(TAudioFilePropertyData, Reserved);
static_assert(kReadBytes == 81);

template <typename F>
VxResult WithAudioProperties(F&& body) {
  return api::Locked([&](NewSDK::Pravik& e) {
    Projects::IProject& project = e.CurrentProject();
    e.RefuseWhileBusy();
    auto* part = dynamic_cast<Projects::ISupportAudioProperties*>(&project);
    if (!part) return VxResult{VX_NOT_FOR_BURNER};
    return body(*part);
  });
}

}  // namespace

VX_API VxResult SetAudioFileProperty(const TAudioFilePropertyData* data) {
  return api::Locked([&](NewSDK::Pravik& e) {
    Projects::IProject& project = e.CurrentProject();
    e.RefuseWhileBusy();
    TAudioFilePropertyData record{};
    std::memcpy(&record, &api::Required(data), kReadBytes);
    if (record.Pause < 0) return VxResult{VX_BAD_PARAMETER};
    auto* part = dynamic_cast<Projects::ISupportAudioProperties*>(&project);
    if (!part) return VxResult{VX_NOT_FOR_BURNER};
    return VxResult{part->SetAudioFileProperty(record)};
  });
}

VX_API VxResult SetWriteCDTextInUnicode(uint8_t unicode) {
  return WithAudioProperties([&](Projects::ISupportAudioProperties& part) {
    part.SetWriteCDTextInUnicode(unicode == 1);
    return VxResult{VX_OK};
  });
}

VX_API VxResult GetWriteCDTextInUnicode(uint8_t* unicode) {
  return WithAudioProperties([&](Projects::ISupportAudioProperties& part) {
    api::Required(unicode) = part.GetWriteCDTextInUnicode() ? 1 : 0;
    return VxResult{VX_OK};
  });
}
