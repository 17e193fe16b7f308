/*
 * Tests BuildSurfaceMesh, which turns one frame of a read MD3 surface into a KvxMesh on a
 * KvxFrame. The checks trace the file's axes into the model's: x is kept, model y is the file's z
 * negated, and model z is the file's y. They also cover reversed winding, texture coordinates, the
 * diffuse colour, the tag's origin and rotation in the frame's base matrix, unit normals from the
 * bound device, and refusals that leave the frame as it was. SetUp binds the host device and
 * TearDown frees it, and only the normals test needs the binding to have succeeded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <convert/converter_frame.h>

#include "md3_model_folder.h"
#include "md3_surface_mesh.h"

namespace {

using namespace md3_test;

// Binds the runtime's device as Convert does, and gives it back.
class SurfaceMeshTest : public ::testing::Test {
 protected:
  // The result decides whether the normals test runs or is skipped; the other tests do not depend
  // on it.
  void SetUp() override { deviceBound_ = BindHostDevice(nullptr); }
  void TearDown() override { Free(nullptr); }
  bool deviceBound_ = false;
};

// The quaternion is taken in x, y, z, w order, as the identity {0, 0, 0, 1} used below shows.
Md3Tag MakeTag(float x, float y, float z, const float q[4]) {
  Md3Tag tag = {};
  tag.origin[0] = x;
  tag.origin[1] = y;
  tag.origin[2] = z;
  for (int i = 0; i < 4; ++i) tag.rotation[i] = q[i];
  return tag;
}

TEST_F(SurfaceMeshTest, ChangesAxesAndWindingAndFillsTheMeshFields) {
  Md3FixtureSurface fixture = MakeFixtureSurface("s", 3, 2);
  // Vertex 1 of frame 1 at (1, 2, 3) after scaling.
  fixture.frames[1][1] = Md3FixtureVertex{64, 128, 192, 0};
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(2, 0, {fixture})), Md3ReadResult::kRead);
  const Md3Surface& surface = held.part.surfaces[0];

  KvxFrame frame;
  frame.mesh = new KvxMesh;
  const float identity[4] = {0, 0, 0, 1};
  Md3Tag tag = MakeTag(10, 20, 30, identity);
  ASSERT_TRUE(BuildSurfaceMesh(&frame, &surface, 1, &tag));
  const KvxMesh* mesh = frame.mesh;
  EXPECT_EQ(mesh->fvf, 0x152u);
  // 36 bytes are nine 4-byte slots, read below by slot number: 0 to 2 position, 3 to 5 normal, 6
  // the colour word, 7 and 8 the texture coordinates.
  EXPECT_EQ(mesh->vertexSize, 36u);
  EXPECT_EQ(mesh->vertexCount, 3);
  EXPECT_EQ(mesh->drawVertexCount, 3);
  EXPECT_EQ(mesh->indexCount, 3u);
  EXPECT_EQ(mesh->drawPrimitiveCount, 1);
  EXPECT_EQ(mesh->primitiveType, 4u);

  // The file's (1, 2, 3) arrives as (1, -3, 2) through the axis change.
  EXPECT_EQ(VertexFloat(mesh, 1, 0), 1.0f);
  EXPECT_EQ(VertexFloat(mesh, 1, 1), -3.0f);
  EXPECT_EQ(VertexFloat(mesh, 1, 2), 2.0f);
  EXPECT_EQ(VertexFloat(mesh, 2, 7), 2 / 8.0f);
  EXPECT_EQ(VertexFloat(mesh, 2, 8), 1 - 2 / 8.0f);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(VertexWord(mesh, v, 6), kMd3VertexDiffuse);
  ASSERT_NE(mesh->indices, nullptr);
  // The fixture's triangle (0, 1, 2).
  EXPECT_EQ(mesh->indices[0], 0);
  // Winding is reversed, so the fixture's (0, 1, 2) is written as (0, 2, 1).
  EXPECT_EQ(mesh->indices[1], 2);
  EXPECT_EQ(mesh->indices[2], 1);

  // The tag origin (10, 20, 30) goes through the same axis change into the translation row, giving
  // (10, -30, 20), while the identity rotation keeps a 1 on the diagonal.
  EXPECT_EQ(frame.baseMatrix.m[3][0], 10.0f);
  EXPECT_EQ(frame.baseMatrix.m[3][1], -30.0f);
  EXPECT_EQ(frame.baseMatrix.m[3][2], 20.0f);
  EXPECT_EQ(frame.baseMatrix.m[3][3], 1.0f);
  EXPECT_EQ(frame.baseMatrix.m[0][0], 1.0f);
}

TEST_F(SurfaceMeshTest, UsesTheTagRotationAsItStands) {
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(1, 0, {MakeFixtureSurface("s", 3, 1)})), Md3ReadResult::kRead);
  KvxFrame frame;
  frame.mesh = new KvxMesh;
  const float halfTurn[4] = {0, 0, 1, 0};
  Md3Tag tag = MakeTag(0, 0, 0, halfTurn);
  ASSERT_TRUE(BuildSurfaceMesh(&frame, &held.part.surfaces[0], 0, &tag));
  // The half turn {0, 0, 1, 0} about z negates the first two diagonal entries and keeps the third,
  // so the axis change is applied to the origin but not to the rotation.
  EXPECT_EQ(frame.baseMatrix.m[0][0], -1.0f);
  EXPECT_EQ(frame.baseMatrix.m[1][1], -1.0f);
  EXPECT_EQ(frame.baseMatrix.m[2][2], 1.0f);

  // Without a tag the matrix is left alone.
  KvxFrame untagged;
  untagged.mesh = new KvxMesh;
  ASSERT_TRUE(BuildSurfaceMesh(&untagged, &held.part.surfaces[0], 0, nullptr));
  EXPECT_TRUE(IsIdentity(untagged.baseMatrix));
}

TEST_F(SurfaceMeshTest, GivesTheVerticesOfTrianglesUnitNormals) {
  if (!deviceBound_) GTEST_SKIP() << "OrvekSetupDebug.dll is not in the program's folder; no device to compute normals";
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(1, 0, {MakeFixtureSurface("s", 5, 1)})), Md3ReadResult::kRead);
  KvxFrame frame;
  frame.mesh = new KvxMesh;
  ASSERT_TRUE(BuildSurfaceMesh(&frame, &held.part.surfaces[0], 0, nullptr));
  for (int v = 0; v < 5; ++v) {
    const float nx = VertexFloat(frame.mesh, v, 3), ny = VertexFloat(frame.mesh, v, 4), nz = VertexFloat(frame.mesh, v, 5);
    EXPECT_NEAR(std::sqrt(nx * nx + ny * ny + nz * nz), 1.0f, 1e-5f) << v;
    EXPECT_EQ(VertexWord(frame.mesh, v, 6), kMd3VertexDiffuse) << "the device keeps the colour";
  }
  // Frame 0 of the fixture lies in the file's x-y plane, the model's x-z plane.
  EXPECT_NEAR(std::fabs(VertexFloat(frame.mesh, 0, 4)), 1.0f, 1e-5f);
}

TEST_F(SurfaceMeshTest, RefusesWhatItCannotBuildWithoutTouchingTheFrame) {
  HeldPart held;
  ASSERT_EQ(held.Read(MakeFixtureModel(2, 0, {MakeFixtureSurface("s", 3, 2)})), Md3ReadResult::kRead);
  const Md3Surface* surface = &held.part.surfaces[0];
  KvxFrame meshless;
  // A frame without a mesh is refused just as a null frame is.
  EXPECT_FALSE(BuildSurfaceMesh(&meshless, surface, 0, nullptr));
  EXPECT_FALSE(BuildSurfaceMesh(nullptr, surface, 0, nullptr));

  KvxFrame frame;
  frame.mesh = new KvxMesh;
  const float q[4] = {0, 0, 1, 0};
  Md3Tag tag = MakeTag(1, 2, 3, q);
  struct Case {
    const char* what;
    const Md3Surface* surface;
    int32_t index;
  } cases[] = {{"no surface", nullptr, 0}, {"negative frame", surface, -1}, {"frame past the surface's frames", surface, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(BuildSurfaceMesh(&frame, c.surface, c.index, &tag));
    // Even with a tag passed, each refusal leaves the vertices null, the vertex format 0 and the
    // base matrix at identity.
    EXPECT_EQ(frame.mesh->vertices, nullptr);
    EXPECT_EQ(frame.mesh->fvf, 0u);
    EXPECT_TRUE(IsIdentity(frame.baseMatrix));
  }
}

TEST_F(SurfaceMeshTest, RefusesMoreTrianglesThanSixteenBitIndicesHold) {
  Md3FixtureSurface fixture = MakeFixtureSurface("s", 3, 1);
  // 21845 triangles need 3 x 21845 = 65535 indices, which a 16-bit index count still holds; 21846
  // need 65538 and must be refused.
  for (int t : {21845, 21846}) {
    SCOPED_TRACE(t);
    fixture.triangles.assign(t, {0, 1, 2});
    HeldPart held;
    ASSERT_EQ(held.Read(MakeFixtureModel(1, 0, {fixture})), Md3ReadResult::kRead);
    KvxFrame frame;
    frame.mesh = new KvxMesh;
    EXPECT_EQ(BuildSurfaceMesh(&frame, &held.part.surfaces[0], 0, nullptr), t == 21845);
  }
}

}  // namespace
