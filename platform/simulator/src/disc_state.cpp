// The disc's state as lines of words: one line for the disc, one for each session, track,
// extent and region. Read back with every number checked; a damaged file is refused whole.
#include <charconv>
#include <sstream>

#include "disc.h"

namespace platform::simulator {
namespace {

// Deserialize compares the whole first line with this text, so a state written under another
// number is refused.
constexpr const char* kMagic = "quillmere-simulated-disc 1";

// Fields are split at blanks, so an empty one would vanish and the next would move into its place.
// A dash holds the place, and Unword turns it back.
std::string Word(const std::string& s) { return s.empty() ? "-" : s; }
std::string Unword(const std::string& s) { return s == "-" ? std::string{} : s; }

// Two digits a byte, the high half first: 0Ah and FFh give "0aff". An empty list gives the dash.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return Word(out);
}

std::optional<std::vector<uint8_t>> Unhex(const std::string& s) {
  std::vector<uint8_t> out;
  if (s == "-") return out;
  // Each byte takes two digits, so an odd length means that a digit was lost.
  if (s.size() % 2) return std::nullopt;
  for (size_t i = 0; i < s.size(); i += 2) {
    uint8_t b = 0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, b, 16);
    // For "0g", from_chars reads the 0 and reports no error; the end pointer tells that the g was
    // left over.
    if (ec != std::errc{} || end != s.data() + i + 2) return std::nullopt;
    out.push_back(b);
  }
  return out;
}

// Joined by commas without blanks, so that the list stays one word: 450 and 900 give "450,900".
std::string Indexes(const std::vector<int64_t>& v) {
  std::string out;
  for (const auto i : v) out += (out.empty() ? "" : ",") + std::to_string(i);
  return Word(out);
}

// The order of the fields is the format: ReadTrack takes them back by position, so a change here
// needs the same change there. The int{} around the byte fields prints them as numbers; a uint8_t
// would go out as a character.
void WriteTrack(std::ostream& o, const char* tag, const Track& t) {
  o << tag << ' ' << t.number << ' ' << t.session << ' ' << t.start << ' ' << t.pregap << ' '
    << t.written << ' ' << t.size << ' ' << t.closed << ' ' << int{t.control} << ' '
    << int{t.dataMode} << ' ' << int{t.blockType} << ' ' << t.incremental << ' ' << Word(t.isrc)
    << ' ' << Indexes(t.indexes) << '\n';
}

// Reads the words of one line as numbers and text, failing on the first bad one.
class Words {
 public:
  // Failure sticks: the reads go on and return something, and ok_ remembers the first bad word. A
  // caller can thus read a whole line and ask Ok() once, before it uses the values.
  explicit Words(const std::string& line) : in_(line) {}
  template <typename T>
  T Number() {
    std::string w;
    in_ >> w;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // A line that is too short leaves w empty. "12x" returns 12 but clears ok_, since the x is
    // left over.
    if (w.empty() || ec != std::errc{} || end != w.data() + w.size()) ok_ = false;
    return static_cast<T>(v);
  }
  std::string Text() {
    std::string w;
    if (!(in_ >> w)) ok_ = false;
    return w;
  }
  // Also false when words are left on the line. It reads from the stream to find out, so it has to
  // come after the last field.
  bool Ok() {
    std::string rest;
    return ok_ && !(in_ >> rest);
  }

 private:
  std::istringstream in_;
  bool ok_ = true;
};

bool ReadTrack(Words& w, Track& t) {
  t.number = w.Number<int>();
  t.session = w.Number<int>();
  t.start = w.Number<int64_t>();
  t.pregap = w.Number<int64_t>();
  t.written = w.Number<int64_t>();
  t.size = w.Number<int64_t>();
  t.closed = w.Number<int>() != 0;
  t.control = w.Number<uint8_t>();
  t.dataMode = w.Number<uint8_t>();
  t.blockType = w.Number<uint8_t>();
  t.incremental = w.Number<int>() != 0;
  t.isrc = Unword(w.Text());
  const auto indexes = Unword(w.Text());
  // A dash has become empty text by now, for which getline delivers no item, and the track gets no
  // indexes.
  std::istringstream list(indexes);
  for (std::string item; std::getline(list, item, ',');) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    if (ec != std::errc{} || end != item.data() + item.size()) return false;
    t.indexes.push_back(v);
  }
  return w.Ok();
}

}  // namespace

// Writes the lines in an order that Deserialize can take in one pass: "atonce" has to precede its
// regions and cue tracks, which are attached to it as they are read. Flags go out as 0 or 1.
std::string Serialize(const Disc& d) {
  std::ostringstream o;
  o << kMagic << '\n';
  // The type is written by its name and found again with ParseMediumType, so the file does not
  // depend on the order of the enum.
  o << "disc " << Info(d.type).name << ' ' << d.complete << ' ' << d.formatted << ' ' << d.capacity
    << ' ' << d.pow << ' ' << d.spare << ' ' << Word(d.mcn) << '\n';
  for (const auto& s : d.sessions) {
    o << "session " << s.number << ' ' << s.closed << ' ' << s.firstTrack << ' ' << int{s.format}
      << ' ' << s.leadIn << ' ' << s.leadOut << ' ' << Hex(s.cdText) << '\n';
  }
  for (const auto& t : d.tracks) WriteTrack(o, "track", t);
  for (const auto& e : d.extents)
    o << "extent " << e.start << ' ' << e.count << ' ' << int(e.form) << '\n';
  if (d.atOnce) {
    const auto& a = *d.atOnce;
    o << "atonce " << int(a.kind) << ' ' << a.nwa << ' ' << a.end << ' ' << Word(a.mcn) << ' '
      << Hex(a.cdText) << '\n';
    for (const auto& r : a.regions) {
      o << "region " << r.start << ' ' << r.count << ' ' << r.hostBytes << ' ' << int{r.dataForm}
        << ' ' << int{r.control} << ' ' << r.track << '\n';
    }
    // The same fields as a disc track; the tag alone tells which list it goes back to.
    for (const auto& t : a.tracks) WriteTrack(o, "cuetrack", t);
  }
  return o.str();
}

// Sessions, tracks, extents and regions are appended in the order of their lines, so the lists
// come back as they were written. Any line that fails ends the reading with nothing, and the
// half-filled disc is dropped.
std::optional<Disc> Deserialize(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return std::nullopt;
  Disc d;
  bool sawDisc = false;
  while (std::getline(in, line)) {
    Words w(line);
    // An empty line has no tag and ends in the last branch, which refuses it.
    const auto tag = w.Text();
    if (tag == "disc") {
      const auto type = ParseMediumType(w.Text());
      if (!type) return std::nullopt;
      d.type = *type;
      d.complete = w.Number<int>() != 0;
      d.formatted = w.Number<int>() != 0;
      d.capacity = w.Number<int64_t>();
      d.pow = w.Number<int>() != 0;
      d.spare = w.Number<int64_t>();
      d.mcn = Unword(w.Text());
      if (!w.Ok()) return std::nullopt;
      sawDisc = true;
    } else if (tag == "session") {
      Session s;
      s.number = w.Number<int>();
      s.closed = w.Number<int>() != 0;
      s.firstTrack = w.Number<int>();
      s.format = w.Number<uint8_t>();
      s.leadIn = w.Number<int64_t>();
      s.leadOut = w.Number<int64_t>();
      const auto cdText = Unhex(w.Text());
      // cdText is tested first because it is dereferenced on the next line; Ok() then covers the
      // numbers and the line's length.
      if (!cdText || !w.Ok()) return std::nullopt;
      s.cdText = *cdText;
      d.sessions.push_back(std::move(s));
    } else if (tag == "track" || tag == "cuetrack") {
      Track t;
      if (!ReadTrack(w, t)) return std::nullopt;
      if (tag == "track") {
        d.tracks.push_back(std::move(t));
      } else {
        // Without an "atonce" line before it, there is no object to attach this track to.
        if (!d.atOnce) return std::nullopt;
        d.atOnce->tracks.push_back(std::move(t));
      }
    } else if (tag == "extent") {
      Extent e;
      e.start = w.Number<int64_t>();
      e.count = w.Number<int64_t>();
      const int form = w.Number<int>();
      // The number is checked before the cast, so that only 0 to 2 become a BlockForm. An empty
      // run is refused because AddExtent never records one.
      if (!w.Ok() || form < 0 || form > int(BlockForm::MainSub) || e.count <= 0)
        return std::nullopt;
      e.form = static_cast<BlockForm>(form);
      // Appended without sorting: Serialize wrote the runs in ascending order, which FormAt needs.
      d.extents.push_back(e);
    } else if (tag == "atonce") {
      AtOnce a;
      const int kind = w.Number<int>();
      a.nwa = w.Number<int64_t>();
      a.end = w.Number<int64_t>();
      a.mcn = Unword(w.Text());
      const auto cdText = Unhex(w.Text());
      if (!cdText) return std::nullopt;
      a.cdText = *cdText;
      if (!w.Ok() || kind < 0 || kind > int(AtOnce::Kind::Raw)) return std::nullopt;
      a.kind = static_cast<AtOnce::Kind>(kind);
      // A second "atonce" line replaces the first together with the regions and tracks it had
      // gathered.
      d.atOnce = std::move(a);
    } else if (tag == "region") {
      AtOnce::Region r;
      r.start = w.Number<int64_t>();
      r.count = w.Number<int64_t>();
      r.hostBytes = w.Number<uint16_t>();
      r.dataForm = w.Number<uint8_t>();
      r.control = w.Number<uint8_t>();
      r.track = w.Number<int>();
      if (!w.Ok() || !d.atOnce) return std::nullopt;
      d.atOnce->regions.push_back(r);
    } else {
      return std::nullopt;
    }
  }
  // Refuses text that ends before the "disc" line, which would otherwise pass as a drive without a
  // disc.
  if (!sawDisc) return std::nullopt;
  return d;
}

}  // namespace platform::simulator
