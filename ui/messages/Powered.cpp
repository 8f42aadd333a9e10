/*
 * Builds a caption panel from an XML element's attributes and its Tag children, paints those tags
 * once into the window's own texture, and draws that texture each frame with an opacity that rises
 * and falls with elapsed time. The constructor records the host clock, and Draw and AlphaAt
 * measure from that moment. ReadElement must run before Paint, since Paint uses the size,
 * background and tags it sets.
 */
#include "ui/messages/Powered.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "state/VariableValue.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

// The start time is taken here, so the fade and the life count from when the panel was made, not
// from its first draw.
Powered::Powered(WindowManager& manager) : owner(manager), shownAt(manager.Host().Now())
{
    layer = LayerCaption;
    closable = false;
    draggable = false;
    autoPlace = true;
}

bool Powered::ReadElement(const XmlNode& element)
{
    // x and y are percentages stored as fractions: x="50" gives relX 0.5.
    relX = element.GetAttrFloat("x") * 0.01f;
    relY = element.GetAttrFloat("y") * 0.01f;
    width = element.GetAttrInt("w");
    height = element.GetAttrInt("h");
    life = element.GetAttrFloat("life");
    if (element.HasAttr("col"))
        background = static_cast<uint32_t>(element.GetAttrHex("col"));
    XmlNodeList children;
    children.Select(element, "Tag");
    // Clearing first makes a second read replace the tags rather than add to them.
    tags.clear();
    for (int i = 0; i < children.Count(); ++i) {
        XmlNode child = children.Item(i);
        PoweredTag tag;
        tag.rect.SetPosSize(child.GetAttrInt("x"), child.GetAttrInt("y"), child.GetAttrInt("w"),
                            child.GetAttrInt("h"));
        tag.tex = child.GetAttr("tex");
        tag.msg = child.GetAttr("msg");
        ExpandVariable(tag.msg, owner.Host().Game());
        // The emptiness test runs on the expanded text, and a dropped tag does not count toward
        // the true result.
        if (tag.tex.empty() && tag.msg.empty())
            continue;
        tag.colour = child.HasAttr("col") ? static_cast<uint32_t>(child.GetAttrHex("col")) : DefaultTextColour;
        std::string font = child.GetAttr("font");
        // An empty font attribute keeps the tag's "default" font.
        if (!font.empty())
            tag.font = font;
        tags.push_back(std::move(tag));
    }
    return !tags.empty();
}

HRESULT Powered::Paint(GfxDevice* device, WindowManager& manager)
{
    // The texture is painted once and reused, so tags changed later are not shown while it holds
    // content.
    if (!renderTexture.IsEmpty())
        return S_OK;
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    TextureCanvas canvas;
    HRESULT result = CreateTextureCanvas(device, canvas);
    if (FAILED(result))
        return result;
    canvas.ClearColour(background);
    for (const PoweredTag& tag : tags) {
        Rect place = tag.rect;
        if (!tag.tex.empty()) {
            // A tex name is tried as a system plane first and drawn at its own size at the tag's
            // top-left corner; it is looked up as an image only when no plane has that name.
            TexRect plane = manager.Host().FindSystemPlane(tag.tex);
            if (plane.texture) {
                canvas.DrawTexRect(plane, static_cast<float>(place.left), static_cast<float>(place.top));
                continue;
            }
            TexRect image = manager.Host().FindImage(tag.tex);
            if (!image.texture)
                continue;
            // A zero-size rect means natural size; otherwise the image is stretched into the rect.
            if (place.Width() == 0 && place.Height() == 0)
                place.SetPosSize(place.left, place.top, image.w, image.h);
            canvas.DrawTextureRectStretched(image.texture, Rect{image.x, image.y, image.x + image.w, image.y + image.h},
                                            place);
            continue;
        }
        // A zero-size text rect takes the measured size of the text.
        if (place.Width() == 0 && place.Height() == 0) {
            Rect size;
            manager.Fonts().Measure(size, tag.font, tag.msg.c_str());
            place.SetPosSize(place.left, place.top, size.Width(), size.Height());
        }
        manager.Fonts().DrawText(tag.font, tag.msg.c_str(), place, 0, tag.colour);
    }
    canvas.End();
    return S_OK;
}

// 0.002 is one over FadeTime. Elapsed 250 gives 0.5. With life 3000, elapsed 2750 gives (3000 -
// 2750) * 0.002 = 0.5. The fade-out test runs second and wins when both apply: with life 600 and
// elapsed 400, fade-in gives 0.8 but the result is 0.4. A life of 0 has no fade-out.
float Powered::AlphaAt(double elapsed, double life)
{
    double alpha = 1.0;
    if (elapsed <= FadeTime)
        alpha = elapsed * 0.002;
    if (life > 0.0 && elapsed >= life - FadeTime)
        alpha = (life - elapsed) * 0.002;
    return static_cast<float>(alpha);
}

HRESULT Powered::Draw(Canvas& canvas, WindowManager& manager)
{
    const double elapsed = manager.Host().Now() - shownAt;
    // On expiry the panel asks to close and draws nothing this frame.
    if (life > 0.0 && elapsed >= life) {
        Notify(nullptr, manager, NotifyClose);
        return S_FALSE;
    }
    // The tint's alpha scales the whole base draw, and the previous colour is put back so later
    // drawing is not faded.
    GfxColour previous = canvas.SetColour(GfxColour{1.0f, 1.0f, 1.0f, AlphaAt(elapsed, life)});
    HRESULT result = BaseWindow::Draw(canvas, manager);
    canvas.SetColour(previous);
    return result;
}

} // namespace vorn2
