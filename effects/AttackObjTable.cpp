// Reading the Obj costs and Ex definitions of the attack object table.

#include "effects/AttackObjTable.h"

#include "base/Result.h"
#include "base/Text.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <cstdio>
#include <string>

namespace vorn2 {

// ReadObjs fails when the root has no Obj element or the selection fails, and then Load returns
// false without reading any Ex; the Ex elements are counted only to report them.
bool AttackObjTable::Load(std::string_view path)
{
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    if (!ReadObjs(root)) {
        // Such files are read this way on purpose; the modder is told.
        XmlNodeList exs;
        if (SUCCEEDED(exs.Select(root, "Ex")) && exs.Count() > 0)
            std::fprintf(stderr, "vorn2: %s has no Obj element; its %d Ex definitions are not read\n",
                         QuotedForLine(path).c_str(), exs.Count());
        return false;
    }
    // Nothing is cleared before reading, so costs and definitions from an earlier Load stay and
    // the new ones are added to them.
    ReadDefs(root, path);
    return true;
}

bool AttackObjTable::ReadObjs(const XmlNode& root)
{
    XmlNodeList objs;
    if (FAILED(objs.Select(root, "Obj")) || objs.Count() == 0)
        return false;
    for (int i = 0; i < objs.Count(); ++i) {
        const XmlNode obj = objs.Item(i);
        std::string name = obj.GetAttr("name");
        if (!name.empty())
            mpByName[std::move(name)] = obj.GetAttrFloat("mp");
    }
    return true;
}

void AttackObjTable::ReadDefs(const XmlNode& root, std::string_view path)
{
    XmlNodeList exs;
    if (FAILED(exs.Select(root, "Ex")) || exs.Count() == 0)
        return;
    // The reservation is added to the current size because defs from earlier loads are kept and
    // appended to.
    defs.reserve(defs.size() + static_cast<size_t>(exs.Count()));
    for (int i = 0; i < exs.Count(); ++i) {
        const RefPtr<AttackDef> def(new AttackDef);
        // An Ex that fails to parse is dropped without a message.
        if (!def->Parse(exs.Item(i)))
            continue;
        // Each link down the Next chain whose ChainCut is set prints its own warning, and every
        // warning names the top definition.
        for (const AttackDef* link = def.Get(); link; link = link->Next())
            if (link->ChainCut())
                std::fprintf(stderr, "vorn2: %s: Ex \"%s\" nests more than %d deep; the deeper ones are not read\n",
                             QuotedForLine(path).c_str(), QuotedForLine(def->name).c_str(),
                             AttackDef::MaxNesting);
        defs.push_back(def);
    }
}

float AttackObjTable::FindMp(const std::string& name) const
{
    const auto found = mpByName.find(name);
    // An unknown name yields 0, the same as an Obj whose mp is 0.
    return found == mpByName.end() ? 0.0f : found->second;
}

} // namespace vorn2
