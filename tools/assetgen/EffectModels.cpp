// The effect models of the sample game: flat fans in the ground plane
// (discs, stars, crescents, stretched shapes), each in its effect's colour.
#include "tools/assetgen/EffectModels.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

namespace vorn2 {
namespace {

struct EffectModel {
  const char* name;
  float r, g, b, a;
  // The fan's outline: points on the circle of radius `radius` from angle
  // `from` to `to` (half-turns) in `points` steps; a closed outline when the
  // arc is a whole turn.
  float radius;
  float from;
  float to;
  int points;
  // The inner radius of a crescent's hollow side; 0 for a disc or sector.
  float hollow;
  // Every second outline point lies at this share of the radius: 1 for a
  // disc or polygon, less for a star.
  float inner;
  // The outline is stretched along y (the flight direction) by this factor.
  float stretch;
};

const EffectModel kModels[] = {
    {"erase", 0.8f, 0.9f, 1.0f, 0.6f, 16.0f, 0.0f, 2.0f, 12, 0.0f, 1.0f, 1.0f},
    {"lightbit", 1.0f, 1.0f, 0.6f, 0.9f, 4.0f, 0.0f, 2.0f, 4, 0.0f, 1.0f, 1.0f},
    {"flare", 1.0f, 0.55f, 0.15f, 0.7f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"wflare", 0.9f, 0.9f, 1.0f, 0.7f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"shock", 1.0f, 0.9f, 0.5f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"bshock", 0.6f, 0.7f, 1.0f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"edge", 0.85f, 0.85f, 0.9f, 0.7f, 1.0f, 0.0f, 2.0f, 8, 0.0f, 1.0f, 1.0f},
    {"heat", 1.0f, 0.35f, 0.1f, 0.7f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"splash", 0.3f, 0.6f, 1.0f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"water", 0.2f, 0.45f, 0.9f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"mist", 0.6f, 1.0f, 0.7f, 0.4f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 1.0f, 1.0f},
    {"triangle", 0.9f, 0.1f, 0.2f, 0.7f, 1.0f, 0.0f, 2.0f, 3, 0.0f, 1.0f, 1.0f},
    {"windbit", 0.7f, 1.0f, 0.8f, 0.6f, 1.0f, 0.0f, 2.0f, 6, 0.0f, 1.0f, 1.0f},
    // Crescents open toward -y, the direction a facing of 0 points to.
    {"moon", 1.0f, 1.0f, 0.8f, 0.7f, 1.0f, -0.5f, 0.5f, 12, 0.6f, 1.0f, 1.0f},
    {"sickle", 0.75f, 0.75f, 0.8f, 0.8f, 1.0f, -0.25f, 0.25f, 8, 0.7f, 1.0f, 1.0f},
    // Shots at their size in world units, pointing along -y.
    {"arrow", 0.85f, 0.7f, 0.45f, 0.9f, 1.5f, 0.0f, 2.0f, 4, 0.0f, 1.0f, 8.0f},
    {"drain", 0.6f, 0.2f, 0.8f, 0.8f, 2.5f, 0.0f, 2.0f, 4, 0.0f, 1.0f, 4.0f},
    {"knife", 0.9f, 0.9f, 0.95f, 0.9f, 2.0f, 0.0f, 2.0f, 3, 0.0f, 1.0f, 4.0f},
    {"ray", 1.0f, 1.0f, 0.7f, 0.8f, 1.5f, 0.0f, 2.0f, 4, 0.0f, 1.0f, 12.0f},
    {"wblow", 1.0f, 0.45f, 0.1f, 0.8f, 8.0f, 0.0f, 2.0f, 10, 0.0f, 0.5f, 1.5f},
    {"fire", 1.0f, 0.5f, 0.1f, 0.8f, 8.0f, 0.0f, 2.0f, 16, 0.0f, 0.55f, 1.0f},
    {"ice", 0.6f, 0.9f, 1.0f, 0.8f, 7.0f, 0.0f, 2.0f, 12, 0.0f, 0.4f, 1.0f},
    {"feather", 1.0f, 1.0f, 0.95f, 0.8f, 3.0f, 0.0f, 2.0f, 12, 0.0f, 1.0f, 3.0f},
    {"thunder", 1.0f, 1.0f, 0.3f, 0.9f, 6.0f, 0.0f, 2.0f, 8, 0.0f, 0.3f, 5.0f},
    {"bomb", 0.25f, 0.25f, 0.3f, 1.0f, 6.0f, 0.0f, 2.0f, 8, 0.0f, 1.0f, 1.0f},
    {"wave", 0.3f, 0.55f, 1.0f, 0.7f, 8.0f, 0.0f, 2.0f, 16, 0.0f, 0.8f, 1.0f},
    {"dark", 0.35f, 0.1f, 0.45f, 0.85f, 8.0f, 0.0f, 2.0f, 14, 0.0f, 0.5f, 1.0f},
    {"missile", 0.7f, 0.3f, 0.25f, 1.0f, 2.5f, 0.0f, 2.0f, 3, 0.0f, 1.0f, 4.0f},
    // Shots whose size follows their reach: unit radius.
    {"fenix", 1.0f, 0.4f, 0.1f, 0.8f, 1.0f, 0.0f, 2.0f, 10, 0.0f, 0.45f, 1.0f},
    {"beast", 0.7f, 0.45f, 0.2f, 0.8f, 1.0f, 0.0f, 2.0f, 3, 0.0f, 1.0f, 1.0f},
    {"spirit", 0.7f, 0.85f, 1.0f, 0.6f, 1.0f, 0.0f, 2.0f, 12, 0.0f, 0.7f, 1.0f},
    {"iwasi", 0.6f, 0.7f, 0.85f, 0.8f, 0.6f, 0.0f, 2.0f, 6, 0.0f, 1.0f, 1.6f},
    {"blaze", 1.0f, 0.3f, 0.05f, 0.8f, 1.0f, 0.0f, 2.0f, 12, 0.0f, 0.5f, 1.0f},
    {"dblaze", 0.6f, 0.1f, 0.5f, 0.8f, 1.0f, 0.0f, 2.0f, 16, 0.0f, 0.35f, 1.0f},
    {"waterbit", 0.2f, 0.5f, 1.0f, 0.7f, 1.0f, 0.0f, 2.0f, 10, 0.0f, 1.0f, 1.4f},
};

// A point on the circle at the angle (half-turns, 0 toward -y, 0.5 toward
// +x), stretched along y; the texture spans the stretched outline.
void WritePoint(std::ofstream& file, float radius, float angle, float stretch) {
  const float radians = angle * std::numbers::pi_v<float>;
  const float x = radius * std::sin(radians);
  const float y = -radius * std::cos(radians) * stretch;
  char line[160];
  std::snprintf(line, sizeof line, "    <V x=\"%.4f\" y=\"%.4f\" z=\"0\" u=\"%.4f\" v=\"%.4f\"/>\n", x, y,
                0.5f + x * 0.5f / radius, 0.5f + y * 0.5f / (radius * stretch));
  file << line;
}

bool WriteModel(const std::filesystem::path& path, const EffectModel& model) {
  std::ofstream file(path, std::ios::binary);
  char colour[160];
  file << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<Model tex=\"\">\n";
  std::snprintf(colour, sizeof colour, "  <Diffuse r=\"%.2f\" g=\"%.2f\" b=\"%.2f\" a=\"%.2f\"/>\n", model.r,
                model.g, model.b, model.a);
  file << colour;
  std::snprintf(colour, sizeof colour, "  <Emissive r=\"%.2f\" g=\"%.2f\" b=\"%.2f\" a=\"1\"/>\n", model.r * 0.5f,
                model.g * 0.5f, model.b * 0.5f);
  file << colour;
  const float step = (model.to - model.from) / static_cast<float>(model.points);
  if (model.hollow > 0.0f) {
    // A strip between the outer arc and the inner one.
    file << "  <Poly type=\"strip\">\n";
    for (int i = 0; i <= model.points; ++i) {
      const float angle = model.from + step * static_cast<float>(i);
      WritePoint(file, model.radius, angle, model.stretch);
      WritePoint(file, model.radius * model.hollow, angle, model.stretch);
    }
  } else {
    file << "  <Poly type=\"fan\">\n";
    file << "    <V x=\"0\" y=\"0\" z=\"0\" u=\"0.5\" v=\"0.5\"/>\n";
    for (int i = 0; i <= model.points; ++i)
      WritePoint(file, model.radius * (i % 2 == 1 ? model.inner : 1.0f), model.from + step * static_cast<float>(i),
                 model.stretch);
  }
  file << "  </Poly>\n</Model>\n";
  return static_cast<bool>(file);
}

} // namespace

bool WriteEffectModels(const std::filesystem::path& out) {
  std::error_code error;
  std::filesystem::create_directories(out / "Poly", error);
  for (const EffectModel& model : kModels)
    if (!WriteModel(out / "Poly" / (std::string(model.name) + ".xml"), model)) return false;
  return true;
}

} // namespace vorn2
