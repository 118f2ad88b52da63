#pragma once
// Simulated drives for the tests of the C interface. The drives are the sub-folders of the
// folder that QUILLMERE_DRIVES names, so the test programs point it at an empty folder of their
// own from the start: no test reaches a real drive.
#include <gtest/gtest.h>

#include <string>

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
  // `blocks` zero sectors.
  std::string AddDisc(const std::string& name, const std::string& type, int blocks = 300);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace simdrives
