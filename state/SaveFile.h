#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/Result.h"
#include "platform/DiskFile.h"
#include "state/GameState.h"

namespace vorn2 {

// The save-file layout: version, state block, stage, variables, inventory,
// ex party, numbered parties, roster and hidden members, little-endian.
// Writing cuts every party at its first free slot.
void WriteSaveFile(SaveVersion version, SavedState& state, ByteWriter& out);

// Parses a whole file into out. A version newer than current is refused with
// E_INVALIDARG; a file that ends early or holds a count larger than the bytes
// left gives E_FAIL. headOnly stops after the stage text. version receives the
// file's version bytes once they are read.
HRESULT ParseSaveFile(const std::vector<uint8_t>& bytes, SaveVersion current, const StateServices& services,
    SaveVersion* version, SavedState& out, bool headOnly);

// The longest stage text the game takes, so the longest a save holds; a save
// naming a longer one is damaged.
constexpr size_t MaxStageLength = 1024;

// Far more than any game writes (a full roster is a few hundred kilobytes);
// a larger file is refused before anything is allocated for it.
constexpr uint64_t MaxSaveFileBytes = uint64_t{64} << 20;

// Whole-file access for save files at data paths; a file larger than
// MaxSaveFileBytes or that is no regular file gives E_FAIL.
HRESULT ReadFileContents(std::string_view dataPath, std::vector<uint8_t>& bytes);
// Only the head of a save file: version, state block and stage text, as
// ParseSaveFile reads them with headOnly.
HRESULT ReadSaveHead(std::string_view dataPath, std::vector<uint8_t>& bytes);
// The bytes into the file at a data path through ReplaceDataFile: a failed
// write keeps the old file. The file object is the one to write through.
HRESULT ReplaceFileContents(std::string_view dataPath, const std::vector<uint8_t>& bytes);
HRESULT ReplaceFileContents(std::string_view dataPath, const std::vector<uint8_t>& bytes, DiskFile& file);

} // namespace vorn2
