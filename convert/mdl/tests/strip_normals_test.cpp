// A strip's or fan's normals written straight through the device mesh are
// those the general path computes on the expanded triangle list, bit for
// bit; meshes that path alone handles are left to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <convert/converter_frame.h>
#include <held_setup_library.h>
#include <convert/mesh_utilities.h>
#include <platform_d3d.h>

#include "mdl_format.h"
#include "mdl_strip_normals.h"

namespace {

// n vertices of the strip FVF on a twisted band, normals 0; vertices 3 and
// 4 share their position, so that some triangles have no direction.
std::unique_ptr<KvxMesh> StripMesh(uint32_t primitive, int32_t n) {
  auto mesh = std::make_unique<KvxMesh>();
  mesh->fvf = mdl::kStripFvf;
  mesh->vertexSize = mdl::kStripVertexSize;
  mesh->primitiveType = primitive;
  mesh->drawVertexCount = n - 2;
  mesh->drawPrimitiveCount = n - 2;
  // The vertex buffer holds n vertices of 32 bytes each, with no index buffer.
  EXPECT_TRUE(AllocateMeshBuffers(mesh.get(), static_cast<uint32_t>(n), 0));
  for (int32_t v = 0; v < n; ++v) {
    const int32_t p = v == 4 ? 3 : v;
    // Each vertex is eight floats: a position, a zero normal, and a texture pair whose first value
    // grows with v. The position circles with a radius that varies and rises by 0.25 per step; p =
    // 2 gives (3·cos 1.4, sin 1.4, 0.5).
    const float vertex[8] = {std::cos(0.7f * p) * (1 + p % 3), std::sin(0.7f * p), 0.25f * p, 0, 0, 0, 0.1f * v, 0};
    std::memcpy(mesh->vertices + 32 * v, vertex, sizeof vertex);
  }
  return mesh;
}

// The whole 32 bytes of each vertex are compared, so positions, normals and texture pairs must all
// agree.
std::vector<unsigned char> Vertices(const KvxMesh& mesh) {
  return std::vector<unsigned char>(mesh.vertices, mesh.vertices + size_t{32} * mesh.vertexCount);
}

class MdlStripNormals : public testing::Test {
 protected:
  HeldSetupLibrary setup_;

  void SetUp() override { ASSERT_TRUE(setup_.BindDevice()) << "the setup library lends the device"; }
  // Turns off any failure switch a test left on, so later tests get a working device.
  void TearDown() override { platform::Direct3DFailureSwitches() = {}; }
};

TEST_F(MdlStripNormals, StripsAndFansGetTheNormalsOfTheirTriangleLists) {
  // Taken before the loop, so the last check shows that every device object made along the way was
  // released.
  const size_t live = platform::LiveDirect3DObjects();
  for (uint32_t primitive : {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN}) {
    // Sizes run from a single triangle (3 vertices) up to 198 triangles (200 vertices).
    for (int32_t n : {3, 4, 7, 64, 65, 200}) {
      std::unique_ptr<KvxMesh> general = StripMesh(primitive, n);
      std::unique_ptr<KvxMesh> direct = StripMesh(primitive, n);
      EnsureMeshNormals(general.get());
      // Both meshes start identical; the general path runs on one and the direct path on the
      // other, and every vertex byte must then match.
      ASSERT_TRUE(ComputeStripNormals(direct.get())) << primitive << " " << n;
      EXPECT_EQ(Vertices(*general), Vertices(*direct)) << primitive << " " << n;
      // Comparing with a fresh mesh proves normals were written, so the equality above is not just
      // two untouched meshes.
      EXPECT_NE(Vertices(*direct), Vertices(*StripMesh(primitive, n))) << "normals were written";
      EXPECT_EQ(direct->vertexCount, n);
      // The direct path keeps the mesh a strip or fan: no index list is added, and its primitive
      // type and draw count stay as they were.
      EXPECT_EQ(direct->indices, nullptr);
      EXPECT_EQ(direct->indexCount, 0u);
      EXPECT_EQ(direct->primitiveType, primitive);
      EXPECT_EQ(direct->drawPrimitiveCount, n - 2);
    }
  }
  EXPECT_EQ(platform::LiveDirect3DObjects(), live) << "every device mesh and buffer released";
}

// Each case breaks one condition on a five-vertex strip. ComputeStripNormals must then return
// false and leave the vertex bytes as they were.
TEST_F(MdlStripNormals, OtherMeshesAreLeftToTheGeneralPath) {
  struct Case {
    const char* what;
    void (*change)(KvxMesh*);
  } cases[] = {
      {"two vertices", [](KvxMesh* m) { m->vertexCount = 2; }},
      {"a triangle list", [](KvxMesh* m) { m->primitiveType = D3DPT_TRIANGLELIST; }},
      {"another format", [](KvxMesh* m) { m->fvf = D3DFVF_XYZ | D3DFVF_NORMAL; }},
      {"indices", [](KvxMesh* m) { m->indices = new uint16_t[3]{0, 1, 2}; m->indexCount = 3; }},
      {"fewer faces drawn", [](KvxMesh* m) { m->drawPrimitiveCount = 1; }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KvxMesh> mesh = StripMesh(D3DPT_TRIANGLESTRIP, 5);
    c.change(mesh.get());
    // The buffer still holds five vertices even when a case lowers vertexCount to 2, so all five
    // are compared.
    const std::vector<unsigned char> before(mesh->vertices, mesh->vertices + 5 * 32);
    EXPECT_FALSE(ComputeStripNormals(mesh.get())) << c.what;
    EXPECT_EQ(before, std::vector<unsigned char>(mesh->vertices, mesh->vertices + 5 * 32)) << c.what;
  }
}

// Without a device mesh, or with buffers that cannot be locked, the general
// path leaves the vertices as they are: so does this one.
TEST_F(MdlStripNormals, FailingDeviceMeshesLeaveTheVertices) {
  const size_t live = platform::LiveDirect3DObjects();
  // Pass 0 fails mesh creation and pass 1 fails buffer locking; the switches are cleared first so
  // only one failure is on at a time.
  for (int failure = 0; failure < 2; ++failure) {
    platform::Direct3DFailureSwitches() = {};
    if (failure == 0) platform::Direct3DFailureSwitches().createMesh = true;
    if (failure == 1) platform::Direct3DFailureSwitches().lockBuffer = true;
    std::unique_ptr<KvxMesh> mesh = StripMesh(D3DPT_TRIANGLEFAN, 6);
    std::unique_ptr<KvxMesh> general = StripMesh(D3DPT_TRIANGLEFAN, 6);
    EnsureMeshNormals(general.get());
    // True even though the device failed: the result matches the general path, which leaves the
    // vertices unchanged here.
    EXPECT_TRUE(ComputeStripNormals(mesh.get())) << failure;
    EXPECT_EQ(Vertices(*general), Vertices(*mesh)) << failure;
    // Equal to a fresh mesh, so the normals are still zero.
    EXPECT_EQ(Vertices(*StripMesh(D3DPT_TRIANGLEFAN, 6)), Vertices(*mesh)) << failure;
    EXPECT_EQ(mesh->indices, nullptr) << failure;
  }
  platform::Direct3DFailureSwitches() = {};
  EXPECT_EQ(platform::LiveDirect3DObjects(), live) << "every device mesh and buffer released";
}

}  // namespace
