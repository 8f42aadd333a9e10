#pragma once

#include "base/Result.h"

#include <string_view>

namespace vorn2 {

class EventEngine;
class GameData;
class SlashBattle;
class XmlNode;

// What the event language needs of the application that runs it. The
// application implements it over its subsystems; tests give a fake.
class EventHost {
public:
    virtual ~EventHost() = default;

    virtual EventEngine& Events() = 0;
    virtual GameData& Game() = 0;

    // The root element of a script or stylesheet, loaded through the document
    // cache on a miss; an empty node when the path yields no root.
    virtual XmlNode GetDocument(std::string_view path) = 0;
    // Takes the time spent loading and running a script out of game time.
    virtual void ResyncClock() = 0;

    // Number of blocking windows open in the window manager; the event queue
    // pauses while it is above 0.
    virtual int BlockingWindowCount() = 0;

    // Switches the game mode (-1 none, 0 world map, 1 battle, 2 event scene);
    // false when the mode is already current.
    virtual bool SetMode(int mode) = 0;

    // n >= 0: the world map's arrival roll is below n; n < 0: the roll is
    // below 100 and the marker is not moving.
    virtual bool IsRollBelow(int n) = 0;

    // Game time in milliseconds.
    virtual double Now() = 0;
    // The battle as the slash commands query it; by default no battle.
    virtual SlashBattle& BattleFacts();

    // Runs one slash command; by default through SlashCommand.
    virtual bool RunSlashCommand(std::string_view text);
};

} // namespace vorn2
