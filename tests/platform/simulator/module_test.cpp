// The module as the SCSI layer loads it: one export, of the entry's type.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

#include "fixture.h"
#include "platform/library.h"

namespace simtest {
namespace {

// The names the module defines in its dynamic symbol table (ELF-64, as built here).
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  // Binary mode and a full read give an image in which ELF file offsets are plain string indexes.
  std::ifstream in(path, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  // Copies a structure out of the image, which avoids any alignment demands. An offset past the
  // end throws, and GoogleTest reports that as a failed test.
  const auto at = [&](size_t offset, auto& value) {
    if (offset + sizeof value > image.size()) throw std::out_of_range("ELF");
    std::memcpy(&value, image.data() + offset, sizeof value);
  };
  Elf64_Ehdr header;
  at(0, header);
  std::set<std::string> names;
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    at(header.e_shoff + i * sizeof section, section);
    if (section.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    // The symbol table's sh_link is the index of the section that holds its names.
    at(header.e_shoff + section.sh_link * sizeof strings, strings);
    for (size_t s = 0; s < section.sh_size / sizeof(Elf64_Sym); ++s) {
      Elf64_Sym symbol;
      at(section.sh_offset + s * sizeof symbol, symbol);
      // Undefined entries are imports, and the null entry at index 0 is dropped with them.
      // Absolute symbols aren't code or data of the module and don't count as exports either.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx == SHN_ABS) continue;
      names.insert(std::string(image.c_str() + strings.sh_offset + symbol.st_name));
    }
  }
  return names;
}

TEST(Module, ExportsOnlyTheEntryThatOpensADrive) {
  EXPECT_EQ(DefinedDynamicSymbols(SIMULATOR_MODULE),
            std::set<std::string>{platform::scsi::kSimulatorEntry});

  // Locals are destroyed in reverse order, so the device, whose code lives in the module, goes
  // before the library does.
  std::string error;
  const auto library = platform::Library::Load(SIMULATOR_MODULE, &error);
  ASSERT_TRUE(library) << error;
  const auto entry = reinterpret_cast<platform::scsi::SimulatorEntry>(
      library->Symbol(platform::scsi::kSimulatorEntry));
  ASSERT_NE(entry, nullptr);

  DriveFolder folder("[disc]\ntype = dvd+rw\n");
  platform::scsi::DriveInfo info;
  info.path = folder.path();
  // The entry hands back a raw pointer, and the test takes ownership of it.
  std::unique_ptr<platform::scsi::Device> device(entry(info, &error));
  ASSERT_TRUE(device) << error;
  Mmc mmc(*device);
  const auto inquiry = mmc.In({0x12, 0, 0, 0, 36, 0}, 36);
  ASSERT_TRUE(inquiry.good());
  // INQUIRY bytes 8 to 31 are the 8-character vendor and the 16-character product, padded with
  // spaces.
  EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 32),
            "QUILLMRESIMULATED REC   ");

  // A folder that doesn't exist must give a null pointer and a message, not a drive without a
  // disc.
  info.path = folder.path() + "/missing";
  EXPECT_EQ(entry(info, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace simtest
