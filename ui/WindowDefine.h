#pragma once

#include "base/Result.h"
#include "xml/XmlNode.h"

#include <map>
#include <string>
#include <string_view>

namespace vorn2 {

// Positions and sizes of the layout files (window definitions, skin parts,
// command buttons) are read within this many pixels, or percent, either
// way, so that the sums windows make of a few of them stay in range.
constexpr int LayoutLimit = 1 << 16;

// An integer attribute of a layout file within LayoutLimit.
int ReadLayoutValue(const XmlNode& element, const char* name);

// A named rectangle inside a window, in pixels from the window's top-left
// corner unless the window that uses it says otherwise.
struct WindowPlane {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// One Window entry of System/WindowDefine.xml. x and y are percent of the
// free screen space (50 centres the window), w and h pixels; planes are
// inherited from the base chain, nothing else is.
struct WindowDef {
    XmlNode element;
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::map<std::string, WindowPlane, std::less<>> planes;
    WindowDef* base = nullptr;

    // Own planes first, then the base's, and so on; null when none has it.
    const WindowPlane* FindPlane(std::string_view planeName) const;
};

// The window layouts by name. Entries stay where they are for the
// registry's life, so bases and callers may keep pointers to them.
class WindowDefine {
public:
    static constexpr const char* DefaultPath = "System/WindowDefine.xml";

    HRESULT Load(std::string_view path = DefaultPath);
    // Reads the Window children of root; skipped entries do not stop it.
    HRESULT Read(const XmlNode& root);
    const WindowDef* Find(std::string_view name) const;
    const WindowPlane* FindPlane(std::string_view definitionName, std::string_view planeName) const;
    size_t Count() const { return definitions.size(); }

private:
    void ReadWindow(const XmlNode& element);

    std::map<std::string, WindowDef, std::less<>> definitions;
    std::string source = DefaultPath; // named in complaints about the data
};

} // namespace vorn2
