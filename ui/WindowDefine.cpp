/*
 * Reads the window layouts from an XML file into a map keyed by window name. Each entry holds its
 * clamped rectangle, its named planes and a pointer to the entry it names as base. Load parses the
 * file and remembers its path for messages. Read then walks the Window children, and ReadWindow
 * builds or replaces one entry at a time, so a base resolves only when its entry was read earlier.
 * Plane lookups walk from an entry up its base chain.
 */
#include "ui/WindowDefine.h"

#include "base/Text.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <cstdio>

namespace vorn2 {

// Clamps to plus or minus LayoutLimit, so an attribute of 100000 reads as 65536 and one of -70000
// as -65536.
int ReadLayoutValue(const XmlNode& element, const char* name)
{
    return std::clamp(element.GetAttrInt(name), -LayoutLimit, LayoutLimit);
}

const WindowPlane* WindowDef::FindPlane(std::string_view planeName) const
{
    // Loading refuses a base that leads back to its entry, so the walk ends.
    for (const WindowDef* def = this; def; def = def->base) {
        // An own plane shadows a base plane of the same name.
        auto found = def->planes.find(planeName);
        if (found != def->planes.end())
            return &found->second;
    }
    return nullptr;
}

HRESULT WindowDefine::Load(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    // Set only after a successful parse, so a failed load leaves the earlier path in the messages.
    source.assign(path);
    return Read(root);
}

HRESULT WindowDefine::Read(const XmlNode& root)
{
    XmlNodeList windows;
    HRESULT result = windows.Select(root, "Window");
    if (FAILED(result))
        return result;
    // Each entry's outcome is not checked; an unnamed entry is skipped and the rest still load.
    for (int i = 0; i < windows.Count(); ++i)
        ReadWindow(windows.Item(i));
    return S_OK;
}

void WindowDefine::ReadWindow(const XmlNode& element)
{
    std::string name = element.GetAttr("name");
    if (name.empty())
        return;
    WindowDef entry;
    entry.element = element;
    entry.name = name;
    std::string baseName = element.GetAttr("base");
    // A base not yet defined leaves base null, and it is not resolved later.
    if (!baseName.empty()) {
        auto base = definitions.find(baseName);
        if (base != definitions.end())
            entry.base = &base->second;
    }
    // Redefining an entry keeps its place, so its base chain may now run
    // through the entry itself; such a base is refused.
    auto existing = definitions.find(name);
    if (existing != definitions.end()) {
        // For example, redefining "A" with base "B" while B's base is the old "A" finds A in B's
        // chain, so the new A gets no base. A first definition naming itself finds no entry and
        // also gets none.
        for (const WindowDef* def = entry.base; def; def = def->base) {
            if (def == &existing->second) {
                std::fprintf(stderr, "%s: the base \"%s\" of window \"%s\" leads back to it and is ignored\n",
                             QuotedForLine(source).c_str(), QuotedForLine(baseName).c_str(),
                             QuotedForLine(name).c_str());
                entry.base = nullptr;
                break;
            }
        }
    }
    entry.x = ReadLayoutValue(element, "x");
    entry.y = ReadLayoutValue(element, "y");
    entry.w = ReadLayoutValue(element, "w");
    entry.h = ReadLayoutValue(element, "h");
    XmlNodeList planes;
    if (SUCCEEDED(planes.Select(element, "Plane"))) {
        for (int i = 0; i < planes.Count(); ++i) {
            XmlNode planeElement = planes.Item(i);
            WindowPlane plane;
            plane.name = planeElement.GetAttr("name");
            if (plane.name.empty())
                continue;
            plane.x = ReadLayoutValue(planeElement, "x");
            plane.y = ReadLayoutValue(planeElement, "y");
            plane.w = ReadLayoutValue(planeElement, "w");
            plane.h = ReadLayoutValue(planeElement, "h");
            // A repeated plane name keeps the last one read.
            entry.planes[plane.name] = plane;
        }
    }
    // Assigning over the existing node keeps its address, so entries that use it as their base now
    // see the new layout.
    if (existing != definitions.end())
        existing->second = std::move(entry);
    else
        definitions.emplace(name, std::move(entry));
}

const WindowDef* WindowDefine::Find(std::string_view name) const
{
    auto found = definitions.find(name);
    return found == definitions.end() ? nullptr : &found->second;
}

const WindowPlane* WindowDefine::FindPlane(std::string_view definitionName, std::string_view planeName) const
{
    const WindowDef* def = Find(definitionName);
    return def ? def->FindPlane(planeName) : nullptr;
}

} // namespace vorn2
