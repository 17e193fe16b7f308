// The .x texts the X converter is measured on: those the 3DS converter
// writes for the shared 3DS scenes, and generated scenes of many faces.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct XTextSample {
  std::string name;
  std::filesystem::path path;
  size_t faces = 0;  // as the text counts them, all meshes together
  std::filesystem::path scene;  // the 3DS scene the text was written for, if any
};

// Writes every text into the folder; a 3DS scene the 3DS converter refuses
// is left out.
std::vector<XTextSample> WriteXTextSamples(const std::filesystem::path& scenes, const std::filesystem::path& folder);
