#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/Result.h"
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

// Whole-file access for save files at data paths.
HRESULT ReadFileContents(std::string_view dataPath, std::vector<uint8_t>& bytes);
// Writes beside the target and renames into place; creates a missing folder.
HRESULT ReplaceFileContents(std::string_view dataPath, const std::vector<uint8_t>& bytes);

} // namespace vorn2
