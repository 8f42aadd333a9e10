#pragma once

#include "base/WorkerQueue.h"
#include "ui/FillProgress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn2 {

// One header to read: the row and the save file, by value, so a job never
// points into the window that queued it.
struct SlotJob {
    int index = -1;
    std::string path;
};

// The texts of the save-slot rows and the thread that fills them from the
// headers of the save files. Rows are written by index under the lock, so
// resizing them while jobs are queued is safe; a job for a row that no
// longer exists is dropped. The thread is stopped before the rows go.
class SlotHeaderReader : public WorkerQueue<SlotJob> {
public:
    SlotHeaderReader() : WorkerQueue<SlotJob>(WorkerPriority::Normal) {}
    ~SlotHeaderReader() override { Shutdown(); }

    // Count rows, each showing its slot number again; then one job a row.
    void Reset(const std::vector<std::string>& paths);
    // The text of one row; empty for a row that does not exist.
    std::string Text(int index);
    int Count();
    // Blocks until every queued header has been read; for the test
    // harness, whose dumps must not depend on the thread's speed.
    void WaitIdle() { progress.WaitIdle(); }
    // Grows each time the thread stores a text.
    uint32_t ChangeCount() const { return progress.ChangeCount(); }

    // "File %02d" with the slot number.
    static std::string SlotLabel(int index);
    // The stage text of the save file's header; false for a missing file, a
    // newer version or a damaged header.
    static bool ReadStage(const std::string& path, std::string& stage);

    void Process(const SlotJob& job) override;

private:
    // Its lock guards the rows.
    FillProgress progress;
    std::vector<std::string> rows;
};

} // namespace vorn2
