// Save files and the slot header read from them: any bytes are refused or
// read, and a file that reads is written back in a form that reads again to
// the same state.

#include "state/SaveFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

using namespace vorn2;

namespace {

std::vector<uint8_t> Written(SavedState& state)
{
    ByteWriter out;
    WriteSaveFile(SaveVersion{}, state, out);
    return out.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StateServices services;
    const std::vector<uint8_t> bytes(data, data + size);

    SaveVersion headVersion;
    SavedState head;
    const HRESULT headResult = ParseSaveFile(bytes, SaveVersion{}, services, &headVersion, head, true);

    SaveVersion fileVersion;
    SavedState state;
    const HRESULT result = ParseSaveFile(bytes, SaveVersion{}, services, &fileVersion, state, false);
    if (FAILED(result))
        return 0;

    // The slot header is the head of the same reading.
    fuzz::Check(SUCCEEDED(headResult), "a file that reads whole has no readable header");
    fuzz::Check(headVersion == fileVersion, "header and file disagree on the version");
    fuzz::Check(std::memcmp(&head.block, &state.block, sizeof head.block) == 0, "header block differs");
    fuzz::Check(head.stage == state.stage, "header stage differs");

    // The game writes what it read in the current layout; that reads back to
    // a state that writes the very same bytes.
    const std::vector<uint8_t> first = Written(state);
    SavedState again;
    fuzz::Check(ParseSaveFile(first, SaveVersion{}, services, nullptr, again, false) == S_OK,
                "a written save file does not read back");
    fuzz::Check(Written(again) == first, "a save file changes on its second round trip");
    return 0;
}
