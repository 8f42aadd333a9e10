/*
 * Writes the data files start-up reads into a TempFolder as small XML snippets, so tests can start
 * the game against a throwaway game folder. WriteStartupData writes its own files, then calls the
 * table, window and world writers in turn. WriteWindowFiles copies a real skin picture from the
 * source tree, and WriteWorldData makes the world land file by running BattleLand on a null device
 * while the game folder points at the temporary folder. System/System.xml is left to the test,
 * which can take its window part from WindowSystemElement.
 */
#pragma once

#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"
#include "support/TempFolder.h"
#include "terrain/BattleLand.h"

#include <filesystem>

#include <fstream>
#include <iterator>
#include <string>

namespace vorn2::tests {

// The smallest tables the resource hub loads at start-up.
inline void WriteTableFiles(TempFolder& folder)
{
    folder.Write("Data/Skill.xml", "<Skill><File path='Tex/System/System.png'/><Skill name='a'/></Skill>");
    folder.Write("Data/TypeName.xml", "<TypeName><Wepon><Type name='sword' str='S'/></Wepon></TypeName>");
    // Item 1's type 'sword' matches both the plane named 'sword' here and the type named 'sword'
    // in TypeName.xml.
    folder.Write("Data/Item.xml", "<Item><File path='Tex/System/System.png'><Plane name='sword' w='24' h='24'/>"
                                  "</File><Item id='1' type='sword'/></Item>");
    folder.Write("Data/Job.xml", "<Job><Job name='default'/></Job>");
    folder.Write("Data/PasonFiles.xml", "<PasonFiles/>");
    folder.Write("Data/LandType.xml", "<LandType><Type type='grass' num='1'/></LandType>");
    folder.Write("Data/MovType.xml", "<MovType><MoveType name='default'/></MovType>");
    folder.Write("Data/ArmyFormation.xml",
                 "<ArmyFormation><Formation name='line'><Paty id='0'/><Paty id='1' x='-160'/></Formation>"
                 "<Formation name='column'><Paty id='0'/><Paty id='1' y='160'/></Formation>"
                 "<Paty name='wedge'><Member x='0' y='0'/><Member x='-1' y='1'/><Member x='1' y='1'/></Paty>"
                 "<Paty name='pair'><Member x='-0.5' y='0'/><Member x='0.5' y='0'/></Paty></ArmyFormation>");
}

// What the window manager loads: one skin (a real picture, as skins are
// decoded without the image cache), its parts, fonts, layouts and balloon
// planes. System/System.xml must list the skin (WindowSystemElement).
inline void WriteWindowFiles(TempFolder& folder)
{
    // VORN2_SOURCE_DIR must be defined when compiling; if the picture cannot be opened, the stream
    // yields no bytes and an empty file is written.
    std::ifstream skin(std::string(VORN2_SOURCE_DIR) + "/game/Tex/Window/Skin0.png", std::ios::binary);
    folder.Write("Tex/Window/Skin0.png",
                 std::string(std::istreambuf_iterator<char>(skin), std::istreambuf_iterator<char>()));
    // Three 16 x 16 planes taken from different corners of the skin picture.
    folder.Write("System/WindowTexture.xml",
                 "<WindowTexture><Plane name='lt' w='16' h='16'/><Plane name='rb' x='32' y='32' w='16' h='16'/>"
                 "<Plane name='c' x='16' y='16' w='16' h='16'/></WindowTexture>");
    folder.Write("System/Fonts.xml", "<Fonts><Font name='default' font='MS Gothic' size='14'/></Fonts>");
    folder.Write("System/WindowDefine.xml",
                 "<WindowDefine><Window name='Money' x='100' y='100' w='160' h='48'>"
                 "<Plane name='money' x='16' y='16' w='100' h='16'/></Window></WindowDefine>");
    folder.Write("System/MsgWndTexture.xml",
                 "<MsgWndTexture><File path='Tex/System/System.png'><Plane name='fuki' w='16' h='16'/></File>"
                 "</MsgWndTexture>");
}

// Its path matches the skin that WriteWindowFiles copies, so a System.xml holding this element
// finds that picture.
inline const char* WindowSystemElement()
{
    return "<Window msgwait='0'><File path='Tex/Window/Skin0.png'/></Window>";
}

// A world land of 8 x 6 cells, house planes and two houses.
inline void WriteWorldData(TempFolder& folder)
{
    folder.Write("System/HouseTexture.xml", "<HouseTexture><File path='Tex/System/System.png'>"
                                            "<Plane name='town' w='32' h='32'/><Plane name='line' w='8' h='8'/>"
                                            "</File></HouseTexture>");
    // worldpath names the land file that the rest of this function saves.
    folder.Write("Data/AllHouse.xml", "<AllHouse worldpath='Land/World.lnd'><House name='A' type='town' x='50' y='50'/>"
                                      "<House name='B' type='town' x='200' y='100' help='Beeford' str='A town of bees'/>"
                                      "</AllHouse>");
    // The game folder is pointed at the temporary folder only for Save, then restored, so the
    // caller's game folder is unchanged afterwards.
    const std::filesystem::path previous = GameFolder();
    SetGameFolder(folder.Path());
    // A null device with default parameters is enough for BattleLand to build and save a flat
    // land.
    NullGfxDevice device(GfxPresentParams{}, GfxDisplayMode{}, GfxCaps{});
    BattleLand land;
    land.Init(&device);
    // Both cell dimensions use BattleLand::DefaultCellSize.
    land.CreateFlat(8, 6, BattleLand::DefaultCellSize, BattleLand::DefaultCellSize);
    land.Save("Land/World.lnd");
    SetGameFolder(previous);
}

// Every data file start-up reads besides System/System.xml, nearly empty;
// images need a stand-in loader.
inline void WriteStartupData(TempFolder& folder)
{
    folder.Write("System/SystemMsg.xml", "<SystemMsg><Msg name='poormoney' str='no money'/></SystemMsg>");
    folder.Write("Tex/System/System.png", "image");
    folder.Write("System/SystemPlane.xml",
                 "<SystemPlane><File path='Tex/System/System.png'>"
                 "<Plane name='cursor' x='1' y='2' w='32' h='32' px='9'/></File></SystemPlane>");
    folder.Write("System/WaveDefine.xml", "<WaveDefine/>");
    folder.Write("System/BGMDefine.xml", "<BGMDefine/>");
    // These run after System.png is written.
    WriteTableFiles(folder);
    WriteWindowFiles(folder);
    WriteWorldData(folder);
}

} // namespace vorn2::tests
