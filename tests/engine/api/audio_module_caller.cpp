// The engine library copied into a folder of its own, first without the audio module beside
// it, then with it: without, every audio file function answers that the audio library is
// missing (164) and a grab is not even possible; with, a known plug-in loads and an unknown
// one does not (184). A program of its own, since a test program finds the module in bin/.
//
//   audio_module_caller LIBRARY MODULE FOLDER
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

int failures = 0;

void Expect(const char* what, VxResult got, VxResult expected) {
  if (got == expected) return;
  std::fprintf(stderr, "%s: %d, expected %d\n", what, got, expected);
  ++failures;
}

template <typename F>
F Bind(void* library, const char* name) {
  auto function = reinterpret_cast<F>(dlsym(library, name));
  if (!function) {
    std::fprintf(stderr, "no %s\n", name);
    std::exit(2);
  }
  return function;
}

// The codes of the audio file functions of the engine in `folder`.
void Check(const fs::path& folder, bool withModule) {
  void* library = dlopen((folder / "libvxdata_x64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::exit(2);
  }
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
