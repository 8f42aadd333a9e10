#pragma once

// The benchmarks' battle: the sample's field land, and a crowd of 20 parties
// of 10 slimes in a 5 x 4 grid over its walkable ground, friends and enemies
// alternating unless all are friends.

#include "battle/Battle.h"
#include "xml/XmlNode.h"

#include <string>

namespace vorn2 {

// The sample battle's opening: the mode, then the field land where the sample places it.
inline constexpr const char* FieldScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd" x="420" y="300"/>
</List>
)";

constexpr int FieldParties = 20;
constexpr int FieldPartySize = 10;

// The armies of the parties: friends and enemies alternating, or all
// friends, where nobody fights and so nobody falls.
enum class FieldArmies { Alternating, AllFriends };

// The parties in a grid over the area.
inline void AddFieldParties(Battle& battle, const RectF& walk, FieldArmies armies = FieldArmies::Alternating)
{
    constexpr int Columns = 5;
    constexpr int Rows = FieldParties / Columns;
    const float cellWidth = (walk.right - walk.left) / Columns;
    const float cellHeight = (walk.bottom - walk.top) / Rows;
    for (int index = 0; index < FieldParties; ++index) {
        const float x = walk.left + cellWidth * (static_cast<float>(index % Columns) + 0.5f);
        const float y = walk.top + cellHeight * (static_cast<float>(index / Columns) + 0.5f);
        const bool enemy = armies == FieldArmies::Alternating && index % 2;
        std::string text = "<Paty army=\"" + std::string(enemy ? "enemy" : "friend") + "\" x=\"" +
                           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" dir=\"0.5\">";
        for (int member = 0; member < FieldPartySize; ++member)
            text += "<Member pason=\"slime\" job=\"slime\" lev=\"1\"/>";
        text += "</Paty>";
        XmlNode element;
        element.LoadXml(text);
        battle.AddPaty(element);
    }
}

// The parties over the land's walkable ground.
inline void AddFieldParties(Battle& battle, FieldArmies armies = FieldArmies::Alternating)
{
    AddFieldParties(battle, battle.GetBattleLand().Grid().WalkRect(), armies);
}

} // namespace vorn2
