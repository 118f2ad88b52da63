// The text readers of disc database replies, straight: an input is one reply in UTF-8, read as
// an entry and, line by line, as match lines. Beyond not crashing: a refusal is the client's
// own illegal answer, the entry's texts are bounded by the reply, and a match line gives
// back parts of itself only, its category and disc id single words.
#include <cstdint>
#include <string_view>
#include <vector>

#include "devices/freedb_client.h"
#include "devices/xmcd_entry.h"
#include "entry_bounds.h"
#include "fuzz_check.h"

namespace {

void CheckMatchLine(std::u16string_view line) {
  NetworkMatchInfo info;
  try {
    info = Readers::ParseMatchLine(line);
  } catch (const FDBException& e) {
    FUZZ_CHECK(e.Code() == FreeDBCode::IllegalReply);
    return;
  }
  const std::u16string_view category = info.Category, id = info.DiscID;
  FUZZ_CHECK(!category.empty() && category.find(u' ') == std::u16string_view::npos);
  FUZZ_CHECK(!id.empty() && id.find(u' ') == std::u16string_view::npos);
  FUZZ_CHECK(line.starts_with(category));
  FUZZ_CHECK(fuzz::Length(info.Category) + fuzz::Length(info.DiscID) + fuzz::Length(info.Artist) +
                 fuzz::Length(info.Title) <=
             line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KWideString reply =
      KWideString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string_view text = reply;

  NetworkDiscTags tags;
  try {
    Readers::ParseEntry(text, tags);
  } catch (const FDBException& e) {
    FUZZ_CHECK(e.Code() == FreeDBCode::IllegalReply);
  }
  // What was taken before a refusal is bounded as well.
  fuzz::CheckEntryBounded(tags, text.size());

  const std::vector<std::u16string_view> lines = Readers::SplitLines(text);
  size_t total = 0;
  for (const std::u16string_view line : lines) {
    FUZZ_CHECK(line.find_first_of(u"\r\n") == std::u16string_view::npos);
    FUZZ_CHECK(line.data() >= text.data() &&
               line.data() + line.size() <= text.data() + text.size());
    total += line.size();
    CheckMatchLine(line);
    FUZZ_CHECK(fuzz::Length(Readers::Unescape(line)) <= line.size());
  }
  FUZZ_CHECK(total <= text.size());
  return 0;
}
