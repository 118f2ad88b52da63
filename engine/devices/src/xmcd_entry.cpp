// The lines of database replies and the xmcd entry format: "# Track frame offsets:" and its
// list, "# Disc length:", "# Revision:", "# Submitted via:", then KEY=value lines, of which a
// key may come on several lines whose values join.
#include "devices/xmcd_entry.h"

#include <optional>

#include "core/numbers.h"
#include "devices/freedb_client.h"

namespace Readers {
namespace {

// The blanks are part of the separator, so a slash inside a name does not split it: "A/B / C"
// gives "A/B" and "C".
constexpr std::u16string_view kTitleSeparator = u" / ";

// Being noreturn, it lets the readers use an optional's value straight after the check that calls
// this.
[[noreturn]] void Illegal() { throw FDBException(FreeDBCode::IllegalReply); }

// The text after the first character, or none when there is no more.
std::u16string_view AfterFirst(std::u16string_view text) {
  // The test for empty is needed because substr(1) throws on an empty view.
  return text.empty() ? text : text.substr(1);
}

// Without a blank or tab the search gives npos, and substr then returns the whole text.
std::u16string_view UpToBlank(std::u16string_view text) {
  return text.substr(0, text.find_first_of(u" \t"));
}

// Joins the values of a key that comes on several lines, with one blank between them: "Long" and
// "title" become "Long title".
void Append(KWideString& field, const KWideString& text) {
  if (!field.IsEmpty()) field += u' ';
  field += text;
}

struct ArtistAndTitle {
  KWideString artist, title;
};
// The first separator counts: "A / B / C" gives artist "A" and title "B / C". Without one the
// whole value is the title and the artist stays empty.
ArtistAndTitle SplitTitle(const KWideString& value) {
  const std::u16string_view text = value;
  const size_t at = text.find(kTitleSeparator);
  if (at == std::u16string_view::npos) return {KWideString(), value};
  return {KWideString(text.substr(0, at)), KWideString(text.substr(at + kTitleSeparator.size()))};
}

// ---- The readers, in the order they are tried -------------------------------------------

// A line that starts with a key; the reader takes what follows it.
class KeyedReader : public ISimpleReader {
 public:
  explicit constexpr KeyedReader(std::u16string_view key) : key_(key) {}
  // The contract of the readers: false leaves the position alone so that the next reader can try
  // the line, true means it has moved past what was taken. Here that is one line, counted after
  // Take has returned without throwing.
  bool Parse(const std::vector<std::u16string_view>& lines, size_t& at,
             NetworkDiscTags& tags) const final {
    if (!lines[at].starts_with(key_)) return false;
    Take(lines[at].substr(key_.size()), tags);
    ++at;
    return true;
  }

 protected:
  virtual void Take(std::u16string_view rest, NetworkDiscTags& tags) const = 0;

 private:
  std::u16string_view key_;
};

// "210 category discid ...": the category, from a read's status line.
class CategoryReader final : public KeyedReader {
 public:
  CategoryReader() : KeyedReader(u"210 ") {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    tags.Category = Unescape(Trim(UpToBlank(rest)));
  }
};

// The key line, then one line ("#" and a number) per track.
class OffsetReader final : public ISimpleReader {
 public:
  // Takes several lines in one call and stops at the first that holds no number, which is left for
  // the other readers. The key line, "# 150", "# 21052" and a bare "#" give two tracks and leave
  // the position on the bare "#".
  bool Parse(const std::vector<std::u16string_view>& lines, size_t& at,
             NetworkDiscTags& tags) const override {
    if (!lines[at].starts_with(u"# Track frame offsets:")) return false;
    for (++at; at < lines.size() && lines[at].size() > 1; ++at) {
      const std::optional<int32_t> offset = ParseDigits(Trim(lines[at].substr(1)));
      if (!offset) break;
      // Tested before the push, so the list never grows past the maximum, however many offsets a
      // reply sends. A second offset list in the same entry adds to the same tracks.
      if (tags.Tracks.size() == NetworkDiscTags::kMaxTracks) Illegal();
      tags.Tracks.push_back(FreeDBTrackInfo{*offset, {}, {}, {}});
    }
    return true;
  }
};

// "# Disc length: 2112 seconds", "# Revision: 3".
class NumberReader final : public KeyedReader {
 public:
  // The pointer to member names the field to fill, so one class serves both the disc length and
  // the revision.
  NumberReader(std::u16string_view key, int32_t NetworkDiscTags::*field)
      : KeyedReader(key), field_(field) {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    // For " 2112 seconds" the leading blank goes first, then the text is cut at the next blank,
    // which leaves "2112".
    const std::u16string_view text = AfterFirst(rest);
    const std::optional<int32_t> value = ParseDigits(UpToBlank(text));
    if (!value) Illegal();  // also a text that starts with a blank
    tags.*field_ = *value;
  }

 private:
  int32_t NetworkDiscTags::*field_;
};
using DiscLengthReader = NumberReader;
using RevisionReader = NumberReader;

class SubmittedViaReader final : public KeyedReader {
 public:
  SubmittedViaReader() : KeyedReader(u"# Submitted via:") {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    // Only the one character after the colon is dropped; the rest is not trimmed.
    Append(tags.SubmittedVia, Unescape(AfterFirst(rest)));
  }
};

// Any other comment.
class StringSkipper final : public KeyedReader {
 public:
  // The bare "#" matches every comment line, so the readers with longer "# ..." keys have to be
  // tried before this one.
  StringSkipper() : KeyedReader(u"#") {}
  void Take(std::u16string_view, NetworkDiscTags&) const override {}
};

// "DISCID=8a0b3c0d" (or several ids, of which the first counts).
class DiscIdReader final : public KeyedReader {
 public:
  DiscIdReader() : KeyedReader(u"DISCID=") {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    constexpr size_t kIdLength = 8;
    const std::u16string_view value = Trim(rest);
    // A value under eight characters gives an empty id and no error. The field is assigned, not
    // joined, so of several DISCID lines the last one counts.
    tags.DiscID =
        value.size() < kIdLength ? KWideString() : KWideString(value.substr(0, kIdLength));
  }
};

class DiscTitleReader final : public KeyedReader {
 public:
  DiscTitleReader() : KeyedReader(u"DTITLE=") {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    // Each line is split by itself, so a further line without a separator goes on with the title:
    // "DTITLE=A / Long" and "DTITLE=title" give the title "Long title".
    const ArtistAndTitle split = SplitTitle(Unescape(Trim(rest)));
    Append(tags.Artist, split.artist);
    Append(tags.Title, split.title);
  }
};

class DiscYearReader final : public KeyedReader {
 public:
  DiscYearReader() : KeyedReader(u"DYEAR=") {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    const std::u16string_view value = Trim(rest);
    // An empty year is common and allowed, and leaves the field as it was; a text that is not a
    // number makes the reply illegal.
    if (value.empty()) return;
    const std::optional<int32_t> year = ParseDigits(value);
    if (!year) Illegal();
    // Keeps the low 16 bits, so 70000 would be stored as 4464.
    tags.Year = static_cast<uint16_t>(*year & 0xFFFF);
  }
};

// "DGENRE=", "EXTD=": a disc's text whose lines join.
class DiscTextReader final : public KeyedReader {
 public:
  DiscTextReader(std::u16string_view key, KWideString NetworkDiscTags::*field)
      : KeyedReader(key), field_(field) {}
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const override {
    Append(tags.*field_, Unescape(Trim(rest)));
  }

 private:
  KWideString NetworkDiscTags::*field_;
};
using DiscGenreReader = DiscTextReader;
using DiscExtendedInfoReader = DiscTextReader;

// "TTITLEn=", "EXTTn=": a text of track n (from 0), which the offset list must have given.
class TrackReader : public KeyedReader {
 public:
  using KeyedReader::KeyedReader;
  // The key is already cut off, so "TTITLE3=Name" arrives as "3=Name" and goes to Tracks[3] with
  // the value "Name". A missing "=", a text that is no number or an index past the list ends the
  // parse with an exception. The cast to size_t turns a negative number into a huge one, which the
  // range test refuses as well.
  void Take(std::u16string_view rest, NetworkDiscTags& tags) const final {
    const size_t equals = rest.find(u'=');
    if (equals == std::u16string_view::npos) Illegal();
    const std::optional<int32_t> n = ParseDigits(rest.substr(0, equals));
    if (!n || static_cast<size_t>(*n) >= tags.Tracks.size()) Illegal();
    TakeTrack(Unescape(Trim(rest.substr(equals + 1))), tags, tags.Tracks[static_cast<size_t>(*n)]);
  }

 protected:
  virtual void TakeTrack(const KWideString& value, const NetworkDiscTags& tags,
                         FreeDBTrackInfo& track) const = 0;
};

class TrackTitleReader final : public TrackReader {
 public:
  TrackTitleReader() : TrackReader(u"TTITLE") {}
  // Uses the disc artist as read so far, so DTITLE has to come before the track titles. With disc
  // artist "X", "TTITLE0=Song" gives the track artist "X", while "TTITLE0=Y / Song" gives "Y".
  void TakeTrack(const KWideString& value, const NetworkDiscTags& tags,
                 FreeDBTrackInfo& track) const override {
    const ArtistAndTitle split = SplitTitle(value);
    // A title without an artist is the disc artist's; a line that goes on with a title begun
    // already adds no second copy of it (nor one for every such line a server sends).
    const bool byDiscArtist = split.artist.IsEmpty() && track.Artist.IsEmpty();
    Append(track.Artist, byDiscArtist ? tags.Artist : split.artist);
    Append(track.Title, split.title);
  }
};

class TrackExtendedInfoReader final : public TrackReader {
 public:
  TrackExtendedInfoReader() : TrackReader(u"EXTT") {}
  void TakeTrack(const KWideString& value, const NetworkDiscTags&,
                 FreeDBTrackInfo& track) const override {
    Append(track.ExtendedInfo, value);
  }
};

class EmptyLineSkipper final : public ISimpleReader {
 public:
  // Also takes the end marker, which ParseEntry has blanked before the readers run.
  bool Parse(const std::vector<std::u16string_view>& lines, size_t& at,
             NetworkDiscTags&) const override {
    if (!lines[at].empty()) return false;
    ++at;
    return true;
  }
};

class UnknownLineSkipper final : public ISimpleReader {
 public:
  // Accepts any line and moves on by one, which guarantees that the loop in ParseEntry ends.
  bool Parse(const std::vector<std::u16string_view>&, size_t& at, NetworkDiscTags&) const override {
    ++at;
    return true;
  }
};

// The list is built on the first call and shared by later ones, which works because the readers
// are const and keep nothing of an entry between lines. The first reader that takes a line wins,
// so a new one must stand before the unknown-line reader, and before the comment reader if its key
// starts with "#".
const std::vector<const ISimpleReader*>& EntryReaders() {
  static const CategoryReader category;
  static const OffsetReader offsets;
  static const DiscLengthReader length(u"# Disc length:", &NetworkDiscTags::DiskLength);
  static const RevisionReader revision(u"# Revision:", &NetworkDiscTags::Revision);
  static const SubmittedViaReader submittedVia;
  static const StringSkipper comment;
  static const DiscIdReader discId;
  static const DiscTitleReader title;
  static const DiscYearReader year;
  static const DiscGenreReader genre(u"DGENRE=", &NetworkDiscTags::Genre);
  static const DiscExtendedInfoReader extended(u"EXTD=", &NetworkDiscTags::ExtendedInfo);
  static const TrackTitleReader trackTitle;
  static const TrackExtendedInfoReader trackExtended;
  static const EmptyLineSkipper empty;
  static const UnknownLineSkipper unknown;  // last: it takes every line
  static const std::vector<const ISimpleReader*> readers = {
      &category, &offsets, &length,   &revision,   &submittedVia,  &comment, &discId, &title,
      &year,     &genre,   &extended, &trackTitle, &trackExtended, &empty,   &unknown};
  return readers;
}

}  // namespace

// The lines are views into the text, which must outlive them. After a line end, further LFs and
// then CRs are skipped: "a\r\nb" gives "a" and "b", and "a\n\nb" gives the same two. In
// "a\r\n\r\nb" the skipping stops at the second LF, so an empty line comes between them. A line
// end at the very end of the text adds no empty last line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
    while (at < text.size() && text[at] == u'\n') ++at;
    while (at < text.size() && text[at] == u'\r') ++at;
  }
  return lines;
}

// Works on the view without copying, so the result points into the caller's text. At each end
// blanks go first and then tabs.
std::u16string_view Trim(std::u16string_view text) {
  const auto dropFront = [&](char16_t c) {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
  };
  const auto dropBack = [&](char16_t c) {
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
  };
  dropFront(u' ');
  dropFront(u'\t');
  dropBack(u' ');
  dropBack(u'\t');
  return text;
}

// Decodes from left to right in one pass. An escaped backslash is consumed as a pair, so two
// backslashes and an "n" give one backslash and an "n", not a line break.
KWideString Unescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) {
      const char16_t next = text[i + 1];
      // 0 marks an escape that is not known; its backslash is then copied like any other
      // character, as is one that ends the text.
      const char16_t decoded = next == u'\\'  ? u'\\'
                               : next == u'n' ? u'\n'
                               : next == u't' ? u'\t'
                                              : 0;
      if (decoded) {
        out += decoded;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return KWideString(std::move(out));
}

// "rock 8a0b3c0d A / B" gives category "rock", id "8a0b3c0d", artist "A" and title "B". A line
// without a category or an id is illegal, but the title may be missing.
NetworkMatchInfo ParseMatchLine(std::u16string_view line) {
  const size_t categoryEnd = line.find(u' ');
  if (categoryEnd == 0 || categoryEnd == std::u16string_view::npos) Illegal();
  const std::u16string_view rest = line.substr(categoryEnd + 1);
  const size_t idEnd = rest.find(u' ');
  NetworkMatchInfo info;
  info.Category = KWideString(line.substr(0, categoryEnd));
  // When nothing follows the id, idEnd is npos and the whole rest is the id.
  info.DiscID = KWideString(rest.substr(0, idEnd));
  if (info.DiscID.IsEmpty()) Illegal();
  const std::u16string_view text =
      idEnd == std::u16string_view::npos ? std::u16string_view() : rest.substr(idEnd + 1);
  const ArtistAndTitle split = SplitTitle(KWideString(text));
  info.Artist = split.artist;
  info.Title = split.title;
  return info;
}

// Adds to the tags it is given and does not clear them first. When a reader throws, they keep what
// the lines before it had set.
void ParseEntry(std::u16string_view reply, NetworkDiscTags& tags) {
  std::vector<std::u16string_view> lines = SplitLines(reply);
  // The last line is blanked whatever it holds, so the reply must still have its end marker, or
  // the last line of the entry is lost.
  if (!lines.empty()) lines.back() = std::u16string_view();  // the end marker
  // The loop has no step of its own: the reader that takes a line moves the position, by more than
  // one line for the offset list.
  for (size_t at = 0; at < lines.size();) {
    for (const ISimpleReader* reader : EntryReaders())
      if (reader->Parse(lines, at, tags)) break;
  }
}

}  // namespace Readers
