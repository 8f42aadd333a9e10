#pragma once

#include "base/Result.h"
#include "xml/XmlNode.h"

#include <memory>
#include <vector>

namespace vorn2 {

// The nodes of a selection or of a node's children, in document order. Like
// XmlNode it keeps its document alive.
class XmlNodeList {
public:
    // Every node the XPath expression (CP932) selects relative to context:
    // E_POINTER for a null expression or an empty context, E_FAIL for an
    // invalid expression (the held list is then unchanged).
    HRESULT Select(const XmlNode& context, const char* xpath);
    // All child nodes of node, of every kind (elements, text, comments).
    HRESULT ChildNodes(const XmlNode& node);

    // 0 while nothing is held.
    int Count() const { return static_cast<int>(nodes.size()); }
    // E_PENDING while nothing is held, E_POINTER for an index outside the list
    // (node unchanged).
    HRESULT GetItem(int index, XmlNode& node) const;
    // A plain node (never expanding variables); empty outside the list.
    XmlNode Item(int index) const;

private:
    std::shared_ptr<XmlDocument> document;
    std::vector<_xmlNode*> nodes;
    bool held = false;
};

} // namespace vorn2
