#pragma once
// XmlNode: a minimal XML tree for the engine's option file. It knows elements, attributes and
// text, nothing else (no comments, no encodings; one leading "<?...?>" declaration is
// skipped). Text is 8-bit and travels as it is, except that "&", "<" and ">" (and '"' in
// attribute values) are written as the predefined entities, and those five entities and
// numeric character references (as UTF-8) are read back. A "&" that starts no reference is
// read as itself, as files written before escaping hold them.
//
// The reader takes hostile input: a document is read to at most kMaxDocumentBytes, elements
// nest at most kMaxDepth deep and number at most kMaxNodes; errors are answered, never printed.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XmlNode {
 public:
  // How Load treats element and attribute names; values are never changed.
  enum class Case { Keep = 0, Upper = 1, Lower = 2 };

  static constexpr std::size_t kMaxDocumentBytes = 1 << 20;
  static constexpr int kMaxDepth = 64;
  static constexpr std::size_t kMaxNodes = 1 << 16;

  XmlNode() = default;
  explicit XmlNode(std::string name) : name_(std::move(name)) {}
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  // Reads one document into `node`, after white space and an optional "<?...?>" declaration.
  // VX_OK, or VX_INVALID_FORMAT with the reason in `error`; the node then keeps what was read
  // before the fault. The stream is read on past the document (at most the size bound).
  static int32_t Load(std::istream& in, XmlNode& node, Case names, std::string* error = nullptr);
  // Writes the node and everything below it, two blanks of indent to a level. Attributes with
  // an empty value are left out. False when the stream fails.
  static bool Save(std::ostream& out, const XmlNode& node);

  // The first sub node of exactly that name, or null. With `required` a missing one throws
  // KException(VX_INVALID_FORMAT) saying which node lacks what.
  XmlNode* GetSubNode(std::string_view name, bool required);
  const XmlNode* GetSubNode(std::string_view name, bool required) const;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& GetValue() const { return value_; }
  void SetValue(std::string value) { value_ = std::move(value); }
  // Ordered by byte comparison of the names.
  std::map<std::string, std::string>& Attributes() { return attributes_; }
  const std::map<std::string, std::string>& Attributes() const { return attributes_; }

  // In document order.
  const std::vector<std::unique_ptr<XmlNode>>& SubNodes() const { return subNodes_; }
  XmlNode& AddSubNode(std::string name);
  void ClearSubNodes() { subNodes_.clear(); }

  XmlNode* GetParent() { return parent_; }
  const XmlNode* GetParent() const { return parent_; }

 private:
  friend class XmlReader;

  std::map<std::string, std::string> attributes_;
  std::vector<std::unique_ptr<XmlNode>> subNodes_;
  std::string name_;
  std::string value_;
  XmlNode* parent_ = nullptr;
};
