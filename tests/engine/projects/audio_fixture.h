#pragma once
// What the tests of the audio compilations share: CD-format WAVE files of known PCM, and a
// reader's whole stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../core/host_folder.h"
#include "../devices/fake_disc_device.h"
#include "devices/dao_cue_sheet.h"
#include "filesystems/burn_item.h"

namespace audio_test {

inline constexpr size_t kSector = 2352;

// `frames` of 44,100 Hz stereo 16-bit PCM from a seed.
inline std::string Pcm(size_t frames, uint32_t seed) {
  std::mt19937 random(seed);
  std::string pcm(frames * 4, '\0');
  for (char& b : pcm) b = static_cast<char>(random());
  return pcm;
}

inline void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// A WAVE file around the PCM; `claimed` overrides the data chunk's size.
inline std::string Wave(const std::string& pcm, int64_t claimed = -1) {
  const auto size = static_cast<uint32_t>(claimed < 0 ? pcm.size() : claimed);
  std::string out = "RIFF";
  PutLe(out, 36 + size, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);          // PCM
  PutLe(out, 2, 2);          // channels
  PutLe(out, 44100, 4);      // rate
  PutLe(out, 44100 * 4, 4);  // bytes a second
  PutLe(out, 4, 2);          // block
  PutLe(out, 16, 2);         // bits
  out += "data";
  PutLe(out, size, 4);
  return out + pcm;
}

// Everything a reader delivers, asked for in requests of `chunk` bytes.
inline std::string ReadAll(IReader& reader, size_t chunk = 64 * 1024) {
  std::string all;
  std::vector<uint8_t> buffer(chunk);
  for (;;) {
    const int64_t got = reader.Read(buffer);
    if (got <= 0) break;
    all.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
  }
  return all;
}

// A blank CD-R in drive E:.
class Recorder final : public DrvLib::fake::Device {
 public:
  explicit Recorder(uint8_t medium = DrvLib::MediumType::kCDR) {
    DrvLib::fake::BlankCDR(*this);
    code = medium;
  }
  KWideString GetName() const override { return u"E:"; }
};

// The entries of a cue sheet as "CTL/ADR track index form mm:ss:ff", text entries as "ADR n".
inline std::vector<std::string> Describe(const DAOCueSheet& sheet) {
  std::vector<std::string> lines;
  for (const auto& e : sheet.Entries()) {
    if (!e.IsPositionEntry()) {
      lines.push_back("ADR " + std::to_string(e.Adr()));
      continue;
    }
    char line[48];
    std::snprintf(line, sizeof line, "%02X %02X %02X %02X %02d:%02d:%02d", e.controlAdr, e.trackBCD,
                  e.indexBCD, e.dataForm, e.minute, e.second, e.frame);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace audio_test
