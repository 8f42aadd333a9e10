/*
 * Runs the game headless for tests, under a scripted clock, window and input. Start installs
 * silent audio, the game folder and FakeTimer, chooses OpenGL or null graphics and creates the
 * ScriptedWindow; the other actions rely on it having succeeded. QueueInput parses an input file
 * into pending events. The next AdvanceFrames plays those events by frame number while it ticks
 * the app and advances the shared fake clock. Finish fails if a queued file never met a --frames
 * action, and the remaining actions wrap script and save loading, state dumps and a read-back
 * screenshot.
 */
#include "tools/harness/Harness.h"

#include "base/Text.h"
#include "battle/ScriptHost.h"
#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/gfx/gl/GlGfx.h"
#include "platform/gfx/null/NullGfx.h"
#include "state/GameData.h"
#include "tools/harness/PngWriter.h"
#include "tools/harness/StateDump.h"

#include <fstream>
#include <sstream>

namespace vorn2 {

namespace {

// The harness's clock: it stands still until a frame advances it. Init seeds
// the random generator from the timer, so the timer starts at the seed.
uint32_t fakeNow = 0;

uint32_t FakeTimer()
{
    // Only Start and AdvanceFrames move this value, so the game sees time pass only frame by
    // frame.
    return fakeNow;
}

constexpr int WheelNotch = 120;

bool ReadTextFile(const std::string& path, std::string& text)
{
    // Reads the whole file unchanged; the result is false when the file cannot be opened or a read
    // error leaves the stream bad.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return !in.bad();
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check makes a failed flush show up in the result.
    out.close();
    return static_cast<bool>(out);
}

std::string HexResult(HRESULT result)
{
    char text[16];
    // A result of 5, for example, becomes 0x00000005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

} // namespace

Harness::~Harness()
{
    // The app is torn down first, while FakeTimer is still the timer source it started with.
    game_.app.reset();
    SetTimerSource(nullptr);
}

bool Harness::Start(const Settings& settings, std::string& error)
{
    settings_ = settings;
    // Nobody listens to the harness: it never looks for a sound card.
    silentAudio_ = audio::OpenSilentDevice();
    audio::ShareDevice(silentAudio_);
    SetGameFolder(std::filesystem::u8path(settings.gameFolder));
    // This is set before StartGame because startup seeds the random generator from the timer, so
    // the same seed repeats the same run.
    fakeNow = settings.seed;
    // Zero or less keeps the script host's own time limit.
    if (settings.scriptMilliseconds > 0)
        ScriptHost::SetTimeLimit(std::chrono::milliseconds(settings.scriptMilliseconds));

    StartupOptions options;
    options.screenWindow = settings.openGl;
    if (settings.openGl)
        options.graphics = CreateGlGfxSystem;
    else
        options.graphics = [] { return std::unique_ptr<GfxSystem>(std::make_unique<NullGfxSystem>()); };
    options.timer = FakeTimer;
    // StartGame calls this to get its window; it reads game_.app's config, so the headless rect
    // matches the configured window.
    options.chooseWindow = [this](PlatformMainWindow* screen) {
        window_ = std::make_unique<ScriptedWindow>(screen);
        const Config& config = game_.app->GetConfig();
        window_->SetHeadlessRect(config.x, config.y, config.width, config.height);
        return window_.get();
    };
    return StartGame(options, game_, error) == StartupOutcome::Started;
}

bool Harness::RunScript(const std::string& dataPath, std::string& error)
{
    // The engine takes CP932 paths, so the UTF-8 argument is converted first; LoadGame and
    // SaveGame do the same.
    HRESULT result = GetEventEngine()->RunFile(Utf8ToCp932(dataPath));
    if (FAILED(result)) {
        error = "the script cannot be loaded (" + HexResult(result) + ")";
        return false;
    }
    return true;
}

bool Harness::AdvanceFrames(int count, std::string& error)
{
    if (count < 0) {
        error = "the frame count must not be negative";
        return false;
    }
    // The queue is taken whole, so this call consumes the queued file even when it fails. Event
    // frames count from 0 at the start of this call.
    std::vector<InputEvent> input = std::move(pendingInput_);
    pendingInput_.clear();
    pendingInputFile_.clear();
    size_t next = 0;
    for (int frame = 0; frame < count && !game_.app->QuitRequested(); ++frame) {
        // Events must be sorted by frame. Every event for this frame is delivered, and one whose
        // frame is lower than the event before it stops delivery and is reported below.
        for (; next < input.size() && input[next].frame == frame; ++next)
            Deliver(input[next]);
        for (WindowMouseMessage message : window_->TakePosted())
            DeliverPosted(message);
        // On each frame, input and posted messages come before the clock step and the tick; with
        // 16 ms frames, 3 frames move the clock by 48.
        fakeNow += static_cast<uint32_t>(frameMilliseconds_);
        game_.app->Tick();
    }
    // Also reached when the game quits early, e.g. "2 input event(s) at or after frame 5 were not
    // played (the game quit)".
    if (next < input.size()) {
        error = std::to_string(input.size() - next) + " input event(s) at or after frame " +
                std::to_string(input[next].frame) + " were not played" +
                (game_.app->QuitRequested() ? " (the game quit)" : "");
        return false;
    }
    return true;
}

bool Harness::SetFrameMilliseconds(int milliseconds, std::string& error)
{
    if (milliseconds < 1) {
        error = "a frame must last at least 1 ms";
        return false;
    }
    frameMilliseconds_ = milliseconds;
    return true;
}

bool Harness::QueueInput(const std::string& file, std::string& error)
{
    // Only one input file may wait at a time, and it is recorded only after it parses.
    if (!pendingInputFile_.empty()) {
        error = pendingInputFile_ + " is still waiting for a --frames action";
        return false;
    }
    std::string text;
    if (!ReadTextFile(file, text)) {
        error = "cannot read the file";
        return false;
    }
    if (!ParseInputScript(text, pendingInput_, error))
        return false;
    pendingInputFile_ = file;
    return true;
}

void Harness::Deliver(const InputEvent& event)
{
    WindowEvent windowEvent;
    switch (event.kind) {
    case InputEvent::Kind::Mouse:
        DeliverMouse(event);
        return;
    case InputEvent::Kind::Key:
        windowEvent.kind = WindowEventKind::Key;
        windowEvent.virtualKey = event.key;
        windowEvent.repeat = event.repeat;
        break;
    case InputEvent::Kind::Drop: {
        windowEvent.kind = WindowEventKind::DropFile;
        std::filesystem::path dropped = std::filesystem::u8path(event.path);
        // A relative dropped path is taken from the game folder, and the event carries its UTF-8
        // bytes.
        if (dropped.is_relative())
            dropped = GameFolder() / dropped;
        std::u8string utf8 = dropped.u8string();
        windowEvent.path.assign(utf8.begin(), utf8.end());
        break;
    }
    }
    game_.app->HandleEvent(windowEvent);
}

// A message the game posted (the refresh of a waiting title that timed out,
// the right double click of window/nextmsg) reaches it at the cursor with
// the buttons as they are, as the window layer's posted message does.
void Harness::DeliverPosted(WindowMouseMessage message)
{
    WindowEvent windowEvent;
    windowEvent.kind = WindowEventKind::Mouse;
    windowEvent.mouse = message;
    // The position is the one DeliverMouse last set on the window.
    window_->GetCursorPosition(windowEvent.x, windowEvent.y);
    windowEvent.leftHeld = leftHeld_;
    windowEvent.rightHeld = rightHeld_;
    game_.app->HandleEvent(windowEvent);
}

// Each mouse code becomes the window message that produces it, with the
// buttons held as a real mouse would leave them.
void Harness::DeliverMouse(const InputEvent& event)
{
    WindowEvent windowEvent;
    windowEvent.kind = WindowEventKind::Mouse;
    windowEvent.x = event.x;
    windowEvent.y = event.y;
    switch (static_cast<MouseEventType>(event.mouseType)) {
    case MouseEventType::None:
        windowEvent.mouse = WindowMouseMessage::Refresh;
        break;
    case MouseEventType::LeftDown:
    case MouseEventType::LeftDblClk:
        windowEvent.mouse = event.mouseType == static_cast<int>(MouseEventType::LeftDown)
                                ? WindowMouseMessage::LeftDown
                                : WindowMouseMessage::LeftDoubleClick;
        // Pressing one button releases the other, so only BothDown leaves both held.
        rightHeld_ = false;
        leftHeld_ = true;
        break;
    case MouseEventType::RightDown:
    case MouseEventType::RightDblClk:
        windowEvent.mouse = event.mouseType == static_cast<int>(MouseEventType::RightDown)
                                ? WindowMouseMessage::RightDown
                                : WindowMouseMessage::RightDoubleClick;
        leftHeld_ = false;
        rightHeld_ = true;
        break;
    case MouseEventType::BothDown:
        // Both buttons together are reported as a left down with both held flags set.
        windowEvent.mouse = WindowMouseMessage::LeftDown;
        leftHeld_ = true;
        rightHeld_ = true;
        break;
    case MouseEventType::LeftUp:
        windowEvent.mouse = WindowMouseMessage::LeftUp;
        leftHeld_ = false;
        break;
    case MouseEventType::RightUp:
        windowEvent.mouse = WindowMouseMessage::RightUp;
        rightHeld_ = false;
        break;
    case MouseEventType::DragEnd:
        // The application turns the release of the button that began a drag into a drag end.
        if (leftHeld_ || !rightHeld_) {
            windowEvent.mouse = WindowMouseMessage::LeftUp;
            leftHeld_ = false;
        } else {
            windowEvent.mouse = WindowMouseMessage::RightUp;
            rightHeld_ = false;
        }
        break;
    case MouseEventType::Move:
        windowEvent.mouse = WindowMouseMessage::Move;
        break;
    case MouseEventType::WheelUp:
    case MouseEventType::WheelDown:
        windowEvent.mouse = WindowMouseMessage::Wheel;
        windowEvent.wheelDelta =
            event.mouseType == static_cast<int>(MouseEventType::WheelUp) ? WheelNotch : -WheelNotch;
        break;
    }
    windowEvent.leftHeld = leftHeld_;
    windowEvent.rightHeld = rightHeld_;
    // The cursor moves before the event is handled, so later posted messages arrive at this point.
    window_->SetCursor(event.x, event.y);
    game_.app->HandleEvent(windowEvent);
}

bool Harness::LoadGame(const std::string& dataPath, std::string& error)
{
    HRESULT result = GetGameData()->Load(Utf8ToCp932(dataPath));
    if (FAILED(result)) {
        error = "the save file cannot be loaded (" + HexResult(result) + ")";
        return false;
    }
    return true;
}

bool Harness::SaveGame(const std::string& dataPath, std::string& error)
{
    HRESULT result = GetGameData()->Save(Utf8ToCp932(dataPath));
    if (FAILED(result)) {
        error = "the save file cannot be written (" + HexResult(result) + ")";
        return false;
    }
    return true;
}

bool Harness::Dump(const std::string& file, std::string& error)
{
    // The DumpState text replaces the file's contents.
    if (!WriteTextFile(file, DumpState(*game_.app))) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

bool Harness::Screenshot(const std::string& file, std::string& error)
{
    // Screenshots need the OpenGL device; without --gl the harness refuses.
    if (!settings_.openGl) {
        error = "needs --gl";
        return false;
    }
    GfxDevice* device = game_.app->GetDisplayObject().Device();
    GfxImage image;
    // Reads the current frame as RGBA; a missing device counts as failure.
    if (!device || device->ReadPixels(nullptr, image) != GfxStatus::Ok) {
        error = "the frame cannot be read back";
        return false;
    }
    return WritePng(std::filesystem::u8path(file), image.width, image.height, image.rgba, error);
}

bool Harness::Finish(std::string& error)
{
    // Succeeds when no queued input file is still waiting for AdvanceFrames.
    if (pendingInputFile_.empty())
        return true;
    error = "no --frames action played " + pendingInputFile_;
    return false;
}

} // namespace vorn2
