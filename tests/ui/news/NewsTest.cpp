/*
 * Exercises the news screens against a temporary game folder. A list file of News entries is read
 * and filtered by game flags, with unread entries sorted ahead of read ones. A reader thread fills
 * in the titles, and a click on a row opens the article window and sets that entry's read flag.
 * NewsCheck is stepped over several list names. The article window is checked for how it places an
 * optional picture, title and message, how it resizes, and for refusing unreadable names.
 */
#include "state/StateTestSupport.h"
#include "support/WindowTestSupport.h"

#include "ui/news/News.h"
#include "ui/news/NewsList.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// The list rows come from the 252 x 24 "news" plane inside the "list" plane, which starts 24
// pixels down. The article's message plane ends at y 284, which the height checks below rely on.
const char* const NewsLayout = R"(<WindowDefine>
  <Window name="News" x="50" y="40" w="400" h="300">
    <Plane name="title" x="16" y="20" w="368" h="28" font="info"/>
    <Plane name="msg" x="16" y="56" w="368" h="228"/>
  </Window>
  <Window name="NewsList" x="0" y="40" w="300" h="280" path="Data/Town.xml">
    <Plane name="list" x="16" y="24" w="252" h="240"/>
    <Plane name="news" x="0" y="0" w="252" h="24"/>
    <Plane name="new" x="2" y="6" w="24" h="12"/>
    <Plane name="title" x="30" y="2" w="220" h="20"/>
  </Window>
</WindowDefine>)";

// Every test starts with the layout and both fonts defined, three articles on disk and a 64 x 48
// face named "pic", which fire.xml requests through its img attribute.
class NewsTest : public testing::Test, protected tests::WindowFixture {
protected:
    NewsTest()
    {
        Define(NewsLayout);
        manager.Fonts().DefineFont("default", "MS Gothic", 14, "");
        manager.Fonts().DefineFont("info", "MS Gothic", 20, "b");
        Write("Data/News/fire.xml", R"(<Doc title="Fire at the mill" img="pic">The mill burned down.</Doc>)");
        Write("Data/News/fair.xml", R"(<Doc title="The fair">Stalls on the square.</Doc>)");
        // A Doc without a title attribute: the list shows it like a missing file, and ReadTitle
        // returns an empty string for it.
        Write("Data/News/notitle.xml", R"(<Doc>No title here.</Doc>)");
        TexRect picture;
        picture.w = 64;
        picture.h = 48;
        host.faces["pic"] = picture;
    }
    void Write(const std::string& path, const std::string& text)
    {
        folder.Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The list gets its name but no applied definition, so it can be read and queried without
    // being drawn.
    RefPtr<NewsList> MakeList(const std::string& name)
    {
        RefPtr<NewsList> list(new NewsList());
        list->Attach(manager);
        list->SetValue(Value(name));
        return list;
    }

    test::TempGameFolder folder;
};

TEST_F(NewsTest, VisibilityReadStateAndOrderComeFromFlags)
{
    Write("Data/Town.xml", R"(<NewsList>
  <News name="p"/>
  <News name="q" flg="q_read"/>
  <News name="r"/>
  <News name="s"/>
  <News name="both" on="a/b"/>
  <News name="hidden" off="c"/>
  <News flg="nameless"/>
</NewsList>)");
    // An entry without flg counts as read once "n_" plus its name is set, so p and r are read,
    // while q's own q_read stays unset. "both" needs a and b but only a is set, "hidden" is off
    // while c is set, and the entry with no name is left out.
    host.game.SetFlag("n_p", true);
    host.game.SetFlag("n_r", true);
    host.game.SetFlag("a", true);
    host.game.SetFlag("c", true);
    RefPtr<NewsList> list = MakeList("Town.xml");
    ASSERT_TRUE(list->ReadList(list->ListPath()));
    EXPECT_EQ(list->Names(), (std::vector<std::string>{"q", "s", "p", "r"}))
        << "unread first, each group in document order; 'both' needs a and b, 'hidden' is off while c is set";

    // With b set and c cleared both entries appear; being unread, they join q and s in document
    // order, ahead of p and r.
    host.game.SetFlag("b", true);
    host.game.SetFlag("c", false);
    RefPtr<NewsList> again = MakeList("Town.xml");
    again->ReadList(again->ListPath());
    EXPECT_EQ(again->Names(), (std::vector<std::string>{"q", "s", "both", "hidden", "p", "r"}));

    EXPECT_TRUE(list->TestValue(Value(true)));
    EXPECT_TRUE(list->TestValue(Value(false))) << "either flag asks for unread articles";
    // These mark q and s, the first list's only unread entries, as read. After that a boolean
    // reports nothing unread, a string matches by the list's name, and the integer 1 does not
    // match.
    for (const char* flag : {"q_read", "n_s", "n_both", "n_hidden"})
        host.game.SetFlag(flag, true);
    EXPECT_FALSE(list->TestValue(Value(true)));
    EXPECT_TRUE(list->TestValue(Value(std::string("Town.xml"))));
    EXPECT_FALSE(list->TestValue(Value(int32_t{1})));
}

TEST_F(NewsTest, TitlesArriveFromTheReaderThread)
{
    Write("Data/Town.xml",
          R"(<NewsList><News name="fire"/><News name="fair"/><News name="notitle"/><News name="gone"/></NewsList>)");
    // Unlike MakeList, the window is added, defined and drawn; WaitFilled then returns once the
    // reader thread has filled the rows.
    RefPtr<NewsList> list(new NewsList());
    list->Attach(manager);
    manager.AddWindow(list.Get());
    list->ApplyDefinition(manager);
    manager.DrawAll(host.device, host.mouse);
    EXPECT_EQ(list->ListPath(), "Data/Town.xml") << "the definition's path as written";
    list->WaitFilled();
    // A file without a title and a missing file both show "No File".
    const char* const titles[] = {"Fire at the mill", "The fair", "No File", "No File"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list->TitleAt(row), titles[row]) << row;
    // A second draw paints the filled rows, so the first row has a texture.
    manager.DrawAll(host.device, host.mouse);
    EXPECT_TRUE(list->Area(0)->HasTexture());
}

TEST_F(NewsTest, AClickOpensTheArticleAndMarksItRead)
{
    Write("Data/Town.xml", R"(<NewsList><News name="fair"/><News name="fire"/></NewsList>)");
    // With fair already read, fire sorts to row 0. The click is 36 pixels down, which is the list
    // plane's top at 24 plus half of a 24-pixel row; x + 100 lies inside the plane's 16..268 span.
    host.game.SetFlag("n_fair", true);
    RefPtr<NewsList> list(new NewsList());
    list->Attach(manager);
    manager.AddWindow(list.Get());
    list->ApplyDefinition(manager);
    manager.DrawAll(host.device, host.mouse);
    MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, list->x + 100, list->y + 24 + 12);
    manager.DispatchMouse(click);
    auto* news = dynamic_cast<News*>(manager.FindWindow("News"));
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->ArticleName(), "fire") << "the unread article is the first row";
    EXPECT_TRUE(host.game.TestFlag("n_fire"));
    manager.DrawAll(host.device, host.mouse);
    EXPECT_EQ(list->Names(), (std::vector<std::string>{"fire", "fair"})) << "the order stays until read again";
}

TEST_F(NewsTest, NewsCheckStopsAtTheFirstListWithAnUnreadArticle)
{
    Write("Data/Old.xml", R"(<NewsList><News name="fair"/></NewsList>)");
    Write("Data/New.xml", R"(<NewsList><News name="fire"/></NewsList>)");
    host.game.SetFlag("n_fair", true);
    NewsCheck check(manager);
    // The second argument is where to start, so "ex" and "newscheck" are skipped. Each CheckNext
    // looks at one name: Old.xml holds only the read fair, Missing.xml cannot be read, and New.xml
    // holds the unread fire, leaving the trailing Old.xml.
    check.AddLists({"ex", "newscheck", "Old.xml", "Missing.xml", "New.xml", "Old.xml"}, 2);
    EXPECT_FALSE(check.CheckNext());
    EXPECT_FALSE(check.CheckNext()) << "a list that cannot be read has nothing unread";
    EXPECT_TRUE(check.CheckNext());
    EXPECT_EQ(check.Remaining(), 1u);

    // AnyUnread walks the names in one call and stops at New.xml; a list of only read entries
    // yields false.
    check.AddLists({"Old.xml", "New.xml", "Old.xml"}, 0);
    EXPECT_TRUE(check.AnyUnread());
    EXPECT_EQ(check.Remaining(), 0u) << "the names after the first hit are dropped unexamined";
    check.AddLists({"Old.xml"}, 0);
    EXPECT_FALSE(check.AnyUnread());
}

TEST_F(NewsTest, TheArticleWindowFollowsItsArticle)
{
    RefPtr<News> news(new News());
    news->Attach(manager);
    ASSERT_TRUE(news->SetValue(Value(std::string("fire"))));
    // The window width is 400 minus the 368-pixel title plane plus the content's width. The height
    // is 300 minus 264, the span from the title plane's top at 20 to the message plane's bottom at
    // 284, plus the content's height.
    const Rect image = news->ImageRect();
    const Rect title = news->Title().textRect;
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.left, 16);
    EXPECT_EQ(title.left, 16 + 64) << "the title starts right of the picture";
    EXPECT_EQ((title.top + title.bottom) / 2, (image.top + image.bottom) / 2) << "centred on the picture";
    EXPECT_EQ(news->Message().textRect.top, image.bottom + 8) << "below the taller of the two, as far as the planes";
    Rect all = title;
    all.Union(image);
    all.Union(news->Message().textRect);
    EXPECT_EQ(title.Width(), all.Width() - 64) << "the title spans the row right of the picture";
    EXPECT_EQ(news->width, 400 + all.Width() - 368);
    EXPECT_EQ(news->height, 300 + all.Height() - 264);

    // With the texture released, setting the same article again still succeeds without painting a
    // texture by itself.
    news->renderTexture.Release();
    const int width = news->width;
    EXPECT_TRUE(news->SetValue(Value(std::string("fire"))));
    EXPECT_TRUE(news->renderTexture.IsEmpty());
    struct Refused {
        const char* what;
        Value value;
    };
    // Each of these is refused and leaves the shown article and the width as they were.
    const Refused refused[] = {
        {"empty", Value(std::string())},
        {"a number", Value(int32_t{3})},
        {"missing", Value(std::string("gone"))},
        {"outside the data folder", Value(std::string("../../System/System"))},
        {"absolute", Value(std::string("/etc/passwd"))},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(news->SetValue(r.value)) << r.what;
        EXPECT_EQ(news->ArticleName(), "fire") << r.what;
        EXPECT_EQ(news->width, width) << r.what;
    }
    EXPECT_TRUE(news->TestValue(Value(std::string("fire"))));

    // fair has no img, so no room is kept for a picture.
    ASSERT_TRUE(news->SetValue(Value(std::string("fair"))));
    EXPECT_EQ(news->ImageRect().Width(), 0);
    EXPECT_EQ(news->Title().textRect.left, 16) << "without a picture the title starts at its plane";

    // ReadTitle gives an empty string both for a missing file and for a Doc without a title, where
    // the list shows "No File".
    EXPECT_EQ(News::ReadTitle("gone"), "");
    EXPECT_EQ(News::ReadTitle("notitle"), "");
}

TEST_F(NewsTest, AMissingArticlePaintsNothingAndTakesNoClick)
{
    // ShowWindow opens the window and sizes it even for a missing article. It then neither paints
    // a texture nor answers a hit test, and Paint returns S_FALSE.
    BaseWindow* shown = manager.ShowWindow("News", Value(std::string("gone")));
    ASSERT_NE(shown, nullptr);
    ASSERT_GT(shown->width, 0);
    const int cx = shown->x + shown->width / 2;
    const int cy = shown->y + shown->height / 2;
    EXPECT_FALSE(shown->HitTest(cx, cy)) << "nothing to click even before its first paint";
    manager.DrawAll(host.device, host.mouse);
    EXPECT_TRUE(shown->renderTexture.IsEmpty()) << "no empty frame";
    EXPECT_EQ(shown->Paint(host.device, manager), S_FALSE);
    EXPECT_FALSE(shown->HitTest(cx, cy)) << "no invisible click trap";

    // Giving the same window a readable article makes the next draw paint it and makes its corner
    // answer hit tests.
    ASSERT_TRUE(shown->SetValue(Value(std::string("fair"))));
    manager.DrawAll(host.device, host.mouse);
    EXPECT_FALSE(shown->renderTexture.IsEmpty()) << "a readable article shows in the same window";
    EXPECT_TRUE(shown->HitTest(shown->x + 1, shown->y + 1));
}

} // namespace
} // namespace vorn2
