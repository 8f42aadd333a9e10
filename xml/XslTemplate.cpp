/*
 * Compiles stylesheet elements with libxslt and applies them to single elements. Create compiles a
 * copy of the element into a CompiledStylesheet, which frees it; each processor shares that
 * object, so it lives until the last template or processor holding it is gone. A transform copies
 * its input into a document of its own and applies the process-wide security preferences. It then
 * passes the stored parameters and parses the serialized result back into a new XmlDocument.
 */
#include "xml/XslTemplate.h"

#include "base/StringHelpers.h"
#include "xml/XmlDocument.h"

#include <libxml/tree.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <charconv>
#include <cmath>
#include <mutex>

namespace vorn2 {

// Sole owner of one compiled stylesheet: copying is deleted so xsltFreeStylesheet runs once, when
// the last shared_ptr releases it.
class CompiledStylesheet {
public:
    explicit CompiledStylesheet(xsltStylesheetPtr style) : style(style) {}
    ~CompiledStylesheet() { xsltFreeStylesheet(style); }
    CompiledStylesheet(const CompiledStylesheet&) = delete;
    CompiledStylesheet& operator=(const CompiledStylesheet&) = delete;

    const xsltStylesheetPtr style;
};

namespace {

// Installed as the generic error handler so libxslt prints nothing; failures show only through
// return values and the transform state.
void IgnoreXsltError(void*, const char*, ...) {}

// Stylesheets come with the game data and from dropped event files: none may
// write files, create folders or reach the network, at compile time (imports)
// or while transforming.
xsltSecurityPrefsPtr TransformSecurity()
{
    // A function-local static, so the lambda runs once however many threads call this, and every
    // call returns the same preferences; InitXml runs before xsltInit.
    static xsltSecurityPrefsPtr security = [] {
        InitXml();
        xsltInit();
        xsltSetGenericErrorFunc(nullptr, IgnoreXsltError);
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        // The defaults also govern checks made outside a transform context, such as imports read
        // while compiling, which is why Create calls this first.
        xsltSetDefaultSecurityPrefs(prefs);
        return prefs;
    }();
    return security;
}

// A new document holding a deep copy of element as its root.
xmlDocPtr CopyIntoOwnDocument(xmlNodePtr element)
{
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    if (!document)
        return nullptr;
    xmlNodePtr copy = xmlDocCopyNode(element, document, 1);
    if (!copy) {
        xmlFreeDoc(document);
        return nullptr;
    }
    xmlDocSetRootElement(document, copy);
    return document;
}

// An XPath expression that evaluates to the number (XPath literals have no
// exponent, so the number is written out in full).
std::string NumberExpression(double number)
{
    if (std::isnan(number))
        return "number('NaN')";
    if (std::isinf(number))
        return number > 0 ? "1 div 0" : "-1 div 0";
    // Any finite double fits in fixed notation: the largest has 309 integer digits, the smallest
    // subnormals need under 330 characters. For example 1e21 becomes a 1 and 21 zeros, not
    // "1e+21".
    char digits[400];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed);
    if (error != std::errc())
        return "number('NaN')";
    return std::string(digits, end);
}

// Passes one parameter to the transform; false when the library refuses it.
bool PassParameter(xsltTransformContextPtr context, const std::string& name, const Value& value)
{
    std::string xmlName = ToXmlText(name);
    const xmlChar* nameBytes = BAD_CAST xmlName.c_str();
    switch (value.GetKind()) {
    case Value::Kind::Text:
        // Quoted: the text is never read as an XPath expression.
        return xsltQuoteOneUserParam(context, nameBytes, BAD_CAST ToXmlText(value.AsText()).c_str()) == 0;
    case Value::Kind::Int:
    case Value::Kind::Float:
    case Value::Kind::Double:
        // Int and Float are widened to double first, so 3 is passed as "3" and 2.5 as "2.5".
        return xsltEvalOneUserParam(context, nameBytes, BAD_CAST NumberExpression(value.AsDouble()).c_str()) == 0;
    case Value::Kind::Bool: {
        bool flag = false;
        value.ToBool(flag);
        return xsltEvalOneUserParam(context, nameBytes, BAD_CAST(flag ? "true()" : "false()")) == 0;
    }
    case Value::Kind::Empty:
    case Value::Kind::Pointer:
        break;
    }
    // AddParameter drops Empty values and refuses Pointer ones; false here stops the transform.
    return false;
}

// The output as the stylesheet's xsl:output writes it, read back as XML.
HRESULT ReadOutput(xmlDocPtr result, xsltStylesheetPtr style, XmlNode& output)
{
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, result, style) != 0)
        return E_FAIL;
    std::string bytes(reinterpret_cast<const char*>(text ? text : BAD_CAST ""), static_cast<size_t>(length));
    xmlFree(text);
    const xmlChar* encoding = nullptr;
    // Finds the effective xsl:output encoding through the import tree, so the bytes are parsed in
    // the encoding they were written in; null when none is declared.
    XSLT_GET_IMPORT_PTR(encoding, style, encoding)
    std::shared_ptr<XmlDocument> parsed = XmlDocument::Parse(bytes, reinterpret_cast<const char*>(encoding));
    // Cleared before attaching, so output that yields no parsed document leaves an empty node
    // while still returning S_OK.
    output = XmlNode();
    if (parsed)
        output.Attach(parsed, parsed->Root());
    return S_OK;
}

} // namespace

XslProcessor::XslProcessor(std::shared_ptr<CompiledStylesheet> stylesheet) : stylesheet(std::move(stylesheet)) {}

XslProcessor::~XslProcessor() = default;

HRESULT XslProcessor::AddParameter(const std::string& name, const Value& value)
{
    if (!stylesheet)
        return E_PENDING;
    if (value.GetKind() == Value::Kind::Pointer)
        return E_INVALIDARG;
    // One entry per name: a new value replaces the old one and moves to the end.
    std::erase_if(parameters, [&name](const auto& parameter) { return parameter.first == name; });
    if (!value.IsEmpty())
        parameters.emplace_back(name, value);
    return S_OK;
}

HRESULT XslProcessor::Transform(const XmlNode& input, XmlNode* output)
{
    if (!stylesheet)
        return E_PENDING;
    if (!output)
        return E_POINTER;
    xmlNodePtr element = RawXmlNode(input);
    if (!element)
        return E_POINTER;
    if (element->type != XML_ELEMENT_NODE)
        return E_INVALIDARG;
    xsltSecurityPrefsPtr security = TransformSecurity();
    xmlDocPtr document = CopyIntoOwnDocument(element);
    if (!document)
        return E_OUTOFMEMORY;
    HRESULT outcome = E_FAIL;
    xsltTransformContextPtr context = xsltNewTransformContext(stylesheet->style, document);
    // Creating the context and attaching the preferences must both succeed, or the result stays
    // E_FAIL.
    if (context && xsltSetCtxtSecurityPrefs(security, context) == 0) {
        bool passed = true;
        for (const auto& [name, value] : parameters)
            passed = passed && PassParameter(context, name, value);
        xmlDocPtr result =
            passed ? xsltApplyStylesheetUser(stylesheet->style, document, nullptr, nullptr, nullptr, context) : nullptr;
        // A refused write or any other error stops the whole transform.
        if (result && context->state == XSLT_STATE_OK)
            outcome = ReadOutput(result, stylesheet->style, *output);
        xmlFreeDoc(result);
    }
    if (context)
        xsltFreeTransformContext(context);
    xmlFreeDoc(document);
    return outcome;
}

XslTemplate::XslTemplate() = default;
XslTemplate::~XslTemplate() = default;

HRESULT XslTemplate::Create(const XmlNode& stylesheetElement)
{
    xmlNodePtr element = RawXmlNode(stylesheetElement);
    if (!element)
        return E_POINTER;
    if (element->type != XML_ELEMENT_NODE)
        return E_FAIL;
    TransformSecurity();
    // Compiling takes over and changes the document, so it gets a copy.
    xmlDocPtr copy = CopyIntoOwnDocument(element);
    if (!copy)
        return E_OUTOFMEMORY;
    // On success the stylesheet takes over the copy and frees it with itself; only after a failed
    // compile is it freed here.
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    if (!style) {
        xmlFreeDoc(copy);
        return E_FAIL;
    }
    // Processors made earlier keep their own reference to the stylesheet they were given.
    stylesheet = std::make_shared<CompiledStylesheet>(style);
    return S_OK;
}

std::unique_ptr<XslProcessor> XslTemplate::CreateProcessor() const
{
    if (!stylesheet)
        return nullptr;
    // Each processor starts with no parameters but shares the compiled stylesheet.
    return std::make_unique<XslProcessor>(stylesheet);
}

} // namespace vorn2
