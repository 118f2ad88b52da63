// Which drives the machine has: simulated ones when QUILLMERE_DRIVES says so, else the SCSI
// CD-ROM devices of the kernel (sr), each with the address and bus that sysfs gives it.
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/scsi.h"

namespace platform::scsi {
namespace {

constexpr char kFirstLetter = 'D', kLastLetter = 'Z';
constexpr size_t kMaxDrives = kLastLetter - kFirstLetter + 1;

void GiveLetters(std::vector<DriveInfo>& drives) {
  if (drives.size() > kMaxDrives) drives.resize(kMaxDrives);
  for (size_t i = 0; i < drives.size(); ++i) drives[i].letter = static_cast<char>(kFirstLetter + i);
}

std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// "sr12" -> 12; anything else (sr, srx, sr1a, sg0) is no CD-ROM device node.
std::optional<int> DriveNumber(std::string_view name) {
  if (!name.starts_with("sr")) return {};
  name.remove_prefix(2);
  if (name.empty() ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  return ParseNumber(name);
}

// The names in `folder`, whatever kind of entry they are: device nodes are what we look for.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
  return names;
}

std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), &::free);
  if (!real) return {};
  return std::string(real.get());
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// The bus, from the components of the device's sysfs path: the USB, ATA or FireWire adapter
// that leads to the SCSI host, else a SCSI host of its own (a SCSI card, virtio, iSCSI).
std::string BusOf(const std::vector<std::string_view>& parts) {
  const auto starts = [&](std::string_view prefix) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return part.starts_with(prefix); });
  };
  if (starts("usb")) return "USB";
  if (starts("ata")) return "ATAPI";
  if (starts("fw") || starts("firewire")) return "IEEE 1394";
  if (starts("host")) return "SCSI";
  return {};
}

// "H:C:T:L", the name that the kernel gives a SCSI device.
std::optional<std::array<int, 4>> ParseAddress(std::string_view text) {
  std::array<int, 4> address{};
  for (size_t i = 0; i < address.size(); ++i) {
    const auto colon = text.find(':');
    const bool last = i + 1 == address.size();
    if (last != (colon == std::string_view::npos)) return {};
    const auto number = ParseNumber(text.substr(0, colon));
    if (!number) return {};
    address[i] = *number;
    text.remove_prefix(last ? text.size() : colon + 1);
  }
  return address;
}

// /sys/class/block/srN/device leads to the drive's SCSI device folder: its name is the
// address, the path that leads there tells the bus.
void ReadSysfs(const std::string& sys, const std::string& name, DriveInfo& drive) {
  const auto device = RealPath(sys + "/class/block/" + name + "/device");
  if (!device) return;
  const auto parts = Components(*device);
  const auto address = parts.empty() ? std::nullopt : ParseAddress(parts.back());
  if (!address) return;
  drive.host = (*address)[0];
  drive.channel = (*address)[1];
  drive.target = (*address)[2];
  drive.lun = (*address)[3];
  drive.bus = BusOf(parts);
}

}  // namespace

std::vector<DriveInfo> ListSimulatedDrives(const std::string& folder) {
  std::vector<DriveInfo> drives;
  const auto entries = files::ListFolder(folder);
  if (!entries) return drives;
  for (const auto& entry : *entries) {
    if (entry.status.kind != files::Kind::Folder) continue;
    DriveInfo drive;
    drive.path = folder + "/" + entry.name;
    drive.target = static_cast<int>(drives.size());
    drive.simulated = true;
    drives.push_back(std::move(drive));
  }
  GiveLetters(drives);
  return drives;
}

std::vector<DriveInfo> ListSystemDrives(const std::string& dev, const std::string& sys) {
  std::vector<std::pair<int, std::string>> found;
  for (auto& name : Names(dev)) {
    if (const auto number = DriveNumber(name)) found.emplace_back(*number, std::move(name));
  }
  std::sort(found.begin(), found.end());
  std::vector<DriveInfo> drives;
  for (const auto& [number, name] : found) {
    DriveInfo drive;
    drive.path = dev + "/" + name;
    ReadSysfs(sys, name, drive);
    drives.push_back(std::move(drive));
  }
  GiveLetters(drives);
  return drives;
}

std::vector<DriveInfo> ListDrives() {
  // Set at all, the variable keeps every real drive out of reach, so that no test can burn on
  // one by mistake.
  if (const char* simulated = std::getenv("QUILLMERE_DRIVES")) {
    return *simulated ? ListSimulatedDrives(simulated) : std::vector<DriveInfo>();
  }
  return ListSystemDrives();
}

}  // namespace platform::scsi
