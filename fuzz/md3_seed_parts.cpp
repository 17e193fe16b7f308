#include "md3_seed_parts.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "md3_part_input.h"
#include "md3_writer.h"
#include "shared_record_parts.h"

namespace {

namespace fs = std::filesystem;

// Surfaces of a triangle each over a single frame.
Md3FixtureModel ManyTinySurfaces(int count) {
  Md3FixtureModel model = MakeFixtureModel(1, 1, {});
  model.surfaces.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) model.surfaces.push_back(MakeFixtureSurface("s" + std::to_string(i), 3, 1));
  return model;
}

// A part of frameCount frames whose surfaces have no vertices: each still
// makes frameCount meshes.
Md3FixtureModel FramesWithoutVertices(const char* name, int surfaces, int frameCount) {
  Md3FixtureSurface bare = MakeFixtureSurface(name, 0, 0, "");
  bare.frameCount = frameCount;
  return MakeFixtureModel(frameCount, 0, std::vector<Md3FixtureSurface>(static_cast<size_t>(surfaces), bare));
}

bool WriteInput(const fs::path& path, const std::vector<uint8_t>& input) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  return static_cast<bool>(out);
}

// One part as all three parts of a model.
bool WritePartThrice(const fs::path& path, const Md3FixtureModel& model) {
  const std::vector<unsigned char> part = WriteMd3(model);
  return WriteInput(path, JoinMd3Input(part, part, part));
}

}  // namespace

bool WriteMd3ModelInput(const fs::path& folder, const fs::path& path) {
  std::vector<uint8_t> parts[3];
  const char* names[3] = {"lower.md3", "upper.md3", "head.md3"};
  for (int i = 0; i < 3; ++i) {
    std::ifstream in(folder / names[i], std::ios::binary);
    if (!in) return false;
    parts[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return WriteInput(path, JoinMd3Input(parts[0], parts[1], parts[2]));
}

bool WriteMd3SeedParts(const fs::path& out) {
  fs::create_directories(out / "md3_part");
  fs::create_directories(out / "md3_part_bounds");
  const fs::path seeds = out / "md3_part";
  const fs::path bounds = out / "md3_part_bounds";
  bool written = WritePartThrice(seeds / "two_surfaces.md3",
                              MakeFixtureModel(2, 2, {MakeFixtureSurface("u_torso", 5, 2),
                                                      MakeFixtureSurface("u_arms", 4, 2, "models/x/arms.tga")}));
  // Surfaces whose frame count is not the part's, either way.
  written &= WritePartThrice(seeds / "surface_more_frames.md3", MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 4, 5)}));
  written &= WritePartThrice(seeds / "surface_fewer_frames.md3", MakeFixtureModel(5, 1, {MakeFixtureSurface("l_legs", 4, 1)}));
  Md3FixtureModel manyFrames = MakeFixtureModel(1, 1, {MakeFixtureSurface("h_head", 3, 1)});
  manyFrames.surfaces[0].frameCount = 1 << 24;
  written &= WritePartThrice(seeds / "surface_claims_frames.md3", manyFrames);
  written &= WritePartThrice(bounds / "many_tiny_surfaces.md3", ManyTinySurfaces(100000));
  // Surfaces that share one shader table, within the bound and far past it
  // (3,000 surfaces on 10,000 shaders: 2.2 GB of names from a 1 MB head).
  const std::vector<unsigned char> legs = WriteMd3(MakeFixtureModel(1, 1, {MakeFixtureSurface("l_legs", 3, 1)}));
  written &= WriteInput(seeds / "shared_shader_table.md3", JoinMd3Input(legs, legs, SurfacesOnOneShaderTable(20, 50)));
  written &= WriteInput(bounds / "shared_shader_table.md3", JoinMd3Input(legs, legs, SurfacesOnOneShaderTable(3000, 10000)));
  // Three parts each within its own bound (three surfaces over 30,000
  // frames, 184 MB of meshes from 1.7 MB), together past the memory ceiling
  // of one conversion.
  written &= WriteInput(bounds / "parts_past_the_ceiling.md3",
                        JoinMd3Input(WriteMd3(FramesWithoutVertices("l_x", 3, 30000)),
                                     WriteMd3(FramesWithoutVertices("u_x", 3, 30000)),
                                     WriteMd3(FramesWithoutVertices("h_x", 3, 30000))));
  return written;
}
