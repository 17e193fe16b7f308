// Frame and mesh lists in tree order and the frame matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include <convert/frame_lists.h>
#include <d3dx9.h>

namespace {

// Returns a heap frame carrying the given name. Callers link it into an object's tree and never
// free it here.
KvxFrame* Named(const char* name) {
  auto* f = new KvxFrame;
  SetKvxName(f->name, name);
  return f;
}

// R with child C, C with child G, R with sibling S.
std::unique_ptr<KvxObject> SmallTree() {
  auto object = std::make_unique<KvxObject>();
  object->rootFrame = Named("R");
  object->rootFrame->child = Named("C");
  object->rootFrame->child->child = Named("G");
  object->rootFrame->sibling = Named("S");
  return object;
}

// Applies m to p as a point, including the divide by w that D3DXVec3TransformCoord performs.
D3DXVECTOR3 Transform(const D3DMATRIX& m, D3DXVECTOR3 p) {
  D3DXVECTOR3 out;
  D3DXMATRIX x(m);
  return *D3DXVec3TransformCoord(&out, &p, &x);
}

void ExpectNear(const D3DMATRIX& a, const D3DMATRIX& b) {
  // Checks all 16 entries row by row and reports the flat index, 0 to 15, of any that differ by
  // more than 1e-5.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], 1e-5f) << "value " << i;
}

// Multiplies in row-vector order, so a applies before b.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DXMATRIX x(a), y(b), out;
  return *D3DXMatrixMultiply(&out, &x, &y);
}

TEST(FrameLists, TreeOrderNumbersEveryFrame) {
  auto object = SmallTree();
  ASSERT_TRUE(BuildFrameLists(object.get()));
  ASSERT_EQ(object->frameCount, 4u);
  // Tree order visits a frame, then its children, then its siblings: R, C, G, S. Each frame's
  // index equals its position in frameList.
  const char* order[] = {"R", "C", "G", "S"};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(object->frameList[i]->name, order[i]);
    EXPECT_EQ(object->frameList[i]->index, static_cast<int32_t>(i));
  }
  // No frame has a mesh, so the count is zero, the list is null and noMeshes is 1.
  EXPECT_EQ(object->meshCount, 0u);
  EXPECT_EQ(object->meshList, nullptr);
  EXPECT_EQ(object->noMeshes, 1);
}

TEST(FrameLists, MeshesInTreeOrder) {
  auto object = SmallTree();
  KvxFrame* frames[] = {object->rootFrame, object->rootFrame->child, object->rootFrame->child->child};
  // R, C and G each get a mesh, and meshList must follow the same tree order.
  for (KvxFrame* f : frames) f->mesh = new KvxMesh;
  ASSERT_TRUE(BuildFrameLists(object.get()));
  ASSERT_EQ(object->meshCount, 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(object->meshList[i], frames[i]->mesh);
  EXPECT_EQ(object->noMeshes, 0);
  // Rebuilding replaces the lists with the same content.
  ASSERT_TRUE(BuildFrameLists(object.get()));
  EXPECT_EQ(object->meshCount, 3u);
  EXPECT_EQ(object->frameCount, 4u);
}

TEST(FrameLists, UserMatrixScalesTurnsThenMoves) {
  KvxFrame frame;
  frame.scale = {2, 2, 2};
  frame.rotation = {90, 0, 0};
  frame.position = {1, 2, 3};
  // (0, 1, 0) scaled by 2 becomes (0, 2, 0), turning 90 degrees about x makes it (0, 0, 2), and
  // moving by (1, 2, 3) gives (1, 2, 5).
  BuildFrameUserMatrix(&frame);
  D3DXVECTOR3 p = Transform(frame.userMatrix, D3DXVECTOR3(0, 1, 0));
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 5, 1e-5);

  // Rotations apply about x, then y, then z.
  KvxFrame turned;
  // The angles are in degrees; 90 about y and then 90 about z take +z to +x and then to +y.
  turned.rotation = {0, 90, 90};
  BuildFrameUserMatrix(&turned);
  p = Transform(turned.userMatrix, D3DXVECTOR3(0, 0, 1));  // y turns z to x, z turns x to y
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
}

TEST(FrameLists, CombinedMatricesRunDownTheTree) {
  auto object = SmallTree();
  KvxFrame* root = object->rootFrame;
  KvxFrame* child = root->child;
  // The translations are set on different axes, so a base matrix applied to the wrong frame shows.
  root->baseMatrix._41 = 10;
  child->baseMatrix._42 = 5;
  child->position = {0, 0, 1};
  child->rotation = {0, 0, 90};
  root->sibling->baseMatrix._43 = 7;
  ASSERT_TRUE(UpdateObjectMatrices(object.get()));

  ExpectNear(root->transformedMatrix, root->baseMatrix);  // identity user matrix
  ExpectNear(root->combinedMatrix, root->baseMatrix);
  // A child's combined matrix is its user matrix, then its base matrix, then its parent's combined
  // matrix.
  ExpectNear(child->combinedMatrix, Product(Product(child->userMatrix, child->baseMatrix), root->combinedMatrix));
  ExpectNear(child->child->combinedMatrix, child->combinedMatrix);  // G: identity matrices of its own
  ExpectNear(root->sibling->combinedMatrix, root->sibling->baseMatrix);  // siblings of the root get identity

  D3DMATRIX before = child->child->combinedMatrix;
  // A second update must give the same matrices and frame count, so nothing builds up across
  // calls.
  ASSERT_TRUE(UpdateObjectMatrices(object.get()));
  ExpectNear(child->child->combinedMatrix, before);
  EXPECT_EQ(object->frameCount, 4u);
}

// Neighbours in a chain that share some of their factors: each frame's
// matrices are still its own, bit for bit as computed afresh.
TEST(FrameLists, ChainedFramesSharingSomeFactorsKeepTheirOwnMatrices) {
  struct Step {
    const char* what;
    D3DVECTOR scale, rotation, position;
    float baseX;  // the base matrix's x translation
  } steps[] = {
      {"first", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 0},
      {"as the first", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 0},
      {"turned", {1, 1, 1}, {0, 30, 0}, {0, 0, 0}, 0},
      {"turned, moved", {1, 1, 1}, {0, 30, 0}, {1, 2, 3}, 0},
      {"turned, moved, scaled", {2, 1, 1}, {0, 30, 0}, {1, 2, 3}, 0},
      {"another base", {2, 1, 1}, {0, 30, 0}, {1, 2, 3}, 5},
      {"as before", {2, 1, 1}, {0, 30, 0}, {1, 2, 3}, 5},
      {"moved to x = 0", {2, 1, 1}, {0, 30, 0}, {0, 2, 3}, 5},
      {"back to the first", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 0},
  };
  auto object = std::make_unique<KvxObject>();
  // link points at the slot the next frame fills, first the root and then each child, so the steps
  // form one chain.
  KvxFrame** link = &object->rootFrame;
  for (const Step& step : steps) {
    *link = Named(step.what);
    (*link)->scale = step.scale;
    (*link)->rotation = step.rotation;
    (*link)->position = step.position;
    (*link)->baseMatrix._41 = step.baseX;
    link = &(*link)->child;
  }
  ASSERT_TRUE(UpdateObjectMatrices(object.get()));

  // Each frame is recomputed from its own factors, starting from an identity parent. memcmp then
  // demands bit-identical matrices, even where a neighbour has the same factors.
  D3DMATRIX parentCombined = KvxIdentityMatrix();
  const KvxFrame* frame = object->rootFrame;
  for (const Step& step : steps) {
    ASSERT_NE(frame, nullptr) << step.what;
    KvxFrame fresh;
    fresh.scale = step.scale;
    fresh.rotation = step.rotation;
    fresh.position = step.position;
    BuildFrameUserMatrix(&fresh);
    const D3DMATRIX transformed = Product(fresh.userMatrix, frame->baseMatrix);
    const D3DMATRIX combined = Product(transformed, parentCombined);
    EXPECT_EQ(0, std::memcmp(&frame->userMatrix, &fresh.userMatrix, sizeof(D3DMATRIX))) << step.what;
    EXPECT_EQ(0, std::memcmp(&frame->transformedMatrix, &transformed, sizeof(D3DMATRIX))) << step.what;
    EXPECT_EQ(0, std::memcmp(&frame->combinedMatrix, &combined, sizeof(D3DMATRIX))) << step.what;
    parentCombined = frame->combinedMatrix;
    frame = frame->child;
  }
}

// A null object, an object without a root, a null frame and a null matrix all return false.
// BuildFrameLists still succeeds on a rootless object, with no frames and noMeshes set to 1.
TEST(FrameLists, NullArgumentsAreRefused) {
  KvxObject empty;
  EXPECT_FALSE(UpdateObjectMatrices(nullptr));
  EXPECT_FALSE(UpdateObjectMatrices(&empty));
  uint32_t counter = 0;
  EXPECT_FALSE(CountFrames(nullptr, &counter));
  EXPECT_FALSE(CountMeshes(nullptr, &counter));
  D3DMATRIX identity = KvxIdentityMatrix();
  EXPECT_FALSE(CombineFrameMatrices(nullptr, &identity));
  KvxFrame frame;
  EXPECT_FALSE(CombineFrameMatrices(&frame, nullptr));
  ASSERT_TRUE(BuildFrameLists(&empty));
  EXPECT_EQ(empty.frameCount, 0u);
  EXPECT_EQ(empty.noMeshes, 1);
}

TEST(FrameLists, LongChainsAreWalkedWithoutDeepRecursion) {
  auto object = std::make_unique<KvxObject>();
  object->rootFrame = new KvxFrame;
  KvxFrame* at = object->rootFrame;
  // 100000 children below the root make 100001 frames in one chain. Each adds 1 to x, so the last
  // combined x translation is near 100000, within 1 for float rounding.
  for (int i = 0; i < 100000; ++i) {
    at->child = new KvxFrame;
    at = at->child;
    at->position = {1, 0, 0};
  }
  ASSERT_TRUE(UpdateObjectMatrices(object.get()));
  EXPECT_EQ(object->frameCount, 100001u);
  EXPECT_EQ(at->index, 100000);
  EXPECT_NEAR(at->combinedMatrix._41, 100000.0f, 1.0f);
}

}  // namespace
