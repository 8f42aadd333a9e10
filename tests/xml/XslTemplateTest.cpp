/*
 * Checks the XSL path: XslTemplate::Create compiles a stylesheet node, and CreateProcessor yields
 * an XslProcessor. Parameters are added to the processor, and Transform turns an input node into
 * an output node. The helpers wrap a body in a stylesheet element and compile it in one step. The
 * cases cover how parameter values reach the stylesheet and which document the input element sees.
 * They also cover empty and re-encoded output, transforms that must fail without touching the
 * output, and failed compiles that keep the last good stylesheet.
 */
#include "xml/XslTemplate.h"

#include "base/Text.h"
#include "tests/support/TempFolder.h"
#include "xml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorn2 {
namespace {

XmlNode Parse(const std::string& text)
{
    XmlNode node;
    EXPECT_EQ(node.LoadXml(text), S_OK) << text;
    return node;
}

// Version 1.0 is the default. 1.1 is passed where xsl:document is used.
std::string Stylesheet(const std::string& body, const std::string& version = "1.0")
{
    return "<xsl:stylesheet version='" + version + "' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" + body +
           "</xsl:stylesheet>";
}

// The processor is used after compiled is destroyed, so it must carry what it needs from the
// compiled stylesheet.
std::unique_ptr<XslProcessor> Processor(const std::string& stylesheet)
{
    XslTemplate compiled;
    EXPECT_EQ(compiled.Create(Parse(stylesheet)), S_OK);
    return compiled.CreateProcessor();
}

TEST(XslProcessor, ParametersArriveAsTextsOrNumbers)
{
    struct Case {
        const char* name;
        Value value;
        const char* text;   // string($p)
        const char* number; // string($p + 1)
    };
    // Text values arrive as strings whatever they hold, so $p + 1 is NaN for them, and text that
    // looks like an expression stays text. Numbers and bool arrive as numbers, with true adding up
    // to 2. An empty Value removes the earlier value, so the select default applies.
    const Case cases[] = {
        {"quotes", Value("it's \"quoted\""), "it's \"quoted\"", "NaN"},
        {"markup", Value("a & <b> ]]>"), "a & <b> ]]>", "NaN"},
        {"expression text stays text", Value("1+1"), "1+1", "NaN"},
        {"injection", Value("') or ('"), "') or ('", "NaN"},
        {"cp932", Value(Utf8ToCp932("日本語①")), "日本語①", "NaN"},
        {"empty text", Value(""), "", "NaN"},
        {"int", Value(int32_t(-7)), "-7", "-6"},
        {"float", Value(2.5f), "2.5", "3.5"},
        {"large double", Value(1e20), "1e+20", "1e+20"}, // the library writes large numbers so
        {"bool", Value(true), "true", "2"},
        {"empty value keeps the default", Value(), "default", "NaN"},
    };
    for (const Case& c : cases) {
        auto processor = Processor(Stylesheet("<xsl:param name='p' select=\"'default'\"/>"
                                              "<xsl:template match='/'><out text='{$p}' number='{$p + 1}'/></xsl:template>"));
        ASSERT_TRUE(processor);
        // A value added before is replaced (or taken back by the empty value).
        ASSERT_EQ(processor->AddParameter("p", Value("earlier")), S_OK);
        ASSERT_EQ(processor->AddParameter("p", c.value), S_OK) << c.name;
        XmlNode output;
        ASSERT_EQ(processor->Transform(Parse("<CallTrans/>"), &output), S_OK) << c.name;
        // Output attribute text is in code page 932, so it is converted before being compared with
        // the UTF-8 expectations.
        EXPECT_EQ(Cp932ToUtf8(output.GetAttr("text")), c.text) << c.name;
        EXPECT_EQ(output.GetAttr("number"), c.number) << c.name;
    }
}

TEST(XslProcessor, TheInputElementIsTheRootOfItsOwnDocument)
{
    XmlNode document = Parse("<List><Before/><CallTrans a='1'><Data x='2'/></CallTrans><After/></List>");
    XmlNode input;
    ASSERT_EQ(document.SelectNode("CallTrans", input), S_OK);
    auto processor = Processor(Stylesheet("<xsl:template match='/'>"
                                          "<Event root='{name(/*)}' a='{/*/@a}' x='{/*/Data/@x}'"
                                          " up='{count(/*/../*)}' siblings='{count(/*/preceding-sibling::*)}'/>"
                                          "</xsl:template>"));
    XmlNode output;
    ASSERT_EQ(processor->Transform(input, &output), S_OK);
    std::string name;
    output.GetName(name);
    EXPECT_EQ(name, "Event");
    EXPECT_EQ(output.GetAttr("root"), "CallTrans");
    EXPECT_EQ(output.GetAttr("a"), "1");
    EXPECT_EQ(output.GetAttr("x"), "2");
    EXPECT_EQ(output.GetAttr("up"), "1");
    EXPECT_EQ(output.GetAttr("siblings"), "0");
}

TEST(XslProcessor, OutputWithoutElementIsAnEmptyResult)
{
    // One body writes only text, and the other writes nothing at all.
    for (const char* body : {"<xsl:output method='text'/><xsl:template match='/'>just text</xsl:template>",
                             "<xsl:template match='/'/>"}) {
        auto processor = Processor(Stylesheet(body));
        XmlNode output = Parse("<old/>");
        EXPECT_EQ(processor->Transform(Parse("<in/>"), &output), S_OK) << body;
        // The earlier old node is replaced by an empty result, not kept.
        EXPECT_TRUE(output.IsEmpty()) << body;
    }
}

TEST(XslProcessor, OutputInAnotherEncodingReadsBack)
{
    auto processor = Processor(Stylesheet("<xsl:output encoding='Shift_JIS'/>"
                                          "<xsl:template match='/'><Msg str='{/*/@s}'/></xsl:template>"));
    XmlNode output;
    std::string text = Utf8ToCp932("お金が足りません");
    ASSERT_EQ(processor->Transform(Parse("<in s='お金が足りません'/>"), &output), S_OK);
    // Output declared as Shift_JIS reads back as the same text the input held, given here in code
    // page 932 bytes.
    EXPECT_EQ(output.GetAttr("str"), text);
}

TEST(XslProcessor, WritesAndFailuresFailTheTransform)
{
    tests::TempFolder folder;
    std::string target = (folder.Path() / "sub" / "written.xml").string();
    std::string direct = (folder.Path() / "written.xml").string();
    // Writing a file straight into the folder, writing into a new subfolder, reading a document
    // from a network address, a terminating message and endless recursion must all fail.
    const std::string bodies[] = {
        Stylesheet("<xsl:template match='/'><xsl:document href='" + direct + "'><x/></xsl:document><out/></xsl:template>",
                   "1.1"),
        Stylesheet("<xsl:template match='/'><xsl:document href='" + target + "'><x/></xsl:document><out/></xsl:template>",
                   "1.1"),
        Stylesheet("<xsl:template match='/'><out v='{document(\"http://127.0.0.1:9/x.xml\")}'/></xsl:template>"),
        Stylesheet("<xsl:template match='/'><xsl:message terminate='yes'>stop</xsl:message></xsl:template>"),
        Stylesheet("<xsl:template name='loop'><xsl:call-template name='loop'/></xsl:template>"
                   "<xsl:template match='/'><xsl:call-template name='loop'/></xsl:template>"),
    };
    for (const std::string& body : bodies) {
        auto processor = Processor(body);
        ASSERT_TRUE(processor) << body;
        XmlNode output = Parse("<old/>");
        // Each failing transform leaves the output node holding old.
        EXPECT_EQ(processor->Transform(Parse("<in/>"), &output), E_FAIL) << body;
        std::string name;
        output.GetName(name);
        EXPECT_EQ(name, "old") << body;
    }
    // Neither the file nor the subfolder may exist afterwards.
    EXPECT_FALSE(std::filesystem::exists(direct));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "sub"));
}

TEST(XslTemplate, CompilingLeavesTheSourceDocumentAlone)
{
    XmlNode source = Parse(Stylesheet("<!-- note --><xsl:template match='/'><out/></xsl:template>  "
                                      "<xsl:template match='x'> <!-- inner --> <y/></xsl:template>"));
    XmlNodeList before;
    ASSERT_EQ(before.ChildNodes(source), S_OK);
    XslTemplate compiled;
    ASSERT_EQ(compiled.Create(source), S_OK);
    XmlNodeList after;
    ASSERT_EQ(after.ChildNodes(source), S_OK);
    // The child count and the comment inside the second template both stay, so compiling neither
    // strips nor reorders the source.
    EXPECT_EQ(after.Count(), before.Count());
    XmlNode inner;
    EXPECT_EQ(source.SelectNode("*[2]/comment()", inner), S_OK);
}

TEST(XslTemplate, FailuresKeepTheStylesheetHeldSoFar)
{
    XslTemplate compiled;
    // Until a compile succeeds, CreateProcessor gives no processor, and failed compiles do not
    // change that.
    EXPECT_FALSE(compiled.CreateProcessor());
    EXPECT_EQ(compiled.Create(XmlNode()), E_POINTER);
    EXPECT_EQ(compiled.Create(Parse("<NotAStylesheet/>")), E_FAIL);
    EXPECT_EQ(compiled.Create(Parse(Stylesheet("<xsl:template match='/'><xsl:value-of select='(('/></xsl:template>"))), E_FAIL);
    EXPECT_FALSE(compiled.CreateProcessor());

    ASSERT_EQ(compiled.Create(Parse(Stylesheet("<xsl:template match='/'><first/></xsl:template>"))), S_OK);
    // A failed compile after a good one keeps the good stylesheet, which still writes first.
    EXPECT_EQ(compiled.Create(Parse("<NotAStylesheet/>")), E_FAIL);
    auto processor = compiled.CreateProcessor();
    ASSERT_TRUE(processor);
    XmlNode output;
    ASSERT_EQ(processor->Transform(Parse("<in/>"), &output), S_OK);
    std::string name;
    output.GetName(name);
    EXPECT_EQ(name, "first");

    EXPECT_EQ(processor->Transform(Parse("<in/>"), nullptr), E_POINTER);
    EXPECT_EQ(processor->Transform(XmlNode(), &output), E_POINTER);

    // A processor built without a stylesheet answers E_PENDING to every call.
    XslProcessor empty(nullptr);
    EXPECT_EQ(empty.AddParameter("p", Value(1)), E_PENDING);
    EXPECT_EQ(empty.Transform(Parse("<in/>"), &output), E_PENDING);
}

} // namespace
} // namespace vorn2
