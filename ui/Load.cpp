/*
 * Implements the load and save slot windows. Paint reads the definition's "count", "list", "file"
 * and "name", resets the reader with one path per slot, keeps exactly one scroll area and fills it
 * in PaintArea. Draw compares the reader's change count with the one recorded at the last area
 * paint and releases the area textures when they differ. A click maps the cursor to a row through
 * RowGrid and runs Execute on that slot's path. The window closes only when Execute succeeds. The
 * window manager is kept in owner, which Attach sets or the first OnMouse sets.
 */
#include "ui/Load.h"

#include "base/StringHelpers.h"
#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "platform/DataPath.h"
#include "state/GameData.h"
#include "ui/RowGrid.h"
#include "ui/ScreenText.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <filesystem>

namespace vorn2 {

namespace {

bool DataFileExists(const std::string& path)
{
    std::filesystem::path resolved;
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing; it simply counts
    // as no file.
    return ResolveDataPath(path, resolved) && std::filesystem::is_regular_file(resolved, error);
}

int DefinedSlotCount(const WindowDef& def)
{
    // The count can come back negative; Paint clamps it to 0, but the other callers use it as
    // read.
    return def.element.GetAttrInt("count");
}

} // namespace

std::string Load::GetSlotPath(int slot) const
{
    std::string path;
    // Slot 3 gives "Save/File03.Dat" and slot 12 gives "Save/File12.Dat".
    FormatString(path, "Save/File%02d.Dat", slot);
    return path;
}

bool Load::Execute(WindowManager& manager, const std::string& path)
{
    // A missing file is refused before the game state is touched. A failed load also skips the
    // load script.
    if (!DataFileExists(path))
        return false;
    WindowHost& host = manager.Host();
    if (FAILED(host.Game().Load(path)))
        return false;
    host.Events().RunFile(LoadScript);
    return true;
}

bool Save::Execute(WindowManager& manager, const std::string& path)
{
    WindowHost& host = manager.Host();
    // The save script runs before writing, so it runs even when the save then fails.
    host.Events().RunFile(SaveScript);
    GameData& game = host.Game();
    if (FAILED(game.Save(path)))
        return false;
    game.Services().ShowSystemMsg("save");
    // After a successful save, releasing every texture makes the window paint again.
    ReleaseAllTextures();
    return true;
}

bool Load::AnySlotFileExists(int count) const
{
    // Returns at the first file found; a count of 0 or below finds none.
    for (int slot = 0; slot < count; ++slot)
        if (DataFileExists(GetSlotPath(slot)))
            return true;
    return false;
}

bool Load::AnySaveExists(const WindowManager& manager)
{
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return false;
    // Caches the count so that TestValue can later check the same slots.
    definedCount = DefinedSlotCount(*def);
    return AnySlotFileExists(definedCount);
}

bool Load::TestValue(const Value& value)
{
    // Only boolean values are checked against the slot files; every other kind passes.
    // definedCount is 0 until Attach, AnySaveExists or Paint has read the definition, and until
    // then the check is false.
    if (value.GetKind() != Value::Kind::Bool)
        return true;
    return AnySlotFileExists(definedCount);
}

void Load::Attach(WindowManager& manager)
{
    owner = &manager;
    if (const WindowDef* def = manager.Definitions().Find(ClassName()))
        definedCount = DefinedSlotCount(*def);
}

HRESULT Load::Draw(Canvas& canvas, WindowManager& manager)
{
    // paintedCount is recorded by PaintArea, so a reader change since then forces the list to be
    // drawn again.
    if (reader.ChangeCount() != paintedCount)
        ReleaseAreaTextures();
    return ScrollWindow::Draw(canvas, manager);
}

HRESULT Load::Paint(GfxDevice* device, WindowManager& manager)
{
    // Reuses the cached texture and returns 1, which FAILED does not treat as an error.
    if (!renderTexture.IsEmpty())
        return 1;
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return E_FAIL;
    width = def->w;
    height = def->h;
    slotCount = std::max(0, DefinedSlotCount(*def));
    definedCount = slotCount;
    listRect = DefinitionRect(*def, "list");
    fileRect = DefinitionRect(*def, "file");
    nameRect = DefinitionRect(*def, "name");
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, ClassName(), 8, 1);
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(slotCount));
    for (int slot = 0; slot < slotCount; ++slot)
        paths.push_back(GetSlotPath(slot));
    reader.Reset(paths);
    // Exactly one scroll area is kept, and index 0 is the slot list.
    if (AreaCount() == 0)
        AddArea();
    while (AreaCount() > 1)
        RemoveLastArea();
    PaintArea(device, manager, 0);
    return S_OK;
}

HRESULT Load::PaintArea(GfxDevice* device, WindowManager& manager, int index)
{
    if (index != 0)
        return ScrollWindow::PaintArea(device, manager, index);
    ScrollArea* area = Area(0);
    if (!area)
        return 1;
    ScrollKeeper keeper(*area);
    // The area's scrollable height holds slotCount rows laid out by listRect and fileRect.
    area->Init(listRect, RowGrid{listRect, fileRect}.ContentHeight(slotCount));
    TextureCanvas canvas;
    HRESULT result = area->BeginPaint(device, canvas);
    if (FAILED(result))
        return result;
    // The change count is recorded before the rows read the reader, so Draw can later spot newer
    // text.
    paintedCount = reader.ChangeCount();
    Rect cell = fileRect;
    for (int row = 0; row < slotCount; ++row) {
        // nameRect is relative to a row's cell. Each cell sits one cell height below the last, so
        // with cells 40 high row 2 starts 80 lower.
        Rect text = nameRect.OffsetCopy(cell.left, cell.top);
        manager.Fonts().DrawDefault(reader.Text(row).c_str(), text, AlignCenter, OpaqueWhite);
        cell.Offset(0, cell.Height());
    }
    return S_OK;
}

Rect Load::RowCell(int row)
{
    // Cells and hit tests both use area 0's scroll position, so they stay in line with what is
    // drawn.
    return RowGrid{listRect, fileRect}.Cell(row, ScrollPosition(0));
}

int Load::RowAt(int rx, int ry)
{
    if (!Area(0))
        return -1;
    return RowGrid{listRect, fileRect}.RowAt(rx, ry, slotCount, ScrollPosition(0));
}

void Load::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    int row = RowAt(rx, ry);
    rect = row < 0 ? Rect() : RowCell(row);
}

bool Load::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (!owner)
        Attach(manager);
    return ScrollWindow::OnMouse(manager, event);
}

bool Load::OnLeftClick(int rx, int ry)
{
    int row = RowAt(rx, ry);
    // The click is consumed even when it misses every row or the window has no manager.
    if (row < 0 || !owner)
        return true;
    WindowManager& manager = *owner;
    manager.Host().PlaySound("click");
    if (Execute(manager, GetSlotPath(row)))
        Dismiss(manager);
    return true;
}

void Load::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    for (int row = 0; row < slotCount; ++row) {
        Rect cell = RowCell(row);
        // Cells with no width or height are left out of the description.
        if (cell.Width() <= 0 || cell.Height() <= 0)
            continue;
        // Cells are window-relative, so the window's position turns them into screen rectangles.
        parts.push_back(WindowPart{"row " + std::to_string(row), reader.Text(row), cell.OffsetCopy(x, y)});
    }
    ScrollWindow::DescribeParts(manager, parts);
}

} // namespace vorn2
