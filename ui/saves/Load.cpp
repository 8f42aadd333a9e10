/*
 * Lists save slots and loads or saves the one clicked. Paint reads the definition, clamps its slot
 * count, and resets the reader, which queues one header read per slot. Draw drops the row textures
 * whenever the reader has stored text since PaintRows last ran. A click runs Execute on the slot's
 * path and closes the list only on success. Save differs only in Execute.
 */
#include "ui/saves/Load.h"

#include "base/StringHelpers.h"
#include "base/Text.h"
#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "platform/DataPath.h"
#include "state/GameData.h"
#include "ui/ScreenText.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

namespace vorn2 {

namespace {

bool DataFileExists(const std::string& path)
{
    std::filesystem::path resolved;
    std::error_code error;
    // The error_code overload keeps a filesystem error from throwing. A path that does not
    // resolve, or that names something other than a regular file, reads as absent.
    return ResolveDataPath(path, resolved) && std::filesystem::is_regular_file(resolved, error);
}

// The definitions are read once a run, so one notice a run is enough.
std::atomic<bool> slotCountReported{false};

// The definition's count within the slots a two-digit file name can number.
int DefinedSlotCount(const WindowDef& def)
{
    const int count = def.element.GetAttrInt("count");
    // For example, a count of 150 reads as 100 and -3 reads as 0.
    const int bounded = std::clamp(count, 0, Load::MaxSlots);
    // The exchange lets only the first out-of-range definition print.
    if (bounded != count && !slotCountReported.exchange(true))
        std::fprintf(stderr, "%s: the count %d of window \"%s\" is read as %d (0 to %d save slots)\n",
                     WindowDefine::DefaultPath, count, QuotedForLine(def.name).c_str(), bounded,
                     Load::MaxSlots);
    return bounded;
}

} // namespace

std::string Load::GetSlotPath(int slot) const
{
    std::string path;
    // Slot 7 gives "Save/File07.Dat".
    FormatString(path, "Save/File%02d.Dat", slot);
    return path;
}

bool Load::Execute(WindowManager& manager, const std::string& path)
{
    // A missing slot answers false before GameData::Load is called.
    if (!DataFileExists(path))
        return false;
    WindowHost& host = manager.Host();
    if (FAILED(host.Game().Load(path)))
        return false;
    // The load script runs only after a successful load.
    host.Events().RunFile(LoadScript);
    return true;
}

bool Save::Execute(WindowManager& manager, const std::string& path)
{
    WindowHost& host = manager.Host();
    // On a failed save no message is shown and the textures are kept.
    host.Events().RunFile(SaveScript);
    GameData& game = host.Game();
    if (FAILED(game.Save(path)))
        return false;
    game.Services().ShowSystemMsg("save");
    ReleaseAllTextures();
    return true;
}

bool Load::AnySlotFileExists(int count) const
{
    // Stops at the first file found. A count of 0, or -1 before any definition was read, answers
    // false.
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
    // Also stores the count that TestValue uses later.
    definedCount = DefinedSlotCount(*def);
    return AnySlotFileExists(definedCount);
}

bool Load::TestValue(const Value& value)
{
    // Only a flag asks the question; any other kind matches.
    if (value.GetKind() != Value::Kind::Bool)
        return true;
    return AnySlotFileExists(definedCount);
}

void Load::OnAttach(WindowManager& manager)
{
    if (const WindowDef* def = manager.Definitions().Find(ClassName()))
        definedCount = DefinedSlotCount(*def);
}

HRESULT Load::Draw(Canvas& canvas, WindowManager& manager)
{
    // The thread stored new text since the rows were painted, so they are painted again.
    if (reader.ChangeCount() != paintedCount)
        ReleaseAreaTextures();
    return ScrollWindow::Draw(canvas, manager);
}

HRESULT Load::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return 1;
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return E_FAIL;
    width = def->w;
    height = def->h;
    // definedCount follows each paint, so TestValue sees the count just drawn.
    slotCount = DefinedSlotCount(*def);
    definedCount = slotCount;
    listRect = DefinitionRect(*def, "list");
    rowRect = DefinitionRect(*def, "file");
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
    // Rows go back to their slot labels and one read is queued per path before the list is
    // painted.
    reader.Reset(paths);
    PaintList(device, manager);
    return S_OK;
}

void Load::PaintRows(TextureCanvas&, WindowManager& manager)
{
    // The change count is recorded as the rows are drawn, so Draw repaints only for text stored
    // after this.
    paintedCount = reader.ChangeCount();
    Rect cell = rowRect;
    for (int row = 0; row < slotCount; ++row) {
        Rect text = nameRect.OffsetCopy(cell.left, cell.top);
        manager.Fonts().DrawDefault(reader.Text(row).c_str(), text, AlignCenter, OpaqueWhite);
        // Rows stack down by the height of the "file" rect.
        cell.Offset(0, cell.Height());
    }
}

bool Load::OnMouse(WindowManager& manager, MouseEvent& event)
{
    // Attached before the base handles the event, so the link is set when OnLeftClick reads it.
    Attach(manager);
    return ScrollWindow::OnMouse(manager, event);
}

bool Load::OnLeftClick(int rx, int ry)
{
    int row = RowAt(rx, ry);
    if (row < 0 || !link.IsLinked())
        return true;
    WindowManager& manager = *link.Manager();
    manager.Host().PlaySound("click");
    // The click sound plays either way. A failed Execute leaves the list open.
    if (Execute(manager, GetSlotPath(row)))
        Dismiss(manager);
    return true;
}

} // namespace vorn2
