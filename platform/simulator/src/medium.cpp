#include "medium.h"

#include <array>

namespace platform::simulator {
namespace {

// Capacities are those of common discs: an 80-minute CD (last lead-out 79:59:74), 4.7 GB and
// 8.5 GB DVDs, a 25 GB BD.
constexpr int64_t kCd80 = 359'849;
constexpr int64_t kDvdSingle = 2'295'104;
constexpr int64_t kDvdDouble = 4'173'824;
constexpr int64_t kDvdRam = 2'236'704;
constexpr int64_t kBdSingle = 12'219'392;

constexpr std::array<MediumInfo, 15> kMedia{{
    {MediumType::None, "none", Family::None, Recording::ReadOnly, profile::kNone, false, false,
     false, 0, 0, 0, 1},
    {MediumType::CdRom, "cd-rom", Family::Cd, Recording::ReadOnly, profile::kCdRom, false, false,
     false, 1, kCd80, 0, 1},
    {MediumType::CdR, "cd-r", Family::Cd, Recording::Sequential, profile::kCdR, false, false, true,
     1, kCd80, 0, 1},
    {MediumType::CdRw, "cd-rw", Family::Cd, Recording::Sequential, profile::kCdRw, true, true, true,
     1, kCd80, 0, 1},
    {MediumType::DvdRom, "dvd-rom", Family::Dvd, Recording::ReadOnly, profile::kDvdRom, false,
     false, false, 1, kDvdSingle, 0x0, 16},
    {MediumType::DvdR, "dvd-r", Family::Dvd, Recording::Sequential, profile::kDvdR, false, false,
     true, 1, kDvdSingle, 0x2, 16},
    {MediumType::DvdRDl, "dvd-r-dl", Family::Dvd, Recording::Sequential, profile::kDvdRDlSequential,
     false, false, true, 2, kDvdDouble, 0x2, 16},
    {MediumType::DvdRw, "dvd-rw", Family::Dvd, Recording::Either, profile::kDvdRwSequential, true,
     true, true, 1, kDvdSingle, 0x3, 16},
    {MediumType::DvdRam, "dvd-ram", Family::Dvd, Recording::Random, profile::kDvdRam, true, false,
     false, 1, kDvdRam, 0x1, 16},
    {MediumType::DvdPlusR, "dvd+r", Family::Dvd, Recording::Sequential, profile::kDvdPlusR, false,
     false, false, 1, kDvdSingle, 0xA, 16},
    {MediumType::DvdPlusRDl, "dvd+r-dl", Family::Dvd, Recording::Sequential, profile::kDvdPlusRDl,
     false, false, false, 2, kDvdDouble, 0xE, 16},
    {MediumType::DvdPlusRw, "dvd+rw", Family::Dvd, Recording::Random, profile::kDvdPlusRw, true,
     false, false, 1, kDvdSingle, 0x9, 16},
    {MediumType::BdRom, "bd-rom", Family::Bd, Recording::ReadOnly, profile::kBdRom, false, false,
     false, 1, kBdSingle, 0, 32},
    {MediumType::BdR, "bd-r", Family::Bd, Recording::Sequential, profile::kBdRSequential, false,
     false, false, 1, kBdSingle, 0, 32},
    {MediumType::BdRe, "bd-re", Family::Bd, Recording::Random, profile::kBdRe, true, false, false,
     1, kBdSingle, 0, 32},
}};

// Info() indexes the table by the enumeration.
constexpr bool InEnumOrder() {
  for (size_t i = 0; i < kMedia.size(); ++i)
    if (static_cast<size_t>(kMedia[i].type) != i) return false;
  return true;
}
static_assert(InEnumOrder());

}  // namespace

const MediumInfo& Info(MediumType type) { return kMedia[static_cast<size_t>(type)]; }

std::optional<MediumType> ParseMediumType(std::string_view name) {
  for (const auto& m : kMedia) {
    if (m.name == name) return m.type;
  }
  return std::nullopt;
}

}  // namespace platform::simulator
