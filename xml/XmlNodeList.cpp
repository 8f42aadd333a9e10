/*
 * Fills a list of raw libxml node pointers, from an XPath selection or from a node's child chain,
 * and hands them out as XmlNodes. Each fill also copies the source node's document pointer, so the
 * raw pointers stay valid while the list lives. It sets held, which GetItem checks.
 */
#include "xml/XmlNodeList.h"

#include "xml/XmlDocument.h"

namespace vorn2 {

HRESULT XmlNodeList::Select(const XmlNode& context, const char* xpath)
{
    if (!xpath || context.IsEmpty())
        return E_POINTER;
    std::vector<xmlNodePtr> selected;
    HRESULT result = SelectXmlNodes(context.node, xpath, false, selected);
    if (FAILED(result))
        return result;
    document = context.document;
    nodes = std::move(selected);
    held = true;
    return S_OK;
}

HRESULT XmlNodeList::ChildNodes(const XmlNode& node)
{
    if (node.IsEmpty())
        return E_POINTER;
    std::vector<xmlNodePtr> children;
    // Follows the children/next chain directly, with no XPath, so no node kind is filtered out.
    for (xmlNodePtr child = node.node->children; child; child = child->next)
        children.push_back(child);
    document = node.document;
    nodes = std::move(children);
    held = true;
    return S_OK;
}

HRESULT XmlNodeList::GetItem(int index, XmlNode& node) const
{
    if (!held)
        return E_PENDING;
    if (index < 0 || index >= Count())
        return E_POINTER;
    return node.Attach(document, nodes[static_cast<size_t>(index)]);
}

XmlNode XmlNodeList::Item(int index) const
{
    XmlNode node;
    if (index >= 0 && index < Count())
        node.Attach(document, nodes[static_cast<size_t>(index)]);
    return node;
}

} // namespace vorn2
