/*
 * Loads the window skin. ReadFileList records the numbered skin file paths from File elements, and
 * Load reads the part layout file, loads one skin picture and then stores each named plane's area.
 * ReadFileList has to run before Load, because SelectSkin returns E_FAIL while the file map is
 * empty. Areas are stored as x, y, w, h and turned into edges only when PlaneRect is asked.
 */
#include "ui/WindowTexture.h"

#include "ui/WindowDefine.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

bool WindowTexture::ReadFileList(const XmlNode& element)
{
    XmlNodeList list;
    if (FAILED(list.Select(element, "File")))
        return false;
    // Each path is keyed by its position from 0, so skin numbers follow the order of the File
    // children.
    for (int i = 0; i < list.Count(); ++i)
        files[i] = list.Item(i).GetAttr("path");
    return list.Count() > 0;
}

HRESULT WindowTexture::Load(GfxDevice* device, int number)
{
    partRects.clear();
    XmlNode root;
    HRESULT result = root.Load(PartsPath);
    if (FAILED(result))
        return result;
    // The second call runs only when the first fails, and result then holds its failure.
    // SelectSkin already falls back for an unlisted number, so this retry matters only when
    // loading the chosen file fails.
    if (FAILED(SelectSkin(device, number)) && FAILED(result = SelectSkin(device, 0)))
        return result;
    ReadParts(root);
    return S_OK;
}

HRESULT WindowTexture::SelectSkin(GfxDevice* device, int number)
{
    if (files.empty())
        return E_FAIL;
    auto entry = files.find(number);
    if (entry == files.end())
        entry = files.begin();
    return LoadFile(device, entry->second);
}

Rect WindowTexture::PlaneRect(std::string_view name) const
{
    auto found = partRects.find(name);
    if (found == partRects.end())
        return {};
    const Rect& r = found->second;
    // The stored right and bottom hold width and height: x 10, y 20, w 30, h 40 gives {10, 20, 40,
    // 60}.
    return {r.left, r.top, r.left + r.right, r.top + r.bottom};
}

void WindowTexture::ReadParts(const XmlNode& root)
{
    XmlNodeList planes;
    if (FAILED(planes.Select(root, "Plane")))
        return;
    for (int i = 0; i < planes.Count(); ++i) {
        XmlNode plane = planes.Item(i);
        std::string name = plane.GetAttr("name");
        // Unnamed planes are skipped; a repeated name keeps the last plane's values.
        if (name.empty())
            continue;
        partRects[name] = {ReadLayoutValue(plane, "x"), ReadLayoutValue(plane, "y"), ReadLayoutValue(plane, "w"),
                           ReadLayoutValue(plane, "h")};
    }
}

} // namespace vorn2
