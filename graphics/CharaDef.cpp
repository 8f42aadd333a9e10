/*
 * Turns a character XML file into actions, each a list of facing ranges that hold timed frames of
 * placed pictures, and answers frame lookups by action id, angle and time. Load reads the root,
 * loads the plane set, then parses each Action, whose Direction, Time and Plane children are
 * parsed in nested order. It then picks a default frame and releases the plane set. An action can
 * copy an earlier action through src, and a direction can mirror an earlier one through rev. A
 * Time with sweep gets interpolated in-between frames. Lookups that miss fall back to the default
 * frame, and sound ids are resolved on first play.
 */
#include "graphics/CharaDef.h"

#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <limits>

namespace vorn2 {

namespace {

// Times are summed in 64 bits by the sweep code, so this keeps an out-of-range sum from wrapping
// when it is narrowed back to int32.
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The difference is taken in double so that to - from cannot overflow int32, and the cast
// truncates toward zero; e.g. from 10, to 30, t 0.25 gives 15.
int32_t Interpolate(int32_t from, int32_t to, float t)
{
    return static_cast<int32_t>(from + static_cast<double>(t) * (static_cast<double>(to) - from));
}

// Flips the horizontal parts of each entry (width, pivot x and angle) and of the sweep band; y
// values and frame times are unchanged.
void Mirror(CharaDirection& direction)
{
    for (CharaTime& frame : direction.times) {
        for (PlaneEntry& entry : frame.entries) {
            entry.plane.w = -entry.plane.w;
            entry.plane.px = -entry.plane.px;
            entry.plane.a = -entry.plane.a;
        }
    }
    direction.as = -direction.as;
    direction.ae = -direction.ae;
}

} // namespace

void AppendSweepFrames(const CharaTime& previous, const CharaTime& next, int32_t step,
                       std::vector<CharaTime>& frames)
{
    // 64 bits, so next.min - previous.max cannot overflow when the two times are far apart.
    const int64_t gap = static_cast<int64_t>(next.min) - previous.max;
    if (step <= 0 || step >= gap)
        return;
    // The stride is never shorter than gap / MaxSweepFrames rounded up, which caps a sweep at 256
    // frames; e.g. gap 100000 with step 1 gives stride 391 and frames for j = 0..255.
    const int64_t stride = std::max<int64_t>(step, (gap + CharaDef::MaxSweepFrames - 1) / CharaDef::MaxSweepFrames);
    const size_t shared = std::min(previous.entries.size(), next.entries.size());
    // e.g. previous 0..10, next.min 110, step 20: gap 100, stride 20, five frames with min 0, 20,
    // 40, 60, 80 and t 0, 0.2, 0.4, 0.6, 0.8; the last has max min(110, 110) = 110.
    for (int64_t j = 0; j * stride < gap; ++j) {
        // t stays below 1, so the next frame's own values are reached only when that frame is
        // shown.
        const float t = static_cast<float>(j * stride) / static_cast<float>(gap);
        CharaTime frame;
        frame.min = ClampToInt32(previous.min + j * stride);
        frame.max = ClampToInt32(std::min<int64_t>(previous.max + (j + 1) * stride, next.min));
        // Texture, size, attach flag and any entries beyond the shorter list come from previous
        // unchanged; only a, px and py of the shared indices move toward next.
        frame.entries = previous.entries;
        for (size_t i = 0; i < shared; ++i) {
            const Plane& from = previous.entries[i].plane;
            const Plane& to = next.entries[i].plane;
            Plane& plane = frame.entries[i].plane;
            plane.a = from.a + t * (to.a - from.a);
            plane.px = Interpolate(from.px, to.px, t);
            plane.py = Interpolate(from.py, to.py, t);
        }
        frames.push_back(std::move(frame));
    }
}

// The plane set reads its sources only while Load runs.
CharaDef::CharaDef(NameRegistry& registry, PlaneSources& sources) : actionNames(registry), planes(&sources) {}

// On failure the previously stored name is left as it was.
HRESULT CharaDef::LoadByName(GfxDevice* device, const std::string& characterName)
{
    HRESULT result = Load(device, "Tex/Chara/" + characterName + ".xml");
    if (SUCCEEDED(result))
        name = characterName;
    return result;
}

HRESULT CharaDef::Load(GfxDevice* device, const std::string& path)
{
    // Cleared first so that a reload never mixes old and new actions, even when the file then
    // fails to open.
    actions.clear();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    size = root.GetAttrFloat("size");
    hight = root.GetAttrFloat("hight");

    // When the planes fail, no Action is read and their failure is returned, but the default-frame
    // search and the clear below still run.
    result = planes.Load(device, root, false);
    if (SUCCEEDED(result)) {
        XmlNodeList list;
        if (SUCCEEDED(list.Select(root, "Action"))) {
            for (int i = 0; i < list.Count(); ++i)
                ParseAction(list.Item(i));
        }
        // Success even when no Action element can be selected, so a file with planes but no
        // actions loads.
        result = S_OK;
    }

    // The first of these actions that yields a real frame, at angle 1.25 and time 0, becomes the
    // default. A miss is detected by address, because GetFrame then returns defaultFrame itself.
    // If none matches, the earlier default stays.
    for (const char* fallback : {"image", "stop", "move"}) {
        const CharaTime& frame = GetFrameByName(fallback, 1.25f, 0);
        if (&frame != &defaultFrame) {
            defaultFrame = CharaTime(frame);
            break;
        }
    }
    // The entries already hold their textures, so the plane set is no longer needed.
    planes.Clear();
    return result;
}

void CharaDef::ParseAction(const XmlNode& element)
{
    // Nameless actions are skipped.
    const std::string actionName = element.GetAttr("name");
    if (actionName.empty())
        return;
    CharaAction action;
    const std::string source = element.GetAttr("src");
    // A src must name an action parsed earlier in the file; an unknown src drops this action
    // entirely. Copied directions come before any new ones, so they win in FindDirection when
    // ranges overlap.
    if (!source.empty()) {
        auto found = actions.find(actionNames.FindOrAdd(source));
        if (found == actions.end())
            return;
        action = found->second;
    }
    action.id = actionNames.FindOrAdd(actionName);
    action.name = actionName;
    const std::string sound = element.GetAttr("sound");
    if (!sound.empty())
        action.sound = sound;
    // Reset so a copied action looks its own sound up anew.
    action.soundId = 0;

    XmlNodeList list;
    if (SUCCEEDED(list.Select(element, "Direction"))) {
        for (int i = 0; i < list.Count(); ++i)
            ParseDirection(list.Item(i), action);
    }
    // A later action with the same name replaces the earlier one.
    actions[action.id] = std::move(action);
}

void CharaDef::ParseDirection(const XmlNode& element, CharaAction& action)
{
    CharaDirection direction;
    // The last earlier direction whose range holds the rev angle is copied and mirrored, keeping
    // its frames, and new Time children are appended after them. The min, max, as and ae read
    // below overwrite the copied ones.
    if (!element.GetAttr("rev").empty()) {
        const float angle = element.GetAttrFloat("rev");
        for (const CharaDirection& earlier : action.directions) {
            if (earlier.min <= angle && angle < earlier.max)
                direction = earlier;
        }
        Mirror(direction);
    }
    direction.min = element.GetAttrFloat("min");
    direction.max = element.GetAttrFloat("max");
    direction.as = element.GetAttrFloat("as");
    direction.ae = element.GetAttrFloat("ae");
    // When as equals ae, the band falls back to the facing range; e.g. min 0, max 0.5 gives as 0,
    // ae 0.5.
    direction.flag = direction.as != direction.ae;
    if (!direction.flag) {
        direction.as = direction.min;
        direction.ae = direction.max;
    }

    XmlNodeList list;
    // Without Time children the direction is not stored at all.
    if (FAILED(list.Select(element, "Time")))
        return;
    for (int i = 0; i < list.Count(); ++i)
        ParseTime(list.Item(i), direction);
    action.directions.push_back(std::move(direction));
}

void CharaDef::ParseTime(const XmlNode& element, CharaDirection& direction)
{
    CharaTime frame;
    frame.min = element.GetAttrInt("min");
    frame.max = element.GetAttrInt("max");
    // The length grows before the plane check, so a Time without planes is dropped but still
    // lengthens the cycle.
    direction.length = std::max(direction.length, frame.max);

    XmlNodeList list;
    if (FAILED(list.Select(element, "Plane")))
        return;
    for (int i = 0; i < list.Count(); ++i)
        frame.entries.push_back(ParsePlane(list.Item(i)));

    const int32_t sweep = element.GetAttrInt("sweep");
    if (sweep > 0 && !direction.times.empty()) {
        // A copy, because appending to direction.times may reallocate and invalidate a reference
        // to its back.
        const CharaTime previous = direction.times.back();
        AppendSweepFrames(previous, frame, sweep, direction.times);
    }
    direction.times.push_back(std::move(frame));
}

PlaneEntry CharaDef::ParsePlane(const XmlNode& element) const
{
    PlaneEntry entry;
    if (element.HasAttr("name")) {
        TexPlane plane;
        planes.Find(plane, element.GetAttr("name"));
        // Copies only the Plane part of the found picture; the texture is moved out separately.
        entry.plane = static_cast<const Plane&>(plane);
        entry.texture = std::move(plane.texture);
        entry.plane.px += element.GetAttrInt("px");
        entry.plane.py += element.GetAttrInt("py");
        entry.plane.a += element.GetAttrFloat("a");
    } else {
        // Without a name the entry marks where the carried item goes, with raw coordinates.
        entry.attach = true;
        entry.plane = {element.GetAttrInt("x"),  element.GetAttrInt("y"),  element.GetAttrInt("w"),
                       element.GetAttrInt("h"),  element.GetAttrInt("px"), element.GetAttrInt("py"),
                       element.GetAttrFloat("a")};
    }
    return entry;
}

const CharaDirection* CharaDef::FindDirection(int32_t actionId, float angle) const
{
    auto found = actions.find(actionId);
    if (found == actions.end())
        return nullptr;
    // The first direction in list order whose half-open range holds the angle.
    for (const CharaDirection& direction : found->second.directions) {
        if (direction.min <= angle && angle < direction.max)
            return &direction;
    }
    return nullptr;
}

const CharaTime& CharaDef::GetFrame(int32_t actionId, float angle, uint32_t time) const
{
    const CharaDirection* direction = FindDirection(actionId, angle);
    if (!direction || direction->times.empty())
        return defaultFrame;
    int64_t t = time;
    // e.g. length 100, time 250 gives t 50; with length 0 the raw time is searched.
    if (direction->length > 0)
        t = time % static_cast<uint32_t>(direction->length);
    for (const CharaTime& frame : direction->times) {
        if (frame.min <= t && t < frame.max)
            return frame;
    }
    // When t falls between frames, the first frame is shown. The references stay valid only until
    // the next Load.
    return direction->times.front();
}

const CharaTime& CharaDef::GetFrameByName(const std::string& action, float angle, uint32_t time) const
{
    // FindOrAdd registers an unknown name, so a lookup can grow the shared registry.
    return GetFrame(actionNames.FindOrAdd(action), angle, time);
}

const CharaTime& CharaDef::GetSlotFrame(int slot, float angle, uint32_t time) const
{
    return GetFrame(SlotAction(slot), angle, time);
}

CharaDirectionInfo CharaDef::GetDirectionInfo(int32_t actionId, float angle) const
{
    const CharaDirection* direction = FindDirection(actionId, angle);
    // A missing direction gives all zeros.
    if (!direction)
        return {};
    return {direction->length, direction->as, direction->ae, direction->flag};
}

int32_t CharaDef::GetDirectionLength(int32_t actionId, float angle) const
{
    return GetDirectionInfo(actionId, angle).length;
}

bool CharaDef::HasAction(int32_t actionId) const
{
    return actions.count(actionId) != 0;
}

int32_t CharaDef::SlotAction(int slot) const
{
    // Slots start zeroed, so a slot never set yields id 0.
    return (slot >= 0 && slot < SlotCount) ? slots[slot] : -1;
}

bool CharaDef::SetSlot(int slot, const std::string& actionName)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    int32_t id = actionNames.FindOrAdd(actionName);
    if (!HasAction(id))
        return false;
    slots[slot] = id;
    return true;
}

bool CharaDef::PlayActionSound(ActionSounds& sounds, int32_t actionId, const Vec3& position)
{
    auto found = actions.find(actionId);
    if (found == actions.end())
        return false;
    CharaAction& action = found->second;
    // 0 means not looked up yet; a failed lookup is stored as -1 so the registry is asked only
    // once per action.
    if (action.soundId == 0) {
        int32_t id = sounds.FindId(action.sound);
        action.soundId = id > 0 ? id : -1;
    }
    if (action.soundId <= 0)
        return false;
    sounds.PlayId(action.soundId, position);
    return true;
}

bool CharaDef::PlaySlotSound(ActionSounds& sounds, int slot, const Vec3& position)
{
    return PlayActionSound(sounds, SlotAction(slot), position);
}

} // namespace vorn2
