// The engine library copied into a folder of its own, with the simulated recorder beside it,
// first without the ASPI module, then with it. Without, a request for an ASPI kind ends with
// the system's own access (GetASPI gives 0) and the drive is there all the same; with, the kind
// asked for is the kind in use, over the same drive. A program of its own, since a test program
// finds the module in bin/.
//
//   aspi_module_caller LIBRARY SIMULATOR ASPI FOLDER
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "module_caller.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

using module_caller::Bind;
using module_caller::Expect;
using module_caller::failures;

void Check(const fs::path& folder, bool withModule) {
  std::fprintf(stderr, "%s the module\n", withModule ? "with" : "without");
  void* library = module_caller::LoadLibrary(folder);
  const auto initialize = Bind<VxResult (*)(int32_t, int32_t)>(library, "Initialize");
  const auto deinitialize = Bind<VxResult (*)()>(library, "DeInitialize");
  const auto getASPI = Bind<VxResult (*)(int32_t*)>(library, "GetASPI");
  const auto setASPI = Bind<VxResult (*)(int32_t)>(library, "SetASPI");
  const auto devices = Bind<VxResult (*)(TDeviceList*, int32_t*, int32_t)>(library, "GetDevices");
  const auto ready = Bind<VxResult (*)(const vx_char*, uint8_t*)>(library, "DAIsDeviceReady");

  Expect("Initialize", initialize(VX_ASPI_WINASPI, 0), VX_OK);
  for (const int32_t kind : {VX_ASPI_WINASPI, VX_ASPI_FROGASPI}) {
    Expect("SetASPI", setASPI(kind), VX_OK);
    int32_t inUse = -1;
    Expect("GetASPI", getASPI(&inUse), VX_OK);
    Expect("the kind in use", inUse, withModule ? kind : VX_ASPI_INTERNAL);
    TDeviceList list;
    int32_t count = 0;
    Expect("GetDevices", devices(&list, &count, 0), VX_OK);
    Expect("drives", count, 1);
    Expect("the drive's letter", list.Names[0][0], u'D');
    uint8_t isReady = 0;
    Expect("DAIsDeviceReady", ready(u"D:", &isReady), VX_OK);
    Expect("ready", isReady, 1);
  }
  Expect("DeInitialize", deinitialize(), VX_OK);
  // The library stays loaded, as the modules it loaded do.
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: aspi_module_caller LIBRARY SIMULATOR ASPI FOLDER\n");
    return 2;
  }
  const fs::path root = argv[4];
  const fs::path without = root / "without", with = root / "with";
  fs::remove_all(root);
  for (const fs::path& folder : {without, with}) {
    fs::create_directories(folder);
    fs::copy_file(argv[1], folder / "libvxdata_x64.so");
    fs::copy_file(argv[2], folder / fs::path(argv[2]).filename());
  }
  fs::copy_file(argv[3], with / fs::path(argv[3]).filename());
  // One simulated drive with a blank disc; no drive of this machine is ever touched.
  fs::create_directories(root / "drives" / "a");
  std::ofstream(root / "drives" / "a" / "drive.ini") << "[disc]\ntype = dvd+r\n";
  setenv("QUILLMERE_DRIVES", (root / "drives").c_str(), 1);
  Check(without, false);
  Check(with, true);
  fs::remove_all(root);
  return failures == 0 ? 0 : 1;
}
