// The option file's XML reader. Beyond not crashing: the tree read stays inside the reader's
// bounds, and a document it took whose names are plain XML names is written back as one that
// reads again to the same text (the reader takes any name; the writer only promises the names
// the engine itself gives).
#include <cstdint>
#include <sstream>
#include <string>

#include "core/xml.h"
#include "fuzz_check.h"
#include "vxdata.h"

namespace {

struct Shape {
  std::size_t nodes = 0;
  int depth = 0;
  bool plainNames = true;
};

bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool more = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!letter && (i == 0 || !more)) return false;
  }
  return true;
}

void Measure(const XmlNode& node, int depth, Shape& shape) {
  ++shape.nodes;
  if (depth > shape.depth) shape.depth = depth;
  shape.plainNames = shape.plainNames && PlainName(node.GetName());
  for (const auto& [name, value] : node.Attributes()) {
    shape.plainNames = shape.plainNames && PlainName(name);
  }
  for (const auto& sub : node.SubNodes()) {
    FUZZ_CHECK(sub->GetParent() == &node);
    Measure(*sub, depth + 1, shape);
  }
}

std::string Saved(const XmlNode& node) {
  std::ostringstream out;
  FUZZ_CHECK(XmlNode::Save(out, node));
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (auto names : {XmlNode::Case::Keep, XmlNode::Case::Upper, XmlNode::Case::Lower}) {
    std::istringstream in(text);
    XmlNode root;
    std::string error;
    const int32_t result = XmlNode::Load(in, root, names, &error);
    FUZZ_CHECK(result == VX_OK || result == VX_INVALID_FORMAT);
    FUZZ_CHECK(result == VX_OK || !error.empty());
    Shape shape;
    Measure(root, 1, shape);
    FUZZ_CHECK(shape.nodes <= XmlNode::kMaxNodes);
    FUZZ_CHECK(shape.depth <= XmlNode::kMaxDepth);
    if (result != VX_OK || !shape.plainNames) continue;

    const std::string once = Saved(root);
    std::istringstream again(once);
    XmlNode reread;
    FUZZ_CHECK(XmlNode::Load(again, reread, XmlNode::Case::Keep) == VX_OK);
    FUZZ_CHECK(Saved(reread) == once);
  }
  return 0;
}
