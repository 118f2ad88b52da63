#pragma once
// CRC-16 over the polynomial 0x1021 (x^16 + x^12 + x^5 + 1), most significant bit first, no
// reflection and no final XOR. Started at 0 it is the CRC of ECMA-167 descriptor tags and of
// CD-Text packs (whose stored value is its complement); the caller chooses the start value, so
// a long run can be fed in pieces.
#include <cstdint>
#include <span>

uint16_t UpdateCRC16(uint16_t crc, std::span<const uint8_t> bytes);
