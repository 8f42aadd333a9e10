#pragma once

#include <filesystem>

namespace vorn2 {

// Writes the flat models of the battle's effects (blasts at unit radius,
// sparks at their size) as Poly/<name>.xml below the output folder.
bool WriteEffectModels(const std::filesystem::path& out);

} // namespace vorn2
