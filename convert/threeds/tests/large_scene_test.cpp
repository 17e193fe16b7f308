// A scene of 50,000 faces through Calbrin.dll and tazox.dll: every face
// arrives, every distinct corner arrives once per mesh piece, and a mesh
// beyond the core's limits arrives as pieces within them.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <convert/kvx_reader.h>
#include <convert/kvx_records.h>
#include <runtime/converter_host.h>
#include <runtime/core_block.h>

#include "threeds_grid_scene.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

using VertexBits = std::vector<uint32_t>;  // one vertex, -0 read as 0

struct MeshTotals {
  size_t pieces = 0, faces = 0, vertices = 0;
  std::set<VertexBits> distinct;
  std::vector<std::set<std::pair<float, float>>> facePositions;  // the file's x, y of each face's corners, in order
};

// The meshes of a frame and of the frames below it.
void CollectMeshes(const KvxFrame* frame, MeshTotals* totals) {
  for (; frame != nullptr; frame = frame->sibling) {
    if (const KvxMesh* mesh = frame->mesh) {
      ASSERT_EQ(mesh->vertexSize, 32u);
      EXPECT_LE(mesh->vertexCount, 65534);
      EXPECT_LE(mesh->indexCount, 65535u);
      totals->pieces += 1;
      totals->faces += static_cast<size_t>(mesh->drawPrimitiveCount);
      totals->vertices += static_cast<size_t>(mesh->vertexCount);
      std::vector<VertexBits> vertices(static_cast<size_t>(mesh->vertexCount), VertexBits(8));
      for (size_t i = 0; i < vertices.size(); ++i) {
        std::memcpy(vertices[i].data(), mesh->vertices + i * 32, 32);
        for (uint32_t& word : vertices[i]) {
          if (word == 0x80000000u) word = 0;
        }
        totals->distinct.insert(vertices[i]);
      }
      for (uint32_t i = 0; i + 2 < mesh->indexCount; i += 3) {
        std::set<std::pair<float, float>> corners;
        for (uint32_t j = 0; j < 3; ++j) {
          // The file's y axis is the object's z axis.
          float xyz[3];
          std::memcpy(xyz, mesh->vertices + static_cast<size_t>(mesh->indices[i + j]) * 32, sizeof xyz);
          corners.insert({xyz[0], xyz[2]});
        }
        totals->facePositions.push_back(corners);
      }
    }
    CollectMeshes(frame->child, totals);
  }
}

TEST(LargeScene, FiftyThousandFacesArriveWithTheirCorners) {
  const auto& grids = kFiftyThousandFaces;
  const Bytes bytes = GridScene({grids[0], grids[1], grids[2]});

  const ScratchFolder scratch("large_scene");
  const fs::path& folder = scratch.Folder();
  const fs::path path = folder / "grids.3ds";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  runtime::SetDataFolderPath(folder.string().c_str());
  runtime::ConversionResult result = runtime::ConvertWithLibrary("Calbrin.dll", path.string());
  ASSERT_TRUE(result.converted) << result.error;

  KvxObject* parsed = nullptr;
  ASSERT_TRUE(ParseKvxBlock(result.block.data(), result.block.size(), &parsed));
  std::unique_ptr<KvxObject> object(parsed);
  size_t sceneFaces = 0, sceneCorners = 0, blockFaces = 0, blockDistinct = 0;
  const KvxFrame* frame = object->rootFrame;
  for (const GridObject& grid : grids) {
    SCOPED_TRACE(grid.name);
    // Calbrin's frames may hold more than the object's own frame; find it.
    while (frame != nullptr && std::strcmp(frame->name, grid.name) != 0) frame = frame->sibling;
    ASSERT_NE(frame, nullptr);
    MeshTotals totals;
    ASSERT_NO_FATAL_FAILURE(CollectMeshes(frame->child, &totals));
    if (frame->mesh != nullptr) {
      KvxFrame alone;
      alone.mesh = frame->mesh;
      CollectMeshes(&alone, &totals);
      alone.mesh = nullptr;
    }
    const size_t faces = 2u * grid.columns * grid.rows;
    const size_t corners = (grid.columns + 1u) * (grid.rows + 1u);
    EXPECT_EQ(totals.faces, faces);
    EXPECT_EQ(totals.distinct.size(), corners);
    // More faces than 65,535 indices reach need a second piece; one that fits
    // holds each distinct corner once.
    EXPECT_EQ(totals.pieces, faces * 3 > 65535 ? 2u : 1u);
    if (totals.pieces == 1) {
      EXPECT_EQ(totals.vertices, corners);
    }
    // The faces in their order, each on the corners the scene gave it.
    ASSERT_EQ(totals.facePositions.size(), faces);
    for (uint32_t y = 0, f = 0; y < grid.rows; ++y) {
      for (uint32_t x = 0; x < grid.columns; ++x, f += 2) {
        std::pair<float, float> a{GridX(grid, x), GridY(y)}, b{GridX(grid, x + 1), GridY(y)};
        std::pair<float, float> c{GridX(grid, x), GridY(y + 1)}, d{GridX(grid, x + 1), GridY(y + 1)};
        ASSERT_EQ(totals.facePositions[f], (std::set<std::pair<float, float>>{a, b, d})) << f;
        ASSERT_EQ(totals.facePositions[f + 1], (std::set<std::pair<float, float>>{a, d, c})) << f + 1;
      }
    }
    sceneFaces += faces;
    sceneCorners += corners;
    blockFaces += totals.faces;
    blockDistinct += totals.distinct.size();
  }
  EXPECT_EQ(sceneFaces, 50000u);
  EXPECT_EQ(blockFaces, sceneFaces);
  EXPECT_EQ(blockDistinct, sceneCorners);
}

}  // namespace
