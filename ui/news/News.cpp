/*
 * Shows one news article whose name arrives as a window value. SetValue checks the name and calls
 * LoadArticle, which reads the definition's planes and the article file. LoadArticle then lays out
 * title, picture and text and sizes the window. Paint renders lazily into the cached texture,
 * reloading when no text is held and remembering a failed read in unreadable.
 */
#include "ui/news/News.h"

#include "graphics/Canvas.h"
#include "ui/ScreenText.h"
#include "ui/WindowDefine.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"
#include "xml/XmlNode.h"

#include <cstdio>

namespace vorn2 {

bool NewsTextField::ReadPlane(const XmlNode& definition, const char* planeName)
{
    char xpath[96];
    std::snprintf(xpath, sizeof xpath, "Plane[@name='%s']", planeName);
    XmlNode plane;
    if (FAILED(definition.SelectNode(xpath, plane)))
        return false;
    // Nothing is changed before the plane is found, so a missing plane keeps the earlier rect and
    // font.
    planeRect.SetPosSize(ReadLayoutValue(plane, "x"), ReadLayoutValue(plane, "y"), ReadLayoutValue(plane, "w"),
                         ReadLayoutValue(plane, "h"));
    font = plane.GetAttr("font");
    if (font.empty())
        font = "default";
    return true;
}

bool NewsTextField::SetText(WindowManager& manager, const std::string& newText)
{
    if (newText.empty())
        return false;
    manager.Fonts().Measure(textRect, font, newText.c_str());
    // Measured at the origin, then moved into the plane.
    textRect.Offset(planeRect.left, planeRect.top);
    text = newText;
    return true;
}

std::string News::MakePath(const std::string& name)
{
    return "Data/News/" + name + ".xml";
}

bool News::IsSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Looping up to size inclusive also checks the last segment. "a/../b" and ".." are refused;
    // "a..b" passes because only a whole segment of ".." counts.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string News::ReadTitle(const std::string& name)
{
    XmlNode root;
    if (!IsSafeName(name) || FAILED(root.Load(MakePath(name))))
        return std::string();
    return root.GetAttr("title");
}

bool News::SetValue(const Value& value)
{
    if (value.GetKind() != Value::Kind::Text || !link.IsLinked())
        return false;
    const std::string name = value.AsText();
    if (!IsSafeName(name))
        return false;
    // The same name keeps the loaded article and its texture.
    if (name == articleName)
        return true;
    float rx = 0.0f, ry = 0.0f;
    // The relative position is taken before LoadArticle resizes the window, then reapplied so the
    // window keeps its place.
    GetRelativePosition(*link.Manager(), rx, ry);
    if (!LoadArticle(*link.Manager(), MakePath(name)))
        return false;
    BaseWindow::Layout(*link.Manager(), rx, ry);
    articleName = name;
    unreadable = false;
    // Releasing the texture makes the next Paint draw the new article.
    renderTexture.Release();
    return true;
}

bool News::TestValue(const Value& value)
{
    return value.GetKind() == Value::Kind::Text && value.AsText() == articleName;
}

bool News::LoadArticle(WindowManager& manager, const std::string& path)
{
    const WindowDef* def = manager.Definitions().Find(KindName);
    if (!def)
        return false;
    message.ReadPlane(def->element, "msg");
    title.ReadPlane(def->element, "title");
    // The space the definition gives both texts; the window later grows by what the content needs
    // beyond it.
    Rect planes = message.planeRect;
    planes.Union(title.planeRect);
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    title.SetText(manager, root.GetAttr("title"));
    message.SetText(manager, root.GetText());

    image = TexRect();
    const std::string picture = root.GetAttr("img");
    if (!picture.empty()) {
        WindowHost& host = manager.Host();
        // The picture is looked up as an image, then a system plane, then a face; without one, its
        // size is zero and the title is not moved.
        image = host.FindImage(picture);
        if (!image.texture)
            image = host.FindSystemPlane(picture);
        if (!image.texture)
            image = host.FindFace(picture);
    }
    imageRect.SetPosSize(title.textRect.left, title.textRect.top, image.w, image.h);
    title.textRect.Offset(image.w, 0);

    Rect head = title.textRect;
    head.Union(imageRect);
    // Title and picture are centred on the head's middle: a title 20 high and a picture 40 high,
    // both at top 10, give centre 30, so the title moves down to top 20.
    const int centre = (head.top + head.bottom) / 2;
    title.textRect.Offset(0, centre - (title.textRect.top + title.textRect.bottom) / 2);
    imageRect.Offset(0, centre - (imageRect.top + imageRect.bottom) / 2);

    // The text moves down by as much as the head is taller than the title plane.
    message.textRect.Offset(0, head.Height() - title.planeRect.Height());
    Rect all = head;
    all.Union(message.textRect);
    // The title spans the full width beside the picture, so centring aligns it across the window.
    title.textRect.right = title.textRect.left + all.Width() - image.w;

    // Example: definition width 300, planes 200 wide and content 250 wide give a window 350 wide.
    width = def->w + all.Width() - planes.Width();
    height = def->h + all.Height() - planes.Height();
    return true;
}

HRESULT News::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    // A window whose name was set without loading reads its article here; a failure is kept so it
    // is not retried each frame.
    if (message.text.empty() && !unreadable && !LoadArticle(manager, MakePath(articleName)))
        unreadable = true;
    if (unreadable)
        return S_FALSE;
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, "Document", 8, 1);
    if (image.texture)
        canvas.DrawTextureRectStretched(image.texture, Rect{image.x, image.y, image.x + image.w, image.y + image.h},
                                        imageRect);
    FontManager& fonts = manager.Fonts();
    fonts.DrawText(title.font, title.text.c_str(), title.textRect, AlignCenter, DefaultTextColour);
    fonts.DrawText(message.font, message.text.c_str(), message.textRect, AlignLeft, DefaultTextColour);
    return S_OK;
}

bool News::HitTest(int px, int py)
{
    return !articleName.empty() && !unreadable && BaseWindow::HitTest(px, py);
}

} // namespace vorn2
