// The effect models of the sample game: flat fans in the ground plane, each
// in the colour of its effect.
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
};

const EffectModel kModels[] = {
    {"erase", 0.8f, 0.9f, 1.0f, 0.6f, 16.0f, 0.0f, 2.0f, 12, 0.0f},
    {"lightbit", 1.0f, 1.0f, 0.6f, 0.9f, 4.0f, 0.0f, 2.0f, 4, 0.0f},
    {"flare", 1.0f, 0.55f, 0.15f, 0.7f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"wflare", 0.9f, 0.9f, 1.0f, 0.7f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"shock", 1.0f, 0.9f, 0.5f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"bshock", 0.6f, 0.7f, 1.0f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"edge", 0.85f, 0.85f, 0.9f, 0.7f, 1.0f, 0.0f, 2.0f, 8, 0.0f},
    {"heat", 1.0f, 0.35f, 0.1f, 0.7f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"splash", 0.3f, 0.6f, 1.0f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"water", 0.2f, 0.45f, 0.9f, 0.6f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"mist", 0.6f, 1.0f, 0.7f, 0.4f, 1.0f, 0.0f, 2.0f, 16, 0.0f},
    {"triangle", 0.9f, 0.1f, 0.2f, 0.7f, 1.0f, 0.0f, 2.0f, 3, 0.0f},
    {"windbit", 0.7f, 1.0f, 0.8f, 0.6f, 1.0f, 0.0f, 2.0f, 6, 0.0f},
    // Crescents open toward -y, the direction a facing of 0 points to.
    {"moon", 1.0f, 1.0f, 0.8f, 0.7f, 1.0f, -0.5f, 0.5f, 12, 0.6f},
    {"sickle", 0.75f, 0.75f, 0.8f, 0.8f, 1.0f, -0.25f, 0.25f, 8, 0.7f},
};

// A point on the circle at the angle (half-turns, 0 toward -y, 0.5 toward +x).
void WritePoint(std::ofstream& file, float radius, float angle) {
  const float radians = angle * std::numbers::pi_v<float>;
  const float x = radius * std::sin(radians);
  const float y = -radius * std::cos(radians);
  char line[160];
  std::snprintf(line, sizeof line, "    <V x=\"%.4f\" y=\"%.4f\" z=\"0\" u=\"%.4f\" v=\"%.4f\"/>\n", x, y,
                0.5f + x * 0.5f / radius, 0.5f + y * 0.5f / radius);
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
      WritePoint(file, model.radius, angle);
      WritePoint(file, model.radius * model.hollow, angle);
    }
  } else {
    file << "  <Poly type=\"fan\">\n";
    file << "    <V x=\"0\" y=\"0\" z=\"0\" u=\"0.5\" v=\"0.5\"/>\n";
    for (int i = 0; i <= model.points; ++i)
      WritePoint(file, model.radius, model.from + step * static_cast<float>(i));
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
