// Writes every generated picture, sound, tune and land of the sample game
// below the output folder, in the same layout as game/; the lands take their
// land types from the game folder's data.
#include "tools/assetgen/Audio.h"
#include "tools/assetgen/EffectModels.h"
#include "tools/assetgen/Lands.h"
#include "tools/assetgen/Pictures.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vorn2-assetgen <game folder> <output folder>\n");
    return 2;
  }
  const std::filesystem::path game = argv[1];
  const std::filesystem::path out = argv[2];
  struct Step {
    const char* what;
    bool (*write)(const std::filesystem::path&);
  };
  const Step steps[] = {
      {"system planes", vorn2::WriteSystemPlanes}, {"clear image", vorn2::WriteClearImage},
      {"dusk filter", vorn2::WriteDuskFilter},
      {"splash", vorn2::WriteSplash},              {"faces", vorn2::WriteFaces},
      {"characters", vorn2::WriteCharacters},      {"item icons", vorn2::WriteItemIcons},
      {"skill planes", vorn2::WriteSkillPlanes},   {"window skins", vorn2::WriteWindowSkins},
      {"model textures", vorn2::WriteModelTextures}, {"sounds", vorn2::WriteSounds},
      {"music", vorn2::WriteMusic},       {"land textures", vorn2::WriteLandTextures}, {"house textures", vorn2::WriteHouseTexture},
      {"effect models", vorn2::WriteEffectModels},
  };
  int failures = 0;
  for (const Step& step : steps) {
    if (!step.write(out)) {
      std::fprintf(stderr, "vorn2-assetgen: could not write the %s\n", step.what);
      ++failures;
    }
  }
  if (!vorn2::WriteLands(game, out)) {
    std::fprintf(stderr, "vorn2-assetgen: could not write the lands\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
