// Plane files: any text is refused or read into both kinds of plane set,
// which then hold the same names, each with the texture of its image. "src"
// may name the sample game's plane files or the input itself.

#include "graphics/PlaneSet.h"
#include "tests/fuzz/FuzzHub.h"

using namespace vorn2;

namespace {

constexpr const char* InputPath = "System/FuzzPlane.xml";

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(fuzz::HubGame)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::HubGame& world = fuzz::SharedWorld<fuzz::HubGame>();
    world.game.Write(InputPath, data, size);

    PlaneSet planes(&world.hub.PlaneSets());
    RectPlaneSet rects(&world.hub.PlaneSets());
    const HRESULT planeResult = planes.LoadFile(world.device.get(), InputPath, false);
    const HRESULT rectResult = rects.LoadFile(world.device.get(), InputPath, false);
    world.Forget();

    fuzz::Check(planeResult == rectResult, "the two kinds of plane set read a file differently");
    fuzz::Check(planes.Planes().size() == rects.Rects().size(), "the two kinds of plane set differ in size");
    if (FAILED(planeResult))
        return 0;
    fuzz::Check(!planes.Planes().empty(), "a plane file read without planes");
    auto rect = rects.Rects().begin();
    for (const auto& [name, plane] : planes.Planes()) {
        fuzz::Check(!name.empty() && name == rect->first, "plane names differ");
        fuzz::Check(plane.texture && rect->second.texture, "a plane read without texture");
        fuzz::Check(plane.x == rect->second.x && plane.w == rect->second.w, "a plane and its rectangle differ");
        ++rect;
    }
    return 0;
}
