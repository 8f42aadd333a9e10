// Writes every generated picture, sound and tune of the sample game below the
// folder named on the command line, in the same layout as game/.
#include "tools/assetgen/Audio.h"
#include "tools/assetgen/Pictures.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorn2-assetgen <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  struct Step {
    const char* what;
    bool (*write)(const std::filesystem::path&);
  };
  const Step steps[] = {
      {"system planes", vorn2::WriteSystemPlanes}, {"clear image", vorn2::WriteClearImage},
      {"splash", vorn2::WriteSplash},              {"faces", vorn2::WriteFaces},
      {"characters", vorn2::WriteCharacters},      {"item icons", vorn2::WriteItemIcons},
      {"skill planes", vorn2::WriteSkillPlanes},   {"window skins", vorn2::WriteWindowSkins},
      {"model textures", vorn2::WriteModelTextures}, {"sounds", vorn2::WriteSounds},
      {"music", vorn2::WriteMusic},
  };
  int failures = 0;
  for (const Step& step : steps) {
    if (!step.write(out)) {
      std::fprintf(stderr, "vorn2-assetgen: could not write the %s\n", step.what);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
