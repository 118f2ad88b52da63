#pragma once
// The codes a disc carries besides its CD-Text: the ISRC of each track and the disc's catalogue
// number (MCN, the UPC/EAN). The editor checks them where the user types them and the burn
// refuses what still does not fit, both by these rules; the engine holds the same ones.
#include <QString>

namespace tunora {

// How far a code, as typed so far, is from a valid one.
enum class CodeState {
  kNone,        // empty: the track or disc carries no code
  kValid,       // complete and well formed
  kIncomplete,  // what is there is right, but characters are missing
  kInvalid,     // a character that no valid code has at its place, or too long
};

// ISRC, 12 characters CCOOOYYSSSSS: the country as two letters, the owner as three letters or
// digits, the year as two digits and the designation as five digits. Letters are upper case.
inline constexpr int kIsrcLength = 12;
// The ISRC as it is stored: upper case (the engine takes no lower-case letters).
QString NormalIsrc(const QString& typed);
// The state of an ISRC as stored (lower-case letters are invalid: normalise first).
CodeState CheckIsrc(const QString& isrc);
// Empty or valid.
bool IsrcFits(const QString& isrc);

// The catalogue number: 13 digits.
inline constexpr int kMcnLength = 13;
CodeState CheckMcn(const QString& mcn);
// Empty or valid.
bool McnFits(const QString& mcn);

}  // namespace tunora
