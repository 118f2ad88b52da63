#pragma once
// Handing a text to a caller's buffer, and telling whether a text from outside may be filled
// like the built-in text it replaces.
#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

// The buffer protocol of every text the engine hands out. `length` in: the buffer's capacity
// in UTF-16 units, terminator included; out: the text's length without the terminator.
// - A capacity above the length copies the text and its terminator: VX_OK.
// - Any other capacity copies nothing: VX_BUFFER_TOO_SMALL. Asking with capacity 0 and no
//   buffer therefore gives the size.
// - VX_BAD_PARAMETER, with nothing written, when `length` is null or when the text would be
//   copied but `buffer` is null.
int32_t CopyText(std::u16string_view text, char16_t* buffer, int32_t* length);

// The printf conversions of a text in order, each as written ("%ls", "%04d"); "%%" is none.
std::vector<std::u16string_view> Placeholders(std::u16string_view text);

}  // namespace core
