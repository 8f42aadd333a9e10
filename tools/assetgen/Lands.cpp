/*
 * Builds the sample game's flat lands with the game's own BattleLand, then saves them through the
 * land code's Save. Land types load relative to the game folder; the game folder is then switched
 * to the output, so Save writes below the output. All of this runs against a null graphics device.
 */
#include "tools/assetgen/Lands.h"

#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"
#include "terrain/BattleLand.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"

namespace vorn2 {

namespace {

class GeneratorLandServices : public LandServices {
public:
  // Serves the table that WriteLands fills, so BattleLand sees the loaded land types.
  const LandTypeTable& LandTypes() override { return types; }
  LandTypeTable types;
};

} // namespace

bool WriteLands(const std::filesystem::path& gameFolder, const std::filesystem::path& out) {
  GeneratorLandServices services;
  SetGameFolder(gameFolder);
  if (FAILED(services.types.LoadLandTypes("Data/LandType.xml")))
    return false;
  // Must follow the load: the paths handed to Save resolve against the folder set here.
  SetGameFolder(out);

  NullGfxDevice device(GfxPresentParams{}, GfxDisplayMode{}, GfxCaps{});
  BattleLand land(&services);
  land.Init(&device);
  struct Flat {
    const char* path;
    int w, h;
  };
  const Flat flats[] = {{"Land/Field.lnd", 16, 12}, {"Land/World.lnd", 24, 16}};
  for (const Flat& flat : flats) {
    if (FAILED(land.CreateFlat(flat.w, flat.h, BattleLand::DefaultCellSize, BattleLand::DefaultCellSize)) ||
        FAILED(land.Save(flat.path)))
      return false;
  }
  return true;
}

} // namespace vorn2
