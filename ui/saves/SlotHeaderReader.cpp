/*
 * Fills save-slot row texts on a worker thread. Reset, on the caller's thread, sets each row to
 * its slot label and queues one job per path. Process, on the worker, reads the header outside the
 * lock and stores the stage text under it. Text and Count read under the same lock.
 */
#include "ui/saves/SlotHeaderReader.h"

#include "base/StringHelpers.h"
#include "state/GameData.h"

#include <exception>

namespace vorn2 {

std::string SlotHeaderReader::SlotLabel(int index)
{
    std::string label;
    FormatString(label, "File %02d", index);
    return label;
}

bool SlotHeaderReader::ReadStage(const std::string& path, std::string& stage)
{
    // A temporary GameData is used only to read the header.
    GameData header;
    if (FAILED(header.ReadHeader(path)))
        return false;
    stage = header.Stage();
    return true;
}

void SlotHeaderReader::Reset(const std::vector<std::string>& paths)
{
    // The lock is held through the queueing, so a job that finishes early waits in Process until
    // the rows are sized and labelled.
    std::lock_guard guard(progress.Lock());
    rows.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        rows[i] = SlotLabel(static_cast<int>(i));
        // The pending count is raised before the push, so it never falls below the jobs actually
        // queued.
        progress.AddPending();
        Push(SlotJob{static_cast<int>(i), paths[i]});
    }
}

std::string SlotHeaderReader::Text(int index)
{
    std::lock_guard guard(progress.Lock());
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)] : std::string();
}

int SlotHeaderReader::Count()
{
    std::lock_guard guard(progress.Lock());
    return static_cast<int>(rows.size());
}

void SlotHeaderReader::Process(const SlotJob& job)
{
    std::string stage;
    bool read = false;
    try {
        // An exception counts as a failed read, and the row keeps its slot label.
        read = ReadStage(job.path, stage);
    } catch (const std::exception&) {
    }
    std::lock_guard guard(progress.Lock());
    // Reset may have shrunk the rows since the job was queued, so the index is checked again under
    // the lock.
    const bool stored = read && job.index >= 0 && job.index < static_cast<int>(rows.size());
    if (stored)
        rows[static_cast<size_t>(job.index)] = std::move(stage);
    // Told whether text was stored, so progress is counted for every job, stored or not.
    progress.FinishOne(stored);
}

} // namespace vorn2
