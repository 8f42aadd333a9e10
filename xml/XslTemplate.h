#pragma once

#include "base/Result.h"
#include "base/Value.h"
#include "xml/XmlNode.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn2 {

class CompiledStylesheet;

// Applies a compiled stylesheet with parameters to one element. Transforms
// may not write files, create folders or use the network: a stylesheet that
// tries fails as a whole.
class XslProcessor {
public:
    explicit XslProcessor(std::shared_ptr<CompiledStylesheet> stylesheet);
    ~XslProcessor();

    // A top-level parameter of the stylesheet (no namespace). Texts arrive
    // as strings exactly as given, numbers and flags as numbers; an empty
    // value takes back a parameter added before, so the stylesheet's default
    // applies. E_PENDING without a stylesheet.
    HRESULT AddParameter(const std::string& name, const Value& value);

    // The input element is copied into a document of its own, where it is
    // the root: stylesheets see it as "/*" and cannot reach its ancestors or
    // siblings. The output is read as XML text; its root element goes to
    // output, which stays empty when the output holds no element (S_OK).
    // E_PENDING without a stylesheet, E_POINTER without output or for an
    // empty input, E_FAIL when the transform fails.
    HRESULT Transform(const XmlNode& input, XmlNode* output);

private:
    std::shared_ptr<CompiledStylesheet> stylesheet;
    std::vector<std::pair<std::string, Value>> parameters;
};

// A compiled stylesheet, shared by the processors made from it.
class XslTemplate {
public:
    XslTemplate();
    virtual ~XslTemplate();

    // Compiles a copy of the stylesheet element (the element's own document,
    // often a cached one, is never changed). On failure the stylesheet held
    // so far stays; E_POINTER for an empty element, E_FAIL for one that is not
    // a stylesheet.
    HRESULT Create(const XmlNode& stylesheet);
    // A processor of the held stylesheet, or null when none is held.
    std::unique_ptr<XslProcessor> CreateProcessor() const;

private:
    std::shared_ptr<CompiledStylesheet> stylesheet;
};

} // namespace vorn2
