// Parsing and resolving Ex definitions, and the registry entries of their kinds.

#include "effects/AttackDefs.h"

#include "base/Result.h"
#include "effects/Effect.h"
#include "effects/EffectField.h"
#include "effects/EffectManager.h"
#include "xml/XmlNode.h"

#include <string_view>

namespace vorn2 {

// Parsing starts at nesting 0.
bool AttackDef::Parse(const XmlNode& node) { return ParseAt(node, 0); }

bool AttackDef::ParseAt(const XmlNode& node, int nesting)
{
    name = node.GetAttr("name");
    if (name.empty())
        return false;
    kindWord = node.GetAttr("type");
    modelName = node.GetAttr("poly");
    soundName = node.GetAttr("wave");
    pieceCount = node.GetAttrInt("count");
    // The speed attribute is per second. For example, 450 × 0.02 = 9 a step. A missing, zero,
    // negative or NaN speed fails the test and becomes 9.
    speed = node.GetAttrFloat("speed") * SpeedPerStep;
    if (!(speed > 0.0f))
        speed = DefaultSpeed;
    // Only an absent range takes the default of 8; an explicit 0 stays 0.
    hitRange = node.HasAttr("range") ? node.GetAttrFloat("range") : DefaultHitRange;
    mpBase = node.GetAttrFloat("mp");
    mag = node.GetAttrInt("mag") != 0;
    // Without failhit, the flag follows mag.
    failHit = node.HasAttr("failhit") ? node.GetAttrInt("failhit") != 0 : mag;
    knock = node.GetAttrFloat("knock");
    shake = node.GetAttrFloat("shake");
    exText = node.GetAttr("ex");

    XmlNode child;
    if (FAILED(node.SelectNode("Ex", child)))
        return true;
    // Definitions at nestings 0 to 15 are read. A child of nesting 15 would reach 16, so it is
    // dropped and chainCut is set.
    if (nesting + 1 >= MaxNesting) {
        chainCut = true;
        return true;
    }
    const RefPtr<AttackDef> followUp(new AttackDef);
    // A follow-up with no name, or with its parent's own name, is discarded. The parent still
    // parses as true.
    if (followUp->ParseAt(child, nesting + 1) && followUp->name != name)
        next = followUp;
    return true;
}

bool AttackDef::Resolve(EffectField& field)
{
    if (resolved)
        return true;
    // The chain is resolved once: resolved is set only after the follow-ups have been resolved
    // too.
    modelId = modelName.empty() ? 0 : field.ModelId(modelName);
    soundId = soundName.empty() ? -1 : field.SoundId(soundName);
    if (next)
        next->Resolve(field);
    resolved = true;
    return true;
}

AttackKind::AttackKind(MakeAttack make, const RefPtr<AttackDef>& def) : EffectFactory(def->name), make(make)
{
    // Attaching in the constructor gives the entry its cost at once.
    Attach(def);
}

bool AttackKind::Attach(const RefPtr<AttackDef>& definition)
{
    if (!definition)
        return false;
    def = definition;
    // The cost is the definition's mp, with DefaultLevelCostRate for each level.
    SetCost(def->mpBase, DefaultLevelCostRate);
    return true;
}

bool AttackKind::Prepare(EffectField& field) const
{
    if (!def)
        return false;
    return def->Resolve(field);
}

RefPtr<Effect> AttackKind::Create(EffectManager& manager) const
{
    if (!Prepare(manager.Field()))
        return nullptr;
    // make constructs the object of this kind and runs its Setup over the definition.
    RefPtr<Effect> attack = make(manager, *def);
    attack->SetNames(Name(), Name());
    return attack;
}

std::unique_ptr<AttackKind> CreateAttackKind(const RefPtr<AttackDef>& def)
{
    if (!def)
        return nullptr;
    // The first word equal to the type wins, in table order. An unmatched or empty type returns
    // null.
    for (const AttackKindWord& kind : AttackKindWords())
        if (def->kindWord == std::string_view(kind.word))
            return std::make_unique<AttackKind>(kind.make, def);
    return nullptr;
}

} // namespace vorn2
