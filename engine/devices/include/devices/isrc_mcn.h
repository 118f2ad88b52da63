#pragma once
// The texts that name recordings in the Q sub-channel: the ISRC of a track (ISO 3901) and the
// media catalogue number of a disc (the 13-digit UPC/EAN).
#include <string_view>

// Empty, or 12 characters: 2 letters A-Z, 3 letters A-Z or digits, 7 digits. Lower case is
// not valid.
bool IsValidISRC(std::u16string_view text);
// Empty, or 13 digits.
bool IsValidMCN(std::u16string_view text);
