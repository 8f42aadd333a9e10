/*
 * Checks the window factory's kind list and the window command strings that open, place, restore
 * and close windows. The first test compares WindowKinds with a fixed list and makes each kind
 * with CreateWindowByKind. WindowCommandsTest swaps the manager's factory for one that makes
 * logging test windows for three kinds, and defines only Status's placement. Count and Find read
 * the manager's open order and its lookup by kind and parameter.
 */
#include "support/WindowTestSupport.h"

#include "ui/FieldWindow.h"
#include "ui/WindowCommands.h"
#include "ui/WindowFactory.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using Names = std::vector<std::string>;

TEST(WindowFactoryTest, TheListHoldsEveryKindInOrderEachMadeOnItsLayer)
{
    struct Kind {
        const char* name;
        int layer;
    };
    const Kind expected[] = {
        {"Money", 0},      {"SelectCharactor", 1}, {"SpecialAttack", 0}, {"BattleCommand", 0}, {"PatyHp", 0},
        {"LandMap", 0},    {"StockMember", 0},     {"Division", 0},      {"PatyEdit", 0},      {"ExPatyEdit", 0},
        {"Status", 0},     {"MiniStatus", 0},      {"News", 0},          {"NewsList", 0},      {"ItemList", 0},
        {"ShopList", 0},   {"Load", 0},            {"Save", 0},          {"Buy", 0},           {"Sell", 0},
        {"AutoBuy", 0},    {"EqStatus", 0},        {"Employ", 0},        {"Discharge", 0},     {"Timer", 0},
        {"Infomation", 1},
    };
    auto kinds = WindowKinds();
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(kinds[i].name, expected[i].name);
        RefPtr<BaseWindow> window = CreateWindowByKind(expected[i].name);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->ClassName(), expected[i].name);
        EXPECT_EQ(window->layer, expected[i].layer);
        // The factory keeps no reference of its own to a window it makes.
        EXPECT_EQ(window->RefCount(), 1) << "the caller holds the one reference";
    }
    // Names match exactly: a lowercase name, Help and the empty name all yield null.
    for (const char* unknown : {"money", "Help", "", "Unknown", "none"})
        EXPECT_EQ(CreateWindowByKind(unknown), nullptr) << unknown;
}

// Commands on kinds the test makes: "Status" tells its parameters apart,
// "Timer" never does, "Infomation" lies on layer 1.
class WindowCommandsTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        manager.SetFactory([this](std::string_view kind) -> RefPtr<BaseWindow> {
            if (kind != "Status" && kind != "Timer" && kind != "Infomation")
                return nullptr;
            RefPtr<tests::TestWindow> window(new tests::TestWindow(std::string(kind), kind == "Infomation" ? 1 : 0,
                                                                   &log));
            window->alwaysDifferent = kind == "Timer";
            // With zero size, Status takes its 200 x 100 size from the definition, which leaves
            // 640 - 200 = 440 by 480 - 100 = 380 of free screen.
            window->width = window->height = 0;
            return window;
        });
        Define("<WindowDefine><Window name='Status' x='50' y='50' w='200' h='100'/></WindowDefine>");
    }
    int Count(const char* kind) const
    {
        Names order = Order();
        return static_cast<int>(std::count(order.begin(), order.end(), kind));
    }
    tests::TestWindow* Find(const char* kind, const char* param = nullptr)
    {
        return static_cast<tests::TestWindow*>(manager.FindWindow(kind, param ? Value(param) : Value()));
    }
};

TEST_F(WindowCommandsTest, ShowKeepsOneWindowAndNewOneForEachParameter)
{
    struct Step {
        const char* command;
        bool result;
        const char* kind;
        int count;
    };
    // "show" reuses the one shown window and hands it the new parameter. "new" makes a window
    // unless an open one already shows that parameter: B is shown, so new B adds none, while A and
    // C each add one. A plain Timer is reused, but Timer with a parameter always makes another.
    const Step steps[] = {
        {"show/Status/A", true, "Status", 1},
        {"show/Status/B", true, "Status", 1},
        {"new/Status/A", true, "Status", 2},
        {"new/Status/B", true, "Status", 2}, // the shown window shows B
        {"new/Status/C", true, "Status", 3},
        {"new/Timer", true, "Timer", 1},
        {"new/Timer", true, "Timer", 1},
        {"new/Timer/30", true, "Timer", 2},
        {"new/Timer/30", true, "Timer", 3},
        {"show/Unknown", false, "Unknown", 0},
        {"new/Unknown/A", false, "Unknown", 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(Slash(std::string("window/") + step.command), step.result);
        EXPECT_EQ(Count(step.kind), step.count);
    }
    tests::TestWindow* shown = Find("Status", "B");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->values, (Names{"A", "B"})) << "one window, both parameters in turn";
    // The definition's x of 50 is read as 50% of the 440 free pixels, giving 220.
    EXPECT_EQ(shown->x, 220) << "placed by its definition";

    tests::TestWindow* a = Find("Status", "A");
    // A new request for a parameter already open raises that window instead of opening another.
    Slash("window/new/Status/C");
    Slash("window/new/Status/A");
    EXPECT_EQ(manager.OpenWindows().front().Get(), a) << "the open window is raised";
    EXPECT_EQ(a->values, Names{"A"}) << "and not given the parameter again";

    Slash("window/show/Infomation");
    Slash("window/show/Status");
    // Showing Status raises it, but a layer-1 window stays ahead of every layer-0 window.
    EXPECT_EQ(Order().front(), "Infomation") << "layer 1 stays in front of raised layer-0 windows";
}

// The free screen beside a Status window is 440 x 380.
TEST_F(WindowCommandsTest, PosReadsPercentagesFromTheirLeadingCharacters)
{
    Slash("window/show/Status/A");
    tests::TestWindow* status = Find("Status");
    struct Case {
        const char* x;
        const char* y;
        int placedX;
        int placedY;
    };
    // Leading digits are read as a percentage of the free size. "100%" gives 440, "50px" gives 190
    // of 380, "100.0.0" reads as 100 and "25" gives 95. "-5", "abc" and the empty string give 0.
    const Case cases[] = {
        {"100%", "50px", 440, 190}, {"100.0.0", "25", 440, 95}, {"-5", "abc", 0, 0}, {"50", "", 220, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        EXPECT_TRUE(Slash(std::string("window/pos/Status/") + c.x + "/" + c.y));
        EXPECT_EQ(status->x, c.placedX);
        EXPECT_EQ(status->y, c.placedY);
    }
}

TEST_F(WindowCommandsTest, CloseMoveRestoreAndQueries)
{
    Slash("window/show/Status/A");
    tests::TestWindow* status = Find("Status");
    struct Step {
        const char* command;
        bool result;
        std::vector<std::string> log;
    };
    // These commands fail for a kind that is not open. The logged strings show restore notifying
    // the window twice and then repainting it, and close notifying it once. A bare "close" closes
    // every window, and Status is reached again because it stays listed until removals are
    // applied.
    const Step steps[] = {
        {"pos/Status/0/100", true, {}},
        {"pos/Missing/0/0", false, {}},
        {"restore/Status", true, {"Status notify 3", "Status notify 2", "Status paint"}},
        {"restore/Missing", false, {}},
        {"nomsg", true, {}},
        {"inmsg/Missing", false, {}},
        {"inmsg/Status", true, {}},
        {"filter/Tex/none.png", false, {}}, // no field window
        {"close/Missing", false, {}},
        {"close/Status", true, {"Status notify 4"}},
        {"unknown", false, {}},
        {"close", true, {"Status notify 4"}}, // still listed until removals apply
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        log.clear();
        EXPECT_EQ(Slash(std::string("window/") + step.command), step.result);
        EXPECT_EQ(log, step.log);
    }
    // The y of 100% of the 380 free pixels is 380.
    EXPECT_EQ(status->x, 0);
    EXPECT_EQ(status->y, 380);

    manager.CloseAll();
    RefPtr<tests::TestWindow> question = Open("Question");
    manager.AddBlocking(question.Get());
    // While a blocking window is open, nomsg fails.
    EXPECT_FALSE(Slash("window/nomsg"));
    manager.ShowFieldWindow(2);
    EXPECT_FALSE(Slash("window/filter/Missing/picture.png")) << "a picture that does not load";
}

} // namespace
} // namespace vorn2
