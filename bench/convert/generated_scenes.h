// 3DS scenes larger than any shared one, written for the run: flat grids of
// about 6,000, 12,000 and 50,000 faces.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct GeneratedScene {
  std::string name;  // as the table shows it
  std::filesystem::path path;
};

// Writes the scenes into the folder.
std::vector<GeneratedScene> WriteGeneratedScenes(const std::filesystem::path& folder);
