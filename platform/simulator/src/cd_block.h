#pragma once
// Keeping one CD block on the disc in the form it came in, and taking it back out.
#include <cstdint>
#include <optional>
#include <span>

#include "cd_sector.h"
#include "recorder.h"

namespace platform::simulator {

// A Mode 1 block of which only the user bytes are kept.
void KeepMode1(Writing& w, int64_t lba, std::span<const uint8_t> user);
// A whole block; the user bytes of a data block go to user.img as well.
void KeepMain(Writing& w, int64_t lba, const RawSector& main, std::span<const uint8_t> sub);
// The user bytes of a Mode 1 or Mode 2 Form 1 block; nothing for audio and Form 2.
std::optional<std::span<const uint8_t>> UserBytes(std::span<const uint8_t> main);
RawSector ToRawSector(std::span<const uint8_t> bytes);

}  // namespace platform::simulator
