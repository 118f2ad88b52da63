// The engine library copied into a folder of its own, first without the audio module beside
// it, then with it: without, every audio file function answers that the audio library is
// missing (164) and a grab of a track ends with the encoder library missing (175); with, a
// known plug-in loads and an unknown one does not (184), and the grab succeeds. A program of
// its own, since a test program finds the module in bin/.
//
//   audio_module_caller LIBRARY MODULE FOLDER
#include <dlfcn.h>
#include <stdlib.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "module_caller.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

using module_caller::Bind;
using module_caller::Expect;
using module_caller::failures;

// The end of a job, from its BurnDone and JobDone.
struct JobEnd {
  std::mutex lock;
  std::condition_variable done;
  std::u16string text;
  bool ended = false;

  static void OnBurnDone(const vx_char* text, void* self) {
    auto& end = *static_cast<JobEnd*>(self);
    std::lock_guard guard(end.lock);
    end.text = text ? text : u"";
  }
  static void OnJobDone(void* self) {
    auto& end = *static_cast<JobEnd*>(self);
    std::lock_guard guard(end.lock);
    end.ended = true;
    end.done.notify_all();
  }
  std::u16string Wait() {
    std::unique_lock guard(lock);
    done.wait(guard, [this] { return ended; });
    return text;
  }
};

// An audio CD image of one track of 300 sectors, not silent.
fs::path AudioImage(const fs::path& folder) {
  const fs::path bin = folder / "disc.bin";
  std::ofstream out(bin, std::ios::binary);
  for (size_t i = 0; i < 300 * 2352; ++i) out.put(static_cast<char>(i * 7 % 251));
  std::ofstream(folder / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                        "    INDEX 01 00:00:00\n";
  return bin;
}

// The codes of the audio file functions of the engine in `folder`.
void Check(const fs::path& folder, bool withModule) {
  void* library = module_caller::LoadLibrary(folder);
  const auto initialize = Bind<VxResult (*)(int32_t, int32_t)>(library, "Initialize");
  const auto deinitialize = Bind<VxResult (*)()>(library, "DeInitialize");
  const auto playTime = Bind<VxResult (*)(const vx_char*, int32_t*)>(library, "GetPlayTime");
  const auto precise = Bind<VxResult (*)(const vx_char*, double*)>(library, "GetPrecisePlayTime");
  const auto size = Bind<VxResult (*)(const vx_char*, double*)>(library, "GetAudioFileSize");
  const auto play = Bind<VxResult (*)(const vx_char*)>(library, "PlayAudioFile");
  const auto stop = Bind<VxResult (*)()>(library, "AudioFileStop");
  const auto plugin = Bind<VxResult (*)(const vx_char*)>(library, "LoadBassPlugin");
  Expect("Initialize", initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const VxResult missing = withModule ? VX_INVALID_FORMAT : VX_AUDIO_LIBRARY_MISSING;
  int32_t seconds = 0;
  double value = 0;
  Expect("GetPlayTime", playTime(u"/nonexistent.wav", &seconds), missing);
  Expect("GetPrecisePlayTime", precise(u"/nonexistent.wav", &value), missing);
  Expect("GetAudioFileSize", size(u"/nonexistent.wav", &value), missing);
  Expect("PlayAudioFile", play(u"/nonexistent.wav"), missing);
  Expect("AudioFileStop", stop(), withModule ? VX_OK : VX_AUDIO_LIBRARY_MISSING);
  Expect("LoadBassPlugin", plugin(u"bassflac.dll"), withModule ? VX_OK : VX_AUDIO_LIBRARY_MISSING);
  Expect("LoadBassPlugin", plugin(u"bass_fx.dll"),
         withModule ? VX_PLUGIN_LOAD_ERROR : VX_AUDIO_LIBRARY_MISSING);

  // A track of the image, read as a disc, grabbed into a FLAC file: without the module the job
  // ends with the encoder library missing.
  const auto setImage = Bind<VxResult (*)(const vx_char*)>(library, "SetImageFilePath");
  const auto setReader = Bind<VxResult (*)(const vx_char*)>(library, "SetReadDevice");
  const auto onBurnDone =
      Bind<VxResult (*)(VxBurnDoneEventCallback, void*)>(library, "SetBurnDoneEventCallback");
  const auto onJobDone =
      Bind<VxResult (*)(VxJobDoneEventCallback, void*)>(library, "SetJobDoneEventCallback");
  const auto grab = Bind<VxResult (*)(const TGrabAudioTrackData*, int32_t, const vx_char*)>(
      library, "GrabAudioTrack");
  const auto text = Bind<VxResult (*)(int32_t, vx_char*, int32_t*)>(library, "GetText");
  const std::string bin = AudioImage(folder).string();
  const std::u16string image(bin.begin(), bin.end());
  const std::string flac = (folder / "track.flac").string();
  const std::u16string output(flac.begin(), flac.end());
  Expect("SetImageFilePath", setImage(image.c_str()), VX_OK);
  Expect("SetReadDevice", setReader(u">"), VX_OK);
  JobEnd end;
  Expect("SetBurnDoneEventCallback", onBurnDone(&JobEnd::OnBurnDone, &end), VX_OK);
  Expect("SetJobDoneEventCallback", onJobDone(&JobEnd::OnJobDone, &end), VX_OK);
  TGrabAudioTrackData settings{};
  settings.EncoderType = VX_ENCODER_FLAC;
  settings.BitrateType = VX_BITRATE_VARIABLE;
  settings.Quality = 5;
  settings.TagExtraction = VX_TAGS_NONE;
  settings.NetworkTagsHandle = -1;
  const VxResult started = grab(&settings, 1, output.c_str());
  Expect("GrabAudioTrack", started, VX_OK);
  if (started == VX_OK) {
    vx_char noEncoder[512] = {};
    int32_t length = 512;
    Expect("GetText", text(VX_ENCODER_LIBRARY_MISSING, noEncoder, &length), VX_OK);
    const std::u16string ended = end.Wait();
    const std::u16string expected = withModule ? u"" : noEncoder;
    if (ended != expected || (withModule && !fs::exists(flac))) {
      std::fprintf(stderr, "GrabAudioTrack %s the module: the job ended with \"%s\"\n",
                   withModule ? "with" : "without",
                   std::string(ended.begin(), ended.end()).c_str());
      ++failures;
    }
  }
  Expect("DeInitialize", deinitialize(), VX_OK);
  // The library stays loaded: unloading it would take the audio module and its media
  // libraries with it, whose own start-up allocations the leak checker then reports.
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: audio_module_caller LIBRARY MODULE FOLDER\n");
    return 2;
  }
  const fs::path root = argv[3];
  const fs::path without = root / "without", with = root / "with";
  fs::remove_all(root);
  fs::create_directories(without);
  fs::create_directories(with);
  fs::copy_file(argv[1], without / "libvxdata_x64.so");
  fs::copy_file(argv[1], with / "libvxdata_x64.so");
  fs::copy_file(argv[2], with / fs::path(argv[2]).filename());
  // No drive of this machine is ever touched.
  fs::create_directories(root / "drives");
  setenv("QUILLMERE_DRIVES", (root / "drives").c_str(), 1);
  Check(without, false);
  Check(with, true);
  fs::remove_all(root);
  return failures == 0 ? 0 : 1;
}
