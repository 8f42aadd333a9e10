#pragma once

#include "base/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct _xmlNode;

namespace vorn2 {

class XmlDocument;

// Documents whose elements nest deeper than this are refused by the reader.
// It lies above every nesting limit of the readers of this program (500 for
// behaviour programs and event scripts), so those are met first.
constexpr int MaxXmlNesting = 1024;

// Prepares the XML library once: parser globals, the nesting limit and
// "Shift_JIS" read as code page 932. Call on the main thread before any
// loader thread starts; loading calls it too.
void InitXml();

// One node of a loaded document: the only way the program reads XML. Names,
// XPath expressions and the texts handed out are CP932; missing attributes
// read as the empty text, 0 or 0.0. A node keeps its whole document alive, so
// copies may outlive caches and travel to other threads (one thread uses one
// object at a time).
class XmlNode {
public:
    XmlNode();
    XmlNode(const XmlNode& other);
    XmlNode& operator=(const XmlNode& other);
    virtual ~XmlNode();

    void Assign(const XmlNode& other) { *this = other; }
    bool IsEmpty() const { return node == nullptr; }

    // Loads a data file (resolved with ResolveDataPath) and holds its root
    // element. E_FAIL for a missing, refused or malformed file, which leaves
    // the node empty; a file that the XML reader refuses is named on stderr
    // with the reader's reason, on one line, once a run.
    HRESULT Load(std::string_view path);
    // The same for a UTF-8 text; its encoding declaration is ignored.
    HRESULT LoadXml(std::string_view xmlText);

    // The attribute reader every getter goes through: E_POINTER for a null
    // name, E_PENDING for an empty node, E_FAIL when the attribute is absent.
    virtual HRESULT GetAttrRaw(const char* name, std::string& value) const;

    std::string GetAttr(const char* name) const;
    // Decimal texts round halves to even; "0x" is not understood here.
    int32_t GetAttrInt(const char* name) const;
    // "0x"/"0X" followed by hexadecimal digits (low 32 bits kept), otherwise
    // as GetAttrInt.
    int32_t GetAttrHex(const char* name) const;
    float GetAttrFloat(const char* name) const;
    // Presence, whatever the value; never expanded.
    bool HasAttr(const char* name) const;

    // The text of the node and its descendants: the blanks of text nodes
    // trimmed at either end and each run of them made one space (kept as
    // written under xml:space="preserve"); CDATA sections, such as a
    // Script's code, as written.
    std::string GetText() const;
    HRESULT GetName(std::string& name) const;

    // The first node the XPath expression selects relative to this one:
    // E_PENDING for an empty node, E_POINTER when nothing matches (node is
    // then unchanged), E_FAIL for an invalid expression.
    HRESULT SelectNode(const char* xpath, XmlNode& node) const;

    // Holds node of document; E_POINTER for a null node. For the XML layer.
    HRESULT Attach(std::shared_ptr<XmlDocument> document, _xmlNode* node);

private:
    friend class XmlNodeList;
    friend _xmlNode* RawXmlNode(const XmlNode& node);

    void Clear();
    HRESULT TakeRoot(std::shared_ptr<XmlDocument> parsed);

    std::shared_ptr<XmlDocument> document;
    _xmlNode* node = nullptr;
};

// Replaces a value "=name" by the text of the game variable name; installed
// by the game state.
using VariableExpansion = bool (*)(std::string& text);

// A node whose attribute values beginning with "=" and longer than that are
// replaced through the installed expansion before any getter converts them;
// HasAttr, GetText and GetName see the document as written.
class VarXmlNode : public XmlNode {
public:
    VarXmlNode() = default;
    explicit VarXmlNode(const XmlNode& node) : XmlNode(node) {}

    HRESULT GetAttrRaw(const char* name, std::string& value) const override;

    static void SetExpansion(VariableExpansion expansion);
};

} // namespace vorn2
