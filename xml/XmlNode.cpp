#include "xml/XmlNode.h"

#include "base/Text.h"
#include "base/Value.h"
#include "platform/DiskFile.h"
#include "platform/DataPath.h"
#include "xml/XmlDocument.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace vorn2 {

namespace {

std::atomic<VariableExpansion> variableExpansion{nullptr};

// Prepares the library during static initialisation too, so that it is ready
// before any thread can exist.
const bool xmlReady = (InitXml(), true);

bool IsAscii(const char* text)
{
    for (; *text; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    }
    return true;
}

// Compares a document's attribute name (UTF-8, prefixed when qualified) with a
// name asked for in UTF-8.
bool AttributeNamed(const xmlAttr* attribute, const char* name)
{
    if (attribute->ns && attribute->ns->prefix) {
        size_t prefixLength = static_cast<size_t>(xmlStrlen(attribute->ns->prefix));
        return xmlStrncmp(attribute->ns->prefix, BAD_CAST name, static_cast<int>(prefixLength)) == 0 &&
               name[prefixLength] == ':' && xmlStrEqual(attribute->name, BAD_CAST(name + prefixLength + 1));
    }
    return xmlStrEqual(attribute->name, BAD_CAST name);
}

// The attribute of an element by CP932 name; null when absent or name is null.
xmlAttr* FindAttribute(const _xmlNode* node, const char* name)
{
    if (!node || !name || node->type != XML_ELEMENT_NODE)
        return nullptr;
    std::string converted;
    if (!IsAscii(name)) {
        if (!Cp932ToUtf8(name, converted))
            return nullptr;
        name = converted.c_str();
    }
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (AttributeNamed(attribute, name))
            return attribute;
    }
    return nullptr;
}

std::string AttributeValue(const xmlAttr* attribute)
{
    const xmlNode* child = attribute->children;
    std::string value;
    if (!child)
        return value;
    if (!child->next && child->type == XML_TEXT_NODE) {
        Utf8ToCp932(reinterpret_cast<const char*>(child->content), value);
        return value;
    }
    xmlChar* joined = xmlNodeListGetString(attribute->doc, child, 1);
    if (joined) {
        Utf8ToCp932(reinterpret_cast<const char*>(joined), value);
        xmlFree(joined);
    }
    return value;
}

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether the refusal of this file for this reason is new to this run. The
// caches try a refused file again at every request (each unit that uses a
// behaviour program, each placed object of a model), so a file mended during
// the run loads at the next one; the player hears of each refusal once. A
// file changed and refused for another reason is named again.
bool IsNewRefusal(const std::filesystem::path& file, const std::string& reason)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> said;
    std::lock_guard<std::mutex> guard(lock);
    return said.emplace(file.string(), reason).second;
}

// The text of a node that has no element below it: a CDATA section's as
// written; a text node's, an entity reference's (the entity's replacement
// text) and an attribute's with blanks joined by the rule of text nodes.
void AddPartText(xmlNodePtr part, TextJoiner& text)
{
    if (part->type == XML_CDATA_SECTION_NODE) {
        if (part->content)
            text.AddAsWritten(reinterpret_cast<const char*>(part->content));
        return;
    }
    xmlChar* content = xmlNodeGetContent(part);
    if (!content)
        return;
    text.AddText(reinterpret_cast<const char*>(content));
    xmlFree(content);
}

// The texts of the element's descendants in document order; comments and
// processing instructions have none. A walk, not a recursion: elements may
// nest as deep as the parser allows.
void AddDescendantTexts(xmlNodePtr element, TextJoiner& text)
{
    xmlNodePtr at = element->children;
    while (at) {
        if (at->type == XML_ELEMENT_NODE && at->children) {
            at = at->children;
            continue;
        }
        if (at->type == XML_TEXT_NODE || at->type == XML_CDATA_SECTION_NODE || at->type == XML_ENTITY_REF_NODE)
            AddPartText(at, text);
        while (!at->next) {
            at = at->parent;
            if (at == element)
                return;
        }
        at = at->next;
    }
}

void IgnoreLibraryMessage(void*, const char*, ...) {}
void IgnoreStructuredMessage(void*, xmlErrorPtr) {}

} // namespace

void InitXml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // The library counts nesting from 0: this is MaxXmlNesting elements.
        xmlParserMaxDepth = MaxXmlNesting - 1;
        // The data files declare Shift_JIS but are written in code page 932,
        // which adds the NEC and IBM characters and keeps "\" and "~" ASCII.
        xmlAddEncodingAlias("CP932", "Shift_JIS");
        // Failures come back as results naming nothing on the console; the
        // library's own messages would go to standard error on any thread.
        xmlSetGenericErrorFunc(nullptr, IgnoreLibraryMessage);
        xmlThrDefSetGenericErrorFunc(nullptr, IgnoreLibraryMessage);
        xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredMessage);
        xmlThrDefSetStructuredErrorFunc(nullptr, IgnoreStructuredMessage);
    });
}

XmlNode::XmlNode() = default;
XmlNode::XmlNode(const XmlNode& other) = default;
XmlNode& XmlNode::operator=(const XmlNode& other) = default;
XmlNode::~XmlNode() = default;

void XmlNode::Clear()
{
    node = nullptr;
    document.reset();
}

HRESULT XmlNode::TakeRoot(std::shared_ptr<XmlDocument> parsed)
{
    Clear();
    if (!parsed)
        return E_FAIL;
    node = parsed->Root();
    document = std::move(parsed);
    return S_OK;
}

HRESULT XmlNode::Load(std::string_view path)
{
    InitXml();
    std::filesystem::path resolved;
    std::vector<uint8_t> bytes;
    if (!ResolveDataPath(path, resolved) || FAILED(ReadRegularFile(resolved, bytes))) {
        Clear();
        return E_FAIL;
    }
    std::string refusal;
    std::shared_ptr<XmlDocument> parsed =
        XmlDocument::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr, &refusal);
    if (!parsed && IsNewRefusal(resolved, refusal))
        std::fprintf(stderr, "vorn2: %s: refused by the XML reader: %s\n", QuotedForLine(path).c_str(),
                     QuotedUtf8ForLine(refusal).c_str());
    return TakeRoot(std::move(parsed));
}

HRESULT XmlNode::LoadXml(std::string_view xmlText)
{
    InitXml();
    return TakeRoot(XmlDocument::Parse(xmlText, "UTF-8"));
}

HRESULT XmlNode::Attach(std::shared_ptr<XmlDocument> owner, _xmlNode* attached)
{
    if (!attached)
        return E_POINTER;
    document = std::move(owner);
    node = attached;
    return S_OK;
}

xmlNodePtr RawXmlNode(const XmlNode& handle)
{
    return handle.node;
}

HRESULT XmlNode::GetAttrRaw(const char* name, std::string& value) const
{
    if (!name)
        return E_POINTER;
    if (!node)
        return E_PENDING;
    const xmlAttr* attribute = FindAttribute(node, name);
    if (!attribute)
        return E_FAIL;
    value = AttributeValue(attribute);
    return S_OK;
}

std::string XmlNode::GetAttr(const char* name) const
{
    std::string value;
    if (FAILED(GetAttrRaw(name, value)))
        value.clear();
    return value;
}

int32_t XmlNode::GetAttrInt(const char* name) const
{
    std::string text;
    int32_t value = 0;
    if (SUCCEEDED(GetAttrRaw(name, text)))
        TextToInt32(text, value);
    return value;
}

int32_t XmlNode::GetAttrHex(const char* name) const
{
    std::string text;
    if (FAILED(GetAttrRaw(name, text)))
        return 0;
    if (text.size() <= 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return GetAttrInt(name);
    uint32_t value = 0;
    for (size_t i = 2; i < text.size() && HexDigit(text[i]) >= 0; ++i)
        value = value * 16 + static_cast<uint32_t>(HexDigit(text[i]));
    return static_cast<int32_t>(value);
}

float XmlNode::GetAttrFloat(const char* name) const
{
    std::string text;
    float value = 0.0f;
    if (SUCCEEDED(GetAttrRaw(name, text)))
        TextToFloat(text, value);
    return value;
}

bool XmlNode::HasAttr(const char* name) const
{
    return FindAttribute(node, name) != nullptr;
}

std::string XmlNode::GetText() const
{
    if (!node)
        return std::string();
    TextJoiner text(xmlNodeGetSpacePreserve(node) == 1);
    if (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE)
        AddDescendantTexts(node, text);
    else
        AddPartText(node, text);
    return Utf8ToCp932(text.Result());
}

HRESULT XmlNode::GetName(std::string& name) const
{
    if (!node)
        return E_PENDING;
    const char* fixed = nullptr;
    switch (node->type) {
    case XML_TEXT_NODE:
        fixed = "#text";
        break;
    case XML_CDATA_SECTION_NODE:
        fixed = "#cdata-section";
        break;
    case XML_COMMENT_NODE:
        fixed = "#comment";
        break;
    case XML_DOCUMENT_NODE:
        fixed = "#document";
        break;
    default:
        break;
    }
    if (fixed) {
        name = fixed;
        return S_OK;
    }
    std::string utf8 = reinterpret_cast<const char*>(node->name);
    if (node->ns && node->ns->prefix && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE))
        utf8 = reinterpret_cast<const char*>(node->ns->prefix) + (":" + utf8);
    name = Utf8ToCp932(utf8);
    return S_OK;
}

HRESULT XmlNode::SelectNode(const char* xpath, XmlNode& selected) const
{
    if (!node)
        return E_PENDING;
    if (!xpath)
        return E_POINTER;
    std::vector<xmlNodePtr> nodes;
    HRESULT result = SelectXmlNodes(node, xpath, true, nodes);
    if (FAILED(result))
        return result;
    if (nodes.empty())
        return E_POINTER;
    return selected.Attach(document, nodes.front());
}

HRESULT VarXmlNode::GetAttrRaw(const char* name, std::string& value) const
{
    HRESULT result = XmlNode::GetAttrRaw(name, value);
    if (SUCCEEDED(result) && value.size() > 1 && value[0] == '=') {
        if (VariableExpansion expansion = variableExpansion.load())
            expansion(value);
    }
    return result;
}

void VarXmlNode::SetExpansion(VariableExpansion expansion)
{
    variableExpansion.store(expansion);
}

} // namespace vorn2
