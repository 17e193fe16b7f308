// Memory kept for the next conversion: a block given back serves the next
// request of its size, what is kept stays within the bound, and a block used
// after it was given back is caught.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <convert/kept_memory.h>
#include <convert/kvx_records.h>

namespace {

// Blocks are matched to requests by exact size: a 100-byte block given back answers the next
// request for 100 bytes, and a request for 101 gets a block made afresh.
TEST(KeptMemory, AGivenBlockServesTheNextOfItsSizeOnly) {
  // Empties the store first, so no block kept by an earlier test can answer the requests below.
  ReleaseKeptMemory();
  void* a = TakeKeptMemory(100);
  void* b = TakeKeptMemory(300);
  std::memset(a, 7, 100);
  GiveKeptMemory(a);
  GiveKeptMemory(b);
  GiveKeptMemory(nullptr);
  // The count is greater than 400, not equal to it, because each kept block is counted with a
  // header of alignof(std::max_align_t) bytes, as the next test's bounds show.
  EXPECT_GT(KeptMemoryBytes(), 400u);
  void* other = TakeKeptMemory(101);
  EXPECT_NE(other, a) << "another size is made afresh";
  EXPECT_EQ(TakeKeptMemory(300), b);
  EXPECT_EQ(TakeKeptMemory(100), a);
  // Taking back both kept blocks leaves nothing counted.
  EXPECT_EQ(KeptMemoryBytes(), 0u);
  for (void* block : {a, b, other}) GiveKeptMemory(block);
  ReleaseKeptMemory();
  EXPECT_EQ(KeptMemoryBytes(), 0u);
}

TEST(KeptMemory, WhatIsKeptStaysWithinTheBound) {
  ReleaseKeptMemory();
  const size_t header = alignof(std::max_align_t);
  struct Case {
    const char* what;
    size_t bytes;  // 0: 64 bytes more for each block
    int count;
    size_t keptAtLeast, keptAtMost;
  };
  // Case two: block i asks for 64*(i+1) bytes, and only the first sixteen sizes (64 to 1024) get a
  // list, so 64*(1+2+...+16) = 64*136 bytes plus sixteen headers are kept. Case one: 400 blocks of
  // 4096 are kept until the next would pass the bound. Case three: one block of the bound's size
  // is not kept at all.
  const Case cases[] = {
      {"one size past the bound", 4096, 400, kKeptMemoryBytes - 4096 - header, kKeptMemoryBytes},
      {"more sizes than it keeps lists for: the first sixteen", 0, 40, 64 * 136 + 16 * header,
       64 * 136 + 16 * header},
      {"a block as large as the bound", kKeptMemoryBytes, 1, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<void*> blocks;
    for (int i = 0; i < c.count; ++i) blocks.push_back(TakeKeptMemory(c.bytes != 0 ? c.bytes : 64u * (i + 1)));
    for (void* block : blocks) GiveKeptMemory(block);
    EXPECT_GE(KeptMemoryBytes(), c.keptAtLeast) << c.what;
    EXPECT_LE(KeptMemoryBytes(), c.keptAtMost) << c.what;
    // Releasing between cases gives each case an empty store.
    ReleaseKeptMemory();
  }
}

TEST(KeptMemory, RecordsComeBackWithFreshDefaults) {
  ReleaseKeptMemory();
  auto* frame = new KvxFrame;
  frame->mesh = new KvxMesh;
  frame->mesh->vertexCount = 9;
  frame->baseMatrix.m[0][0] = 5.0f;
  const void* frameMemory = frame;
  delete frame;
  auto* next = new KvxFrame;
  auto* mesh = new KvxMesh;
  // new and delete of a KvxFrame go through the kept store, so the next frame gets the same
  // address back.
  EXPECT_EQ(static_cast<const void*>(next), frameMemory);
  // The 5.0f written before the delete is gone, so reused memory is set up again by the record's
  // own defaults.
  EXPECT_EQ(next->baseMatrix.m[0][0], 1.0f);
  EXPECT_EQ(mesh->vertexCount, 0);
  delete mesh;
  delete next;
  auto* textures = new KvxTexture[1];
  SetKvxName(textures[0].name, "skin.bmp");
  delete[] textures;
  auto* again = new KvxTexture[1];
  EXPECT_EQ(again[0].name[0], '\0');
  delete[] again;
  ReleaseKeptMemory();
}

#if defined(__SANITIZE_ADDRESS__)
TEST(KeptMemory, ABlockUsedAfterItWasGivenBackIsCaught) {
  auto* frame = new KvxFrame;
  // volatile keeps the read below from being removed, so it really touches the given-back block.
  volatile int32_t* index = &frame->index;
  delete frame;
  // Under ASan a given-back block is poisoned rather than freed, so reading it reports
  // use-after-poison.
  EXPECT_DEATH((void)*index, "use-after-poison");
  ReleaseKeptMemory();
}
#endif

}  // namespace
