/*
 * Loads the jobs of "Data/Job.xml" into a map keyed by name. Each job starts its growth from the
 * current default job and takes the default's equip type when it has none, so the default only
 * shapes the jobs read after it. Find answers the default for names the table lacks.
 */
#include "data/JobTable.h"

#include <algorithm>
#include <string>

#include "data/DataText.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {


} // namespace

int32_t ParseBattleType(std::string_view text)
{
    // Empty and unknown texts both give Normal.
    if (text.empty())
        return Normal;
    if (text == "nobat")
        return NoBat;
    if (text == "nomove")
        return NoMove;
    if (text == "block")
        return Block;
    if (text == "raging")
        return Raging;
    if (text == "escape")
        return Escape;
    return Normal;
}

bool ReadFloatIfPresent(float& out, const XmlNode& node, const char* name)
{
    if (!node.HasAttr(name))
        return false;
    out = node.GetAttrFloat(name);
    return true;
}

bool ReadSkillEntry(std::vector<SkillEntry>& list, const XmlNode& node)
{
    SkillEntry entry;
    SetFixedName(entry.name, node.GetAttr("name"), SkillNameLength);
    // A skill whose stored name is empty is not added.
    if (entry.name[0] == '\0')
        return false;
    // A lev below 1, or a missing one, becomes 1.
    entry.lev = std::max(node.GetAttrInt("lev"), 1);
    list.push_back(entry);
    return true;
}

bool ReadSkillList(std::vector<SkillEntry>& list, const XmlNode& node)
{
    XmlNodeList skills;
    // A failed select or no Skill child answers false and leaves the list untouched.
    if (FAILED(skills.Select(node, "Skill")) || skills.Count() == 0)
        return false;
    list.reserve(list.size() + static_cast<size_t>(skills.Count()));
    for (int i = 0; i < skills.Count(); ++i)
        ReadSkillEntry(list, skills.Item(i));
    return true;
}

void ReadPercentStats(float (&out)[StatCount], const float (&base)[StatCount], const XmlNode& parent,
    const char* childName)
{
    std::copy(std::begin(base), std::end(base), out);
    XmlNode child;
    if (FAILED(parent.SelectNode(childName, child)))
        return;
    // The attributes are in percent, so the base is scaled to percent first; an absent attribute
    // then round-trips, with float rounding: 0.05 gives 5, then 0.05 again, and an attribute of 30
    // gives 0.3.
    for (float& value : out)
        value *= 100.0f;
    for (int i = 0; i < StatCount; ++i)
        ReadFloatIfPresent(out[i], child, StatNames[i]);
    for (float& value : out)
        value *= 0.01f;
}

HRESULT JobTable::Load()
{
    return LoadFile("Data/Job.xml");
}

HRESULT JobTable::LoadFile(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList jobs;
    // A file without a usable Job selection fails the whole load.
    result = jobs.Select(root, "Job");
    if (FAILED(result))
        return result;
    for (int i = 0; i < jobs.Count(); ++i)
        ReadJob(jobs.Item(i));
    return S_OK;
}

HRESULT JobTable::ReadJob(const XmlNode& node)
{
    JobRecord job;
    job.name = node.GetAttr("name");
    job.str = node.GetAttr("str");
    job.help = node.GetAttr("help");
    if (job.name.empty())
        return E_FAIL;
    ReadPercentStats(job.grow, default_.grow, node, "Grow");
    XmlNode battle;
    if (SUCCEEDED(node.SelectNode("Battle", battle))) {
        job.battle = ParseBattleType(battle.GetAttr("type"));
        job.tex = battle.GetAttr("tex");
        job.mov = battle.GetAttr("mov");
        job.weprnd = battle.GetAttrInt("weprnd");
    }
    XmlNode ex;
    if (SUCCEEDED(node.SelectNode("Ex", ex))) {
        job.equip = ex.GetAttr("type");
        job.next = ex.GetAttr("next");
        job.logic = ex.GetAttr("logic");
        job.defwep = ReadIdTokens(ex.GetAttr("defwep"));
    }
    ReadSkillList(job.skills, node);
    // default_ is a copy taken before the move below; a second "default" replaces it, and jobs
    // read earlier keep the values they already took.
    if (job.name == "default")
        default_ = job;
    else if (job.equip.empty())
        job.equip = default_.equip;
    // A repeated name replaces the earlier job.
    jobs_[job.name] = std::move(job);
    return S_OK;
}

const JobRecord& JobTable::Find(std::string_view name) const
{
    // The transparent comparator lets a string_view be looked up without building a string.
    auto found = jobs_.find(name);
    return found == jobs_.end() ? default_ : found->second;
}

} // namespace vorn2
