#pragma once

#include "app/GameStartup.h"
#include "platform/audio/Audio.h"
#include "tools/harness/InputScript.h"
#include "tools/harness/ScriptedWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {

// The game started as the program starts it, on a clock that moves only
// when frames are advanced, driven by the harness's actions.
class Harness {
public:
    // Data paths (scripts, saves) resolve in the game folder; the files the
    // harness reads and writes itself (input, dump, screenshot) are ordinary paths.
    struct Settings {
        std::string gameFolder = ".";
        uint32_t seed = 1;
        bool openGl = false;
        // The time limit of a script call and of a battle step's scripts;
        // 0 keeps the game's own. Tests of slow builds on busy machines
        // lengthen it where the limit is not what they test.
        int scriptMilliseconds = 0;
    };

    static constexpr int DefaultFrameMilliseconds = 20;

    Harness() = default;
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool Start(const Settings& settings, std::string& error);

    // The actions; each answers false with the reason in error.
    bool RunScript(const std::string& dataPath, std::string& error);
    bool AdvanceFrames(int count, std::string& error);
    // The game time each following frame advances.
    bool SetFrameMilliseconds(int milliseconds, std::string& error);
    bool QueueInput(const std::string& file, std::string& error);
    bool LoadGame(const std::string& dataPath, std::string& error);
    bool SaveGame(const std::string& dataPath, std::string& error);
    bool Dump(const std::string& file, std::string& error);
    bool Screenshot(const std::string& file, std::string& error);

    // False when queued input was never played by a --frames action.
    bool Finish(std::string& error);

private:
    void Deliver(const InputEvent& event);
    void DeliverPosted(WindowMouseMessage message);
    void DeliverMouse(const InputEvent& event);

    Settings settings_;
    std::shared_ptr<audio::Device> silentAudio_;
    RunningGame game_;
    std::unique_ptr<ScriptedWindow> window_;
    std::vector<InputEvent> pendingInput_;
    std::string pendingInputFile_;
    bool leftHeld_ = false;
    bool rightHeld_ = false;
    int frameMilliseconds_ = DefaultFrameMilliseconds;
};

} // namespace vorn2
