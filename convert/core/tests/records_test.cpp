// Defaults and destruction of the object records.
#include <gtest/gtest.h>

#include <convert/kvx_records.h>

#include "kvx_test_models.h"

namespace {

// The comparison is exact: 1 on the diagonal and 0 elsewhere, with false at the first mismatch.
bool IsIdentity(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Each record is default-constructed with no arguments and compared field by field with its
// expected starting values.
TEST(KvxRecords, FreshRecordsHoldTheirDefaults) {
  KvxMesh mesh;
  EXPECT_EQ(mesh.primitiveType, 4u);
  EXPECT_EQ(mesh.material.Diffuse.r, 1.0f);
  EXPECT_EQ(mesh.material.Diffuse.a, 1.0f);
  EXPECT_EQ(mesh.material.Ambient.b, 1.0f);
  EXPECT_EQ(mesh.material.Specular.r, 0.0f);
  EXPECT_EQ(mesh.material.Power, 0.0f);
  // The expected values of the seven renderBytes, in index order.
  const uint8_t render[] = {0, 1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mesh.renderBytes[i], render[i]);
  EXPECT_EQ(mesh.renderByte140, 1);
  EXPECT_EQ(mesh.renderValue136, 2u);
  // The three bytes are checked together as one sum.
  EXPECT_EQ(mesh.renderByte123 + mesh.renderByte125 + mesh.renderByte137, 0);

  KvxTexture texture;
  const uint32_t settings[] = {0, 2, 0, 0, 1, 1, 2, 2, 2, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(texture.settings[i], settings[i]);

  KvxBone bone;
  // The bone offset matrix starts all zero, unlike the frame matrices, which start as identity.
  // Index i maps to row i/4 and column i%4, so 6 gives m[1][2].
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bone.offsetMatrix.m[i / 4][i % 4], 0.0f);

  KvxFrame frame;
  EXPECT_TRUE(IsIdentity(frame.baseMatrix));
  EXPECT_TRUE(IsIdentity(frame.transformedMatrix));
  EXPECT_TRUE(IsIdentity(frame.combinedMatrix));
  EXPECT_TRUE(IsIdentity(frame.userMatrix));
  EXPECT_EQ(frame.scale.y, 1.0f);
  EXPECT_EQ(frame.position.x, 0.0f);
  EXPECT_EQ(frame.rotation.z, 0.0f);

  KvxAnimation animation;
  EXPECT_EQ(animation.noBoneMatrices, 1);
}

TEST(KvxRecords, NamesAreCutTo255Characters) {
  KvxFrame frame;
  std::string longName(300, 'x');
  // A 300-character name keeps its first 255 characters; a null name leaves an empty string.
  SetKvxName(frame.name, longName.c_str());
  EXPECT_EQ(std::string(frame.name), std::string(255, 'x'));
  SetKvxName(frame.name, nullptr);
  EXPECT_EQ(frame.name[0], '\0');
}

// Deep chains and wide sibling lists are released without deep recursion;
// LeakSanitizer checks that everything went.
TEST(KvxRecords, DestroyingLongChainsReleasesEverything) {
  // Built with a length of 200000 and deleted directly, so its destruction runs without an owning
  // object.
  delete kvx_test::MakeChainObject(200000);
  auto* object = new KvxObject;
  object->rootFrame = new KvxFrame;
  KvxFrame* at = object->rootFrame;
  // Each step adds one sibling and gives it one child, so the sibling list is 100000 long and each
  // entry has a child.
  for (int i = 0; i < 100000; ++i) {
    at->sibling = new KvxFrame;
    at = at->sibling;
    at->child = new KvxFrame;
  }
  object->animationSet = new KvxAnimationSet;
  // link points at the slot to fill next, so the loop appends without a special case for the first
  // animation.
  KvxAnimation** link = &object->animationSet->firstAnimation;
  for (int i = 0; i < 100000; ++i) {
    *link = new KvxAnimation;
    link = &(*link)->next;
  }
  // One delete of the object must release every frame and animation made above.
  delete object;
  delete kvx_test::MakeRichObject();
}

}  // namespace
