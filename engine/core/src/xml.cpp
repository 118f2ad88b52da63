#include "core/xml.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>

#include "core/exception.h"
#include "core/wide_string.h"
#include "platform/text.h"
#include "vxdata.h"

namespace {

constexpr std::string_view kWhiteSpace = "\t\n\r ";
constexpr std::string_view kNameDelimiters = ">/\t\n\r ";
constexpr std::string_view kAttributeNameDelimiters = ">/\t\n\r =";
// The longest reference worth decoding: "&#x10FFFF;" with room for leading zeros.
constexpr std::size_t kMaxReferenceLength = 16;

struct ParseError {
  std::string message;
};

bool IsWhiteSpace(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }

// The C run time's byte-wise mapping in the "C" locale: ASCII letters only.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.size();
  while (last > first && (IsWhiteSpace(text[last - 1]) || text[last - 1] == '\0')) --last;
  return std::string(text.substr(first, last - first));
}

std::optional<std::string> CodePointToUtf8(uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  std::u16string units;
  if (code < 0x10000) {
    units += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    units += static_cast<char16_t>(0xD800 + (code >> 10));
    units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
  return platform::text::Utf16ToUtf8(units);
}

// The text of a reference between "&" and ";", or nothing when it is none.
std::optional<std::string> DecodeReference(std::string_view ref) {
  static constexpr struct {
    std::string_view name;
    std::string_view text;
  } kEntities[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  for (const auto& entity : kEntities) {
    if (ref == entity.name) return std::string(entity.text);
  }
  if (ref.size() < 2 || ref[0] != '#') return std::nullopt;
  int base = 10;
  ref.remove_prefix(1);
  if (ref[0] == 'x' || ref[0] == 'X') {
    base = 16;
    ref.remove_prefix(1);
  }
  uint32_t code = 0;
  const auto [end, error] = std::from_chars(ref.data(), ref.data() + ref.size(), code, base);
  if (ref.empty() || error != std::errc() || end != ref.data() + ref.size()) return std::nullopt;
  return CodePointToUtf8(code);
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const auto end = text.find(';', i + 1);
      if (end != std::string_view::npos && end - i <= kMaxReferenceLength) {
        if (const auto decoded = DecodeReference(text.substr(i + 1, end - i - 1))) {
          out += *decoded;
          i = end;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// An element's text is read back trimmed and without its line breaks: white space at either
// end and every line break are written as references, so that the text reads back as it was.
std::string Escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  const auto first = text.find_first_not_of(kWhiteSpace);
  const auto last = text.find_last_not_of(kWhiteSpace);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool edge = first == std::string_view::npos || i < first || i > last;
    if (!attribute && (c == '\n' || c == '\r' || (edge && IsWhiteSpace(c)))) {
      out += "&#" + std::to_string(static_cast<int>(c)) + ';';
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
  return out;
}

void SaveNode(std::ostream& out, const XmlNode& node, std::size_t depth) {
  const std::string indent(2 * depth, ' ');
  out << indent << '<' << node.GetName();
  for (const auto& [name, value] : node.Attributes()) {
    if (!value.empty()) out << ' ' << name << "=\"" << Escape(value, true) << '"';
  }
  if (node.GetValue().empty() && node.SubNodes().empty()) {
    out << " />\n";
    return;
  }
  out << '>';
  if (node.SubNodes().empty()) {
    out << Escape(node.GetValue(), false);
  } else {
    out << '\n';
    for (const auto& sub : node.SubNodes()) SaveNode(out, *sub, depth + 1);
    if (!node.GetValue().empty()) out << indent << "  " << Escape(node.GetValue(), false) << '\n';
    out << indent;
  }
  out << "</" << node.GetName() << ">\n";
}

}  // namespace

// Reads one document from bytes held in memory, following the byte-by-byte grammar of the
// format: "get" fails at the end, "back" steps over bytes already got.
class XmlReader {
 public:
  XmlReader(std::string_view text, bool truncated, XmlNode::Case names)
      : text_(text), truncated_(truncated), names_(names) {}

  void ReadDocument(XmlNode& node) {
    SkipWhiteSpace();
    Back(1);
    Get();  // the "<"
    if (Get() == '?') {
      while (Get() != '?') {
      }
      Get();  // the ">"
    } else {
      Back(2);
    }
    node.subNodes_.clear();
    node.attributes_.clear();
    ReadElement(node, 0);
  }

 private:
  enum class Tag { Open, SelfClosing, Closing };

  char Get() {
    if (pos_ >= text_.size()) {
      throw ParseError{truncated_ ? "XML document too large" : "Bad end of file"};
    }
    return text_[pos_++];
  }

  void Back(std::size_t count) { pos_ -= std::min(count, pos_); }
  // At a '<': whether it opens a closing tag.
  bool ClosingTagFollows() const { return pos_ + 1 < text_.size() && text_[pos_ + 1] == '/'; }

  // Gets bytes while they are white space; the first other byte is got too and returned.
  char SkipWhiteSpace() {
    char c = Get();
    while (IsWhiteSpace(c)) c = Get();
    return c;
  }

  // The bytes before the first delimiter, which is left to be got again.
  std::string ReadUntil(std::string_view delimiters) {
    std::string out;
    for (char c = Get(); delimiters.find(c) == std::string_view::npos; c = Get()) out += c;
    Back(1);
    return out;
  }

  std::string ConvertCase(std::string name) const {
    if (names_ == XmlNode::Case::Upper) {
      for (auto& c : name) c = ToUpperAscii(c);
    } else if (names_ == XmlNode::Case::Lower) {
      for (auto& c : name) c = ToLowerAscii(c);
    }
    return name;
  }

  Tag ReadTag(XmlNode& node) {
    node.attributes_.clear();
    node.name_.clear();
    node.value_.clear();
    const char c = SkipWhiteSpace();
    if (c != '<') throw ParseError{"Bad xml file. Can not find the begin tag " + std::string(1, c)};
    if (Get() == '/') {
      node.name_ = "/";
      while (pos_ < text_.size() && text_[pos_++] != '>') {
      }
      return Tag::Closing;
    }
    Back(1);
    node.name_ = ConvertCase(ReadUntil(kNameDelimiters));
    bool selfClosing = Get() == '/';
    if (!selfClosing) {
      Back(1);
      ReadAttributes(node);
    }
    char end = Get();
    if (end == '/') {
      selfClosing = true;
      end = Get();
    }
    if (end != '>') throw ParseError{"Bad end of tag"};
    return selfClosing ? Tag::SelfClosing : Tag::Open;
  }

  void ReadAttributes(XmlNode& node) {
    for (;;) {
      SkipWhiteSpace();
      Back(1);
      const std::string name = ReadUntil(kAttributeNameDelimiters);
      if (name.empty()) return;
      if (SkipWhiteSpace() != '=') return;  // that byte is gone: the tag's end must follow
      if (SkipWhiteSpace() != '"') throw ParseError{"Missing '\"'"};
      std::string value;
      for (char c = Get(); c != '"'; c = Get()) value += c;
      node.attributes_[ConvertCase(name)] = Unescape(value);
    }
  }

  // `depth` counts the elements above this one; at most kMaxDepth nest, and an element that
  // would nest deeper is refused before it joins the tree.
  void ReadElement(XmlNode& node, int depth) {
    if (ReadTag(node) != Tag::Open) return;
    for (;;) {
      const char c = Get();
      if (c == '<') {
        Back(1);
        if (depth + 1 >= XmlNode::kMaxDepth && !ClosingTagFollows()) {
          throw ParseError{"XML elements nested too deep"};
        }
        if (++nodes_ > XmlNode::kMaxNodes) throw ParseError{"Too many XML elements"};
        XmlNode& sub = node.AddSubNode({});
        ReadElement(sub, depth + 1);
        if (sub.name_.starts_with('/')) {
          // This element's closing tag, whatever name it gives.
          node.subNodes_.pop_back();
          --nodes_;
          node.value_ = Unescape(Trim(node.value_));
          return;
        }
      } else if (c != '\n') {
        node.value_ += c;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool truncated_;
  XmlNode::Case names_;
  std::size_t nodes_ = 0;
};

int32_t XmlNode::Load(std::istream& in, XmlNode& node, Case names, std::string* error) {
  // Read in pieces, so that what is held grows with the document, not with the bound.
  std::string text;
  char piece[16 * 1024];
  while (text.size() <= kMaxDocumentBytes && in.read(piece, sizeof piece).gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  }
  const bool truncated = text.size() > kMaxDocumentBytes;
  if (truncated) text.resize(kMaxDocumentBytes);
  try {
    XmlReader(text, truncated, names).ReadDocument(node);
    return VX_OK;
  } catch (const ParseError& e) {
    if (error) *error = e.message;
    return VX_INVALID_FORMAT;
  }
}

bool XmlNode::Save(std::ostream& out, const XmlNode& node) {
  SaveNode(out, node, 0);
  return !out.fail();
}

XmlNode& XmlNode::AddSubNode(std::string name) {
  auto& sub = *subNodes_.emplace_back(std::make_unique<XmlNode>(std::move(name)));
  sub.parent_ = this;
  return sub;
}

XmlNode* XmlNode::GetSubNode(std::string_view name, bool required) {
  for (const auto& sub : subNodes_) {
    if (sub->name_ == name) return sub.get();
  }
  if (!required) return nullptr;
  const std::string message =
      subNodes_.empty() ? "Empty sub_nodes list in GetSubNode() called for <" + name_ + "> node."
                        : "Node <" + name_ + "> has no subnode named <" + std::string(name) + ">.";
  throw KException(VX_INVALID_FORMAT, KWideString::FromAnsi(message));
}

const XmlNode* XmlNode::GetSubNode(std::string_view name, bool required) const {
  return const_cast<XmlNode*>(this)->GetSubNode(name, required);
}
