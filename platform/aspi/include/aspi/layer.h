#pragma once
// The ASPI layer behind the module's entry points (platform/aspi.h). The drives that the SCSI
// transport lists are given addresses of host adapter, target and unit; requests name a unit
// by its address, and execute requests carry one command block to it over the transport.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/aspi.h"
#include "platform/scsi.h"

namespace aspi_layer {

struct Address {
  uint8_t adapter = 0, target = 0, lun = 0;
  auto operator<=>(const Address&) const = default;
};

// The address of each drive, in the order given. One host adapter stands for each pair of
// system host and channel, numbered in the order in which the drives first name them. A drive
// keeps its own target and unit where both are below eight and still free on its adapter, and
// otherwise gets the first free one there; a full adapter is followed by another.
std::vector<Address> AssignAddresses(const std::vector<platform::scsi::DriveInfo>& drives);

class Layer {
 public:
  using ListFn = std::function<std::vector<platform::scsi::DriveInfo>()>;
  using OpenFn =
      std::function<std::unique_ptr<platform::scsi::Device>(const platform::scsi::DriveInfo&)>;

  // By default the machine's drives, opened through the transport.
  Layer();
  Layer(ListFn list, OpenFn open);
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // The support information: lists the drives again and counts their host adapters.
  uint32_t SupportInfo();
  // Carries out a request block; its status. A host adapter inquiry lists the drives again.
  uint32_t Send(void* request);

 private:
  // One addressed drive; its transport is opened by the first command and kept. Commands to
  // one unit go one at a time; different units are served side by side.
  struct Unit {
    explicit Unit(platform::scsi::DriveInfo info) : drive(std::move(info)) {}
    platform::scsi::DriveInfo drive;
    std::mutex lock;
    std::unique_ptr<platform::scsi::Device> device;
  };

  void Enumerate();
  std::shared_ptr<Unit> Find(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t& status);
  uint8_t Inquire(platform::aspi::AdapterInquiry& request);
  uint8_t DescribeDisk(platform::aspi::DiskInformation& request);
  uint8_t Execute(platform::aspi::ExecuteRequest& request);
  void Run(Unit& unit, platform::aspi::ExecuteRequest& request);

  const ListFn list_;
  const OpenFn open_;
  std::mutex mutex_;  // guards what follows
  bool enumerated_ = false;
  uint8_t adapters_ = 0;
  std::map<Address, std::shared_ptr<Unit>> units_;
};

// The module's one layer, made on first use and kept until the process ends.
Layer& TheLayer();

}  // namespace aspi_layer
