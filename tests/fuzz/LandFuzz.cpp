// Land files: any bytes are refused or parsed into a land mesh, and a land
// that parses is written back in a form that parses to the same bytes again.

#include "terrain/LandMesh.h"
#include "terrain/LandServices.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

using namespace vorn2;

namespace {

// Takes parsed content as a load does.
class ParsedLand : public LandMesh {
public:
    ParsedLand(LandServices& services, GfxDevice& device, LandContent&& content) : LandMesh(&services)
    {
        Init(&device);
        TakeContent(std::move(content));
    }
};

struct World {
    std::unique_ptr<NullGfxDevice> device = fuzz::MakeNullDevice();
    LandServices services;
};

std::vector<uint8_t> Written(World& world, LandContent&& content)
{
    ParsedLand land(world.services, *world.device, std::move(content));
    fuzz::Check(land.IsStorable(), "a land that parsed is not to be saved");
    std::vector<uint8_t> bytes;
    land.Serialize(bytes);
    return bytes;
}

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = fuzz::SharedWorld<World>();
    LandContent content;
    if (FAILED(LandMesh::Parse(std::vector<uint8_t>(data, data + size), world.device.get(), world.services, content)))
        return 0;
    const std::vector<uint8_t> first = Written(world, std::move(content));
    LandContent again;
    fuzz::Check(LandMesh::Parse(first, world.device.get(), world.services, again) == S_OK,
                "a written land file does not parse");
    fuzz::Check(Written(world, std::move(again)) == first, "a land file changes on its second round trip");
    world.device->ClearRecords();
    return 0;
}
