#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/Geometry.h"
#include "base/NameRegistry.h"
#include "base/Result.h"
#include "graphics/Plane.h"

namespace vorn2 {

class GfxTexture;
class PictureSource;
class XmlNode;

struct SkillLevel {
    float pow = 0.0f;
    float range = 0.0f;
    int32_t count = 0;
};

struct SkillRecord {
    int32_t id = 0;
    int32_t effectId = 0;
    std::string name;
    std::string type;
    std::string str;
    std::string help;
    std::string act;
    std::string effect;
    TexRect icon;
    float shake = 0.0f;
    std::map<int32_t, SkillLevel> levels;

    // The parameters of exactly that level; zeros when it is not defined.
    SkillLevel GetLevel(int32_t level) const;
};

// The read-only table of skills with the pictures that frame their icons.
// Skill names and the effect names skills use share one registry of ids.
class SkillTable {
public:
    SkillTable();
    ~SkillTable();
    SkillTable(const SkillTable&) = delete;
    SkillTable& operator=(const SkillTable&) = delete;

    HRESULT Load(PictureSource& pictures);
    HRESULT LoadFile(PictureSource& pictures, std::string_view path);
    HRESULT ReadLevelPlanes(const XmlNode& root);
    HRESULT ReadBasePlanes(const XmlNode& root);
    HRESULT ReadSkills(const XmlNode& root);
    HRESULT ReadSkill(const XmlNode& node);

    // Null for an id the table lacks.
    const SkillRecord* Get(int32_t id) const;
    SkillLevel GetLevel(int32_t id, int32_t level) const;
    TexRect GetBasePlane(const std::string& name) const;
    TexRect GetLevelPlane(int32_t level) const;
    // (0, 0, w, h) of the first base plane in name order; zeros without one.
    Rect GetIconRect() const;

    // The registry of skill and effect names.
    NameRegistry& Names() { return names_; }
    const NameRegistry& Names() const { return names_; }
    const std::map<int32_t, SkillRecord>& Skills() const { return skills_; }

private:
    NameRegistry names_;
    std::map<int32_t, TexRect> levelPlanes_;
    std::map<std::string, TexRect> basePlanes_;
    std::map<int32_t, SkillRecord> skills_;
    std::shared_ptr<GfxTexture> texture_;
    std::map<std::string, TexRect> addTex_;
};

} // namespace vorn2
