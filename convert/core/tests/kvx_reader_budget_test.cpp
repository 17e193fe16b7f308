// What one block can make the reader allocate: at most
// kKvxReadBytesPerBlockByte per byte, however its counts nest. Its own
// program: it counts every operator new of the process.
#include <gtest/gtest.h>

#include <memory>

#include <allocation_counter.h>
#include <convert/input_cost_budget.h>
#include <convert/kvx_format.h>
#include <convert/kvx_reader.h>

#include "kvx_test_bytes.h"

using kvx_test::Bytes;

namespace {

bool Parses(const Bytes& bytes, std::unique_ptr<KvxObject>* kept = nullptr) {
  KvxObject* object = nullptr;
  if (!ParseKvxBlock(bytes.data.data(), bytes.data.size(), &object)) return false;
  std::unique_ptr<KvxObject> owned(object);
  if (kept) *kept = std::move(owned);
  return true;
}

// A frame whose mesh holds a vertex-frame list, whose first frame's mesh
// holds another, and so on: each list claims as many frames as the bytes
// left could hold as end blocks. Every count passes the bytes left, but
// each level's array is made before its frames are read.
Bytes NestedVertexFrameLists(size_t blockBytes, int levels) {
  Bytes b = kvx_test::FileHeader();
  b.Header(1, 0);  // the size of block 1 is not consulted
  for (int i = 0; i < levels; ++i) {
    b.Header(103, 0).Header(138, 4);
    const size_t afterCount = b.data.size() + 4;
    b.Dword(static_cast<uint32_t>((blockBytes - afterCount) / 8));
  }
  // The innermost list's frames, as end blocks; the block ends there.
  b.Zeros(blockBytes - b.data.size());
  return b;
}

TEST(KvxReaderBudget, NestedVertexFrameListsAreRefusedWithinTheBudget) {
  for (size_t blockBytes : {size_t{32} * 1024, size_t{64} * 1024}) {
    SCOPED_TRACE(blockBytes);
    const Bytes block = NestedVertexFrameLists(blockBytes, 1000);
    ASSERT_EQ(block.data.size(), blockBytes);
    allocation_counter::Scope scope;
    EXPECT_FALSE(Parses(block));
    // At most the budget, and one array cookie per 8 bytes of block.
    EXPECT_LE(scope.Bytes(), (kKvxReadBytesPerBlockByte + 1) * blockBytes);
  }
}

// The costliest block that is still sound: a vertex-frame list whose frames
// are end blocks alone, a whole frame record per 8 bytes.
TEST(KvxReaderBudget, VertexFramesOfEndBlocksAloneFitTheBudget) {
  constexpr uint32_t kFrames = 3000;
  Bytes mesh;
  mesh.Header(138, 4).Dword(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) mesh.End();
  mesh.End();
  Bytes frame;
  frame.Block(103, mesh).End();
  std::unique_ptr<KvxObject> object;
  ASSERT_TRUE(Parses(kvx_test::File(frame, kvx_test::EndOnly()), &object));
  ASSERT_NE(object->rootFrame, nullptr);
  ASSERT_NE(object->rootFrame->mesh, nullptr);
  EXPECT_EQ(object->rootFrame->mesh->vertexFrameCount, kFrames);
  EXPECT_EQ(object->rootFrame->mesh->vertexFrames[kFrames - 1].mesh, nullptr);
}

// The budget a block's size gives, at most a conversion's memory ceiling.
TEST(KvxReaderBudget, NoBlockLiftsTheMemoryCeiling) {
  struct Case {
    size_t blockBytes;
    uint64_t budget;
  } cases[] = {
      {1024, 1024 * kKvxReadBytesPerBlockByte},
      {kConversionMemoryCeiling / kKvxReadBytesPerBlockByte, kConversionMemoryCeiling},
      {kConversionMemoryCeiling / kKvxReadBytesPerBlockByte + 1, kConversionMemoryCeiling},
      {SIZE_MAX, kConversionMemoryCeiling},
  };
  const unsigned char none[1] = {};
  for (const Case& c : cases) {
    EXPECT_EQ(KvxReadCursor::Over(none, c.blockBytes).allocationBudget, c.budget) << c.blockBytes;
  }
}

}  // namespace
