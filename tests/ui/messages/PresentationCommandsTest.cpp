/*
 * Tests the script commands that RegisterPresentationCommands adds: Shop, ZoomIn, Sound, Cache,
 * and the window commands Result, Msg, Popup, Title, Powered and Window. RecordingServices
 * implements PresentationServices by writing each call as a line of text. Each test runs a command
 * element through the host engine, then compares that log, the shop list or the window manager's
 * state.
 */
#include "support/WindowTestSupport.h"

#include "data/PasonTable.h"
#include "roster/ItemManager.h"
#include "ui/messages/PresentationCommands.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using Names = std::vector<std::string>;

// Writes every call into a log.
class RecordingServices : public PresentationServices {
public:
    ItemManager& Shop() override { return shop; }
    const PasonTable& Pasons() override { return pasons; }
    void ZoomTo(float zoom, double ms) override { Note("zoom " + Num(zoom) + " " + Num(ms)); }
    void TiltTo(float angle, double ms) override { Note("tilt " + Num(angle) + " " + Num(ms)); }
    void MoveCameraTo(const std::string& position, double ms) override { Note("move " + position + " " + Num(ms)); }
    bool FocusUnitNamed(const std::string& name, double ms, bool travel) override
    {
        Note((travel ? "travel " : "look ") + name + " " + Num(ms));
        // Reports success on every call, so a focus command never fails here.
        return true;
    }
    bool FocusUnitById(int id, double ms, bool travel) override
    {
        Note((travel ? "travel #" : "look #") + std::to_string(id) + " " + Num(ms));
        return true;
    }
    void PlayMusic(const std::string& name) override { Note("music " + name); }
    void PlayWave(const std::string& name) override { Note("wave " + name); }
    bool CachingOff() override { return cachingOff; }
    void Preload(CacheKind kind, const std::string& name) override
    {
        Note("preload " + std::to_string(static_cast<int>(kind)) + " " + name);
    }
    void Clear(CacheKind kind) override { Note("clear " + std::to_string(static_cast<int>(kind))); }

    // Truncates to int, so a zoom of 2.5 would be logged as 2.
    static std::string Num(double value) { return std::to_string(static_cast<int>(value)); }
    void Note(const std::string& text) { log.push_back(text); }

    ItemManager shop;
    PasonTable pasons;
    // When this is true, Cache commands are refused.
    bool cachingOff = false;
    Names log;
};

class PresentationCommandsTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        manager.Fonts().DefineFont("msg", "MS Gothic", 16, "");
        // Registers the commands with this fixture's manager and services, so the log records
        // every service call they make.
        RegisterPresentationCommands(host.engine, manager, services);
    }
    bool Run(const std::string& xml) { return host.engine.Run(tests::ParseXml(xml)); }

    RecordingServices services;
};

TEST_F(PresentationCommandsTest, ShopLists)
{
    struct Case {
        std::vector<const char*> elements;
        std::vector<int32_t> stock;
    };
    // A leading slash replaces the list, and a lone slash empties it. Without a leading slash the
    // ids are appended, duplicates included. An empty or missing items attribute leaves the list
    // as it was.
    const Case cases[] = {
        {{"<Shop items='/3/5'/>"}, {3, 5}},
        {{"<Shop items='/3/5'/>", "<Shop items='7'/>"}, {3, 5, 7}},
        {{"<Shop items='/3/5'/>", "<Shop items='/'/>"}, {}},
        {{"<Shop items='3/9'/>", "<Shop items='3/9'/>"}, {3, 9, 3, 9}},
        {{"<Shop items='/3/5'/>", "<Shop items=''/>", "<Shop/>"}, {3, 5}},
    };
    for (const Case& c : cases) {
        // Empties the list before each row.
        services.shop.SetShopItems("/");
        for (const char* element : c.elements)
            EXPECT_TRUE(Run(element));
        EXPECT_EQ(services.shop.ShopItems(), c.stock) << c.elements.back();
    }
}

TEST_F(PresentationCommandsTest, ZoomIn)
{
    struct Case {
        const char* element;
        bool blocking;
        Names calls;
    };
    // life defaults to 500 ms. angle and pos turn into tilt and then move. name wins over id. With
    // a blocking balloon open, the focus travels instead of looking. No attributes make no call
    // but still succeed.
    const Case cases[] = {
        {"<ZoomIn zoom='2'/>", false, {"zoom 2 500"}},
        {"<ZoomIn zoom='2' life='0'/>", false, {"zoom 2 0"}},
        {"<ZoomIn angle='30' life='200' pos='1/2/3'/>", false, {"tilt 30 200", "move 1/2/3 200"}},
        {"<ZoomIn name='leon' id='4'/>", false, {"look leon 500"}},
        {"<ZoomIn name='leon'/>", true, {"travel leon 500"}},
        {"<ZoomIn id='4' life='100'/>", true, {"travel #4 100"}},
        {"<ZoomIn/>", false, {}},
    };
    for (const Case& c : cases) {
        services.log.clear();
        if (c.blocking) {
            ASSERT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg msg='wait'/>")));
        }
        EXPECT_TRUE(Run(c.element));
        EXPECT_EQ(services.log, c.calls) << c.element;
        manager.CloseAll();
    }
}

TEST_F(PresentationCommandsTest, SoundAndCache)
{
    EXPECT_TRUE(Run("<Sound bgm='town' wave='click'/>"));
    EXPECT_EQ(services.log, (Names{"music town", "wave click"}));

    services.log.clear();
    EXPECT_TRUE(Run("<Cache poly='rock' clear='tex'/>"));
    const auto clear = [](CacheKind kind) { return "clear " + std::to_string(static_cast<int>(kind)); };
    // clear='tex' clears five kinds in this order, after the preload for poly.
    EXPECT_EQ(services.log, (Names{"preload " + std::to_string(static_cast<int>(CacheKind::Models)) + " rock",
                                   clear(CacheKind::Models), clear(CacheKind::CharaDefs), clear(CacheKind::Faces),
                                   clear(CacheKind::PlaneSets), clear(CacheKind::Images)}));
    services.log.clear();
    EXPECT_TRUE(Run("<Cache clear='texture'/>"));
    EXPECT_TRUE(services.log.empty()) << "clear is compared as a whole word";
    services.cachingOff = true;
    // With caching off, the command fails and nothing is preloaded or cleared.
    EXPECT_FALSE(Run("<Cache xml='Event/A.xml' clear='all'/>"));
    EXPECT_TRUE(services.log.empty());
}

TEST_F(PresentationCommandsTest, WindowCommands)
{
    // Each Result loads the battle result, but a window opens only when msg is given.
    EXPECT_TRUE(Run("<Result ko='1'/>"));
    EXPECT_EQ(host.battle.resultLoads, 1);
    EXPECT_EQ(manager.FindWindow("TitleWindow"), nullptr) << "no msg, no window";
    EXPECT_TRUE(Run("<Result msg='Victory' wait='1'/>"));
    EXPECT_EQ(host.battle.resultLoads, 2);
    EXPECT_TRUE(manager.HasBlocking());
    manager.CloseAll();

    EXPECT_TRUE(Run("<Msg name='nobody' msg='Hello'/>")) << "no battle: the balloon is shown unbound";
    EXPECT_TRUE(manager.HasBlocking());
    EXPECT_FALSE(Run("<Msg/>"));
    EXPECT_TRUE(Run("<Popup msg='Hey'/>"));
    EXPECT_TRUE(Run("<Title msg='Act I' show='fade'/>"));
    EXPECT_FALSE(Run("<Powered/>"));
    EXPECT_NE(manager.FindWindow("TitleWindow"), nullptr);

    // An inline Window element builds a command window, or raises the open one of its name.
    EXPECT_TRUE(Run("<Window name='Camp' w='100' h='60'><Plane name='Rest' x='8' y='8' w='80' h='20' com='x'/></Window>"));
    BaseWindow* camp = manager.FindWindow("Camp");
    ASSERT_NE(camp, nullptr);
    // A second Window with the same name returns the open window unchanged.
    EXPECT_TRUE(Run("<Window name='Camp' w='300' h='300'/>"));
    EXPECT_EQ(manager.FindWindow("Camp"), camp);
    EXPECT_EQ(camp->width, 100) << "raised, not rebuilt";
}

} // namespace
} // namespace vorn2
