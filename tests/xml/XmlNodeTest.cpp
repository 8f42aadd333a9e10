/*
 * Exercises the XML node, node list and expanding-node types through their results: attribute
 * getters and their number conversions, the HRESULT each call returns on empty, missing or
 * malformed input, loading files from the game data folder, selection by path expressions, text
 * joining, and nodes shared between threads. Tests that read files write them into a temporary
 * folder and point the data folder at it with SetGameFolder. They point it back at "." before they
 * end. Expected values sit in case tables that are checked row by row.
 */
#include "xml/XmlNode.h"

#include "platform/DataPath.h"
#include "tests/support/TempFolder.h"
#include "xml/AttrNames.h"
#include "xml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vorn2 {
namespace {

// Returns the node even when LoadXml fails, so a bad literal shows up as one failed expectation
// here plus whatever later checks see on the empty node.
XmlNode Parse(const std::string& text)
{
    XmlNode node;
    EXPECT_EQ(node.LoadXml(text), S_OK) << text;
    return node;
}

// GetName's result code is dropped, so callers compare only the name text, which stays empty when
// nothing is written into it.
std::string NameOf(const XmlNode& node)
{
    std::string name;
    node.GetName(name);
    return name;
}

// One row of expected getter results for an attribute: its text, GetAttrInt, GetAttrHex,
// GetAttrFloat and HasAttr. An absent attribute expects empty text, zeros and false.
struct AttrCase {
    const char* name;
    const char* text;
    int32_t asInt;
    int32_t asHex;
    float asFloat;
    bool present;
};

TEST(XmlNode, AttributeGettersConvertLikeVariants)
{
    XmlNode node = Parse(
        "<r t='abc' e='' i='12' h1='2.5' h2='3.5' n='-1.5' x1='0x1F' x2='0X1f' x3='0x' x4='0x1G'"
        " x5='0xFFFFFFFF' x6='0x123456789' d='20' f='1.5e2' s=' 7 ' jp='&#x65E5;&#x2460;'"
        " File='upper' xmlns:p='urn:p' p:q='prefixed'/>");
    // Integer reads round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives
    // -2. Only GetAttrHex reads a 0x or 0X prefix. It stops at the first non-hex digit, so 0x1G
    // gives 1, and it keeps the low 32 bits, so 0xFFFFFFFF gives -1 and 0x123456789 gives
    // 0x23456789. Hex text reads as 0 for the int and float getters. Blanks around a number are
    // skipped, and 1.5e2 reads as 150 for every getter. Names match case-sensitively and by their
    // full prefixed spelling.
    const AttrCase cases[] = {
        {"t", "abc", 0, 0, 0.0f, true},
        {"e", "", 0, 0, 0.0f, true},
        {"missing", "", 0, 0, 0.0f, false},
        {"i", "12", 12, 12, 12.0f, true},
        {"h1", "2.5", 2, 2, 2.5f, true},
        {"h2", "3.5", 4, 4, 3.5f, true},
        {"n", "-1.5", -2, -2, -1.5f, true},
        {"x1", "0x1F", 0, 31, 0.0f, true},
        {"x2", "0X1f", 0, 31, 0.0f, true},
        {"x3", "0x", 0, 0, 0.0f, true},
        {"x4", "0x1G", 0, 1, 0.0f, true},
        {"x5", "0xFFFFFFFF", 0, -1, 0.0f, true},
        {"x6", "0x123456789", 0, 0x23456789, 0.0f, true},
        {"d", "20", 20, 20, 20.0f, true},
        {"f", "1.5e2", 150, 150, 150.0f, true},
        {"s", " 7 ", 7, 7, 7.0f, true},
        {"jp", "\x93\xFA\x87\x40", 0, 0, 0.0f, true},
        {"File", "upper", 0, 0, 0.0f, true},
        {"file", "", 0, 0, 0.0f, false},
        {"p:q", "prefixed", 0, 0, 0.0f, true},
    };
    for (const AttrCase& c : cases) {
        EXPECT_EQ(node.GetAttr(c.name), c.text) << c.name;
        EXPECT_EQ(node.GetAttrInt(c.name), c.asInt) << c.name;
        EXPECT_EQ(node.GetAttrHex(c.name), c.asHex) << c.name;
        EXPECT_EQ(node.GetAttrFloat(c.name), c.asFloat) << c.name;
        EXPECT_EQ(node.HasAttr(c.name), c.present) << c.name;
    }
    // Both a missing name (E_FAIL) and a null name (E_POINTER) leave the out string as it was.
    std::string value = "kept";
    EXPECT_EQ(node.GetAttrRaw("missing", value), E_FAIL);
    EXPECT_EQ(node.GetAttrRaw(nullptr, value), E_POINTER);
    EXPECT_EQ(value, "kept");
    // A null name reads as an absent attribute with empty text rather than failing.
    EXPECT_FALSE(node.HasAttr(nullptr));
    EXPECT_EQ(node.GetAttr(nullptr), "");
}

TEST(XmlNode, EmptyNodesAndFailedLoadsReadAsNothing)
{
    tests::TempFolder folder;
    // None of these can become a root: an unclosed element, a prolog without an element, and a
    // folder named like an XML file.
    folder.Write("Data/Broken.xml", "<r a='1'><unclosed></r>");
    folder.Write("Data/NoRoot.xml", "<?xml version='1.0'?><!-- nothing -->");
    std::filesystem::create_directories(folder.Path() / "Event/Folder.xml");
    SetGameFolder(folder.Path());

    // Paths leading out of the data folder, by ../ or as an absolute path, fail in the same way as
    // missing files. So does a path that names a folder.
    for (const char* path : {"Data/Missing.xml", "Data/Broken.xml", "Data/NoRoot.xml", "../Data/Broken.xml", "/etc/hosts",
                             "Event", "Event/Folder.xml"}) {
        // Each load starts from a node that already holds a document, so the checks show that a
        // failed Load drops the old document instead of keeping it.
        XmlNode node = Parse("<r a='1'><c/></r>");
        EXPECT_EQ(node.Load(path), E_FAIL) << path;
        EXPECT_TRUE(node.IsEmpty()) << path;
        std::string value;
        // On an empty node, calls that return a result code return E_PENDING, and the getters give
        // empty text, zero or false.
        EXPECT_EQ(node.GetAttrRaw("a", value), E_PENDING) << path;
        EXPECT_EQ(node.GetAttr("a"), "") << path;
        EXPECT_EQ(node.GetAttrInt("a"), 0) << path;
        EXPECT_EQ(node.GetAttrHex("a"), 0) << path;
        EXPECT_EQ(node.GetAttrFloat("a"), 0.0f) << path;
        EXPECT_FALSE(node.HasAttr("a")) << path;
        EXPECT_EQ(node.GetText(), "") << path;
        EXPECT_EQ(node.GetName(value), E_PENDING) << path;
        XmlNode out;
        EXPECT_EQ(node.SelectNode("c", out), E_PENDING) << path;
    }
    // A failed LoadXml also empties a node that held a document.
    XmlNode malformed = Parse("<r/>");
    EXPECT_EQ(malformed.LoadXml("<r><a></r>"), E_FAIL);
    EXPECT_TRUE(malformed.IsEmpty());
    SetGameFolder(".");
}

// Builds depth nested e elements, all opened and then all closed: depth 2 gives <e><e></e></e>.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

// A file the reader refuses is named on stderr with the reader's reason, on
// one line and once; the reader's nesting limit lies past every limit a
// reader of this program sets.
TEST(XmlNode, AFileTheReaderRefusesIsNamedWithItsReason)
{
    tests::TempFolder folder;
    // Exactly MaxXmlNesting levels load, and one level more is refused.
    folder.Write("Data/Deep.xml", Nested(MaxXmlNesting));
    folder.Write("Data/Deeper.xml", Nested(MaxXmlNesting + 1));
    folder.Write("Data/Broken.xml", "<r>\n<a></r>");
    // The reader quotes a comment that holds more than ASCII after a line break.
    folder.Write("Data/Comment.xml", "<r>\n<!-- caf\xC3\xA9\n    end\n</r>");
    SetGameFolder(folder.Path());
    struct Case {
        const char* path;
        bool loads;
        // Expected stderr holds the file path, the reader's own message and the line number, all
        // on one line.
        const char* said; // all of stderr; null: nothing
    };
    const Case cases[] = {
        {"Data/Deep.xml", true, nullptr},
        {"Data/Deeper.xml", false,
         "vorn2: Data/Deeper.xml: refused by the XML reader: elements nest more than 1024 deep (line 1)\n"},
        {"Data/Broken.xml", false,
         "vorn2: Data/Broken.xml: refused by the XML reader: Opening and ending tag mismatch: a line 2 and r (line 2)\n"},
        {"Data/Comment.xml", false,
         "vorn2: Data/Comment.xml: refused by the XML reader: Comment not terminated <!-- caf\xC3\xA9 end </ (line 4)\n"},
        {"Data/Missing.xml", false, nullptr},
    };
    static_assert(MaxXmlNesting > 500, "behaviour programs and event scripts nest up to 500 elements");
    for (const Case& c : cases) {
        // stderr is captured around each single Load, so the expected text is everything that one
        // load printed. A missing file prints nothing.
        testing::internal::CaptureStderr();
        XmlNode node;
        EXPECT_EQ(SUCCEEDED(node.Load(c.path)), c.loads) << c.path;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.said ? c.said : "") << c.path;
    }
    // Refused again, as a cache that tries a miss again at every request does.
    for (const char* path : {"Data/Deeper.xml", "Data/Broken.xml"}) {
        // Fresh nodes refuse the same files again but print nothing, so each refused file is
        // reported only the first time.
        testing::internal::CaptureStderr();
        XmlNode again;
        EXPECT_EQ(again.Load(path), E_FAIL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    }
    SetGameFolder(".");
}

TEST(XmlNode, LoadResolvesDataPathsAndReadsShiftJisAsCodePage932)
{
    tests::TempFolder folder;
    // Declared Shift_JIS, written in code page 932: NEC circled one, "\" and "~".
    const std::string text = "\x93\xFA\x96\x7B\x8C\xEA\x87\x40 a\\b~c";
    folder.Write("System/Msg.xml",
                 "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<Msg str=\"" + text + "\">" + text + "</Msg>");
    SetGameFolder(folder.Path());
    XmlNode node;
    // The path uses backslashes and a different letter case from the file written as
    // System/Msg.xml, and it still resolves.
    ASSERT_EQ(node.Load("system\\msg.XML"), S_OK);
    EXPECT_EQ(NameOf(node), "Msg");
    // Attribute and element text come back as the same bytes the file holds.
    EXPECT_EQ(node.GetAttr("str"), text);
    EXPECT_EQ(node.GetText(), text);
    SetGameFolder(".");
}

TEST(XmlNode, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    tests::TempFolder folder;
    std::string secret = folder.Write("secret.txt", "TOPSECRET").string();
    // The DTD file both adds a default attribute to r and declares an entity that points at the
    // text file.
    std::string dtd = folder.Write("ext.dtd", "<!ATTLIST r leaked CDATA 'yes'><!ENTITY sec SYSTEM '" + secret + "'>").string();
    // The references take five forms: an internal-subset entity in root text, the same entity in a
    // child, an external DTD, a parameter entity that pulls in the DTD, and an entity at a network
    // address.
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM '" + secret + "'>]><r a='1'>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM '" + secret + "'>]><r a='1'><c>&x;</c></r>",
        "<!DOCTYPE r SYSTEM '" + dtd + "'><r a='1'>text</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r a='1'>text</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM 'http://127.0.0.1:9/x'>]><r a='1'>&x;</r>",
    };
    for (const std::string& document : documents) {
        XmlNode node;
        // Every document must still load. The checks then look for the text file's content in the
        // root's text and in each child's text, and look for the DTD's default attribute.
        ASSERT_EQ(node.LoadXml(document), S_OK) << document;
        EXPECT_EQ(node.GetAttrInt("a"), 1);
        EXPECT_EQ(node.GetText().find("TOPSECRET"), std::string::npos) << document;
        EXPECT_FALSE(node.HasAttr("leaked")) << document;
        XmlNodeList children;
        ASSERT_EQ(children.ChildNodes(node), S_OK);
        for (int i = 0; i < children.Count(); ++i)
            EXPECT_EQ(children.Item(i).GetText().find("TOPSECRET"), std::string::npos) << document;
    }
}

TEST(XmlNode, NestedEntitiesDoNotExplode)
{
    // Each level holds ten references to the level below, so e0 is 10 characters, e1 is 100, and
    // e9 would be 10^10. It is used twice.
    std::string document = "<!DOCTYPE r [<!ENTITY e0 'xxxxxxxxxx'>";
    for (int level = 1; level <= 9; ++level) {
        std::string previous = "&e" + std::to_string(level - 1) + ";";
        document += "<!ENTITY e" + std::to_string(level) + " '";
        for (int copy = 0; copy < 10; ++copy)
            document += previous;
        document += "'>";
    }
    document += "]><r a='&e9;'>&e9;</r>";
    XmlNode node;
    // The load must be refused instead of expanding that text.
    EXPECT_EQ(node.LoadXml(document), E_FAIL);
}

TEST(XmlNode, NodesOutliveTheirDocumentHandle)
{
    XmlNode child;
    XmlNodeList list;
    {
        XmlNode root = Parse("<r><Plane name='a' x='1'/><Plane name='b' x='2'/></r>");
        // child and list take nodes from root's document before root is repointed and goes out of
        // scope.
        ASSERT_EQ(root.SelectNode("Plane", child), S_OK);
        ASSERT_EQ(list.Select(root, "Plane"), S_OK);
        XmlNode other = Parse("<other/>");
        // Assign repoints root at the other document, and assigning root to itself leaves it
        // there.
        root.Assign(other);
        root.Assign(root);
        EXPECT_EQ(NameOf(root), "other");
    }
    // The selected child still reads the first document after every root handle to it is gone.
    EXPECT_EQ(child.GetAttr("name"), "a");
    XmlNode copy = list.Item(1);
    // A node copied out of a list outlives the list it came from.
    list = XmlNodeList();
    EXPECT_EQ(copy.GetAttrInt(AttrNames::x), 2);
}

TEST(XmlNode, SelectsBareNamesAndPredicates)
{
    XmlNode root = Parse("<r><File path='t.png'><Plane name='a' x='1'/><Plane name='b' x='2'/></File>"
                         "<Plane name='top'/><plane name='lower'/></r>");
    struct Case {
        const char* xpath;
        HRESULT result;
        const char* name;
    };
    // A bare name matches only a direct child with that exact case. A missing node gives E_POINTER
    // and a malformed expression gives E_FAIL. Both failures leave out holding its earlier node.
    const Case cases[] = {
        {"File", S_OK, nullptr},
        {"Plane", S_OK, "top"},
        {"plane", S_OK, "lower"},
        {"File/Plane[@name='b']", S_OK, "b"},
        {"Plane[@name='top']", S_OK, "top"},
        {"Plane[@name='none']", E_POINTER, "kept"},
        {"Missing", E_POINTER, "kept"},
        {"[[", E_FAIL, "kept"},
        {nullptr, E_POINTER, "kept"},
    };
    for (const Case& c : cases) {
        XmlNode out = Parse("<kept name='kept'/>");
        const char* what = c.xpath ? c.xpath : "(null)";
        EXPECT_EQ(root.SelectNode(c.xpath, out), c.result) << what;
        if (c.name) {
            EXPECT_EQ(out.GetAttr("name"), c.name) << what;
        }
    }
    XmlNode file;
    // Selection also works from an already selected node, with an AttrNames constant as the
    // expression.
    ASSERT_EQ(root.SelectNode(AttrNames::File, file), S_OK);
    XmlNode plane;
    ASSERT_EQ(file.SelectNode("Plane[@name='b']", plane), S_OK);
    EXPECT_EQ(plane.GetAttrInt("x"), 2);

    XmlNodeList list;
    EXPECT_EQ(list.Select(root, "File/Plane"), S_OK);
    EXPECT_EQ(list.Count(), 2);
    // *[@name] matches only direct children that carry a name attribute: the top and lower planes,
    // not File and not the two planes under it.
    EXPECT_EQ(list.Select(root, "*[@name]"), S_OK);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Select(root, "]]"), E_FAIL);
    EXPECT_EQ(list.Count(), 2) << "a failed selection keeps the held list";
    // An empty start node or a null expression gives E_POINTER.
    EXPECT_EQ(list.Select(XmlNode(), "Plane"), E_POINTER);
    EXPECT_EQ(list.Select(root, nullptr), E_POINTER);
}

TEST(XmlNodeList, ItemsAndChildren)
{
    XmlNodeList list;
    XmlNode out = Parse("<kept/>");
    EXPECT_EQ(list.Count(), 0);
    // An empty default list answers E_PENDING. A list filled from an element without children
    // answers E_POINTER further down.
    EXPECT_EQ(list.GetItem(0, out), E_PENDING);
    EXPECT_TRUE(list.Item(0).IsEmpty());

    // Runs that hold only blanks are dropped, so the indentation leaves no nodes. Five children
    // remain: comment, a, text, b and CDATA.
    XmlNode root = Parse("<r>\n  <!--c-->\n  <a/>\n  text  here \n  <b/>\n  <![CDATA[ cd ]]>\n</r>");
    ASSERT_EQ(list.ChildNodes(root), S_OK);
    ASSERT_EQ(list.Count(), 5);
    const char* names[] = {"#comment", "a", "#text", "b", "#cdata-section"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(NameOf(list.Item(i)), names[i]);
    // The text node's blanks are joined and trimmed, so "  text  here " reads as "text here". The
    // CDATA keeps its spaces.
    EXPECT_EQ(list.Item(2).GetText(), "text here");
    EXPECT_EQ(list.Item(4).GetText(), " cd ");
    // Indexes past the end and negative indexes both give E_POINTER and leave out unchanged.
    EXPECT_EQ(list.GetItem(5, out), E_POINTER);
    EXPECT_EQ(list.GetItem(-1, out), E_POINTER);
    EXPECT_EQ(NameOf(out), "kept");
    EXPECT_TRUE(list.Item(5).IsEmpty());
    EXPECT_EQ(list.GetItem(3, out), S_OK);
    EXPECT_EQ(NameOf(out), "b");

    XmlNode empty = Parse("<r/>");
    EXPECT_EQ(list.ChildNodes(empty), S_OK);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetItem(0, out), E_POINTER);
    EXPECT_EQ(list.ChildNodes(XmlNode()), E_POINTER);
}

TEST(XmlNode, TextCollapsesBlanksUnlessPreserved)
{
    XmlNode root = Parse("<r><m>  Hello \n\t  world  <b> !</b> </m>"
                         "<p xml:space='preserve'>  two  spaces </p><q xml:space='preserve'> </q></r>");
    XmlNode node;
    ASSERT_EQ(root.SelectNode("m", node), S_OK);
    // The element's text gathers its descendants' text, turns each run of spaces, tabs and line
    // breaks into one space, and trims the ends, so "  Hello \n\t  world  " plus " !" gives "Hello
    // world !".
    EXPECT_EQ(node.GetText(), "Hello world !");
    ASSERT_EQ(root.SelectNode("p", node), S_OK);
    EXPECT_EQ(node.GetText(), "  two  spaces ");
    XmlNodeList preserved;
    ASSERT_EQ(root.SelectNode("q", node), S_OK);
    ASSERT_EQ(preserved.ChildNodes(node), S_OK);
    EXPECT_EQ(preserved.Count(), 1) << "whitespace under xml:space='preserve' stays a node";
}

// A CDATA section's text is kept as written, line breaks and runs of spaces
// included, beside text nodes whose blanks are joined; a blank between the
// two is one space.
TEST(XmlNode, TextKeepsCdataAsWritten)
{
    // In the second row, "  one \n two " becomes "one two" with one space before the CDATA. The
    // CDATA's own trailing space and the space before "five" give two spaces. Empty CDATA and text
    // nodes made only of blanks add nothing.
    const struct {
        const char* what;
        const char* element;
        const char* text;
    } cases[] = {
        {"script code", "<Script>\n  <![CDATA[// the answer\nfunction f() {\n  return 'a   b'\n}\n]]>\n</Script>",
         "// the answer\nfunction f() {\n  return 'a   b'\n}\n"},
        {"between text nodes", "<m>  one \n two <![CDATA[\tthree\n  four ]]> five\n</m>",
         "one two \tthree\n  four  five"},
        {"text nodes' blanks at either end", "<m> \n<![CDATA[ x ]]>\n </m>", " x "},
        {"in a child element, after an empty one", "<m><![CDATA[]]>a  <b><![CDATA[ x  y]]></b></m>", "a  x  y"},
    };
    for (const auto& c : cases) {
        XmlNode node = Parse(c.element);
        EXPECT_EQ(node.GetText(), c.text) << c.what;
    }
}

// Three names map to fixed values, and any other text is cleared. It always returns true.
bool ExpandForTest(std::string& text)
{
    if (text == "=gold") {
        text = "120";
        return true;
    }
    if (text == "=half") {
        text = "2.5";
        return true;
    }
    if (text == "=hex") {
        text = "0x10";
        return true;
    }
    text.clear();
    return true;
}

TEST(VarXmlNode, ExpandsVariableValuesForGettersOnly)
{
    // The hook is set through a static, so it stays in effect for every VarXmlNode until it is
    // cleared at the end of the test.
    VarXmlNode::SetExpansion(ExpandForTest);
    XmlNode plain = Parse("<r g='=gold' h='=half' x='=hex' eq='=' u='=unknown' p='plain'>=gold<c/></r>");
    VarXmlNode node(plain);
    // A lone "=" and text without a leading "=" come back unexpanded. "=unknown" goes through the
    // hook and comes back empty but still present. Expanded text converts like written text, so
    // "0x10" gives 16 only through GetAttrHex.
    const AttrCase cases[] = {
        {"g", "120", 120, 120, 120.0f, true},
        {"h", "2.5", 2, 2, 2.5f, true},
        {"x", "0x10", 0, 16, 0.0f, true},
        {"eq", "=", 0, 0, 0.0f, true},
        {"u", "", 0, 0, 0.0f, true},
        {"p", "plain", 0, 0, 0.0f, true},
        {"missing", "", 0, 0, 0.0f, false},
    };
    for (const AttrCase& c : cases) {
        EXPECT_EQ(node.GetAttr(c.name), c.text) << c.name;
        EXPECT_EQ(node.GetAttrInt(c.name), c.asInt) << c.name;
        EXPECT_EQ(node.GetAttrHex(c.name), c.asHex) << c.name;
        EXPECT_EQ(node.GetAttrFloat(c.name), c.asFloat) << c.name;
        EXPECT_EQ(node.HasAttr(c.name), c.present) << c.name;
    }
    // Element text is not expanded, and the wrapped plain node still reads the raw value.
    EXPECT_EQ(node.GetText(), "=gold");
    EXPECT_EQ(plain.GetAttr("g"), "=gold");

    // Selections from an expanding node hand out plain nodes...
    XmlNodeList list;
    // "." selects the node itself, which shows what kind of node a selection hands out.
    ASSERT_EQ(list.Select(node, "."), S_OK);
    EXPECT_EQ(list.Item(0).GetAttr("g"), "=gold");
    // ...while an expanding out node stays expanding.
    VarXmlNode selected;
    ASSERT_EQ(plain.SelectNode(".", selected), S_OK);
    EXPECT_EQ(selected.GetAttr("g"), "120");

    // With no hook, the expanding node returns the raw text.
    VarXmlNode::SetExpansion(nullptr);
    EXPECT_EQ(node.GetAttr("g"), "=gold");
}

} // namespace
} // namespace vorn2

namespace vorn2 {
namespace {

TEST(XmlNode, ThreadsLoadAndReadOneDocumentTogether)
{
    tests::TempFolder folder;
    std::string rows = "<Item>";
    for (int i = 0; i < 50; ++i)
        rows += "<Wepon id='" + std::to_string(i) + "' atc='" + std::to_string(i * 2) + "'/>";
    folder.Write("Data/Item.xml", rows + "</Item>");
    SetGameFolder(folder.Path());

    XmlNode shared;
    // The document is loaded on another thread and joined before any reads start.
    std::thread loader([&] { shared.Load("data/item.xml"); });
    loader.join();
    ASSERT_FALSE(shared.IsEmpty());

    std::vector<int> wrong(4, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Each reader copies the root by value before shared is cleared, so from then on the
        // document is kept alive only by those copies.
        readers.emplace_back([&, t, root = shared] {
            for (int i = 0; i < 50; ++i) {
                std::string xpath = "Wepon[@id='" + std::to_string(i) + "']";
                XmlNode row;
                // A failed selection or a wrong atc value, which should be twice the id, counts
                // against this reader's own slot, and every slot must end at zero.
                if (FAILED(root.SelectNode(xpath.c_str(), row)) || row.GetAttrInt("atc") != i * 2)
                    ++wrong[static_cast<size_t>(t)];
            }
        });
    }
    shared = XmlNode();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    SetGameFolder(".");
}

} // namespace
} // namespace vorn2
