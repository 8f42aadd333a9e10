/*
 * Tests ResourceHub, which owns the message table, the data tables, the system planes and the
 * resource caches. It is run against files written into a temporary game folder and against the
 * sample game in the source tree. The fixture points the game folder at the temporary folder and
 * resets it afterwards, and the sample tests repoint it themselves. Load runs its steps in order
 * and stops at the first failure. Several tests therefore write a full set of files, break one,
 * and check which tables did and did not fill.
 */
#include "resources/ResourceHub.h"

#include "base/Text.h"
#include "graphics/ImageLoader.h"
#include "roster/ItemManager.h"
#include "tests/support/FakeImages.h"
#include "tests/support/StartupData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace vorn2 {
namespace {

class ResourceHubTest : public ::testing::Test {
protected:
    void SetUp() override { SetGameFolder(folder.Path()); }
    void TearDown() override { SetGameFolder("."); }

    // Rewriting restores any startup or table file that an earlier step broke or removed.
    void WriteSystemFiles() { tests::WriteStartupData(folder); }
    void WriteTableFiles() { tests::WriteTableFiles(folder); }

    tests::TempFolder folder;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images;
};

TEST_F(ResourceHubTest, SystemMessagesSkipEmptyEntriesAndKeepTheLastOfAName)
{
    // Only direct Msg children with a non-empty name are kept. A later entry of the same name
    // replaces the earlier one, and text such as '=money' is stored as written.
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
    // Keys that were never stored, including those of Other and nested Msg elements, read as
    // empty, just like blank and blank2.
    const Case cases[] = {
        {"first", "one"}, {"twice", "new"}, {"var", "=money"}, {"blank", ""}, {"blank2", ""},
        {"", ""},         {"other", ""},    {"nested", ""},    {"missing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hub.GetSystemMsg(c.key), c.text) << c.key;
    // The empty text of every missing key is one text that lives on.
    EXPECT_EQ(&hub.GetSystemMsg("missing"), &hub.GetSystemMsg(""));

    // A missing file returns E_FAIL and keeps the messages loaded before it.
    EXPECT_EQ(hub.LoadSystemMsg("system/none.xml"), E_FAIL);
    EXPECT_EQ(hub.GetSystemMsg("first"), "one");
    folder.Write("system/bare.xml", "<SystemMsg/>");
    // A file with no entries still loads.
    EXPECT_EQ(hub.LoadSystemMsg("system/bare.xml"), S_OK);
}

TEST_F(ResourceHubTest, TheSampleGamesMessagesAreCodePage932)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    ResourceHub hub;
    ASSERT_EQ(hub.LoadSystemMsg("system/SystemMsg.xml"), S_OK);
    // GetSystemMsg returns the file's raw code page 932 bytes, so the test converts them before
    // comparing.
    EXPECT_EQ(Cp932ToUtf8(hub.GetSystemMsg("poormoney")), "お金が足りません");
}

// Each block uses a fresh hub. The first fails on the missing message file before any system
// planes or images load.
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
    // Every startup file is valid except the plane file, whose image does not exist.
    folder.Write("System/SystemPlane.xml", "<SystemPlane><File path='Tex/System/None.png'/></SystemPlane>");
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        // A missing plane image fails with E_POINTER, and the messages have already loaded by
        // then.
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

// A skill file with a missing image fails Load before items, jobs or system planes fill. A broken
// job file leaves items loaded and pasons empty. Without MovType.xml, Load fails after the system
// planes and land types are in.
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
    WriteTableFiles();
    std::filesystem::remove(folder.Path() / "Data/MovType.xml");
    {
        ResourceHub hub;
        hub.Images().SetLoader(images.Loader());
        EXPECT_LT(hub.Load(device.get()), 0);
        EXPECT_FALSE(hub.SystemPlanes().Rects().empty()) << "the land types load last";
        EXPECT_EQ(hub.LandTypes().GetTypeName(1), "grass");
    }
}

// Loads the whole sample game through the fake loader and spot-checks each table.
TEST_F(ResourceHubTest, TheSampleGamesTables)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    ASSERT_EQ(hub.Load(device.get()), S_OK);
    EXPECT_EQ(hub.Items().Get(1).ref.kind, 1);
    EXPECT_TRUE(hub.Items().Get(1).texture);
    // A nonzero u shows the icon got real texture coordinates.
    EXPECT_NE(hub.Items().GetIcon(1)->corners[1].u, 0.0f);
    EXPECT_EQ(hub.Jobs().Find("knight").name, "knight");
    EXPECT_GT(hub.Pasons().PasonId("garde"), 0);
    EXPECT_FALSE(hub.Pasons().Employable().empty());
    const int fire = hub.Skills().Names().Find("fire");
    ASSERT_NE(hub.Skills().Get(fire), nullptr);
    EXPECT_TRUE(hub.Skills().Get(fire)->icon.texture);
    EXPECT_EQ(hub.Skills().GetIconRect().Width(), 32);

    // Every growth item can be used by the jobs the members have, and each
    // piece of the table grammar appears at least once.
    ItemTable& items = hub.Items();

    // Requires each Pow item to be equippable by all five jobs. The count of at least 7 keeps the
    // check from passing on an empty loop.
    int growthItems = 0;
    for (const auto& [id, item] : items.Items()) {
        if (item.ref.kind != Pow)
            continue;
        ++growthItems;
        for (const char* job : {"default", "fighter", "knight", "mage", "archer"})
            EXPECT_TRUE(ItemManager::IsEquipType(id, hub.Jobs().Find(job).equip, items)) << job << " item " << id;
    }
    EXPECT_GE(growthItems, 7);

    EXPECT_EQ(items.Get(40).ref.kind, Body) << "from the other item file";
    EXPECT_EQ(items.Get(41).ref.kind, Pow) << "from the other item file";
    EXPECT_EQ(items.Get(17).icon.x, items.Get(24).icon.x) << "an icon of another type";
    EXPECT_EQ(items.Get(17).icon.y, items.Get(24).icon.y) << "an icon of another type";
    EXPECT_EQ(items.Get(31).price, ItemTable::AutoPrice(items.Get(31))) << "an item without Data";

    const SkillTable& skills = hub.Skills();
    const SkillRecord* blaze = skills.Get(skills.Names().Find("blaze"));
    ASSERT_TRUE(blaze);
    EXPECT_EQ(blaze->effectId, skills.Get(fire)->effectId) << "two skills drawing one effect";
    EXPECT_NE(blaze->effectId, fire) << "the effect is a name of its own, not the fire skill";
    const SkillRecord* medical = skills.Get(skills.Names().Find("medical"));
    ASSERT_TRUE(medical);
    EXPECT_NE(medical->icon.texture, skills.Get(fire)->icon.texture) << "an icon from the added texture";
}

// ClearAll empties the xml, plane set, image, face, chara and poly caches. Messages and the system
// planes' texture stay, and later lookups load again.
TEST_F(ResourceHubTest, ClearAllEmptiesTheCachesOnly)
{
    WriteSystemFiles();
    folder.Write("Event/e.xml", "<Event/>");
    folder.Write("Tex/Face/F.xml", "<F><File path='Tex/System/System.png'><Plane name='default'/></File></F>");
    folder.Write("Tex/Chara/c.xml", "<C><File path='Tex/System/System.png'><Plane name='a'/></File></C>");
    folder.Write("Poly/m.xml", "<M tex='Tex/System/System.png'><Poly><V/></Poly></M>");
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    ASSERT_EQ(hub.Load(device.get()), S_OK);
    TexRect face;
    hub.Faces().GetFace(face, "F");
    ASSERT_TRUE(face.texture);
    ASSERT_FALSE(hub.Xml().Get("Event/e.xml").IsEmpty());
    ASSERT_TRUE(hub.PlaneSets().Get("System/SystemPlane.xml"));
    RefPtr<CharaDef> chara;
    ASSERT_TRUE(hub.GetCharaDef("c", chara));
    const int32_t model = hub.Polys().GetId("m");
    ASSERT_TRUE(hub.Polys().Get(model));
    // The load count is saved before clearing so that the reload can be counted.
    int loads = images.Loads();

    EXPECT_TRUE(hub.ClearAll());
    EXPECT_TRUE(hub.Xml().Find("Event/e.xml").IsEmpty());
    EXPECT_FALSE(hub.PlaneSets().Find("System/SystemPlane.xml"));
    EXPECT_FALSE(hub.Images().Find("Tex/System/System.png").texture);
    EXPECT_EQ(hub.Faces().FindSet("F"), nullptr);
    EXPECT_FALSE(hub.Charas().Find("c"));
    EXPECT_FALSE(hub.Polys().Find(model));
    EXPECT_EQ(hub.GetSystemMsg("poormoney"), "no money");
    TexRect cursor;
    hub.SystemPlanes().Find(cursor, "cursor");
    // The system planes still have a texture even though the image cache lost System.png.
    EXPECT_TRUE(cursor.texture);

    hub.Faces().GetFace(face, "F");
    EXPECT_TRUE(face.texture);
    // Exactly one new load, for the face's image.
    EXPECT_EQ(images.Loads(), loads + 1);
    RefPtr<CharaDef> charaAgain;
    EXPECT_TRUE(hub.GetCharaDef("c", charaAgain));
    // The held definition left the cache, so the lookup builds a new object.
    EXPECT_NE(charaAgain, chara);
    EXPECT_TRUE(hub.Polys().Get(model));
}

TEST_F(ResourceHubTest, CharacterDefinitionsGetTheirSlotsOnceLoaded)
{
    WriteSystemFiles();
    folder.Write("Tex/Chara/c.xml", "<C><File path='Tex/System/System.png'><Plane name='a'/></File>"
                                    "<Action name='damege'><Direction min='0' max='2'/></Action></C>");
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    EXPECT_EQ(hub.Charas().SlotIndex("damege"), -1);
    ASSERT_EQ(hub.Load(device.get()), S_OK);
    // SlotIndex returns -1 until Load sets up the slots, and damege then has slot 4.
    EXPECT_EQ(hub.Charas().SlotIndex("damege"), 4);

    RefPtr<CharaDef> held;
    ASSERT_TRUE(hub.GetCharaDef("c", held));
    // Slots 4 and 7 both resolve to damege, while slot 0 has no action here.
    EXPECT_EQ(held->SlotAction(4), hub.ActionNames().Find("damege"));
    EXPECT_EQ(held->SlotAction(7), hub.ActionNames().Find("damege"));
    EXPECT_EQ(held->SlotAction(0), 0);
    // Keeps a reference so that the count can be checked after the failed lookup clears held.
    RefPtr<CharaDef> previous = held;
    EXPECT_FALSE(hub.GetCharaDef("missing", held));
    EXPECT_FALSE(held);
    EXPECT_EQ(previous->RefCount(), 2); // the cache's and this one: the out value let go of its own
}

// Names with .. segments must not escape the game folder, even when a valid file waits outside it.
TEST_F(ResourceHubTest, NamesThatClimbOutOfTheGameFolderLoadNothing)
{
    // Valid files just outside the game folder.
    folder.Write("game/Tex/System/System.png", "image");
    // Chara c reads Tex/Chara/c.xml, so "../../../x" would reach this x.xml one level above the
    // game folder.
    folder.Write("x.xml", "<C><File path='Tex/System/System.png'><Plane name='a'/></File></C>");
    folder.Write("Poly/x.xml", "<M><Poly><V/></Poly></M>");
    SetGameFolder(folder.Path() / "game");
    ResourceHub hub;
    hub.SetDevice(device.get());
    hub.Images().SetLoader(images.Loader());
    // Load is not called here, so the slots are set up directly.
    hub.Charas().InitSlots();
    // The image inside the folder loads, so the failures below come from the paths.
    ASSERT_TRUE(hub.Images().Get("Tex/System/System.png").texture);

    RefPtr<CharaDef> chara;
    EXPECT_FALSE(hub.GetCharaDef("../../../x", chara));
    EXPECT_FALSE(hub.Polys().GetByName("../../Poly/x"));
    // Nothing was compiled next to the outside source either.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Poly" / "x.poly"));
}

// The sample's system planes that the game stretches far beyond their size:
// the route strip of command mode along its length, the hover highlight
// across whole rows. A texel that differs from its neighbours in the
// stretched direction grows into a streak or a cap, and filtering reads the
// texels just outside the plane at its ends, so those must continue it.
TEST_F(ResourceHubTest, TheSampleGamesStretchedPlanesAreEvenAlongTheirStretch)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    ASSERT_EQ(hub.Load(device.get()), S_OK);
    GfxImage picture;
    ASSERT_EQ(LoadImageFile("Tex/System/System.png", picture), S_OK);
    // Reads one texel as 32 bits and returns 0 outside the image, so reads past the plane's ends
    // stay in bounds.
    auto texel = [&](int x, int y) {
        uint32_t rgba = 0;
        if (x >= 0 && y >= 0 && x < static_cast<int>(picture.width) && y < static_cast<int>(picture.height))
            std::memcpy(&rgba, &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4], sizeof rgba);
        return rgba;
    };
    struct Case {
        const char* plane;
        bool alongY; // stretched from top to bottom (the strip's length), else from side to side
    };
    for (const Case c : {Case{"line", true}, Case{"cursor", false}}) {
        SCOPED_TRACE(c.plane);
        TexRect rect;
        hub.SystemPlanes().Find(rect, c.plane);
        ASSERT_GT(rect.w, 0);
        ASSERT_GT(rect.h, 0);
        const int length = c.alongY ? rect.h : rect.w;
        const int across = c.alongY ? rect.w : rect.h;
        int uneven = 0;
        // step runs from -1 to length, one texel past each end, because filtering samples there.
        // Each texel must equal the plane's first row or column.
        for (int step = -1; step <= length; ++step) {
            for (int i = 0; i < across; ++i) {
                const uint32_t first = c.alongY ? texel(rect.x + i, rect.y) : texel(rect.x, rect.y + i);
                const uint32_t here = c.alongY ? texel(rect.x + i, rect.y + step) : texel(rect.x + step, rect.y + i);
                uneven += here != first;
            }
        }
        EXPECT_EQ(uneven, 0);
    }
    // The strip is a line, not a band: a few units wide with an opaque core.
    TexRect line;
    hub.SystemPlanes().Find(line, "line");
    EXPECT_LE(line.w, 12);
    // On a little-endian machine the top byte of the RGBA texel is its alpha.
    EXPECT_EQ(texel(line.x + line.w / 2, line.y) >> 24, 0xFFu);
}

TEST_F(ResourceHubTest, TheSampleGamesModelsAndCharacters)
{
    namespace fs = std::filesystem;
    // A copy, as models are compiled next to their sources.
    fs::copy(fs::path(VORN2_SOURCE_DIR) / "game", folder.Path(), fs::copy_options::recursive);
    ResourceHub hub;
    hub.Images().SetLoader(images.Loader());
    ASSERT_EQ(hub.Load(device.get()), S_OK);

    // Sources are kept so that the compiled forms read after ClearAll can be compared with them.
    std::map<std::string, RefPtr<PolyModel>> models;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "Poly")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        RefPtr<PolyModel> source = hub.Polys().GetByName(name);
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->Parts().empty());
        EXPECT_GT(source->Radius(), 0.0f);
        // A model has a texture exactly when it names one.
        EXPECT_EQ(bool(source->Texture()), !source->TextureName().empty());
        // Loading from source writes name.poly beside the xml.
        ASSERT_TRUE(fs::exists(entry.path().parent_path() / (name + ".poly")));
        models[name] = source;
    }
    EXPECT_GE(models.size(), 2u);

    int characters = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "Tex" / "Chara")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        RefPtr<CharaDef> chara;
        ASSERT_TRUE(hub.GetCharaDef(name, chara));
        ASSERT_FALSE(chara->DefaultFrame().entries.empty());
        EXPECT_TRUE(chara->DefaultFrame().entries[0].texture);
        EXPECT_NE(chara->SlotAction(0), 0);
        EXPECT_NE(chara->SlotAction(3), 0);
        ++characters;
    }
    EXPECT_GE(characters, 5);

    // The compiled models read back as the sources built them.
    hub.ClearAll();
    for (const auto& [name, source] : models) {
        SCOPED_TRACE(name);
        // With the cache cleared and the source deleted, GetByName can only read the compiled
        // .poly.
        fs::remove(folder.Path() / "Poly" / (name + ".xml"));
        RefPtr<PolyModel> compiled = hub.Polys().GetByName(name);
        ASSERT_TRUE(compiled);
        // A new object, because the cache was cleared.
        EXPECT_NE(compiled, source);
        EXPECT_EQ(compiled->Parts().size(), source->Parts().size());
        EXPECT_EQ(compiled->Radius(), source->Radius());
        EXPECT_EQ(compiled->Top(), source->Top());
        EXPECT_EQ(compiled->Bottom(), source->Bottom());
        EXPECT_EQ(compiled->Bounds().right, source->Bounds().right);
        EXPECT_EQ(bool(compiled->Texture()), bool(source->Texture()));
    }
}

// GetResourceHub returns the first hub constructed while no hub is registered. A second hub does
// not replace it, and the pointer is null again once the first hub is destroyed.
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
