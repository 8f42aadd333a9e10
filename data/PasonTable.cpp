/*
 * Loads the pasons of every file listed in "Data/PasonFiles.xml"; each file's main and employ root
 * attributes apply to all of its Pason nodes. Records are keyed by the id the name table gives a
 * name, so a repeated name replaces the earlier record. As with jobs, the current default pason
 * supplies the growth and parameter bases and any missing help. Unknown ids are answered with the
 * default.
 */
#include "data/PasonTable.h"

#include "data/DataText.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

HRESULT PasonTable::Load()
{
    XmlNode root;
    HRESULT result = root.Load("Data/PasonFiles.xml");
    if (FAILED(result))
        return result;
    XmlNodeList files;
    result = files.Select(root, "File");
    if (FAILED(result))
        return result;
    for (int i = 0; i < files.Count(); ++i)
        LoadFile(files.Item(i).GetAttr("path"));
    return S_OK;
}

HRESULT PasonTable::LoadFile(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    const bool main = root.GetAttrInt("main") != 0;
    const bool employ = root.GetAttrInt("employ") != 0;
    XmlNodeList pasons;
    result = pasons.Select(root, "Pason");
    if (FAILED(result))
        return result;
    for (int i = 0; i < pasons.Count(); ++i)
        ReadPason(pasons.Item(i), main, employ);
    return S_OK;
}

HRESULT PasonTable::ReadPason(const XmlNode& node, bool main, bool employ)
{
    PasonRecord pason;
    pason.name = node.GetAttr("name");
    pason.str = node.GetAttr("str");
    pason.help = node.GetAttr("help");
    if (pason.name.empty())
        return E_FAIL;
    pason.main = main;
    ReadPercentStats(pason.grow, default_.grow, node, "Grow");
    ReadPercentStats(pason.param, default_.param, node, "Param");
    XmlNode ex;
    if (SUCCEEDED(node.SelectNode("Ex", ex))) {
        pason.job = ex.GetAttr("job");
        pason.tex = ex.GetAttr("tex");
        pason.news = ex.GetAttr("news");
        pason.equip = ex.GetAttr("equip");
        pason.emprate = ex.GetAttrFloat("emprate");
        pason.logic = ex.GetAttr("logic");
        pason.empeq = ReadIdTokens(ex.GetAttr("empeq"));
        pason.defwep = ReadIdTokens(ex.GetAttr("defwep"));
    }
    // A missing, zero, negative or non-number emprate becomes 1.
    if (!(pason.emprate > 0.0f))
        pason.emprate = 1.0f;
    ReadSkillList(pason.skills, node);
    // The default is also stored in pasons_ under its own id; pasons read before it take the
    // earlier default's values.
    if (pason.name == "default")
        default_ = pason;
    else if (pason.help.empty())
        pason.help = default_.help;
    const int id = names_.FindOrAdd(pason.name);
    pasons_[id] = std::move(pason);
    // An id once marked employable stays marked, even when a later file without employ reads the
    // same name.
    if (employ)
        employable_.insert(id);
    return S_OK;
}

const PasonRecord& PasonTable::Get(int id) const
{
    auto found = pasons_.find(id);
    return found == pasons_.end() ? default_ : found->second;
}

const PasonRecord& PasonTable::Find(std::string_view name) const
{
    // The lookup goes through the id, so a name whose id has no record answers default_.
    return Get(PasonId(name));
}

int PasonTable::PasonId(std::string_view name) const
{
    return names_.Find(std::string(name));
}

} // namespace vorn2
