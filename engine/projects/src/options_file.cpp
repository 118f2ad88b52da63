/*
 * Turns the project options record into a small XML document and back. A single table ties each
 * element name to a kind and a byte offset in the record, and both directions walk that table, so
 * a new option needs a new row and little else. Saving runs from the table through FieldText into
 * the XML tree, then to a string and to disk. Loading checks the file's size, parses it, and lets
 * ReadField convert each element found. No state is kept between calls.
 */
#include "projects/options_file.h"

#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "core/xml.h"
#include "platform/files.h"
#include "platform/text.h"
#include "projects/project.h"

namespace Projects {
namespace {

constexpr std::string_view kRoot = "PravikProjectOptions";

struct WriteMethodName {
  int32_t method;
  std::string_view name;
};
constexpr std::array<WriteMethodName, 3> kWriteMethods{{
    {VX_WRITE_METHOD_TAO, "TAO"},
    {VX_WRITE_METHOD_DAO, "DAO"},
    {VX_WRITE_METHOD_DAO96, "DAO96"},
}};
constexpr std::string_view kUnknownWriteMethod = "Unknown";

// How a text field is carried: a label is disc text, a boot image a host path.
enum class TextKind { Label, HostPath };

// One row of the file: an element and the field of the record it stands for.
struct Field {
  std::string_view element;
  enum Kind { Text, WriteMethod, Switch, Number } kind;
  size_t offset;
  TextKind text = TextKind::Label;
};

// The member's name becomes both the element name and the offset, so renaming a member of the
// record also renames its element, and older files no longer supply that option. With no third
// argument the comma is dropped and the text kind stays at its default.
#define FIELD(name, kind, ...) \
  Field { #name, Field::kind, offsetof(PravikProjectOptions, name), ##__VA_ARGS__ }
// Elements are written in this order, but reading looks them up by name, so a file may hold them
// in another order. The count must match the rows: too small does not compile, too large leaves
// rows with an empty element name.
const std::array<Field, 16> kFields{{
    FIELD(VolumeLabel, Text, TextKind::Label),
    FIELD(WriteMethod, WriteMethod),
    FIELD(JolietFileSystem, Switch),
    FIELD(Bootable, Switch),
    FIELD(BootImage, Text, TextKind::HostPath),
    FIELD(Finalize, Switch),
    FIELD(TestBurn, Switch),
    FIELD(PerformOPC, Switch),
    FIELD(VerifyAfterBurn, Switch),
    FIELD(CacheSize, Number),
    FIELD(UnderrunProtection, Switch),
    FIELD(EjectAfterBurn, Switch),
    FIELD(AutoErase, Switch),
    FIELD(RockRidgeFileSystem, Switch),
    FIELD(NCopies, Number),
    FIELD(PadDataTracks, Switch),
}};
#undef FIELD

// The units of a text field: the label's 128, the boot image's 260.
size_t TextUnits(const Field& field) {
  // Tells the two text fields apart by offset alone. A third text field would be given the boot
  // image's size here, so it needs its own case.
  return field.offset == offsetof(PravikProjectOptions, VolumeLabel)
             ? std::size(PravikProjectOptions{}.VolumeLabel)
             : std::size(PravikProjectOptions{}.BootImage);
}

unsigned char* At(PravikProjectOptions& o, const Field& f) {
  return reinterpret_cast<unsigned char*>(&o) + f.offset;
}
const unsigned char* At(const PravikProjectOptions& o, const Field& f) {
  return reinterpret_cast<const unsigned char*>(&o) + f.offset;
}

int32_t GetInt(const PravikProjectOptions& o, const Field& f) {
  int32_t value;
  // Copied byte by byte because the field is reached through a plain byte pointer; this avoids
  // alignment and aliasing trouble.
  std::memcpy(&value, At(o, f), sizeof value);
  return value;
}
void PutInt(PravikProjectOptions& o, const Field& f, int32_t value) {
  std::memcpy(At(o, f), &value, sizeof value);
}

KWideString GetText(const PravikProjectOptions& o, const Field& f) {
  const size_t units = TextUnits(f);
  std::u16string text(units, u'\0');
  std::memcpy(text.data(), At(o, f), units * sizeof(vx_char));
  // A field filled to its end without a terminator is taken whole: a label of 128 units with no
  // null yields 128 units.
  text.resize(text.find(u'\0') == std::u16string::npos ? units : text.find(u'\0'));
  return text;
}

// At most the field's units less the terminator; a pair of surrogates is not split.
void PutText(PravikProjectOptions& o, const Field& f, std::u16string_view text) {
  const size_t units = TextUnits(f);
  if (text.size() > units - 1) {
    // A label of 130 units is cut to 127. If unit 127 is then the first half of a surrogate pair,
    // it goes too and 126 remain.
    text = text.substr(0, units - 1);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.remove_suffix(1);
  }
  // Zeroing the whole field supplies the terminator and removes the tail of a longer earlier text.
  std::memset(At(o, f), 0, units * sizeof(vx_char));
  std::memcpy(At(o, f), text.data(), text.size() * sizeof(vx_char));
}

std::string SwitchText(uint8_t value) {
  if (value == kUnchangedByte) return "255";
  return value != 0 ? "1" : "0";
}

// Leading white space, an optional sign and decimal digits; 0 without digits. Values beyond
// the range of an int32 are held at its ends.
int64_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // One more than the largest int32, so that a negative number can reach -2147483648. Holding the
  // value at this limit after each digit also keeps the int64 from overflowing on long input:
  // "9999999999" ends as 2147483647, and "-9999999999" as -2147483648.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  return negative ? -value : std::min<int64_t>(value, std::numeric_limits<int32_t>::max());
}

std::string FieldText(const PravikProjectOptions& o, const Field& f) {
  switch (f.kind) {
    case Field::Text: {
      const KWideString text = GetText(o, f);
      return f.text == TextKind::HostPath ? text.GetHost() : text.GetUTF8();
    }
    case Field::WriteMethod:
      // A number outside the table is still written, under the fallback name, so the element is
      // present in the file.
      for (const auto& m : kWriteMethods) {
        if (m.method == GetInt(o, f)) return std::string(m.name);
      }
      return std::string(kUnknownWriteMethod);
    case Field::Switch:
      return SwitchText(*At(o, f));
    case Field::Number:
      return std::to_string(GetInt(o, f));
  }
  return {};
}

void ReadField(PravikProjectOptions& o, const Field& f, const std::string& value) {
  switch (f.kind) {
    case Field::Text: {
      KWideString text;
      if (f.text == TextKind::HostPath) {
        text = KWideString::FromHost(value);
      } else {
        // Bytes that are not valid UTF-8 are read in the ANSI code page, so such a label is still
        // taken.
        text = platform::text::IsValidUtf8(value) ? KWideString::FromUTF8(value)
                                                  : KWideString::FromAnsi(value);
      }
      PutText(o, f, text);
      break;
    }
    case Field::WriteMethod: {
      // The start value stands when no name matches, so the fallback name, an empty text or a
      // different letter case all read as TAO.
      int32_t method = VX_WRITE_METHOD_TAO;
      for (const auto& m : kWriteMethods) {
        if (m.name == value) method = m.method;
      }
      PutInt(o, f, method);
      break;
    }
    case Field::Switch: {
      // "255" keeps its meaning of unchanged, "7" becomes 1, and an empty text or "abc" becomes 0.
      const int64_t number = ParseDecimal(value);
      *At(o, f) = number == kUnchangedByte ? kUnchangedByte : number != 0 ? 1 : 0;
      break;
    }
    case Field::Number:
      // ParseDecimal already holds the value within an int32, so the cast loses nothing.
      PutInt(o, f, static_cast<int32_t>(ParseDecimal(value)));
      break;
  }
}

}  // namespace

bool WriteProjectOptions(const PravikProjectOptions& options, std::ostream& out) {
  XmlNode root{std::string(kRoot)};
  for (const Field& field : kFields) {
    root.AddSubNode(std::string(field.element)).SetValue(FieldText(options, field));
  }
  return XmlNode::Save(out, root);
}

int32_t ReadProjectOptions(PravikProjectOptions& options, std::istream& in) {
  // An element missing from the file leaves its field at zero, not at the unchanged value, so a
  // partial file still sets those options.
  std::memset(&options, 0, sizeof options);
  XmlNode root;
  if (XmlNode::Load(in, root, XmlNode::Case::Keep) != VX_OK || root.GetName() != kRoot) {
    std::memset(&options, 0, sizeof options);
    return VX_INVALID_FORMAT;
  }
  for (const Field& field : kFields) {
    if (const XmlNode* node = root.GetSubNode(field.element, false)) {
      ReadField(options, field, node->GetValue());
    }
  }
  return VX_OK;
}

int32_t SaveProjectOptions(const PravikProjectOptions& options, const KWideString& path) {
  // The document is built in memory first; if that fails, the file at the path is not touched.
  std::ostringstream text;
  if (!WriteProjectOptions(options, text)) return VX_CANNOT_CREATE_FILE;
  const std::string bytes = text.str();
  const bool written = platform::files::WriteFileAtomically(
      path.GetHost(), {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  return written ? VX_OK : VX_CANNOT_CREATE_FILE;
}

int32_t LoadProjectOptions(PravikProjectOptions& options, const KWideString& path) {
  const std::string host = path.GetHost();
  const auto status = platform::files::GetStatus(host);
  if (!status || status->kind != platform::files::Kind::File) return VX_CANNOT_OPEN_FILE;
  // A document never exceeds what the reader takes, so a larger file is no options file.
  if (status->size > XmlNode::kMaxDocumentBytes) return VX_INVALID_FORMAT;
  // The limit is given again because the file can grow between the status call and the read.
  const auto bytes = platform::files::ReadFile(host, XmlNode::kMaxDocumentBytes);
  if (!bytes) return VX_CANNOT_OPEN_FILE;
  std::istringstream in(*bytes);
  // ReadProjectOptions zeroes its record even when it fails. Reading into a local one leaves the
  // caller's options as they were unless the whole load succeeds.
  PravikProjectOptions loaded;
  if (const int32_t result = ReadProjectOptions(loaded, in)) return result;
  options = loaded;
  return VX_OK;
}

}  // namespace Projects
