#pragma once
// Simulated drives for the tests of the C interface. The drives are the sub-folders of the
// folder that QUILLMERE_DRIVES names, so the test programs point it at an empty folder of their
// own from the start: no test reaches a real drive.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "vxdata.h"

namespace simdrives {

// A folder of simulated drives that QUILLMERE_DRIVES names while the object lives; drives are
// listed in name order and get the letters D:, E:, ...
class SimulatedDrives {
 public:
  SimulatedDrives();
  ~SimulatedDrives();
  SimulatedDrives(const SimulatedDrives&) = delete;
  SimulatedDrives& operator=(const SimulatedDrives&) = delete;

  // A drive folder holding `ini` as its drive.ini; its path.
  std::string Add(const std::string& name, const std::string& ini);
  // A drive with a disc of `type` ("none", "cd-r", "dvd+rw", ...); ROM discs get an image of
  // kRomBlocks zero sectors.
  std::string AddDisc(const std::string& name, const std::string& type);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline constexpr int kRomBlocks = 300;

// A test whose engine runs over one drive for each of `discs`, in drive folders "a", "b", ...
template <typename Base = ::testing::Test>
class WithDrives : public Base {
 protected:
  void Start(std::initializer_list<const char*> discs, bool imageDevice = false) {
    char name = 'a';
    for (const char* type : discs) drives_.AddDisc(std::string(1, name++), type);
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, imageDevice ? 1 : 0), VX_OK);
  }
  void TearDown() override { DeInitialize(); }

  SimulatedDrives drives_;
};

}  // namespace simdrives
