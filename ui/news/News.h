#pragma once

#include "graphics/Plane.h"
#include "ui/BaseWindow.h"

#include <string>
#include <string_view>

namespace vorn2 {

class XmlNode;

// One text block of an article: its plane in the definition and where the
// measured text lies after the layout.
struct NewsTextField {
    Rect planeRect;
    Rect textRect;
    std::string text; // CP932
    std::string font = "default";

    // The plane of that name under the definition's element; false, changing
    // nothing, when there is none.
    bool ReadPlane(const XmlNode& definition, const char* planeName);
    // An empty text changes nothing and gives false.
    bool SetText(WindowManager& manager, const std::string& newText);
};

// One news article: a title, an optional picture beside it and the text
// below, in a window sized to the article.
class News : public BaseWindow {
public:
    static constexpr const char* KindName = "News";

    const char* ClassName() const override { return KindName; }
    // The article name; a name that would leave the data folder is refused.
    bool SetValue(const Value& value) override;
    bool TestValue(const Value& value) override;
    // An article that cannot be read paints nothing (S_FALSE) and is not read
    // again frame after frame.
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    // Without an article there is nothing on screen to click.
    bool HitTest(int px, int py) override;

    bool LoadArticle(WindowManager& manager, const std::string& path);

    // "Data/News/<name>.xml".
    static std::string MakePath(const std::string& name);
    // The article's title, empty when it cannot be read; touches no window,
    // so the news list's reader thread may call it.
    static std::string ReadTitle(const std::string& name);
    // A name for a file below a data folder: not empty, not absolute, no
    // drive and no "..".
    static bool IsSafeName(std::string_view name);

    const std::string& ArticleName() const { return articleName; }
    const NewsTextField& Title() const { return title; }
    const NewsTextField& Message() const { return message; }
    const Rect& ImageRect() const { return imageRect; }

private:
    TexRect image;
    Rect imageRect;
    NewsTextField message;
    NewsTextField title;
    std::string articleName;
    bool unreadable = false;
};

} // namespace vorn2
