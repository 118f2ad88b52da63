/*
 * Checks the XML reader and writer through a tree of XmlNode objects. LoadText and SaveText run
 * them on strings, and Dump flattens a tree into one line so that a whole result can be compared
 * at once. The tests cover what the reader tolerates, what it refuses and what it keeps after a
 * fault, its limits on size, and that saved trees load again with the same text.
 */
#include "core/xml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/exception.h"
#include "vxdata.h"

namespace {

// name[key=value]{text}(sub,sub)
std::string Dump(const XmlNode& node) {
  std::string out = node.GetName();
  for (const auto& [key, value] : node.Attributes()) out += "[" + key + "=" + value + "]";
  // An empty value is left out, so Dump cannot tell a node without text from one with empty text.
  if (!node.GetValue().empty()) out += "{" + node.GetValue() + "}";
  if (!node.SubNodes().empty()) {
    out += "(";
    for (const auto& sub : node.SubNodes())
      out += Dump(*sub) + (sub == node.SubNodes().back() ? "" : ",");
    out += ")";
  }
  return out;
}

// Passes the loader's result code through, and leaves in the node whatever was read before a
// fault.
int32_t LoadText(const std::string& text, XmlNode& node, std::string* error = nullptr,
                 XmlNode::Case names = XmlNode::Case::Keep) {
  std::istringstream in(text);
  return XmlNode::Load(in, node, names, error);
}

std::string SaveText(const XmlNode& node) {
  std::ostringstream out;
  EXPECT_TRUE(XmlNode::Save(out, node));
  return out.str();
}

TEST(XmlNode, Loads) {
  // A repeated attribute keeps its last value, so x="1" followed by x="3" gives 3. In the mixed
  // text, "one " and " two" keep both blanks where the sub node stood, while "two" and "three"
  // join because the line feed between them goes.
  struct Case {
    std::string text, tree;
  } cases[] = {
      {" \r\n<?xml version=\"1.0\"?>\n<Options>\n  <Label>New</Label>\n</Options>",
       "Options(Label{New})"},
      {"<a/>", "a"},
      {"<a x=\"1\" y = \"two words\" x=\"3\" />", "a[x=3][y=two words]"},
      {"<a e=\"\"></a>", "a[e=]"},
      // Text around sub nodes is joined and trimmed; line feeds are dropped.
      {"<a>  one <b/> two\nthree <c>x</c>\t</a>", "a{one  twothree}(b,c{x})"},
      {"<a><b>x</c></a>", "a(b{x})"},  // a closing tag closes whatever it gives
      {"<a>&lt;&amp;&gt; &quot;&apos; &#65;&#x263A;</a>", "a{<&> \"' A\xE2\x98\xBA}"},
      // What is no reference stays as written, as in files written before escaping.
      {"<a v=\"Tom &amp; Jerry &\">R&B &foo; &#0; &#xD800; &#12x; &;</a>",
       "a[v=Tom & Jerry &]{R&B &foo; &#0; &#xD800; &#12x; &;}"},
      {"<a>&#32;kept&#32;</a>", "a{ kept }"},  // trimmed before it is unescaped
  };
  for (const auto& c : cases) {
    XmlNode node;
    std::string error;
    EXPECT_EQ(LoadText(c.text, node, &error), VX_OK) << c.text << ": " << error;
    EXPECT_EQ(Dump(node), c.tree) << c.text;
  }
}

TEST(XmlNode, ConvertsNamesOnly) {
  XmlNode upper, lower;
  const std::string text = "<Root Key=\"Value\"><Sub>Text</Sub></Root>";
  ASSERT_EQ(LoadText(text, upper, nullptr, XmlNode::Case::Upper), VX_OK);
  ASSERT_EQ(LoadText(text, lower, nullptr, XmlNode::Case::Lower), VX_OK);
  EXPECT_EQ(Dump(upper), "ROOT[KEY=Value](SUB{Text})");
  EXPECT_EQ(Dump(lower), "root[key=Value](sub{Text})");
  // The parent must be the caller's own node, as the tree is loaded into it and not into a copy.
  EXPECT_EQ(lower.SubNodes()[0]->GetParent(), &lower);
}

TEST(XmlNode, AnswersErrorsWithoutPrinting) {
  struct Case {
    std::string text, error, kept;
  } cases[] = {
      {"<a b c=\"1\">", "Bad end of tag", "a"},
      {"  \n", "Bad end of file", ""},
      {"x<a/>", "Bad xml file. Can not find the begin tag x", ""},
      {"<a b=1>", "Missing '\"'", "a"},
      {"<a b=\"1>", "Bad end of file", "a"},
      {"<?xml version", "Bad end of file", ""},
      // What was read before the fault stays.
      {"<a><b>text", "Bad end of file", "a(b{text})"},
      {"<a><b/>x", "Bad end of file", "a{x}(b)"},
  };
  for (const auto& c : cases) {
    XmlNode node;
    std::string error;
    // Errors must come back through the code and the string only, so anything printed on the way
    // fails the case.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadText(c.text, node, &error), VX_INVALID_FORMAT) << c.text.substr(0, 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    // The node still holds the part read before the fault: "<a><b>text" ends too early, yet leaves
    // a with its sub node b and the text.
    EXPECT_EQ(Dump(node), c.kept);
  }
}

TEST(XmlNode, BoundsHostileDocuments) {
  std::string deep;
  // The tags are never closed, so the depth limit has to stop the reader before it reaches the end
  // and reports that instead.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string many = "<a>";
  for (int i = 0; i < 70000; ++i) many += "<b/>";
  many += "</a>";
  // The text alone has the size of the limit, so the tags around it push the document over.
  const std::string large = "<a>" + std::string(XmlNode::kMaxDocumentBytes, 'x') + "</a>";
  struct Case {
    std::string text, error;
  } cases[] = {
      {deep, "XML elements nested too deep"},
      {many, "Too many XML elements"},
      {large, "XML document too large"},
  };
  for (const auto& c : cases) {
    XmlNode node;
    std::string error;
    EXPECT_EQ(LoadText(c.text, node, &error), VX_INVALID_FORMAT);
    EXPECT_EQ(error, c.error);
  }
  // Within the bounds all is read.
  std::string nested;
  // The outermost element counts as the first level, so kMaxDepth nested tags are just allowed.
  for (int i = 0; i < XmlNode::kMaxDepth; ++i) nested += "<a>";
  for (int i = 0; i < XmlNode::kMaxDepth; ++i) nested += "</a>";
  XmlNode node;
  EXPECT_EQ(LoadText(nested, node), VX_OK);
  // One more is refused, and what was kept of it nests no deeper than the bound.
  nested = "<a>" + nested + "</a>";
  XmlNode refused;
  EXPECT_EQ(LoadText(nested, refused), VX_INVALID_FORMAT);
  // Starts at 1 for the root, then follows the first sub node down until a node has none.
  int depth = 1;
  for (const XmlNode* at = &refused; !at->SubNodes().empty(); at = at->SubNodes()[0].get()) {
    ++depth;
  }
  EXPECT_EQ(depth, XmlNode::kMaxDepth);
}

TEST(XmlNode, Saves) {
  XmlNode root("Options");
  // An attribute with an empty value is not written, so it is missing from the text below and from
  // the tree that is loaded back.
  root.Attributes()["empty"] = "";
  root.Attributes()["kind"] = "a\"<b>&c";
  root.SetValue("tail & more");
  root.AddSubNode("Bootable");
  root.AddSubNode("Label").SetValue("x < y");
  auto& nested = root.AddSubNode("Nested");
  nested.AddSubNode("Deep").SetValue("1");
  // Sub nodes come first and the node's own text follows on an indented line. That indentation
  // does not come back, because loading trims the text.
  EXPECT_EQ(SaveText(root),
            "<Options kind=\"a&quot;&lt;b&gt;&amp;c\">\n"
            "  <Bootable />\n"
            "  <Label>x &lt; y</Label>\n"
            "  <Nested>\n"
            "    <Deep>1</Deep>\n"
            "  </Nested>\n"
            "  tail &amp; more\n"
            "</Options>\n");

  XmlNode back;
  ASSERT_EQ(LoadText(SaveText(root), back), VX_OK);
  EXPECT_EQ(Dump(back),
            "Options[kind=a\"<b>&c]{tail & more}(Bootable,Label{x < y},Nested(Deep{1}))");
}

// White space at the ends of a text and line breaks within it survive a save and a load (a
// volume label " Disc " keeps its blanks), and a text within reads as before.
TEST(XmlNode, TextKeepsItsWhiteSpaceThroughSaveAndLoad) {
  for (const std::string text : {" Disc ", "\tx\t", "two\nlines\r\n", "a  b", "  "}) {
    XmlNode root("Options");
    // The text is tried both in a leaf, which is written on one line, and in a node with a sub
    // node, where line breaks and indentation are added around it.
    root.AddSubNode("Label").SetValue(text);
    root.SetValue(text);
    XmlNode back;
    ASSERT_EQ(LoadText(SaveText(root), back), VX_OK) << SaveText(root);
    EXPECT_EQ(back.GetValue(), text);
    // Checked before the index below is used, since a missing sub node would make that access
    // invalid.
    ASSERT_EQ(back.SubNodes().size(), 1u);
    EXPECT_EQ(back.SubNodes()[0]->GetValue(), text);
  }
  XmlNode plain("Label");
  plain.SetValue("a  b");
  // Blanks inside a text are not at risk from trimming, so they are written as they are.
  EXPECT_EQ(SaveText(plain), "<Label>a  b</Label>\n");
}

TEST(XmlNode, GetSubNode) {
  XmlNode root("Root");
  // The second case builds on the first: the root starts without sub nodes and then gets one with
  // another name. The two situations give different messages but the same code.
  struct Case {
    bool withSubNode;
    std::u16string message;
  } cases[] = {
      {false, u"Empty sub_nodes list in GetSubNode() called for <Root> node."},
      {true, u"Node <Root> has no subnode named <Missing>."},
  };
  for (const auto& c : cases) {
    if (c.withSubNode) root.AddSubNode("Label");
    // With false, a missing node is an ordinary answer, and the caller has to check for null.
    EXPECT_EQ(root.GetSubNode("Missing", false), nullptr);
    try {
      root.GetSubNode("Missing", true);
      ADD_FAILURE() << "no exception";
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_INVALID_FORMAT);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The root now has two nodes named "Label", and the search must answer the first of them.
  root.AddSubNode("Label");
  EXPECT_EQ(root.GetSubNode("Label", true), root.SubNodes()[0].get());
  EXPECT_EQ(root.GetSubNode("label", false), nullptr);  // names compare exactly
}

}  // namespace
