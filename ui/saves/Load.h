#pragma once

#include "ui/BackgroundFilled.h"
#include "ui/RowListWindow.h"
#include "ui/saves/SlotHeaderReader.h"

#include <cstdint>
#include <string>

namespace vorn2 {

// The save-slot list that loads the slot clicked. Rows first show their
// slot number; a thread then reads each save file's header and the row
// shows its stage text, so opening the list never waits for the disk. The
// layout is the definition of the window's own kind, so the Save list,
// which only executes differently, reads "Save".
class Load : public RowListWindow, public BackgroundFilled {
public:
    static constexpr const char* KindName = "Load";
    static constexpr const char* LoadScript = "Event/LoadGame.xml";
    // File00 to File99: a definition's count is read within 0 to this.
    static constexpr int MaxSlots = 100;

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // A flag asks whether any slot has a file; any other value matches.
    // It uses the slot count of the definition read when the window was
    // attached or painted (neither yet: no file).
    bool TestValue(const Value& value) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    void WaitFilled() override { reader.WaitIdle(); }

    // "Save/File%02d.Dat" with the slot number.
    virtual std::string GetSlotPath(int slot) const;
    // Loads the game of the slot and runs the load script; false when the
    // slot has no file or the file cannot be loaded.
    virtual bool Execute(WindowManager& manager, const std::string& path);

    // Whether a file exists for any slot the definition of the kind lists.
    bool AnySaveExists(const WindowManager& manager);
    int SlotCount() const { return slotCount; }
    SlotHeaderReader& Rows() { return reader; }

protected:
    int RowCount() const override { return slotCount; }
    void PaintRows(TextureCanvas& canvas, WindowManager& manager) override;
    std::string RowLabel(int row) override { return reader.Text(row); }

    // What the last paint read of the definition, with the list and the
    // slot row ("file").
    Rect nameRect;
    int slotCount = 0;

private:
    void OnAttach(WindowManager& manager) override;

    uint32_t paintedCount = 0;
    // The slot count of the definition when the window was attached or last
    // painted, for TestValue; -1 before.
    int definedCount = -1;
    bool AnySlotFileExists(int count) const;
    SlotHeaderReader reader;
};

// The slot list that saves into the slot clicked.
class Save : public Load {
public:
    static constexpr const char* KindName = "Save";
    static constexpr const char* SaveScript = "Event/SaveGame.xml";

    const char* ClassName() const override { return KindName; }
    // Runs the save script first, so what it changes is saved; the file is
    // written beside the slot and renamed over it, so a failed save keeps
    // the old slot and answers false.
    bool Execute(WindowManager& manager, const std::string& path) override;
};

} // namespace vorn2
