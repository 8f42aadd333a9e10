#pragma once

#include "base/Geometry.h"
#include "base/NameRegistry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "graphics/Plane.h"
#include "graphics/PlaneSet.h"
#include "platform/gfx/GfxDevice.h"
#include "sound/ActionSounds.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {

class XmlNode;

// One placed picture of a frame, or the point where the carried item is drawn.
struct PlaneEntry {
    Plane plane;
    std::shared_ptr<GfxTexture> texture;
    bool attach = false;
};

// One frame, shown for times min <= t < max.
struct CharaTime {
    int32_t min = 0;
    int32_t max = 0;
    std::vector<PlaneEntry> entries;
};

// The frames of one facing range, min <= angle < max in half-turns.
struct CharaDirection {
    float min = 0.0f;
    float max = 0.0f;
    std::vector<CharaTime> times;
    int32_t length = 0; // the largest max of its frames
    float as = 0.0f;    // sweep band in half-turns
    float ae = 0.0f;
    bool flag = false; // as and ae were given and differ
};

struct CharaAction {
    int32_t id = 0;
    std::string name;
    std::string sound;
    int32_t soundId = 0; // 0: not looked up yet; -1: not a listed sound
    std::vector<CharaDirection> directions;
};

struct CharaDirectionInfo {
    int32_t length = 0;
    float as = 0.0f;
    float ae = 0.0f;
    bool flag = false;
};

// One character's animations from Tex/Chara/<name>.xml: actions with facing
// ranges, each a timed sequence of frames. Made, loaded and given its motion
// slots by the cache; not changed afterwards except for the sound ids.
class CharaDef : public RefCounted {
public:
    static constexpr int SlotCount = 8;
    // In-between frames one sweep may make; a longer gap takes longer steps.
    static constexpr int64_t MaxSweepFrames = 256;

    // Action ids come from this registry, the same for every definition.
    CharaDef(NameRegistry& actionNames, PlaneSources& sources);

    // Tex/Chara/<name>.xml; the name is kept on success.
    HRESULT LoadByName(GfxDevice* device, const std::string& name);
    // The file's planes follow the plane-file grammar, so "File src" takes
    // another plane file through the plane-set cache and images come from the
    // image cache. A file without any plane fails and reads no action.
    virtual HRESULT Load(GfxDevice* device, const std::string& path);

    // Never fails: what is absent gives the default frame.
    const CharaTime& GetFrame(int32_t actionId, float angle, uint32_t time) const;
    const CharaTime& GetFrameByName(const std::string& action, float angle, uint32_t time) const;
    const CharaTime& GetSlotFrame(int slot, float angle, uint32_t time) const;

    const CharaDirection* FindDirection(int32_t actionId, float angle) const;
    CharaDirectionInfo GetDirectionInfo(int32_t actionId, float angle) const;
    int32_t GetDirectionLength(int32_t actionId, float angle) const;
    bool HasAction(int32_t actionId) const;

    // -1 outside 0..7.
    int32_t SlotAction(int slot) const;
    // True when the definition has the action; only then the slot takes it.
    bool SetSlot(int slot, const std::string& actionName);

    // Main thread: the action's sound at the position; false when it has none.
    bool PlayActionSound(ActionSounds& sounds, int32_t actionId, const Vec3& position);
    bool PlaySlotSound(ActionSounds& sounds, int slot, const Vec3& position);

    float Size() const { return size; }
    float Hight() const { return hight; }
    const std::string& Name() const { return name; }
    const CharaTime& DefaultFrame() const { return defaultFrame; }
    const std::map<int32_t, CharaAction>& Actions() const { return actions; }

private:
    void ParseAction(const XmlNode& element);
    void ParseDirection(const XmlNode& element, CharaAction& action);
    void ParseTime(const XmlNode& element, CharaDirection& direction);
    PlaneEntry ParsePlane(const XmlNode& element) const;

    NameRegistry& actionNames;
    std::map<int32_t, CharaAction> actions;
    PlaneSet planes; // while loading only
    float size = 0.0f;
    float hight = 0.0f;
    std::string name;
    std::array<int32_t, SlotCount> slots{};
    CharaTime defaultFrame;
};

// Interpolates the frames between previous and next, every step time units
// (see CharaDef::MaxSweepFrames), and appends them to frames.
void AppendSweepFrames(const CharaTime& previous, const CharaTime& next, int32_t step,
                       std::vector<CharaTime>& frames);

} // namespace vorn2
