#pragma once
// The text of online disc database replies: lines, the match lines of a query, and the xmcd
// entry of a read, parsed line by line by the first reader that takes each line. Every text
// here came from a server: a field that is missing or out of range is an illegal answer
// (FDBException with FreeDBCode::IllegalReply), never a read past the text.
#include <string_view>
#include <vector>

#include "core/wide_string.h"
#include "devices/network_tags.h"

namespace Readers {

// A line ends at the first CR or LF; that character, then any LFs, then any CRs after it are
// dropped before the next line starts. Text after the last line end is a last line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// Spaces, then tabs, from the start; spaces, then tabs, from the end.
std::u16string_view Trim(std::u16string_view text);
// The xmcd escapes: "\\" a backslash, "\n" a line feed, "\t" a tab.
KWideString Unescape(std::u16string_view text);

// "category discid artist / title"; without " / " the rest is all title.
NetworkMatchInfo ParseMatchLine(std::u16string_view line);

// The lines of a read's reply ("210 category discid ...", the entry, "."), the last line taken
// as empty, into `tags`.
void ParseEntry(std::u16string_view reply, NetworkDiscTags& tags);

class ISimpleReader {
 public:
  virtual ~ISimpleReader() = default;
  // Whether the reader took line `at` (and maybe more after it, moving `at` past them).
  virtual bool Parse(const std::vector<std::u16string_view>& lines, size_t& at,
                     NetworkDiscTags& tags) const = 0;
};

}  // namespace Readers
