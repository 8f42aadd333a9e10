/*
 * Tests how window definitions place and size windows on the screen, how relative placement clamps
 * and folds towards an edge, how definitions inherit planes through base chains, how layout values
 * are limited while they are read, and how skins load and frame a window. Most checks run on the
 * fixture's manager, whose screen the expected numbers put at 640 by 480. Table-driven cases build
 * a fresh WindowFixture each, so definitions from one case cannot reach the next. WindowSkinTest
 * points the game folder at a temporary folder that holds copied pictures and a skin plane list,
 * and restores the previous folder afterwards.
 */
#include "support/WindowTestSupport.h"

#include "support/TempFolder.h"
#include "platform/DataPath.h"
#include "ui/CommandWindow.h"
#include "ui/WindowCommands.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vorn2 {
namespace {

// Inherits the fixture, so the tests can use its manager, host, Define, Open, Slash and log
// directly.
class WindowPlacementTest : public testing::Test, protected tests::WindowFixture {};

TEST_F(WindowPlacementTest, DefinitionsPlaceInPercentOfTheFreeScreen)
{
    struct Case {
        const char* name;
        const char* definition;
        int width; // the window's own size before placing
        int height;
        // Expected position after ApplyDefinition. x and y are percentages of the free space, so
        // x=50 on a 200-wide window gives (640 - 200) * 0.5 = 220.
        int x;
        int y;
        // Expected size afterwards. A window with no size of its own takes the definition's w and
        // h, or 0 where the definition gives none; a window with a size of its own keeps it.
        int placedWidth;
        int placedHeight;
    };
    const Case cases[] = {
        {"centred at the bottom", "x='50' y='100' w='200' h='100'", 0, 0, 220, 380, 200, 100},
        {"negative is the left edge", "x='-10' y='0' w='200' h='100'", 0, 0, 0, 0, 200, 100},
        {"above 100 is the right edge", "x='150' y='25' w='200' h='100'", 0, 0, 440, 95, 200, 100},
        {"a height of its own keeps the window's size", "x='100' y='100' w='200' h='100'", 0, 50, 640, 430, 0, 50},
        {"a definition of size 0 gives size 0", "x='0' y='0'", -1, -1, 0, 0, 0, 0},
    };
    // Negative x clamps to the left edge, 0. The value 150 clamps to 100, giving 640 - 200 = 440,
    // and y=25 gives 380 * 0.25 = 95. The fourth window is placed by its own 0 by 50 size, so it
    // lands at (640 - 0, 480 - 50) = (640, 430).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so the case's single Test entry is the only definition the
        // window can find.
        tests::WindowFixture fixture;
        fixture.Define(std::string("<WindowDefine><Window name='Test' ") + c.definition + "/></WindowDefine>");
        tests::TestWindow window;
        window.width = c.width;
        window.height = c.height;
        EXPECT_TRUE(window.ApplyDefinition(fixture.manager));
        EXPECT_EQ(window.x, c.x);
        EXPECT_EQ(window.y, c.y);
        EXPECT_EQ(window.width, c.placedWidth);
        EXPECT_EQ(window.height, c.placedHeight);
    }
    // Lookup goes by the window's name. With no Unlisted entry, ApplyDefinition reports false and
    // leaves x as it was.
    tests::TestWindow unlisted("Unlisted");
    unlisted.x = 7;
    EXPECT_FALSE(unlisted.ApplyDefinition(manager));
    EXPECT_EQ(unlisted.x, 7);
}

TEST_F(WindowPlacementTest, RelativePlacementClampsAndFoldsTowardsTheNearerEdge)
{
    struct Case {
        float rx;
        float storedX;
        int x;
    };
    // 1.5 clamps to 1.0, giving 640 - 200 = 440. Both -0.2 and NaN store 0. 0.25 gives 440 * 0.25
    // = 110.
    const Case cases[] = {{1.5f, 1.0f, 440}, {-0.2f, 0.0f, 0}, {std::nanf(""), 0.0f, 0}, {0.25f, 0.25f, 110}};
    tests::TestWindow window;
    window.width = 200;
    window.height = 100;
    for (const Case& c : cases) {
        window.PlaceRelative(640, 480, c.rx, 0.0f);
        EXPECT_EQ(window.relX, c.storedX);
        EXPECT_EQ(window.x, c.x);
    }

    // Only foldable, so Dismiss folds the window rather than closing it; every call below returns
    // false.
    window.closable = false;
    window.foldable = true;
    // 0.7 lies past the middle, so the fold goes off the nearer, right, edge by three quarters of
    // the 200 width, which is 150 pixels.
    window.PlaceRelative(640, 480, 0.7f, 0.5f);
    int unfolded = window.x;
    EXPECT_FALSE(window.Dismiss(manager));
    EXPECT_EQ(window.offsetX, 150.0f) << "three quarters of the width, off the right edge";
    // Allows one pixel of rounding between the unfolded and the folded x.
    EXPECT_NEAR(window.x - unfolded, 150, 1);
    EXPECT_FALSE(window.Dismiss(manager));
    EXPECT_EQ(window.offsetX, 0.0f) << "a second dismiss unfolds";
    EXPECT_EQ(window.x, unfolded);
    // 0.3 lies left of the middle, so the next fold goes off the left edge, -150.
    window.PlaceRelative(640, 480, 0.3f, 0.5f);
    unfolded = window.x;
    window.Dismiss(manager);
    EXPECT_EQ(window.offsetX, -150.0f) << "off the left edge";
    EXPECT_NEAR(window.x - unfolded, -150, 1);
    window.foldable = false;
    EXPECT_FALSE(window.Dismiss(manager));
    EXPECT_EQ(window.offsetX, -150.0f) << "neither closable nor foldable: nothing";

    // With width 640 the free width is 0, and rx comes back 0 rather than from a division by it. y
    // 190 over the free 480 - 100 = 380 gives 0.5.
    float rx = 0.0f, ry = 0.0f;
    window.width = 640;
    window.x = 100;
    window.y = 190;
    // Clears the fold from the last Dismiss so that it does not enter the relative position.
    window.offsetX = 0.0f;
    window.GetRelativePosition(manager, rx, ry);
    EXPECT_EQ(rx, 0.0f) << "a window as wide as the screen";
    EXPECT_FLOAT_EQ(ry, 0.5f);

    window.width = 200;
    window.x = -5;
    window.y = 400;
    // x -5 moves to 0 and y 400 moves to 480 - 100 = 380. The call reports true because it moved
    // the window, and false on the next call because nothing needs to move.
    EXPECT_TRUE(window.ClampToScreen(manager));
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 380);
    EXPECT_FALSE(window.ClampToScreen(manager));
}

TEST_F(WindowPlacementTest, BaseChainsLendPlanesAndCyclesAreRefused)
{
    // The order matters. Early names Late before Late exists. Twice, Self and A are each defined
    // twice. The last entry has no name.
    Define("<WindowDefine>"
           "<Window name='Early' base='Late'><Plane name='own' w='1'/></Window>"
           "<Window name='Late'><Plane name='deep' x='3'/></Window>"
           "<Window name='Middle' base='Late'><Plane name='mid'/></Window>"
           "<Window name='Top' base='Middle'/>"
           "<Window name='Twice' x='1'><Plane name='first'/></Window>"
           "<Window name='UsesTwice' base='Twice'/>"
           "<Window name='Twice' x='2'><Plane name='second'/></Window>"
           "<Window name='Self'/>"
           "<Window name='Self' base='Self'/>"
           "<Window name='A'/>"
           "<Window name='B' base='A'/>"
           "<Window name='A' base='B'><Plane name='p' h='9'/></Window>"
           "<Window><Plane name='nameless'/></Window>"
           "</WindowDefine>");
    const WindowDefine& defs = manager.Definitions();
    EXPECT_EQ(defs.FindPlane("Early", "deep"), nullptr) << "a base defined later is no base";
    ASSERT_NE(defs.FindPlane("Top", "deep"), nullptr) << "found in the base's base";
    EXPECT_EQ(defs.FindPlane("Top", "deep")->x, 3);
    EXPECT_EQ(defs.Find("Twice")->x, 2) << "the second entry wins";
    EXPECT_EQ(defs.FindPlane("Twice", "first"), nullptr);
    EXPECT_NE(defs.FindPlane("UsesTwice", "second"), nullptr) << "entries based on it see the new content";
    EXPECT_EQ(defs.Find("Self")->base, nullptr);
    // The second A names B, whose base is A itself, so the link that would close the loop is
    // dropped. B still reaches the plane p of the second A.
    EXPECT_EQ(defs.Find("A")->base, nullptr) << "A -> B -> A refused";
    EXPECT_EQ(defs.FindPlane("B", "p")->h, 9);
    EXPECT_EQ(defs.FindPlane("Self", "missing"), nullptr);
    EXPECT_EQ(defs.FindPlane("B", "missing"), nullptr);
    // Nine names: Early, Late, Middle, Top, Twice, UsesTwice, Self, A and B. A redefinition
    // replaces its entry, and the nameless entry is not counted.
    EXPECT_EQ(defs.Count(), 9u);
}

TEST_F(WindowPlacementTest, LayoutValuesAreReadWithinTheLimitSoTheirSumsStayInRange)
{
    struct Case {
        const char* text;
        int read;
    };
    // The cases pin LayoutLimit between 65536, which is read unchanged, and 65537, which clamps.
    // Either int extreme clamps too, so adding two read values, as a right edge x + w does, cannot
    // overflow int.
    const Case cases[] = {
        {"-2147483648", -LayoutLimit}, {"2147483647", LayoutLimit}, {"65537", LayoutLimit},
        {"65536", 65536},              {"-40", -40},                {"7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string v = std::string("'") + c.text + "'";
        // One value for x, y, w and h, so every reader's sums can be checked against the single
        // number e.
        const std::string sizes = " x=" + v + " y=" + v + " w=" + v + " h=" + v;
        const int e = c.read;

        tests::WindowFixture fixture;
        fixture.Define("<WindowDefine><Window name='Test'" + sizes + "><Plane name='p'" + sizes +
                       "/></Window></WindowDefine>");
        const WindowDef* def = fixture.manager.Definitions().Find("Test");
        ASSERT_NE(def, nullptr);
        EXPECT_EQ((std::array<int, 4>{def->x, def->y, def->w, def->h}), (std::array<int, 4>{e, e, e, e}));
        const WindowPlane* plane = def->FindPlane("p");
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ((std::array<int, 4>{plane->x, plane->y, plane->w, plane->h}), (std::array<int, 4>{e, e, e, e}));

        // Skin parts keep a rectangle whose right and bottom are x + w and y + h, so 2e.
        fixture.manager.Skin().ReadParts(tests::ParseXml("<WindowTexture><Plane name='lt'" + sizes + "/></WindowTexture>"));
        const Rect part = fixture.manager.Skin().PlaneRect("lt");
        EXPECT_EQ((std::array<int, 4>{part.left, part.top, part.right, part.bottom}),
                  (std::array<int, 4>{e, e, 2 * e, 2 * e}));

        // Buttons use the absolute size, so a value of -40 gives left -40 and right -40 + 40 = 0.
        const CommandButton button(VarXmlNode(tests::ParseXml("<Plane name='b'" + sizes + "/>")));
        const int size = std::abs(e);
        EXPECT_EQ((std::array<int, 4>{button.rect.left, button.rect.top, button.rect.right, button.rect.bottom}),
                  (std::array<int, 4>{e, e, e + size, e + size}));
        RefPtr<CommandWindow> menu(new CommandWindow());
        // A command window takes its width and height straight from the definition, within the
        // same limit.
        ASSERT_TRUE(menu->SetDefinition(fixture.manager, tests::ParseXml("<Window" + sizes + "/>")));
        EXPECT_EQ(menu->width, e);
        EXPECT_EQ(menu->height, e);
    }
}

// Skins are decoded from real pictures of different sizes, so the size
// loaded tells which skin was chosen.
class WindowSkinTest : public WindowPlacementTest {
protected:
    // The current game folder is saved before switching, so TearDown can restore it. The three
    // pictures are copied from the source tree into the temporary folder, where the skin is loaded
    // from.
    void SetUp() override
    {
        before = GameFolder();
        SetGameFolder(folder.Path());
        for (const char* picture : {"Tex/Window/Skin0.png", "Tex/Window/MsgWnd.png", "Tex/System/Icon.png"}) {
            std::ifstream in(std::string(VORN2_SOURCE_DIR) + "/game/" + picture, std::ios::binary);
            folder.Write(picture, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        // Two rb planes, 8 by 6 and then 8 by 8, and a plane without a name. The test expects the
        // later rb to win.
        folder.Write("System/WindowTexture.xml", "<WindowTexture><Plane name='lt' w='8' h='8'/>"
                                                 "<Plane name='rb' x='40' y='40' w='8' h='6'/>"
                                                 "<Plane name='rb' x='40' y='40' w='8' h='8'/>"
                                                 "<Plane w='3'/></WindowTexture>");
    }
    // Restores the folder that was current before SetUp, for the tests that follow.
    void TearDown() override { SetGameFolder(before); }

    tests::TempFolder folder;
    std::filesystem::path before;
};

TEST_F(WindowSkinTest, UnlistedNumbersFallBackAndTheFrameSetsTheClientRectangle)
{
    WindowTexture& skin = manager.Skin();
    // Before any file list is read there is nothing to load.
    EXPECT_EQ(skin.Load(host.Device(), 0), E_FAIL) << "no skin listed";
    ASSERT_TRUE(skin.ReadFileList(tests::ParseXml("<Window><File path='Tex/Window/Skin0.png'/>"
                                                  "<File path='Tex/Window/MsgWnd.png'/>"
                                                  "<File path='Tex/System/Icon.png'/></Window>")));
    EXPECT_EQ(skin.Files().at(1), "Tex/Window/MsgWnd.png");
    ASSERT_EQ(skin.Load(host.Device(), 1), S_OK);
    EXPECT_EQ(skin.Width(), 64u);
    // Number 7 lies past the three listed files, so the fallback loads the 48-wide picture, the
    // smallest of them.
    ASSERT_EQ(skin.Load(host.Device(), 7), S_OK);
    EXPECT_EQ(skin.Width(), 48u) << "an unlisted number takes the smallest";
    EXPECT_FALSE(skin.ReadFileList(tests::ParseXml("<Window/>")));
    // A config with one File replaces only the first entry; the list keeps its three names.
    EXPECT_TRUE(manager.ReadConfig(tests::ParseXml("<Window msgwait='250.5'><File path='a.png'/></Window>")));
    EXPECT_EQ(manager.MessageWait(), 250.5);
    EXPECT_EQ(skin.Files().at(0), "a.png") << "the first File is skin 0 again";
    EXPECT_EQ(skin.Files().size(), 3u);
    manager.ReadConfig(tests::ParseXml("<Window/>"));
    EXPECT_EQ(manager.MessageWait(), 0.0) << "missing: clicks close messages at once";
    skin.ReadFileList(tests::ParseXml("<Window><File path='Tex/Window/Skin0.png'/></Window>"));

    Rect rb = skin.PlaneRect("rb");
    EXPECT_EQ(rb.right, 48) << "the later plane of a name wins";
    EXPECT_EQ(rb.bottom, 48);
    Rect missing = skin.PlaneRect("t");
    // A plane name that is not in the list yields an empty rectangle.
    EXPECT_EQ(missing.right - missing.left + missing.bottom - missing.top, 0);

    tests::TestWindow window;
    Canvas canvas;
    // The client rectangle is the frame inset by lt's 8 by 8 at the top left and by the later rb's
    // 8 by 8 at the bottom right: (8, 8, 100 - 8, 50 - 8). The first rb's height of 6 would have
    // given a bottom of 44.
    EXPECT_EQ(window.PaintFrame(canvas, manager, Rect{0, 0, 100, 50}), S_OK);
    EXPECT_EQ(window.clientRect.left, 8);
    EXPECT_EQ(window.clientRect.top, 8);
    EXPECT_EQ(window.clientRect.right, 92);
    EXPECT_EQ(window.clientRect.bottom, 42);
    EXPECT_EQ(window.PaintFrame(canvas, manager, Rect{0, 0, 0, 50}), S_FALSE) << "empty: nothing drawn";

    // Switching skins, to the one shown too, makes every window paint again.
    RefPtr<tests::TestWindow> open = Open("Open");
    // Each command notifies the one open window exactly once, including a number that cannot be
    // read.
    for (const char* command : {"frame/2", "frame/0", "frame/abc"}) {
        log.clear();
        EXPECT_TRUE(Slash(std::string("window/") + command)) << command;
        EXPECT_EQ(log, std::vector<std::string>{"Open notify 3"}) << command;
    }
    EXPECT_EQ(skin.Width(), 48u) << "frame/abc selects skin 0";
}

} // namespace
} // namespace vorn2
