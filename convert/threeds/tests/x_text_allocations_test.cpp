// The .x text buffer's storage is the kept region, or, while that is out,
// allocated once, whole; appending never allocates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "x_text_buffer.h"

namespace {
std::atomic<size_t> allocations{0};
}  // namespace

// The replacement pairs malloc with free itself; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(XTextAllocations, OneAllocationPerBufferNoneWhileWriting) {
  // The first buffer of the process reserves the region, once.
  delete new XTextBuffer;
  size_t before = allocations.load();
  XTextBuffer* buffer = new XTextBuffer;
  EXPECT_EQ(allocations.load() - before, 1u);  // the object: its text is the kept region
  before = allocations.load();
  XTextBuffer* second = new XTextBuffer;
  EXPECT_EQ(allocations.load() - before, 2u);  // the object and its own text, the region being out
  EXPECT_NE(second->GetXText(), buffer->GetXText());
  delete second;
  before = allocations.load();
  D3DMATRIX matrix = {};
  D3DVECTOR vectors[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  MeshFace faces[1] = {{{0, 1, 2}}};
  MappingCoord coords[3] = {{0, 0}, {1, 0}, {0, 1}};
  char material[] = "Mat#1";
  for (int i = 0; i < 1000; ++i) {
    buffer->WriteXHeader();
    buffer->BeginXFrame("Frame one");
    buffer->WriteFrameTransformMatrix(matrix);
    buffer->BeginXMesh("x12box");
    buffer->WriteVectorList(3, vectors);
    buffer->WriteFaceList(1, faces);
    buffer->WriteMeshMaterialList(1, 1, 0, material);
    buffer->BeginMeshNormals();
    buffer->WriteVectorList(3, vectors);
    buffer->WriteFaceList(1, faces);
    buffer->EndXBlock();
    buffer->BeginMeshTextureCoords();
    buffer->WriteTextureCoords(3, coords);
    buffer->EndXBlock();
    buffer->EndXBlock();
    buffer->WriteXMaterial(material, 1, 1, 1, 1, 50, 0, 0, 0, 0, 0, 0, "..\\wall.bmp");
    buffer->WriteXLine("AnimationSet x3ds_animset_0 {");
    buffer->AppendXText("0; 3; 1.000000, 2.000000, 3.000000;;;\n");
  }
  EXPECT_EQ(allocations.load(), before);
  EXPECT_GT(buffer->GetXTextLength(), 0u);
  const char* region = buffer->GetXText();
  delete buffer;
  // Given back, the region is lent to the next buffer.
  before = allocations.load();
  buffer = new XTextBuffer;
  EXPECT_EQ(allocations.load() - before, 1u);
  EXPECT_EQ(buffer->GetXText(), region);
  delete buffer;
}

}  // namespace
