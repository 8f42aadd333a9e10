#pragma once

#include "base/Result.h"
#include "xml/XmlNode.h"

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

// Owns one parsed document; every node handle of it shares this holder, so the
// document lives as long as any handle does, on whatever thread that ends.
class XmlDocument {
public:
    explicit XmlDocument(xmlDocPtr document) : document(document) {}
    ~XmlDocument() { xmlFreeDoc(document); }
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses without network access, DTD loading or entity substitution, and
    // drops whitespace-only text nodes outside xml:space="preserve". A null
    // encoding follows the document's declaration. Null when it does not
    // parse; refusal then holds the reader's reason and the line it stopped at.
    static std::shared_ptr<XmlDocument> Parse(std::string_view bytes, const char* encoding,
                                              std::string* refusal = nullptr);

    xmlNodePtr Root() const { return xmlDocGetRootElement(document); }

private:
    xmlDocPtr document;
};

// The nodes an XPath expression (CP932) selects relative to context, in
// document order; E_FAIL when the expression is not a valid node selection.
HRESULT SelectXmlNodes(xmlNodePtr context, const char* xpath, bool firstOnly, std::vector<xmlNodePtr>& nodes);

// Joins the texts of a node's parts (UTF-8) into its text. The blanks (space,
// tab, line breaks) of text nodes are dropped at either end of the whole and
// each run of them inside made one space, unless they are preserved
// (xml:space="preserve"); a CDATA section's text is kept as written.
class TextJoiner {
public:
    explicit TextJoiner(bool preserveBlanks) : preserveBlanks(preserveBlanks) {}

    void AddText(const char* text);
    void AddAsWritten(const char* text);
    const std::string& Result() const { return joined; }

private:
    bool preserveBlanks;
    // Blanks of a text node met since the last character kept: one space
    // before the next, none at the end.
    bool pendingSpace = false;
    std::string joined;
};

// The library node a handle holds (null for an empty one); the handle keeps
// its document alive.
xmlNodePtr RawXmlNode(const XmlNode& node);

} // namespace vorn2
