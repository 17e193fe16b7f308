/*
 * Builds three grid 3DS scenes in memory with GridScene and writes each one as a binary file into
 * the folder. Only scenes whose write succeeded are returned, so a failed write drops that scene
 * instead of failing the run.
 */
#include "generated_scenes.h"

#include <fstream>

#include <threeds_grid_scene.h>

namespace fs = std::filesystem;

std::vector<GeneratedScene> WriteGeneratedScenes(const fs::path& folder) {
  std::vector<GeneratedScene> scenes;
  using namespace fixture;
  const auto& large = kFiftyThousandFaces;
  const struct {
    const char* name;
    Bytes bytes;
  } made[] = {
      {"grid_6000.3ds", GridScene({{"Grid", 60, 50, 0}})},
      {"grid_12000.3ds", GridScene({{"Grid", 100, 60, 0}})},
      {"grid_50000.3ds", GridScene({large[0], large[1], large[2]})},
  };
  std::error_code error;
  // A folder that cannot be made is not reported here; it shows up as failed writes.
  fs::create_directories(folder, error);
  for (const auto& scene : made) {
    const fs::path path = folder / scene.name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(scene.bytes.data()), static_cast<std::streamsize>(scene.bytes.size()));
    if (out.good()) scenes.push_back({scene.name, path});
  }
  return scenes;
}
