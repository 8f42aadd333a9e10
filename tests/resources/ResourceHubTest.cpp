#include "resources/ResourceHub.h"

#include "core/Text.h"
#include "tests/support/FakeImages.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

class ResourceHubTest : public ::testing::Test {
protected:
    void SetUp() override { SetGameFolder(folder.Path()); }
    void TearDown() override { SetGameFolder("."); }

    void WriteSystemFiles()
    {
        folder.Write("System/SystemMsg.xml", "<SystemMsg><Msg name='poormoney' str='no money'/></SystemMsg>");
        folder.Write("Tex/System/System.png", "image");
        folder.Write("System/SystemPlane.xml",
                     "<SystemPlane><File path='Tex/System/System.png'>"
                     "<Plane name='cursor' x='1' y='2' w='32' h='32' px='9'/></File></SystemPlane>");
        WriteTableFiles();
    }

    void WriteTableFiles()
    {
        folder.Write("Data/Skill.xml", "<Skill><File path='Tex/System/System.png'/><Skill name='a'/></Skill>");
        folder.Write("Data/TypeName.xml", "<TypeName><Wepon><Type name='sword' str='S'/></Wepon></TypeName>");
        folder.Write("Data/Item.xml", "<Item><File path='Tex/System/System.png'><Plane name='sword' w='24' h='24'/>"
                                      "</File><Item id='1' type='sword'/></Item>");
        folder.Write("Data/Job.xml", "<Job><Job name='default'/></Job>");
        folder.Write("Data/PasonFiles.xml", "<PasonFiles/>");
    }

    tests::TempFolder folder;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images;
};

TEST_F(ResourceHubTest, SystemMessagesSkipEmptyEntriesAndKeepTheLastOfAName)
{
    folder.Write("system/msgs.xml", "<?xml version='1.0' encoding='Shift_JIS'?><SystemMsg>"
                                    "<Msg name='first' str='one'/>"
                                    "<Msg str='nameless'/>"
                                    "<Msg name='' str='empty name'/>"
                                    "<Msg name='blank' str=''/>"
                                    "<Msg name='blank2'/>"
                                    "<Msg name='twice' str='old'/>"
                                    "<Msg name='twice' str='new'/>"
                                    "<Msg name='var' str='=money'/>"
                                    "<Other name='other' str='not a Msg'/>"
                                    "<Group><Msg name='nested' str='not a child'/></Group>"
                                    "</SystemMsg>");
    ResourceHub hub;
    ASSERT_EQ(hub.LoadSystemMsg("system/msgs.xml"), S_OK);
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"first", "one"}, {"twice", "new"}, {"var", "=money"}, {"blank", ""}, {"blank2", ""},
        {"", ""},         {"other", ""},    {"nested", ""},    {"missing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hub.GetSystemMsg(c.key), c.text) << c.key;
    // The empty text of every missing key is one text that lives on.
    EXPECT_EQ(&hub.GetSystemMsg("missing"), &hub.GetSystemMsg(""));

    EXPECT_EQ(hub.LoadSystemMsg("system/none.xml"), E_FAIL);
    EXPECT_EQ(hub.GetSystemMsg("first"), "one");
    folder.Write("system/bare.xml", "<SystemMsg/>");
    EXPECT_EQ(hub.LoadSystemMsg("system/bare.xml"), S_OK);
}

TEST_F(ResourceHubTest, TheSampleGamesMessagesAreCodePage932)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    ResourceHub hub;
    ASSERT_EQ(hub.LoadSystemMsg("system/SystemMsg.xml"), S_OK);
    EXPECT_EQ(Cp932ToUtf8(hub.GetSystemMsg("poormoney")), "お金が足りません");
}

TEST_F(ResourceHubTest, LoadStopsAtTheFirstFailingStep)
{
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        EXPECT_EQ(hub.Load(device.get()), E_FAIL); // no message file
        EXPECT_TRUE(hub.SystemPlanes().Rects().empty());
        EXPECT_EQ(images.Loads(), 0);
    }
    WriteSystemFiles();
    folder.Write("System/SystemPlane.xml", "<SystemPlane><File path='Tex/System/None.png'/></SystemPlane>");
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        EXPECT_EQ(hub.Load(device.get()), E_POINTER);
        EXPECT_EQ(hub.GetSystemMsg("poormoney"), "no money");
    }
    WriteSystemFiles();
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        ASSERT_EQ(hub.Load(device.get()), S_OK);
        TexRect cursor;
        hub.SystemPlanes().Find(cursor, "cursor");
        EXPECT_EQ(cursor.x, 1);
        EXPECT_EQ(cursor.y, 2);
        EXPECT_EQ(cursor.w, 32);
        EXPECT_TRUE(cursor.texture);
    }
}

TEST_F(ResourceHubTest, TablesLoadInOrderAndStopAtTheFirstFailure)
{
    WriteSystemFiles();
    folder.Write("Data/Skill.xml", "<Skill><File path='Tex/System/Missing.png'/><Skill name='a'/></Skill>");
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        EXPECT_EQ(hub.Load(device.get()), E_FAIL);
        EXPECT_TRUE(hub.Items().Items().empty());
        EXPECT_TRUE(hub.Jobs().Jobs().empty());
        EXPECT_TRUE(hub.SystemPlanes().Rects().empty());
    }
    WriteTableFiles();
    folder.Write("Data/Job.xml", "not xml");
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        EXPECT_LT(hub.Load(device.get()), 0);
        EXPECT_EQ(hub.Items().Get(1).ref.kind, 1) << "tables before the failing one are loaded";
        EXPECT_TRUE(hub.Pasons().Pasons().empty());
    }
}

TEST_F(ResourceHubTest, TheSampleGamesTables)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    ASSERT_EQ(hub.Load(device.get()), S_OK);
    EXPECT_EQ(hub.Items().Get(1).ref.kind, 1);
    EXPECT_TRUE(hub.Items().Get(1).texture);
    EXPECT_NE(hub.Items().GetIcon(1)->corners[1].u, 0.0f);
    EXPECT_EQ(hub.Jobs().Find("knight").name, "knight");
    EXPECT_GT(hub.Pasons().PasonId("garde"), 0);
    EXPECT_FALSE(hub.Pasons().Employable().empty());
    const int fire = hub.Skills().Names().Find("fire");
    ASSERT_NE(hub.Skills().Get(fire), nullptr);
    EXPECT_TRUE(hub.Skills().Get(fire)->icon.texture);
    EXPECT_EQ(hub.Skills().GetIconRect().Width(), 32);
}

TEST_F(ResourceHubTest, ClearAllEmptiesTheCachesOnly)
{
    WriteSystemFiles();
    folder.Write("Event/e.xml", "<Event/>");
    folder.Write("Tex/Face/F.xml", "<F><File path='Tex/System/System.png'><Plane name='default'/></File></F>");
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    ASSERT_EQ(hub.Load(device.get()), S_OK);
    TexRect face;
    hub.Faces().GetFace(face, "F");
    ASSERT_TRUE(face.texture);
    ASSERT_FALSE(hub.Xml().Get("Event/e.xml").IsEmpty());
    ASSERT_TRUE(hub.PlaneSets().Get("System/SystemPlane.xml"));
    int loads = images.Loads();

    EXPECT_TRUE(hub.ClearAll());
    EXPECT_TRUE(hub.Xml().Find("Event/e.xml").IsEmpty());
    EXPECT_FALSE(hub.PlaneSets().Find("System/SystemPlane.xml"));
    EXPECT_FALSE(hub.Images().Find("Tex/System/System.png").texture);
    EXPECT_EQ(hub.Faces().FindSet("F"), nullptr);
    EXPECT_EQ(hub.GetSystemMsg("poormoney"), "no money");
    TexRect cursor;
    hub.SystemPlanes().Find(cursor, "cursor");
    EXPECT_TRUE(cursor.texture);

    hub.Faces().GetFace(face, "F");
    EXPECT_TRUE(face.texture);
    EXPECT_EQ(images.Loads(), loads + 1);
}

TEST_F(ResourceHubTest, TheFirstHubAliveIsTheApplicationsHub)
{
    EXPECT_EQ(GetResourceHub(), nullptr);
    {
        ResourceHub first;
        {
            ResourceHub second;
            EXPECT_EQ(GetResourceHub(), &first);
        }
        EXPECT_EQ(GetResourceHub(), &first);
    }
    EXPECT_EQ(GetResourceHub(), nullptr);
}

} // namespace
} // namespace vorn2
