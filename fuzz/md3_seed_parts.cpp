#include "md3_seed_parts.h"

#include <string>

#include "md3_writer.h"

namespace {

namespace fs = std::filesystem;

// Surfaces of a triangle each over a single frame.
Md3FixtureModel ManyTinySurfaces(int count) {
  Md3FixtureModel model = MakeFixtureModel(1, 1, {});
  model.surfaces.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) model.surfaces.push_back(MakeFixtureSurface("s" + std::to_string(i), 3, 1));
  return model;
}

}  // namespace

bool WriteMd3SeedParts(const fs::path& out) {
  fs::create_directories(out / "md3_part");
  fs::create_directories(out / "md3_part_bounds");
  const fs::path seeds = out / "md3_part";
  const fs::path bounds = out / "md3_part_bounds";
  bool written = WriteMd3File(seeds / "two_surfaces.md3",
                              MakeFixtureModel(2, 2, {MakeFixtureSurface("u_torso", 5, 2),
                                                      MakeFixtureSurface("u_arms", 4, 2, "models/x/arms.tga")}));
  // Surfaces whose frame count is not the part's, either way.
  written &= WriteMd3File(seeds / "surface_more_frames.md3", MakeFixtureModel(2, 1, {MakeFixtureSurface("l_legs", 4, 5)}));
  written &= WriteMd3File(seeds / "surface_fewer_frames.md3", MakeFixtureModel(5, 1, {MakeFixtureSurface("l_legs", 4, 1)}));
  Md3FixtureModel manyFrames = MakeFixtureModel(1, 1, {MakeFixtureSurface("h_head", 3, 1)});
  manyFrames.surfaces[0].frameCount = 1 << 24;
  written &= WriteMd3File(seeds / "surface_claims_frames.md3", manyFrames);
  written &= WriteMd3File(bounds / "many_tiny_surfaces.md3", ManyTinySurfaces(100000));
  return written;
}
