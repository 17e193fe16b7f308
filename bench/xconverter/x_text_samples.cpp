#include "x_text_samples.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <threeds_to_x.h>

#include "x_grid_text.h"

namespace fs = std::filesystem;

namespace {

// The face count of every "Mesh NAME {": after the vertex count and its
// lines, a blank line and the face count, when the mesh has faces.
size_t CountFaces(const std::string& text) {
  // For each "\nMesh " line, the next line holds the vertex count; a mesh not preceded by a
  // newline is not found.
  size_t faces = 0;
  for (size_t at = text.find("\nMesh "); at != std::string::npos; at = text.find("\nMesh ", at + 1)) {
    size_t line = text.find('\n', at + 1);
    if (line == std::string::npos) break;
    unsigned long vertices = std::strtoul(text.c_str() + line + 1, nullptr, 10);
    // vertices + 1 line ends are stepped over (the count line and then each vertex line), so 4
    // vertices move past 5 newlines and stop at the end of the last vertex line.
    for (unsigned long i = 0; i <= vertices && line != std::string::npos; ++i) line = text.find('\n', line + 1);
    // Without the blank line that comes before the face count, the mesh adds nothing.
    if (line == std::string::npos || line + 1 >= text.size() || text[line + 1] != '\n') continue;
    faces += std::strtoul(text.c_str() + line + 2, nullptr, 10);
  }
  return faces;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The whole file is read as bytes; a file that cannot be opened gives an empty text, and so 0
  // faces.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Is3ds(const fs::path& path) {
  std::string extension = path.extension().string();
  // The extension is lower-cased, so ".3DS" is matched as well.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".3ds";
}

}  // namespace

std::vector<XTextSample> WriteXTextSamples(const fs::path& scenes, const fs::path& folder) {
  std::vector<XTextSample> samples;
  std::vector<fs::path> files;
  std::error_code error;
  // Because the error_code form is used, a missing scenes folder yields no entries instead of
  // throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(scenes, error)) {
    if (entry.is_regular_file() && Is3ds(entry.path())) files.push_back(entry.path());
  }
  // Sorted so that the samples come out in the same order on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& scene : files) {
    XTextSample sample{scene.filename().string(), folder / (scene.stem().string() + ".x"), 0, scene};
    // A scene the converter refuses gets no sample at all.
    if (Convert3dsToX(scene.c_str(), sample.path.c_str()) != kThreedsToXDone) continue;
    sample.faces = CountFaces(ReadText(sample.path));
    samples.push_back(sample);
  }

  // About 6,000, 12,000 and 50,000 faces: flat grids whose corners share
  // vertices, and bumpy ones that need three vertices a face and so pieces.
  const struct {
    const char* name;
    std::vector<XGridObject> objects;
  } grids[] = {
      {"grid-6k", {{"Flat", 60, 50, false}}},
      {"grid-12k", {{"Bumpy", 100, 60, true}}},
      {"grid-50k", {{"Big", 150, 100, false}, {"Left", 100, 50, true}, {"Right", 50, 100, true}}},
  };
  for (const auto& grid : grids) {
    // Generated samples have no scene, so the empty path marks them as having none.
    XTextSample sample{grid.name, folder / (std::string(grid.name) + ".x"), 0, {}};
    const std::string text = XGridSceneText(grid.objects);
    std::ofstream(sample.path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    sample.faces = CountFaces(text);
    samples.push_back(sample);
  }
  return samples;
}
