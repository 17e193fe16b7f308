// Defaults and destruction of the object records.
#include <gtest/gtest.h>

#include <convert/kvx_records.h>

#include "../src/record_pool.h"
#include "kvx_test_models.h"

namespace {

bool IsIdentity(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

TEST(KvxRecords, FreshRecordsHoldTheirDefaults) {
  KvxMesh mesh;
  EXPECT_EQ(mesh.primitiveType, 4u);
  EXPECT_EQ(mesh.material.Diffuse.r, 1.0f);
  EXPECT_EQ(mesh.material.Diffuse.a, 1.0f);
  EXPECT_EQ(mesh.material.Ambient.b, 1.0f);
  EXPECT_EQ(mesh.material.Specular.r, 0.0f);
  EXPECT_EQ(mesh.material.Power, 0.0f);
  const uint8_t render[] = {0, 1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mesh.renderBytes[i], render[i]);
  EXPECT_EQ(mesh.renderByte140, 1);
  EXPECT_EQ(mesh.renderValue136, 2u);
  EXPECT_EQ(mesh.renderByte123 + mesh.renderByte125 + mesh.renderByte137, 0);

  KvxTexture texture;
  const uint32_t settings[] = {0, 2, 0, 0, 1, 1, 2, 2, 2, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(texture.settings[i], settings[i]);

  KvxBone bone;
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
  SetKvxName(frame.name, longName.c_str());
  EXPECT_EQ(std::string(frame.name), std::string(255, 'x'));
  SetKvxName(frame.name, nullptr);
  EXPECT_EQ(frame.name[0], '\0');
}

// Deep chains and wide sibling lists are released without deep recursion;
// LeakSanitizer checks that everything went.
TEST(KvxRecords, DestroyingLongChainsReleasesEverything) {
  delete kvx_test::MakeChainObject(200000);
  auto* object = new KvxObject;
  object->rootFrame = new KvxFrame;
  KvxFrame* at = object->rootFrame;
  for (int i = 0; i < 100000; ++i) {
    at->sibling = new KvxFrame;
    at = at->sibling;
    at->child = new KvxFrame;
  }
  object->animationSet = new KvxAnimationSet;
  KvxAnimation** link = &object->animationSet->firstAnimation;
  for (int i = 0; i < 100000; ++i) {
    *link = new KvxAnimation;
    link = &(*link)->next;
  }
  delete object;
  delete kvx_test::MakeRichObject();
}

// A frame or mesh released gives its memory to the next one made, which
// starts from its defaults again.
TEST(KvxRecords, ReleasedRecordsServeTheNextWithFreshDefaults) {
  auto* frame = new KvxFrame;
  frame->mesh = new KvxMesh;
  const void* frameMemory = frame;
  const void* meshMemory = frame->mesh;
  frame->baseMatrix.m[0][0] = 5.0f;
  frame->mesh->primitiveType = 5;
  frame->mesh->vertexCount = 9;
  delete frame;
  auto* mesh = new KvxMesh;
  auto* next = new KvxFrame;
  EXPECT_EQ(static_cast<const void*>(mesh), meshMemory);
  EXPECT_EQ(static_cast<const void*>(next), frameMemory);
  EXPECT_TRUE(IsIdentity(next->baseMatrix));
  EXPECT_EQ(next->mesh, nullptr);
  EXPECT_EQ(mesh->primitiveType, 4u);
  EXPECT_EQ(mesh->vertexCount, 0);
  delete mesh;
  delete next;

  // A texture array of one likewise; longer arrays work as ever.
  auto* texture = new KvxTexture[1];
  const void* textureMemory = texture;
  SetKvxName(texture[0].name, "skin.bmp");
  texture[0].settings[1] = 7;
  delete[] texture;
  auto* pair = new KvxTexture[2];
  auto* again = new KvxTexture[1];
  EXPECT_EQ(static_cast<const void*>(again), textureMemory);
  EXPECT_EQ(again[0].name[0], '\0');
  EXPECT_EQ(again[0].settings[1], 2u);
  EXPECT_EQ(pair[1].settings[4], 1u);
  delete[] pair;
  delete[] again;
}

TEST(RecordPool, KeepsRecordsOfItsSizeUpToItsBound) {
  RecordPool pool(64, 2);
  void* a = pool.Take(64);
  void* b = pool.Take(64);
  void* c = pool.Take(64);
  void* other = pool.Take(96);
  pool.Give(a, 64);
  pool.Give(b, 64);
  pool.Give(c, 64);       // past the bound: back to the allocator
  pool.Give(other, 96);   // another size: likewise
  EXPECT_EQ(pool.Held(), 2u);
  // Last given, first taken; a record of another size is made afresh.
  EXPECT_EQ(pool.Take(64), b);
  void* fresh = pool.Take(96);
  EXPECT_EQ(pool.Held(), 1u);
  pool.Give(fresh, 96);
  pool.Give(b, 64);
  EXPECT_EQ(pool.Held(), 2u);
  pool.Drain();
  EXPECT_EQ(pool.Held(), 0u);

  // A pool made for records too small to hold its link keeps none, of any
  // size (an empty record given back included).
  constexpr size_t kBelowLink = sizeof(void*) - 1;
  RecordPool tiny(kBelowLink, 2);
  tiny.Give(tiny.Take(kBelowLink), kBelowLink);
  tiny.Give(tiny.Take(0), 0);
  EXPECT_EQ(tiny.Held(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(RecordPool, ARecordUsedAfterItsReleaseIsCaught) {
  auto* frame = new KvxFrame;
  volatile int32_t* index = &frame->index;
  delete frame;
  EXPECT_DEATH((void)*index, "use-after-poison");
}
#endif

}  // namespace
