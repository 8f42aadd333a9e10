#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vorn2 {

class EventEngine;
class XmlNode;

// Keys bound to event files by "System/KeyEvents.xml": virtual-key code to
// the path of the script that the key runs.
class KeyEvents {
public:
    virtual ~KeyEvents() = default;

    bool Load();
    // Adds the bindings of one file; a later binding of a key replaces the
    // earlier one. False when the file cannot be loaded.
    bool LoadFile(std::string_view path);
    // One "Event" element: key above 0 and a path, else nothing is bound.
    bool ReadEvent(const XmlNode& element);
    // The path bound to the key; empty when none.
    std::string Find(int32_t key) const;

    // The key-binding step of key-down handling: a bound key runs its file
    // on its first key-down, not on repeats. True when the key was handled.
    bool HandleKeyDown(int32_t key, bool repeat, EventEngine& engine) const;

private:
    std::map<int32_t, std::string> bindings_;
};

} // namespace vorn2
