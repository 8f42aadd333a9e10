/*
 * Turns a SavedState into the save-file byte layout and back, and reads save files from disk
 * either whole or only as far as their head. WriteSaveFile and ParseSaveFile walk the same
 * sections in the same order, so a change to one must be mirrored in the other. Parsing builds
 * into a local state and checks each count against the bytes left before it allocates, so a
 * damaged file fails without touching the caller's state. ReadSaveHead fetches only the bytes that
 * ParseSaveFile consumes with headOnly.
 */
#include "state/SaveFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/DataPath.h"
#include "platform/DiskFile.h"
#include "state/GameData.h"

namespace vorn2 {

namespace {

// Version, state block and stage length: what precedes the stage text.
constexpr size_t SaveHeadFixedBytes = 4 + 296 + 4;
// The least bytes a party takes in the current layout; a party count is refused when this many
// bytes per party cannot remain.
constexpr size_t MinPartySize = 12;
// The same bound for version 1.0 files, whose parties are read with ReadVersion10: 8 bytes plus
// Version10Slots slots.
constexpr size_t MinPartySize10 = 8 + PatyRecord::Version10Slots * PatySlot::Size;

// Field order here is the on-disk order and must match ReadStateBlock exactly.
void WriteStateBlock(ByteWriter& out, const StateBlock& block)
{
    out.PutBytes(block.nowpos, FixedNameSize);
    out.PutI32(block.reserved1);
    out.PutI32(block.money);
    out.PutF64(block.battime);
    out.PutI32(block.maxcombo);
    out.PutBytes(block.flags, sizeof block.flags);
    out.PutI32(block.reserved2);
}

bool ReadStateBlock(ByteReader& in, StateBlock& block)
{
    return in.GetBytes(block.nowpos, FixedNameSize) && in.GetI32(block.reserved1) && in.GetI32(block.money)
        && in.GetF64(block.battime) && in.GetI32(block.maxcombo) && in.GetBytes(block.flags, sizeof block.flags)
        && in.GetI32(block.reserved2);
}

// Only the records are written, not the map keys, which ReadMembers computes again; as a std::map
// runs in ascending key order, members with negative keys (persons the table did not know) are
// written before those with real ids.
void WriteMembers(ByteWriter& out, const std::map<int, MemberRecord>& members)
{
    out.PutU32(static_cast<uint32_t>(members.size()));
    for (const auto& [id, record] : members)
        record.Write(out);
}

// Members are keyed again by person id. A person the table does not know gets
// a key of its own below -1, rising in file order, so that no member is lost
// and a later save keeps their order.
bool ReadMembers(ByteReader& in, const StateServices& services, std::map<int, MemberRecord>& members)
{
    uint32_t count = 0;
    // Each record takes MemberRecord::Size bytes, so a count that could not fit in the bytes left
    // is refused before any record is read.
    if (!in.GetU32(count) || count > in.Remaining() / MemberRecord::Size)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        MemberRecord record;
        if (!record.Read(in))
            return false;
        const int id = services.PasonId(record.PasonName());
        // With count 3, unknown members at i = 0, 1, 2 get keys -4, -3 and -2; a later record with
        // an id already seen replaces the earlier one.
        const int key = id >= 1 ? id : static_cast<int>(i) - 1 - static_cast<int>(count);
        members[key] = record;
    }
    return true;
}

bool IsNewer(SaveVersion file, SaveVersion current)
{
    // Bytes compare as signed: a major of 0x80 reads as -128 and so counts as older than any major
    // from 0 to 127. Equal versions are not newer.
    const auto fileMajor = static_cast<int8_t>(file.major);
    const auto currentMajor = static_cast<int8_t>(current.major);
    if (fileMajor != currentMajor)
        return fileMajor > currentMajor;
    return static_cast<int8_t>(file.minor) > static_cast<int8_t>(current.minor);
}

bool ReadVariables(ByteReader& in, std::map<std::string, VariableValue>& variables)
{
    // A variable takes at least its name length and its type: 6 bytes.
    uint32_t count = 0;
    // This only bounds the count; each entry is then read in full.
    if (!in.GetU32(count) || count > in.Remaining() / 6)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        std::string_view name;
        VariableValue value;
        if (!in.GetU32(length) || !in.GetView(length, name) || !value.Read(in))
            return false;
        // Names are cut at their first NUL; an empty result is skipped, and a repeated name keeps
        // the value read last.
        name = name.substr(0, name.find('\0'));
        if (!name.empty())
            variables[std::string(name)] = std::move(value);
    }
    return true;
}

// Entries are brought back within the inventory's rules: ids from 1, counts
// 1 to 99; an entry outside them could never be changed again.
bool ReadInventory(ByteReader& in, std::map<int, InventoryEntry>& inventory)
{
    uint32_t count = 0;
    // Each entry is two 32-bit values, hence 8 bytes per entry.
    if (!in.GetU32(count) || count > in.Remaining() / 8)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        InventoryEntry entry;
        if (!in.GetI32(entry.id) || !in.GetI32(entry.count))
            return false;
        if (entry.id < 1)
            continue;
        // A count below 1 removes any earlier entry with the same id: entries (5, 3) then (5, 0)
        // leave id 5 absent.
        if (entry.count < 1) {
            inventory.erase(entry.id);
            continue;
        }
        // A count of 150, for example, is stored as MaxItemCount.
        entry.count = std::min(entry.count, MaxItemCount);
        inventory[entry.id] = entry;
    }
    return true;
}

bool ReadParty(ByteReader& in, bool version10, PatyRecord& paty)
{
    // Version 1.0 parties have their own layout and reader; every other accepted version uses
    // Read.
    return version10 ? paty.ReadVersion10(in) : paty.Read(in);
}

void RestoreBlockRules(StateBlock& block)
{
    // Terminates the name within its FixedNameSize bytes whatever the file held, and keeps money
    // between 0 and MaxMoney.
    block.nowpos[FixedNameSize - 1] = '\0';
    block.money = std::clamp(block.money, 0, MaxMoney);
}

} // namespace

// The map sections write their entries in key order; this order of sections is the one
// ParseSaveFile expects.
void WriteSaveFile(SaveVersion version, SavedState& state, ByteWriter& out)
{
    out.PutU8(version.major);
    out.PutU8(version.minor);
    out.PutU16(version.reserved);
    WriteStateBlock(out, state.block);
    out.PutCounted(state.stage);
    out.PutU32(static_cast<uint32_t>(state.variables.size()));
    for (const auto& [name, value] : state.variables) {
        out.PutCounted(name);
        value.Write(out);
    }
    out.PutU32(static_cast<uint32_t>(state.inventory.size()));
    for (const auto& [id, entry] : state.inventory) {
        out.PutI32(entry.id);
        out.PutI32(entry.count);
    }
    state.exParty.Write(out);
    out.PutU32(static_cast<uint32_t>(state.parties.size()));
    for (PatyRecord& paty : state.parties)
        paty.Write(out);
    WriteMembers(out, state.roster);
    WriteMembers(out, state.hidden);
}

HRESULT ParseSaveFile(const std::vector<uint8_t>& bytes, SaveVersion current, const StateServices& services,
    SaveVersion* version, SavedState& out, bool headOnly)
{
    ByteReader in(bytes);
    SaveVersion fileVersion;
    if (!in.GetU8(fileVersion.major) || !in.GetU8(fileVersion.minor) || !in.GetU16(fileVersion.reserved))
        return E_FAIL;
    // The version is reported before the newer-version check, so a caller refused with
    // E_INVALIDARG still learns which version the file claims.
    if (version)
        *version = fileVersion;
    if (IsNewer(fileVersion, current))
        return E_INVALIDARG;

    // Built locally and moved into out only at a successful return, so out keeps its old contents
    // on every failure.
    SavedState state;
    if (!ReadStateBlock(in, state.block))
        return E_FAIL;
    RestoreBlockRules(state.block);

    // The stage length is signed: 0 or below is the empty stage. No save
    // holds a longer stage than SetStage takes.
    int32_t stageLength = 0;
    // Widened to int64_t for the comparison with the unsigned MaxStageLength, so a negative length
    // passes this check instead of wrapping to a huge value.
    if (!in.GetI32(stageLength) || stageLength > static_cast<int64_t>(MaxStageLength))
        return E_FAIL;
    if (stageLength > 0) {
        std::string_view stage;
        if (!in.GetView(static_cast<size_t>(stageLength), stage))
            return E_FAIL;
        // Text after the first NUL is dropped.
        state.stage = std::string(stage.substr(0, stage.find('\0')));
    }
    // A head-only parse returns here, which is as far as the bytes from ReadSaveHead reach.
    if (headOnly) {
        out = std::move(state);
        return S_OK;
    }

    // Only an exact major and minor match selects the 1.0 layout.
    const bool version10
        = fileVersion.major == GameData::Version10.major && fileVersion.minor == GameData::Version10.minor;
    if (!ReadVariables(in, state.variables) || !ReadInventory(in, state.inventory)
        || !ReadParty(in, version10, state.exParty))
        return E_FAIL;

    uint32_t partyCount = 0;
    // Checked before resize, so a huge count in a damaged file fails instead of allocating that
    // many parties.
    if (!in.GetU32(partyCount) || partyCount > in.Remaining() / (version10 ? MinPartySize10 : MinPartySize))
        return E_FAIL;
    state.parties.resize(partyCount);
    for (PatyRecord& paty : state.parties) {
        if (!ReadParty(in, version10, paty))
            return E_FAIL;
    }

    if (!ReadMembers(in, services, state.roster) || !ReadMembers(in, services, state.hidden))
        return E_FAIL;
    out = std::move(state);
    return S_OK;
}

HRESULT ReadFileContents(std::string_view dataPath, std::vector<uint8_t>& bytes)
{
    std::filesystem::path resolved;
    if (!ResolveDataPath(dataPath, resolved))
        return E_FAIL;
    // ReadRegularFile gets the MaxSaveFileBytes cap, so an oversized file is refused there.
    return ReadRegularFile(resolved, bytes, MaxSaveFileBytes);
}

HRESULT ReadSaveHead(std::string_view dataPath, std::vector<uint8_t>& bytes)
{
    DiskFile file;
    HRESULT hr = file.Open(dataPath, false);
    if (FAILED(hr))
        return hr;
    // A short file is handed on as it is: its version may still be refused.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(SaveHeadFixedBytes, file.BytesLeft())));
    hr = file.Read(head.data(), head.size());
    if (FAILED(hr))
        return hr;
    int32_t stageLength = 0;
    // The stage length sits in the last four bytes of the fixed head; with a short head it stays
    // 0, and only the bytes read are returned for ParseSaveFile to judge.
    if (head.size() == SaveHeadFixedBytes)
        std::memcpy(&stageLength, head.data() + head.size() - sizeof stageLength, sizeof stageLength);
    if (stageLength > 0) {
        // A stage longer than the file's remaining bytes or than MaxStageLength gives E_FAIL
        // before the buffer grows.
        if (static_cast<uint64_t>(stageLength) > std::min<uint64_t>(file.BytesLeft(), MaxStageLength))
            return E_FAIL;
        head.resize(head.size() + static_cast<size_t>(stageLength));
        // The stage bytes go directly after the fixed head, where ParseSaveFile looks for them.
        hr = file.Read(head.data() + SaveHeadFixedBytes, static_cast<size_t>(stageLength));
        if (FAILED(hr))
            return hr;
    }
    bytes = std::move(head);
    return S_OK;
}

HRESULT ReplaceFileContents(std::string_view dataPath, const std::vector<uint8_t>& bytes)
{
    // Writes through a DiskFile of its own; the other overload takes the caller's.
    DiskFile file;
    return ReplaceFileContents(dataPath, bytes, file);
}

HRESULT ReplaceFileContents(std::string_view dataPath, const std::vector<uint8_t>& bytes, DiskFile& file)
{
    // The lambda is the write step ReplaceDataFile runs on the file, and its result is the write's
    // result.
    return ReplaceDataFile(dataPath, file, [&bytes](DiskFile& out) { return out.Write(bytes.data(), bytes.size()); });
}

} // namespace vorn2
