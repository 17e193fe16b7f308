// The converter frame and the core with each allocation of a conversion
// failing in turn: a reader that builds a model with the core's own steps
// (mesh buffers, a strip expanded for the device's normals, frame lists, the
// block) behind Convert, and the block read back by the KVX reader. Its own
// program: it counts and fails every operator new of the process.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <convert/converter_frame.h>
#include <convert/frame_lists.h>
#include <convert/kept_memory.h>
#include <convert/kvx_reader.h>
#include <convert/mesh_utilities.h>
#include <frame_conversion.h>
#include <platform_d3d.h>
#include <platform_testing.h>

namespace {

// A root frame with a strip of six vertices whose normals the device
// computes, a child frame with a textured triangle list, and the lists.
bool LoadModel(const char*) {
  auto* object = new KvxObject;
  SetCurrentObject(object);
  object->rootFrame = new KvxFrame;
  SetKvxName(object->rootFrame->name, "strip");
  KvxMesh* strip = object->rootFrame->mesh = new KvxMesh;
  if (!SetMeshFvf(strip, D3DFVF_XYZ | D3DFVF_NORMAL, 6, 0)) return false;
  strip->primitiveType = D3DPT_TRIANGLESTRIP;
  strip->drawPrimitiveCount = 4;
  for (int v = 0; v < 6; ++v) {
    const float at[3] = {static_cast<float>(v / 2), static_cast<float>(v % 2), 0.25f * v};
    std::memcpy(strip->vertices + v * strip->vertexSize, at, sizeof at);
  }
  EnsureMeshNormals(strip);

  KvxFrame* child = object->rootFrame->child = new KvxFrame;
  SetKvxName(child->name, "list");
  KvxMesh* list = child->mesh = new KvxMesh;
  if (!SetMeshFvf(list, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 3, 3)) return false;
  list->drawPrimitiveCount = 1;
  for (uint16_t i = 0; i < 3; ++i) list->indices[i] = i;
  std::memset(list->vertices, 0, size_t{3} * list->vertexSize);
  list->textures = new KvxTexture[1];
  list->textureCount = 1;
  SetKvxName(list->textures[0].name, "skin.bmp");
  return BuildFrameLists(object);
}

void ReleaseModel() {
  delete CurrentObject();
  SetCurrentObject(nullptr);
}

unsigned char* g_block = nullptr;
uint32_t g_size = 0;

}  // namespace

ConverterReaderHook GetReaderHook() { return ConverterReaderHook{LoadModel, ReleaseModel}; }

namespace {

TEST(CoreOutOfMemory, TheFrameEndsEveryFailedAllocationAsAFailedConversionHoldingNothing) {
  const failing_allocation::Conversion c = failing_allocation::FrameConversion("model", [] {
    return "setup loads " + std::to_string(platform::ModuleLoadCount(kSetupLibraryName)) + ", device objects " +
           std::to_string(platform::LiveDirect3DObjects()) + (CurrentObject() ? ", an object" : ", no object");
  });
  const failing_allocation::Table table = failing_allocation::RunWithEachAllocationFailing(c);
  std::cout << failing_allocation::Describe(table) << "\n";
  EXPECT_GT(table.allocations, 0u);
  EXPECT_EQ(table.reached, table.allocations);
  EXPECT_EQ(table.failed, table.allocations);
  EXPECT_EQ(table.sameBlockAfter, table.allocations);
  for (size_t i = 0; i < table.faults.size() && i < 20; ++i) ADD_FAILURE() << table.faults[i];
}

// The block read back with each allocation of the parse failing in turn:
// std::bad_alloc reaches the caller, and nothing the parse made is kept.
TEST(CoreOutOfMemory, TheBlockReaderPassesOutOfMemoryOnHoldingNothing) {
  ASSERT_TRUE(Convert("model", &g_block, &g_size));
  const std::vector<unsigned char> block(g_block, g_block + g_size);
  Free(g_block);
  ReleaseKeptMemory();

  KvxObject* object = nullptr;
  allocation_counter::Scope scope;
  ASSERT_TRUE(ParseKvxBlock(block.data(), block.size(), &object));
  const size_t allocations = scope.Count();
  delete object;
  ReleaseKeptMemory();
  ASSERT_GT(allocations, 0u);
  for (size_t n = 1; n <= allocations; ++n) {
    const size_t live = allocation_counter::LiveBytes();
    KvxObject* kept = nullptr;
    allocation_counter::FailAllocation(n);
    EXPECT_THROW(ParseKvxBlock(block.data(), block.size(), &kept), std::bad_alloc) << n;
    EXPECT_TRUE(allocation_counter::Disarm()) << n;
    EXPECT_EQ(kept, nullptr) << n;
    ReleaseKeptMemory();
    EXPECT_EQ(allocation_counter::LiveBytes(), live) << "allocation " << n << " of " << allocations;
  }
}

}  // namespace
