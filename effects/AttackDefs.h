#pragma once

// The attacks defined by data: one Ex element of System/AttackObj.xml with
// its chain of follow-ups, and the registry entry that makes the attack
// objects of one of the fifteen kinds from it.

#include "base/RefCounted.h"
#include "effects/EffectRegistry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vorn2 {

class AttackDef;
class Effect;
class EffectField;
class EffectManager;
class XmlNode;

class AttackDef : public RefCounted {
public:
    // Ex elements nested deeper than this are not read: the chain ends there.
    static constexpr int MaxNesting = 16;
    // Without a speed a definition travels 9 units a step (450 a second).
    static constexpr float DefaultSpeed = 9.0f;
    static constexpr float DefaultHitRange = 8.0f;
    // The speed attribute is per second; a step is 20 ms.
    static constexpr float SpeedPerStep = 0.02f;

    // Fills the definition from one Ex element and its first Ex child; false
    // for an empty name.
    bool Parse(const XmlNode& node);
    // Takes the model and sound ids of the chain once. An empty name gets no
    // model (0) and no sound (-1) without asking.
    bool Resolve(EffectField& field);

    AttackDef* Next() const { return next.Get(); }
    // True when an Ex below this one was dropped at the nesting limit.
    bool ChainCut() const { return chainCut; }

    std::string name;
    std::string kindWord;
    std::string modelName;
    std::string soundName;
    float speed = 0.0f;
    float hitRange = 0.0f;
    float mpBase = 0.0f;
    float knock = 0.0f;
    float shake = 0.0f;
    int32_t pieceCount = 0;
    int32_t modelId = 0;
    int32_t soundId = 0;
    bool mag = false;
    bool failHit = false;
    bool resolved = false;
    std::string exText;

private:
    bool ParseAt(const XmlNode& node, int nesting);

    RefPtr<AttackDef> next;
    bool chainCut = false;
};

// Constructs an attack object of one kind over the definition and sets it up.
using MakeAttack = RefPtr<Effect> (*)(EffectManager& manager, AttackDef& def);

struct AttackKindWord {
    const char* word;
    MakeAttack make;
};

// The fifteen kind words in the order they are compared, exact and
// case-sensitive.
std::span<const AttackKindWord> AttackKindWords();

// The registry entry of a data-defined attack: a use costs the definition's
// own mp.
class AttackKind : public EffectFactory {
public:
    explicit AttackKind(MakeAttack make, const RefPtr<AttackDef>& def);

    // Holds the definition and takes its cost; false without one.
    bool Attach(const RefPtr<AttackDef>& def);
    // Resolves the definition on first use; false without one.
    bool Prepare(EffectField& field) const;
    // A new attack object set up from the definition; null when it cannot
    // be prepared.
    RefPtr<Effect> Create(EffectManager& manager) const override;

    AttackDef* Def() const { return def.Get(); }

private:
    MakeAttack make;
    RefPtr<AttackDef> def;
};

// The kind of the definition's type word; null for none or an unknown word.
std::unique_ptr<AttackKind> CreateAttackKind(const RefPtr<AttackDef>& def);

} // namespace vorn2
