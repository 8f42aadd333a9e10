/*
 * Helpers shared by the table tests: a texture with only a size, a picture source that returns
 * such textures instead of decoding images, writers for XML text, and services that record what
 * they are asked to do. TableWorld writes a small game into a temporary folder. It then loads the
 * item, job and person tables, configures the item manager, binds tables and manager to the
 * services, and only then builds the GameData that uses those services. LoadAbilitySkills adds a
 * skill file to such a world and loads it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "data/PictureSource.h"
#include "data/SkillTable.h"
#include "platform/DataPath.h"
#include "platform/gfx/GfxDevice.h"
#include "roster/ItemManager.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "state/StateTestSupport.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2::test {

// A texture that only has a size.
class SizedTexture : public GfxTexture {
public:
    SizedTexture(uint32_t w, uint32_t h) : w_(w), h_(h) {}
    uint32_t Width() const override { return w_; }
    uint32_t Height() const override { return h_; }
    GfxFormat Format() const override { return GfxFormat{}; }
    GfxUsage Usage() const override { return GfxUsage{}; }
    // The texture has no pixel storage, so Lock and Fill always report failure.
    bool Lock(GfxLockedRect&) override { return false; }
    void Unlock() override {}
    bool Fill(const uint8_t*, uint32_t) override { return false; }

private:
    uint32_t w_;
    uint32_t h_;
};

// Reads plane files without decoding images: every File with a non-empty
// path gets one 256 x 256 texture per path.
class FakePictures : public PictureSource {
public:
    // One texture per path, created on first request. Tests compare record textures against these
    // entries by pointer.
    std::map<std::string, std::shared_ptr<GfxTexture>> images;

    // Repeated requests for the same path return the same shared texture.
    std::shared_ptr<GfxTexture> Image(const std::string& path)
    {
        auto& texture = images[path];
        if (!texture)
            texture = std::make_shared<SizedTexture>(256, 256);
        return texture;
    }

    // Clears out, then fills one entry per named Plane inside each File element. A later plane
    // with the same name refills the same entry, and planes without a name are skipped.
    template <typename Map, typename Fill>
    HRESULT ReadFiles(const XmlNode& root, Map& out, Fill fill)
    {
        out.clear();
        XmlNodeList files;
        files.Select(root, "File");
        for (int i = 0; i < files.Count(); ++i) {
            const XmlNode file = files.Item(i);
            const std::string path = file.GetAttr("path");
            // An empty path stops the read with E_POINTER, and any entries filled so far stay in
            // out.
            if (path.empty())
                return E_POINTER;
            XmlNodeList planes;
            planes.Select(file, "Plane");
            for (int j = 0; j < planes.Count(); ++j) {
                const XmlNode plane = planes.Item(j);
                if (!plane.GetAttr("name").empty())
                    fill(out[plane.GetAttr("name")], plane, Image(path));
            }
        }
        // Files without any named plane leave out empty, which counts as failure.
        return out.empty() ? E_FAIL : S_OK;
    }

    HRESULT LoadPlanes(const XmlNode& root, std::map<std::string, TexPlane>& planes) override
    {
        // Each plane takes the texture of the File element that contains it.
        return ReadFiles(root, planes, [](TexPlane& p, const XmlNode& e, std::shared_ptr<GfxTexture> t) {
            p.x = e.GetAttrInt("x");
            p.y = e.GetAttrInt("y");
            p.w = e.GetAttrInt("w");
            p.h = e.GetAttrInt("h");
            p.px = e.GetAttrInt("px");
            p.py = e.GetAttrInt("py");
            p.a = e.GetAttrFloat("a");
            p.texture = t;
        });
    }
    HRESULT LoadRects(const XmlNode& root, std::map<std::string, TexRect>& rects) override
    {
        return ReadFiles(root, rects, [](TexRect& r, const XmlNode& e, std::shared_ptr<GfxTexture> t) {
            r.x = e.GetAttrInt("x");
            r.y = e.GetAttrInt("y");
            r.w = e.GetAttrInt("w");
            r.h = e.GetAttrInt("h");
            r.texture = t;
        });
    }
    // An empty path fails, and so does "missing.png", which lets the tests reach the failure path
    // of a missing image.
    HRESULT LoadImage(const std::string& path, std::shared_ptr<GfxTexture>& texture) override
    {
        if (path.empty() || path == "missing.png")
            return E_FAIL;
        texture = Image(path);
        return S_OK;
    }
};

// Prepends the XML declaration and writes the text as raw bytes at the path relative to the
// folder.
inline void WriteText(const TempGameFolder& folder, const std::string& relative, const std::string& body)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    folder.Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

// The first element of an XML text, for readers that take one node.
inline XmlNode Element(const std::string& xml)
{
    // The result of LoadXml is not checked; the node is returned as it stands after the call.
    XmlNode node;
    node.LoadXml(xml);
    return node;
}

// Services that record the messages, sounds and character preloads they are
// asked for; character sizes come from a table.
class RecordingServices : public StateServices {
public:
    // Each list records the calls in the order they were made.
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
    std::vector<std::string> preloaded;
    std::map<std::string, float> charaSizes;
    void ShowSystemMsg(std::string_view key) override { messages.emplace_back(key); }
    void PlaySound(std::string_view name) override { sounds.emplace_back(name); }
    void PreloadChara(const std::string& name) override { preloaded.push_back(name); }
    // A name missing from charaSizes has size 0.
    float CharaSize(const std::string& name) override
    {
        auto found = charaSizes.find(name);
        return found == charaSizes.end() ? 0.0f : found->second;
    }
};

// A small game: types, items, jobs and persons written to a temporary game
// folder and loaded into real tables, with a game data bound to them.
struct TableWorld {
    TempGameFolder folder;
    FakePictures pictures;
    ItemTable items;
    JobTable jobs;
    PasonTable pasons;
    ItemManager manager;
    RecordingServices services;
    std::unique_ptr<GameData> game;

    // The order matters: the tables must be loaded and bound to the services before the GameData
    // is built with them. A load that fails is reported through EXPECT_EQ, and construction
    // carries on.
    TableWorld()
    {
        // One Type entry per category, so that items, jobs and persons can name weapon, body,
        // accessory, pow and event types.
        WriteText(folder, "Data/TypeName.xml", R"(<TypeName>
  <All><Type name="none" str="-"/></All>
  <Wepon><Type name="sword" str="S"/><Type name="staff" str="T"/><Type name="bow" str="B"/></Wepon>
  <Body><Type name="armor" str="A"/><Type name="robe" str="R"/></Body>
  <Acs><Type name="ring" str="R"/></Acs>
  <Pow><Type name="potion" str="P"/></Pow>
  <Event><Type name="key" str="K"/></Event>
</TypeName>)");
        // The item ids have gaps, and the pow items use several "ex" forms: pow, skill with a
        // positive and a negative level, class, and the unknown word "paw".
        WriteText(folder, "Data/Item.xml", R"(<Item>
  <File path="Tex/Icon.png"><Plane name="sword" x="0" y="0" w="24" h="24"/></File>
  <Item id="0" type="none" str="nothing" help="no help"><Data/></Item>
  <Item id="1" type="sword" str="sword1"><Data atc="12" def="5" len="24"/></Item>
  <Item id="2" type="staff" str="staff2"><Data atc="4" mag="10" mtype="fire" price="300"/></Item>
  <Item id="3" type="bow" str="bow3"><Data price="200" len="160"/></Item>
  <Item id="4" type="sword" str="sword4"><Data price="1200"/></Item>
  <Item id="5" type="sword" str="sword5"><Data price="9000" rare="1"/></Item>
  <Item id="6" type="sword" str="sword6"><Data price="20000"/></Item>
  <Item id="10" type="armor" str="armor10"><Data price="60"/></Item>
  <Item id="11" type="armor" str="armor11"><Data price="130"/></Item>
  <Item id="12" type="robe" str="robe12"><Data price="500"/></Item>
  <Item id="15" type="ring" str="ring15"><Data price="400"/></Item>
  <Item id="20" type="potion" str="hp"><Data ex="pow/hp/5" price="500"/></Item>
  <Item id="21" type="potion" str="atc"><Data ex="pow/atc/0" price="500"/></Item>
  <Item id="24" type="potion" str="lev"><Data ex="pow/lev/3" price="800"/></Item>
  <Item id="25" type="potion" str="fire"><Data ex="skill/Fire/9" price="1500"/></Item>
  <Item id="26" type="potion" str="unfire"><Data ex="skill/Fire/-9" price="1500"/></Item>
  <Item id="27" type="potion" str="class"><Data ex="class/20/2" price="3000"/></Item>
  <Item id="28" type="potion" str="odd"><Data ex="paw/hp/1" price="3000"/></Item>
  <Item id="30" type="key" str="key"><Data price="1"/></Item>
</Item>)");
        // fighter names "Knight/Lord" as its next jobs, but the file defines only "Lord".
        WriteText(folder, "Data/Job.xml", R"(<Job>
  <Job name="default" str="Novice">
    <Grow hp="100" mp="100" atc="100" def="100" mag="100" spd="100" mov="100"/>
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword/armor/ring"/>
  </Job>
  <Job name="fighter" str="Fighter">
    <Ex type="sword/armor/ring" next="Knight/Lord"/>
    <Skill name="Slash" lev="3"/>
  </Job>
  <Job name="Lord" str="Lord"><Skill name="Rally" lev="1"/><Skill name="Slash" lev="1"/></Job>
  <Job name="alchemist" str="Alchemist"><Ex type="sword/armor/potion"/></Job>
  <Job name="mage" str="Mage"><Ex type="staff/robe/"/><Skill name="Fire" lev="1"/></Job>
</Job>)");
        // Main.xml carries the main flag and Employ.xml the employ flag, so garde and toma are the
        // employable persons.
        WriteText(folder, "Data/PasonFiles.xml", R"(<PasonFiles>
  <File path="Data/Pason/Main.xml"/><File path="Data/Pason/Employ.xml"/>
</PasonFiles>)");
        WriteText(folder, "Data/Pason/Main.xml", R"(<Pason main="1">
  <Pason name="default" help="someone"><Param hp="100" mp="100" atc="100" def="100" mag="100" spd="100" mov="100"/>
    <Grow hp="100" mp="100" atc="100" def="100" mag="100" spd="100" mov="100"/></Pason>
  <Pason name="hero" str="Hero"><Ex job="fighter" tex="brave"/></Pason>
  <Pason name="rival" str="Rival"><Ex job="fighter"/></Pason>
  <Pason name="third" str="Third"><Ex job="fighter"/></Pason>
</Pason>)");
        WriteText(folder, "Data/Pason/Employ.xml", R"(<Pason employ="1">
  <Pason name="garde" str="Garde"><Ex job="fighter" equip="bow" empeq="10/15" emprate="1.5"/></Pason>
  <Pason name="toma" str="Toma"><Ex job="mage" empeq="12"/></Pason>
</Pason>)");
        EXPECT_EQ(items.Load(pictures), S_OK);
        EXPECT_EQ(jobs.Load(), S_OK);
        EXPECT_EQ(pasons.Load(), S_OK);
        // The manager is configured from a single element before the services are given it.
        manager.LoadConfig(Element(R"(<Item wepon="3/1/2" pow="20/21/24"/>)"));
        services.SetTables(&items, &jobs, &pasons);
        services.SetMemberRules(&manager);
        game = std::make_unique<GameData>(&services);
        // Allows up to 8 parties and 8 members and locks "hero".
        game->LoadConfig(Element(R"(<GameData maxpaty="8" maxmember="8" lock="hero"/>)"));
    }

    // Builds a member through Init with the world's services; the record is returned even when
    // Init fails, and the failure is only reported by EXPECT_TRUE.
    MemberRecord Make(const char* pason, const char* job, int level)
    {
        MemberRecord record;
        EXPECT_TRUE(record.Init(pason, job, level, services));
        return record;
    }
};

// Skills with the reserved ability names, read into a skill table from the
// world's game folder. Kinds: "a" attacks, "p" passive, "l" leader.
inline HRESULT LoadAbilitySkills(TableWorld& world, SkillTable& skills)
{
    // dodge and guard share avoid's effect and differ from it in kind; "odd" has the kind "x",
    // which is none of the three listed above.
    WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/>
  <Skill name="slash" type="a"><Level lev="1" pow="1"/></Skill>
  <Skill name="avoid" type="p"><Level lev="1" pow="10"/><Level lev="2" pow="12.7"/></Skill>
  <Skill name="dodge" type="p" effect="avoid"><Level lev="1" pow="15"/></Skill>
  <Skill name="guard" type="l" effect="avoid"><Level lev="1" pow="99"/></Skill>
  <Skill name="hp_up" type="p"><Level lev="1" pow="0.2"/></Skill>
  <Skill name="hp_dwn" type="p"><Level lev="1" pow="0.5"/></Skill>
  <Skill name="overdrive" type="p"><Level lev="1" pow="1" range="0.3"/></Skill>
  <Skill name="rage" type="p" effect="overdrive"><Level lev="1" pow="0.5" range="0.25"/></Skill>
  <Skill name="potion" type="p"><Level lev="1" pow="0.3" count="2"/></Skill>
  <Skill name="soul_str" type="p"><Level lev="1" pow="0.1"/></Skill>
  <Skill name="military" type="l"><Level lev="1" pow="0.2"/></Skill>
  <Skill name="braveup" type="l"><Level lev="1" pow="0.5"/></Skill>
  <Skill name="odd" type="x"><Level lev="1" pow="1"/></Skill>
</Skill>)");
    return skills.Load(world.pictures);
}

} // namespace vorn2::test
