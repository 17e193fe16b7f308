// Write, read back, write again; and what the reader does with every cut or
// damaged copy of a real block.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <convert/kvx_reader.h>
#include <convert/kvx_writer.h>

#include "kvx_test_models.h"

namespace {

std::vector<unsigned char> Build(const KvxObject* object) {
  unsigned char* block = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(BuildKvxBlock(object, &block, &size));
  std::vector<unsigned char> bytes(block, block + size);
  FreeKvxBlock(block);
  return bytes;
}

std::unique_ptr<KvxObject> Read(const std::vector<unsigned char>& bytes) {
  KvxObject* object = nullptr;
  if (!ParseKvxBlock(bytes.data(), bytes.size(), &object)) return nullptr;
  return std::unique_ptr<KvxObject>(object);
}

TEST(KvxRoundTrip, RichModelComesBackByteForByte) {
  std::unique_ptr<KvxObject> original(kvx_test::MakeRichObject());
  std::vector<unsigned char> first = Build(original.get());
  auto read = Read(first);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Build(read.get()), first);

  const KvxMesh* mesh = read->rootFrame->mesh;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices[95], static_cast<unsigned char>(10 + 95));
  EXPECT_EQ(mesh->bones[0].weights[1], 0.75f);
  EXPECT_STREQ(mesh->bones[1].name, "knee");
  EXPECT_EQ(mesh->textures[1].settings[11], 9u);
  EXPECT_EQ(mesh->multiMaterials[0].values[2], 4u);
  EXPECT_STREQ(mesh->vertexFrames[1].name, "second");
  EXPECT_STREQ(read->rootFrame->sibling->name, "sibling");
  const KvxAnimation* first_animation = read->animationSet->firstAnimation;
  EXPECT_EQ(first_animation->matrixKeys[131], 0xAB);
  EXPECT_EQ(first_animation->frameMatrices[1][1].m[3][3], 135.0f);
  EXPECT_STREQ(first_animation->next->name, "child");
}

TEST(KvxRoundTrip, NullBuffersStayNullThroughThePlaceholder) {
  // The writer puts one DWORD 0 where a mesh has no vertex or index buffer;
  // the reader takes that stand-in back as a missing buffer.
  struct Case {
    int32_t vertexCount;
    uint32_t vertexSize;
    uint32_t indexCount;
  };
  for (Case c : {Case{3, 12, 6}, Case{1, 4, 2}, Case{0, 32, 0}, Case{2, 0, 1}}) {
    KvxObject object;
    object.rootFrame = new KvxFrame;
    object.rootFrame->mesh = new KvxMesh;
    object.rootFrame->mesh->vertexCount = c.vertexCount;
    object.rootFrame->mesh->vertexSize = c.vertexSize;
    object.rootFrame->mesh->indexCount = c.indexCount;
    auto bytes = Build(&object);
    auto read = Read(bytes);
    ASSERT_NE(read, nullptr) << c.vertexCount;
    // Where the counts ask for exactly 4 bytes the stand-in cannot be told
    // from data: it comes back as a zero-filled buffer, and the bytes agree.
    uint64_t vertexBytes = static_cast<uint64_t>(c.vertexCount) * c.vertexSize;
    if (vertexBytes != 4) {
      EXPECT_EQ(read->rootFrame->mesh->vertices, nullptr);
    }
    if (c.indexCount * 2 != 4) {
      EXPECT_EQ(read->rootFrame->mesh->indices, nullptr);
    }
    EXPECT_EQ(read->rootFrame->mesh->vertexCount, c.vertexCount);
    EXPECT_EQ(Build(read.get()), bytes);
  }
}

TEST(KvxRoundTrip, RealDataThatLooksLikeThePlaceholderIsKept) {
  KvxObject object;
  object.rootFrame = new KvxFrame;
  KvxMesh* mesh = object.rootFrame->mesh = new KvxMesh;
  mesh->vertexSize = 4;
  mesh->vertexCount = 1;
  mesh->vertices = new unsigned char[4]();  // one DWORD 0 of real data
  mesh->indexCount = 2;
  mesh->indices = new uint16_t[2]{0, 0};
  auto bytes = Build(&object);
  auto read = Read(bytes);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->rootFrame->mesh->vertices, nullptr);
  ASSERT_NE(read->rootFrame->mesh->indices, nullptr);
  EXPECT_EQ(Build(read.get()), bytes);
}

TEST(KvxRoundTrip, DeepFrameChainIsWrittenReadAndDestroyed) {
  std::unique_ptr<KvxObject> chain(kvx_test::MakeChainObject(3000));
  auto bytes = Build(chain.get());
  auto read = Read(bytes);
  ASSERT_NE(read, nullptr);
  int depth = 0;
  for (const KvxFrame* f = read->rootFrame; f; f = f->child) ++depth;
  EXPECT_EQ(depth, 3000);
  EXPECT_EQ(Build(read.get()), bytes);
}

TEST(KvxRoundTrip, EveryCutOfABlockIsRefused) {
  std::unique_ptr<KvxObject> original(kvx_test::MakeRichObject());
  auto bytes = Build(original.get());
  for (size_t length = 0; length < bytes.size(); ++length) {
    // A copy of exactly that length, so ASan sees any read past it.
    std::unique_ptr<unsigned char[]> cut(new unsigned char[length ? length : 1]);
    std::memcpy(cut.get(), bytes.data(), length);
    KvxObject* object = nullptr;
    EXPECT_FALSE(ParseKvxBlock(cut.get(), length, &object)) << "length " << length;
    EXPECT_EQ(object, nullptr);
  }
}

TEST(KvxRoundTrip, DamagedBlocksNeverReadOutside) {
  std::unique_ptr<KvxObject> original(kvx_test::MakeRichObject());
  auto bytes = Build(original.get());
  size_t accepted = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::unique_ptr<unsigned char[]> damaged(new unsigned char[bytes.size()]);
      std::memcpy(damaged.get(), bytes.data(), bytes.size());
      damaged[at] ^= flip;
      KvxObject* object = nullptr;
      if (ParseKvxBlock(damaged.get(), bytes.size(), &object)) {
        ++accepted;
        // Whatever was accepted can be written again.
        unsigned char* block = nullptr;
        uint32_t size = 0;
        if (BuildKvxBlock(object, &block, &size)) FreeKvxBlock(block);
        delete object;
      }
    }
  }
  // Flipped payload bytes (names, floats, vertex data) are still valid blocks.
  EXPECT_GT(accepted, 0u);
}

}  // namespace
