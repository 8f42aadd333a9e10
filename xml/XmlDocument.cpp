#include "xml/XmlDocument.h"

#include "base/Text.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

namespace vorn2 {

namespace {

bool IsXmlBlank(xmlChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsBlankText(const xmlChar* text)
{
    for (; text && *text; ++text) {
        if (!IsXmlBlank(*text))
            return false;
    }
    return true;
}

// The xml:space setting of an element: 1 preserve, 0 default, -1 none.
int SpaceSetting(xmlNodePtr element)
{
    xmlChar* space = xmlGetNsProp(element, BAD_CAST "space", XML_XML_NAMESPACE);
    if (!space)
        return -1;
    int setting = xmlStrEqual(space, BAD_CAST "preserve") ? 1 : 0;
    xmlFree(space);
    return setting;
}

void DropBlankText(xmlNodePtr parent, bool preserve)
{
    xmlNodePtr child = parent->children;
    while (child) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && !preserve && IsBlankText(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            int setting = SpaceSetting(child);
            DropBlankText(child, setting < 0 ? preserve : setting == 1);
        }
        child = next;
    }
}

// Element names made only of ASCII name characters select the children of
// that name directly; this is what nearly every reader asks for.
bool IsPlainName(const char* xpath)
{
    auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!isStart(*xpath))
        return false;
    for (const char* c = xpath + 1; *c; ++c) {
        if (!isStart(*c) && !(*c >= '0' && *c <= '9') && *c != '-' && *c != '.')
            return false;
    }
    return true;
}

void IgnoreXPathError(void*, xmlErrorPtr) {}

// A parser error as one line: its message, with the depth limit said in this
// program's words, and the line of the document it stopped at.
std::string ReasonOf(const xmlError* error)
{
    if (!error || !error->message)
        return "not well-formed";
    // Some messages quote the document after a line break ("Comment not
    // terminated" and its first 50 characters): the reason stays on its line.
    TextJoiner message(false);
    message.AddText(error->message);
    std::string reason = message.Result();
    if (reason.rfind("Excessive depth in document", 0) == 0)
        reason = "elements nest more than " + std::to_string(MaxXmlNesting) + " deep";
    if (error->line > 0)
        reason += " (line " + std::to_string(error->line) + ")";
    return reason;
}

// Keeps the first error of a parse in the text the context points to: the
// parser goes on past it, and what it says later follows from the first.
void KeepFirstError(void* userData, xmlErrorPtr error)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = static_cast<std::string*>(context->_private);
    if (first && first->empty() && error && error->level >= XML_ERR_ERROR)
        *first = ReasonOf(error);
}

} // namespace

void TextJoiner::AddText(const char* text)
{
    if (preserveBlanks) {
        joined += text;
        return;
    }
    for (; *text; ++text) {
        if (IsXmlBlank(static_cast<xmlChar>(*text))) {
            pendingSpace = !joined.empty();
            continue;
        }
        if (pendingSpace)
            joined += ' ';
        pendingSpace = false;
        joined += *text;
    }
}

void TextJoiner::AddAsWritten(const char* text)
{
    if (!*text)
        return;
    if (pendingSpace)
        joined += ' ';
    pendingSpace = false;
    joined += text;
}

std::shared_ptr<XmlDocument> XmlDocument::Parse(std::string_view bytes, const char* encoding, std::string* refusal)
{
    // No XML_PARSE_NOENT, DTDLOAD or DTDATTR: external entities and DTDs stay
    // unread. No dictionary: threads may evaluate XPath on one document at once.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (refusal)
            *refusal = "larger than 2 GiB";
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        if (refusal)
            *refusal = "out of memory";
        return nullptr;
    }
    std::string firstError;
    context->_private = &firstError;
    context->sax->serror = KeepFirstError;
    xmlDocPtr document =
        xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
    if (!document && refusal)
        *refusal = firstError.empty() ? ReasonOf(xmlCtxtGetLastError(context)) : firstError;
    xmlFreeParserCtxt(context);
    if (!document)
        return nullptr;
    auto holder = std::make_shared<XmlDocument>(document);
    if (!holder->Root()) {
        if (refusal)
            *refusal = "no root element";
        return nullptr;
    }
    DropBlankText(reinterpret_cast<xmlNodePtr>(document), false);
    return holder;
}

HRESULT SelectXmlNodes(xmlNodePtr context, const char* xpath, bool firstOnly, std::vector<xmlNodePtr>& nodes)
{
    nodes.clear();
    if (IsPlainName(xpath)) {
        for (xmlNodePtr child = context->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && !child->ns && xmlStrEqual(child->name, BAD_CAST xpath)) {
                nodes.push_back(child);
                if (firstOnly)
                    break;
            }
        }
        return S_OK;
    }

    std::string expression;
    if (!Cp932ToUtf8(xpath, expression))
        return E_FAIL;
    xmlXPathContextPtr xpathContext = xmlXPathNewContext(context->doc);
    if (!xpathContext)
        return E_OUTOFMEMORY;
    xpathContext->node = context;
    xpathContext->error = IgnoreXPathError;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), xpathContext);
    HRESULT outcome = E_FAIL;
    if (result && result->type == XPATH_NODESET) {
        outcome = S_OK;
        xmlNodeSetPtr set = result->nodesetval;
        for (int i = 0; set && i < set->nodeNr; ++i) {
            // Namespace entries of a node set are not tree nodes.
            if (set->nodeTab[i]->type == XML_NAMESPACE_DECL)
                continue;
            nodes.push_back(set->nodeTab[i]);
            if (firstOnly)
                break;
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(xpathContext);
    return outcome;
}

} // namespace vorn2
