/*
 * Reads the settings file into the public fields. A section that is missing leaves its fields at
 * their defaults, and a file that fails to load changes nothing.
 */
#include "app/Config.h"

#include "xml/XmlNode.h"

#include <string>

namespace vorn2 {

namespace {

constexpr float MinimumScale = 0.5f;

bool Flag(const XmlNode& element, const char* name)
{
    // Any non-zero integer counts as set.
    return element.GetAttrInt(name) != 0;
}

int PositiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

} // namespace

void Config::Load()
{
    LoadFile("system/config.xml");
}

HRESULT Config::LoadFile(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;

    XmlNode element;
    if (SUCCEEDED(root.SelectNode("display", element))) {
        // A size left out, not a number or not positive keeps the default
        // instead of giving a window with no area.
        width = PositiveOr(element.GetAttrInt("width"), width);
        height = PositiveOr(element.GetAttrInt("height"), height);
        scale = element.GetAttrFloat("scale");
        // A scale below the minimum becomes 0.5, and so does NaN, because the comparison then
        // fails; for example, 0.3 gives 0.5 and 1.2 stays.
        if (!(scale >= MinimumScale))
            scale = MinimumScale;
        std::string emulation = element.GetAttr("emulation");
        // The letters are searched anywhere in the text and in any order: 'd' sets forceReference,
        // 'v' sets forceSoftwareVP.
        forceReference = emulation.find('d') != std::string::npos;
        forceSoftwareVP = emulation.find('v') != std::string::npos;
        adjust = element.GetAttrFloat("adjust");
    }
    if (SUCCEEDED(root.SelectNode("BGM", element)))
        bgmVol = element.GetAttrInt("vol");
    if (SUCCEEDED(root.SelectNode("Sound", element)))
        soundVol = element.GetAttrInt("vol");
    if (SUCCEEDED(root.SelectNode("Window", element))) {
        texno = element.GetAttrInt("texno");
        ministate = Flag(element, "ministate");
    }
    if (SUCCEEDED(root.SelectNode("System", element))) {
        nocache = Flag(element, "nocache");
        managetex = Flag(element, "managetex");
    }
    return S_OK;
}

void Config::StoreWindowRect(int left, int top, int right, int bottom, int desktopLeft, int desktopTop,
                             int desktopRight, int desktopBottom)
{
    // Example: a window from 100,50 to 740,530 on a larger desktop stores x 100, y 50, width 640
    // and height 480.
    if (left == desktopLeft && top == desktopTop && right == desktopRight && bottom == desktopBottom)
        return;
    x = left;
    y = top;
    width = right - left;
    height = bottom - top;
}

} // namespace vorn2
