/*
 * Loads the skill table from an XML file and answers lookups on it. LoadFile reads the image named
 * by the File element into texture_, then the LevelPlane and BasePlane rectangles cut from that
 * texture, then an optional AddTex set of rectangles, and last the Skill elements. Each step
 * returns the first failure it meets. addTex_ is filled only for the span of ReadSkills and
 * emptied again, so its overrides are applied only while skills are read. Skill names and effect
 * names are interned in names_, whose ids key skills_. Lookups answer zeros or null for anything
 * missing.
 */
#include "data/SkillTable.h"

#include "data/PictureSource.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

// Copies the x, y, w and h attributes into a rectangle on the given texture. Every caller passes
// texture_, so the result refers to the image loaded by LoadFile.
TexRect ReadRect(const XmlNode& node, const std::shared_ptr<GfxTexture>& texture)
{
    TexRect rect;
    rect.x = node.GetAttrInt("x");
    rect.y = node.GetAttrInt("y");
    rect.w = node.GetAttrInt("w");
    rect.h = node.GetAttrInt("h");
    rect.texture = texture;
    return rect;
}

} // namespace

SkillLevel SkillRecord::GetLevel(int32_t level) const
{
    auto found = levels.find(level);
    // Only an exact level matches, with no interpolation: for levels {1, 3}, asking for 2 gives an
    // all-zero SkillLevel.
    return found == levels.end() ? SkillLevel() : found->second;
}

SkillTable::SkillTable() = default;
SkillTable::~SkillTable() = default;

HRESULT SkillTable::Load(PictureSource& pictures)
{
    return LoadFile(pictures, "Data/Skill.xml");
}

HRESULT SkillTable::LoadFile(PictureSource& pictures, std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNode file;
    result = root.SelectNode("File", file);
    if (FAILED(result))
        return result;
    // A failure here returns before any plane map or skill is cleared, so those stay as the
    // previous load left them.
    result = pictures.LoadImage(file.GetAttr("path"), texture_);
    if (FAILED(result))
        return result;
    result = ReadLevelPlanes(root);
    if (FAILED(result))
        return result;
    result = ReadBasePlanes(root);
    if (FAILED(result))
        return result;
    // AddTex is optional and the result of LoadRects is ignored. Without it, every icon comes from
    // the Skill element's own rectangle.
    addTex_.clear();
    XmlNode addTex;
    if (SUCCEEDED(root.SelectNode("AddTex", addTex)))
        pictures.LoadRects(addTex, addTex_);
    result = ReadSkills(root);
    // Emptied again so these per-file overrides do not carry into a later load.
    addTex_.clear();
    return FAILED(result) ? result : S_OK;
}

HRESULT SkillTable::ReadLevelPlanes(const XmlNode& root)
{
    // Cleared first so a reload drops levels the file no longer has. A repeated lev attribute
    // keeps the last element's rectangle.
    levelPlanes_.clear();
    XmlNodeList planes;
    HRESULT result = planes.Select(root, "LevelPlane");
    if (FAILED(result))
        return result;
    for (int i = 0; i < planes.Count(); ++i) {
        const XmlNode plane = planes.Item(i);
        levelPlanes_[plane.GetAttrInt("lev")] = ReadRect(plane, texture_);
    }
    return S_OK;
}

HRESULT SkillTable::ReadBasePlanes(const XmlNode& root)
{
    basePlanes_.clear();
    XmlNodeList planes;
    HRESULT result = planes.Select(root, "BasePlane");
    if (FAILED(result))
        return result;
    for (int i = 0; i < planes.Count(); ++i) {
        const XmlNode plane = planes.Item(i);
        basePlanes_[plane.GetAttr("name")] = ReadRect(plane, texture_);
    }
    return S_OK;
}

HRESULT SkillTable::ReadSkills(const XmlNode& root)
{
    skills_.clear();
    XmlNodeList skills;
    HRESULT result = skills.Select(root, "Skill");
    if (FAILED(result))
        return result;
    // ReadSkill's result is ignored: a nameless Skill, or one whose Level list cannot be selected,
    // is skipped and the rest still load.
    for (int i = 0; i < skills.Count(); ++i)
        ReadSkill(skills.Item(i));
    return S_OK;
}

HRESULT SkillTable::ReadSkill(const XmlNode& node)
{
    SkillRecord skill;
    skill.name = node.GetAttr("name");
    // Rejected before interning, so a nameless element takes no id.
    if (skill.name.empty())
        return E_FAIL;
    skill.id = names_.FindOrAdd(skill.name);
    skill.str = node.GetAttr("str");
    skill.type = node.GetAttr("type");
    skill.help = node.GetAttr("help");
    skill.act = node.GetAttr("act");
    skill.shake = node.GetAttrFloat("shake");
    skill.effect = node.GetAttr("effect");
    // The AddTex rectangle is used only when it carries a texture. Otherwise the icon is the
    // skill's own x, y, w and h on the main texture.
    auto found = addTex_.find(skill.name);
    if (found != addTex_.end() && found->second.texture)
        skill.icon = found->second;
    else
        skill.icon = ReadRect(node, texture_);
    // Without an effect attribute, the skill is its own effect and shares its id, so nothing new
    // is registered.
    if (skill.effect.empty()) {
        skill.effect = skill.name;
        skill.effectId = skill.id;
    } else {
        skill.effectId = names_.FindOrAdd(skill.effect);
    }
    XmlNodeList levels;
    HRESULT result = levels.Select(node, "Level");
    if (FAILED(result))
        return result;
    for (int i = 0; i < levels.Count(); ++i) {
        const XmlNode level = levels.Item(i);
        // Levels are keyed by lev; a repeated lev overwrites the earlier one.
        skill.levels[level.GetAttrInt("lev")] =
            SkillLevel{level.GetAttrFloat("pow"), level.GetAttrFloat("range"), level.GetAttrInt("count")};
    }
    // The id is taken before the move, because skill is left moved-from. The assignment replaces
    // any skill already stored under this id.
    const int32_t id = skill.id;
    skills_[id] = std::move(skill);
    return S_OK;
}

const SkillRecord* SkillTable::Get(int32_t id) const
{
    auto found = skills_.find(id);
    return found == skills_.end() ? nullptr : &found->second;
}

SkillLevel SkillTable::GetLevel(int32_t id, int32_t level) const
{
    const SkillRecord* skill = Get(id);
    return skill ? skill->GetLevel(level) : SkillLevel();
}

TexRect SkillTable::GetBasePlane(const std::string& name) const
{
    auto found = basePlanes_.find(name);
    return found == basePlanes_.end() ? TexRect() : found->second;
}

TexRect SkillTable::GetLevelPlane(int32_t level) const
{
    auto found = levelPlanes_.find(level);
    return found == levelPlanes_.end() ? TexRect() : found->second;
}

Rect SkillTable::GetIconRect() const
{
    Rect rect;
    // std::map orders by name, so this is the alphabetically first base plane.
    if (!basePlanes_.empty())
        rect.SetExtent(basePlanes_.begin()->second.w, basePlanes_.begin()->second.h);
    return rect;
}

} // namespace vorn2
