// Reading the Obj costs of the attack object table.

#include "effects/AttackObjTable.h"

#include "base/Result.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

bool AttackObjTable::Load(std::string_view path)
{
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    return ReadObjs(root);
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

float AttackObjTable::FindMp(const std::string& name) const
{
    const auto found = mpByName.find(name);
    return found == mpByName.end() ? 0.0f : found->second;
}

} // namespace vorn2
