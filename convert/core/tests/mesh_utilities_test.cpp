// Mesh arrays, strip and fan expansion, device meshes and normals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <convert/converter_frame.h>
#include <convert/mesh_utilities.h>
#include <convert/vertex_layout.h>
#include <platform_d3d.h>

namespace {

// The meshes below use the device the setup library lends, as a conversion does.
void BindDevice() {
  // A device is bound only when none is bound yet, so each test after the first reuses the same
  // host device; binding passes nullptr.
  if (!HostDevice()) {
    ASSERT_TRUE(BindHostDevice(nullptr));
  }
  ASSERT_NE(HostDevice(), nullptr);
}

// Copies indexCount entries; a mesh whose indices are null gives an empty vector, so a non-indexed
// mesh compares equal to an empty expected list.
std::vector<uint16_t> Indices(const KvxMesh& mesh) {
  return mesh.indices ? std::vector<uint16_t>(mesh.indices, mesh.indices + mesh.indexCount) : std::vector<uint16_t>{};
}

TEST(MeshUtilities, StripsAndFansBecomeTriangleLists) {
  struct Case {
    const char* what;
    uint32_t primitive;
    int32_t vertices;
    std::vector<uint16_t> indices;  // empty: not indexed
    std::vector<uint16_t> expected;
  };
  // Primitive 5 is a strip, 6 a fan and 4 a list. A strip of 5 vertices gives 3 triangles, and
  // every second one swaps its first two vertices to keep the winding: (0,1,2), (2,1,3), (2,3,4).
  // A fan pivots on its first vertex: (0,1,2), (0,2,3), (0,3,4). Indexed cases map the same
  // pattern through the given indices. Fewer than three vertices give an empty list, but the type
  // still becomes 4.
  const Case cases[] = {
      {"strip of 5", 5, 5, {}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {"indexed strip", 5, 14, {10, 11, 12, 13}, {10, 11, 12, 12, 11, 13}},
      {"fan of 5", 6, 5, {}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"indexed fan", 6, 9, {7, 3, 8, 2}, {7, 3, 8, 7, 8, 2}},
      {"strip of 2", 5, 2, {}, {}},
      {"fan of 1", 6, 1, {}, {}},
      {"strip of 0", 5, 0, {}, {}},
  };
  for (const Case& c : cases) {
    KvxMesh mesh;
    mesh.primitiveType = c.primitive;
    mesh.vertexCount = c.vertices;
    // 77 is not the real triangle count of any case, so the check below shows that the expansion
    // keeps drawPrimitiveCount as it was set.
    mesh.drawPrimitiveCount = 77;
    if (!c.indices.empty()) {
      mesh.indexCount = static_cast<uint32_t>(c.indices.size());
      mesh.indices = new uint16_t[mesh.indexCount];
      std::copy(c.indices.begin(), c.indices.end(), mesh.indices);
    }
    ExpandStripsAndFans(&mesh);
    EXPECT_EQ(Indices(mesh), c.expected) << c.what;
    EXPECT_EQ(mesh.indexCount, c.expected.size()) << c.what;
    EXPECT_EQ(mesh.primitiveType, 4u) << c.what;
    EXPECT_EQ(mesh.drawPrimitiveCount, 77) << c.what;
    EXPECT_EQ(mesh.vertexCount, c.vertices) << c.what;
  }

  // A default-built mesh with indices keeps them in their order, so the expansion does not reorder
  // lists.
  KvxMesh list;
  list.indexCount = 3;
  list.indices = new uint16_t[3]{2, 1, 0};
  ExpandStripsAndFans(&list);
  EXPECT_EQ(Indices(list), (std::vector<uint16_t>{2, 1, 0}));
}

TEST(MeshUtilities, AllocateKeepsTheIndexLimit) {
  KvxMesh mesh;
  mesh.vertexSize = 12;
  // 65535 indices is the largest count accepted. 65536 fails and leaves the earlier buffers and
  // vertexCount in place. A count of zero gives null indices. A null mesh gives false.
  ASSERT_TRUE(AllocateMeshBuffers(&mesh, 4, 65535));
  EXPECT_EQ(mesh.indexCount, 65535u);
  unsigned char* vertices = mesh.vertices;
  uint16_t* indices = mesh.indices;
  EXPECT_FALSE(AllocateMeshBuffers(&mesh, 9, 65536));
  EXPECT_EQ(mesh.vertices, vertices);
  EXPECT_EQ(mesh.indices, indices);
  EXPECT_EQ(mesh.vertexCount, 4);
  ASSERT_TRUE(AllocateMeshBuffers(&mesh, 2, 0));
  EXPECT_EQ(mesh.indices, nullptr);
  EXPECT_EQ(mesh.indexCount, 0u);
  EXPECT_FALSE(AllocateMeshBuffers(nullptr, 1, 1));
}

TEST(MeshUtilities, SetMeshFvfTakesTheSizeFromTheLayout) {
  KvxMesh mesh;
  // The caller passes no vertex size; SetMeshFvf derives the 36 bytes from the layout and stores
  // both counts as given.
  ASSERT_TRUE(SetMeshFvf(&mesh, 0x152, 10, 30));
  EXPECT_EQ(mesh.fvf, 0x152u);
  EXPECT_EQ(mesh.vertexSize, 36u);
  EXPECT_EQ(mesh.vertexCount, 10);
  EXPECT_EQ(mesh.indexCount, 30u);
}

TEST(MeshUtilities, SetMeshDeclarationNeedsTheDeviceDeclaration) {
  BindDevice();
  D3DVERTEXELEMENT9 declaration[kKvxDeclarationElements] = {};
  declaration[0] = {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
  declaration[1] = D3DDECL_END();
  KvxMesh mesh;
  mesh.vertexSize = 8;
  ASSERT_TRUE(AllocateMeshBuffers(&mesh, 2, 3));
  unsigned char* old = mesh.vertices;

  // The switch makes only the device declaration creation fail. It is turned off again at once so
  // later calls succeed. After the failure the mesh still takes size 12 and the declaration's end
  // marker (Stream 0xFF), but it keeps fvf 0, no device declaration and the old vertex buffer.
  platform::Direct3DFailureSwitches().createVertexDeclaration = true;
  EXPECT_FALSE(SetMeshDeclaration(&mesh, declaration, 12, 5, 6));
  platform::Direct3DFailureSwitches().createVertexDeclaration = false;
  EXPECT_EQ(mesh.fvf, 0u);
  EXPECT_EQ(mesh.vertexSize, 12u);
  EXPECT_EQ(mesh.deviceDeclaration, nullptr);
  EXPECT_EQ(mesh.vertices, old);
  EXPECT_EQ(mesh.declaration[1].Stream, 0xFF);

  size_t live = platform::LiveDirect3DObjects();
  ASSERT_TRUE(SetMeshDeclaration(&mesh, declaration, 12, 5, 6));
  ASSERT_NE(mesh.deviceDeclaration, nullptr);
  EXPECT_EQ(mesh.vertexCount, 5);
  // Two successful calls leave only one more live device object, because the second call releases
  // the declaration made by the first.
  ASSERT_TRUE(SetMeshDeclaration(&mesh, declaration, 12, 5, 6));  // the old declaration is released
  EXPECT_EQ(platform::LiveDirect3DObjects(), live + 1);
}

TEST(MeshUtilities, DeviceMeshCountsAndIndices) {
  BindDevice();
  struct Case {
    int32_t faces, vertices;
    int32_t expectFaces, expectVertices;
  };
  // 21845 is 65535 / 3, the most whole triangles that 16-bit indices can address, so 30000 faces
  // are cut to 21845. 70000 vertices are cut to 65534. The cut counts are written back into the
  // mesh.
  for (Case c : {Case{4, 12, 4, 12}, Case{30000, 40000, 21845, 40000}, Case{30000, 70000, 21845, 65534}}) {
    KvxMesh mesh;
    ASSERT_TRUE(SetMeshFvf(&mesh, D3DFVF_XYZ, static_cast<uint32_t>(c.vertices), 0));
    // Each float holds its own index, so the memcmp below also catches vertices that are moved or
    // shifted. D3DFVF_XYZ vertices are 12 bytes.
    for (int32_t i = 0; i < c.vertices * 3; ++i) {
      float value = static_cast<float>(i);
      std::memcpy(mesh.vertices + 4 * i, &value, 4);
    }
    mesh.drawPrimitiveCount = c.faces;
    ID3DXMesh* device = CreateDeviceMesh(&mesh);
    ASSERT_NE(device, nullptr) << c.faces;
    EXPECT_EQ(device->GetNumFaces(), static_cast<DWORD>(c.expectFaces));
    EXPECT_EQ(device->GetNumVertices(), static_cast<DWORD>(c.expectVertices));
    EXPECT_EQ(mesh.drawPrimitiveCount, c.expectFaces);
    EXPECT_EQ(mesh.vertexCount, c.expectVertices);
    ASSERT_EQ(mesh.indexCount, static_cast<uint32_t>(3 * c.expectFaces));
    // The device mesh is given sequential indices 0 … 3·faces−1.
    for (uint32_t i = 0; i < mesh.indexCount; ++i) ASSERT_EQ(mesh.indices[i], i);
    // The device's buffers hold the mesh's data.
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_TRUE(SUCCEEDED(device->GetVertexBuffer(&vertices)));
    void* memory = nullptr;
    ASSERT_TRUE(SUCCEEDED(vertices->Lock(0, 0, &memory, 0)));
    EXPECT_EQ(std::memcmp(memory, mesh.vertices, static_cast<size_t>(c.expectVertices) * 12), 0);
    vertices->Unlock();
    vertices->Release();
    device->Release();
  }
  // A mesh with a layout but no vertices gives no device mesh.
  KvxMesh empty;
  empty.fvf = D3DFVF_XYZ;
  EXPECT_EQ(CreateDeviceMesh(&empty), nullptr);
}

float Length(const float* n) { return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]); }

TEST(MeshUtilities, StripNormalsComeBackAsUnitNormalsOfAList) {
  BindDevice();
  // A strip of four vertices: two triangles folded along the line x = 1.
  KvxMesh mesh;
  // Each vertex is 32 bytes here: position at 0, normal at 12 and a two-float texture coordinate
  // at 24, as the offsets below use.
  ASSERT_TRUE(SetMeshFvf(&mesh, 0x112, 4, 0));
  const float positions[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  for (int v = 0; v < 4; ++v) {
    std::memcpy(mesh.vertices + 32 * v, positions[v], 12);
    const float uv[2] = {static_cast<float>(v), 0.5f};
    std::memcpy(mesh.vertices + 32 * v + 24, uv, 8);
  }
  mesh.primitiveType = 5;
  mesh.drawPrimitiveCount = 2;
  size_t live = platform::LiveDirect3DObjects();
  // EnsureMeshNormals turns the strip into the list {0,1,2,2,1,3}, builds a device mesh for the
  // normals and releases it. It writes unit normals into the normal slots and leaves positions and
  // texture coordinates unchanged.
  EnsureMeshNormals(&mesh);
  EXPECT_EQ(platform::LiveDirect3DObjects(), live) << "the device mesh is released";
  EXPECT_EQ(mesh.primitiveType, 4u);
  EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  for (int v = 0; v < 4; ++v) {
    float normal[3], uv[2], position[3];
    std::memcpy(position, mesh.vertices + 32 * v, 12);
    std::memcpy(normal, mesh.vertices + 32 * v + 12, 12);
    std::memcpy(uv, mesh.vertices + 32 * v + 24, 8);
    EXPECT_NEAR(Length(normal), 1.0f, 1e-5f) << v;
    EXPECT_NEAR(std::fabs(normal[2]), 1.0f, 1e-5f) << v;  // a flat quad faces along z
    EXPECT_EQ(uv[0], static_cast<float>(v));
    EXPECT_EQ(std::memcmp(position, positions[v], 12), 0);
  }
}

TEST(MeshUtilities, NormalsAverageTheFacesThatShareAVertex) {
  BindDevice();
  // Two triangles meeting at a right angle along the y axis.
  KvxMesh mesh;
  ASSERT_TRUE(SetMeshFvf(&mesh, D3DFVF_XYZ | D3DFVF_NORMAL, 4, 6));
  const float positions[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int v = 0; v < 4; ++v) std::memcpy(mesh.vertices + 24 * v, positions[v], 12);
  // Triangle (0,1,2) lies in z = 0 and triangle (3,1,0) lies in x = 0. Vertex 0 averages the two
  // face normals, so after normalising its x and z parts are each √0.5. Vertex 2 is in the first
  // triangle only, so its normal is ±z.
  const uint16_t indices[6] = {0, 1, 2, 3, 1, 0};
  std::memcpy(mesh.indices, indices, sizeof indices);
  mesh.drawPrimitiveCount = 2;
  ComputeMeshNormals(&mesh);
  float shared[3], alone[3];
  std::memcpy(shared, mesh.vertices + 12, 12);       // vertex 0: in both triangles
  std::memcpy(alone, mesh.vertices + 24 * 2 + 12, 12);  // vertex 2: in the first only
  EXPECT_NEAR(Length(shared), 1.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(shared[0]), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(std::fabs(shared[2]), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(std::fabs(alone[2]), 1.0f, 1e-5f);
}

TEST(MeshUtilities, DeclarationMeshesComeBackWithTheirDeclaration) {
  BindDevice();
  // The declared layout is 28 bytes: position at 0, colour at 12, normal at 16. After the normals
  // pass the mesh keeps this declaration instead of gaining an fvf.
  D3DVERTEXELEMENT9 declaration[kKvxDeclarationElements] = {};
  declaration[0] = {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
  declaration[1] = {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0};
  declaration[2] = {0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0};
  declaration[3] = D3DDECL_END();
  KvxMesh mesh;
  ASSERT_TRUE(SetMeshDeclaration(&mesh, declaration, 28, 3, 0));
  const float positions[3][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  for (uint32_t v = 0; v < 3; ++v) {
    std::memcpy(mesh.vertices + 28 * v, positions[v], 12);
    uint32_t color = 0xFF000000u | v;
    std::memcpy(mesh.vertices + 28 * v + 12, &color, 4);
  }
  mesh.drawPrimitiveCount = 1;
  EnsureMeshNormals(&mesh);
  EXPECT_EQ(mesh.fvf, 0u);
  EXPECT_EQ(mesh.vertexSize, 28u);
  EXPECT_NE(mesh.deviceDeclaration, nullptr);
  EXPECT_EQ(mesh.declaration[2].Usage, D3DDECLUSAGE_NORMAL);
  // The non-indexed triangle comes back with three indices. Its colours survive, which shows the
  // normals are written at offset 16 only.
  ASSERT_EQ(mesh.indexCount, 3u);
  for (uint32_t v = 0; v < 3; ++v) {
    float normal[3];
    uint32_t color;
    std::memcpy(normal, mesh.vertices + 28 * v + 16, 12);
    std::memcpy(&color, mesh.vertices + 28 * v + 12, 4);
    EXPECT_NEAR(std::fabs(normal[0]), 1.0f, 1e-6f) << v;  // the triangle lies in the x = 0 plane
    EXPECT_EQ(color, 0xFF000000u | v);
  }
}

TEST(MeshUtilities, EnsureNormalsLeavesMeshesWithoutNormalsAlone) {
  BindDevice();
  KvxMesh mesh;
  // Vertices are 20 bytes with no normal slot. EnsureMeshNormals then leaves the strip as a strip,
  // adds no indices and does not touch the 0x5A fill bytes.
  ASSERT_TRUE(SetMeshFvf(&mesh, 0x102, 3, 0));
  std::memset(mesh.vertices, 0x5A, 3 * 20);
  mesh.primitiveType = 5;
  mesh.drawPrimitiveCount = 1;
  EnsureMeshNormals(&mesh);
  EXPECT_EQ(mesh.primitiveType, 5u);
  EXPECT_EQ(mesh.indices, nullptr);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(mesh.vertices[i], 0x5A);
}

TEST(MeshUtilities, FailedBufferLockSkipsTheCopy) {
  BindDevice();
  KvxMesh mesh;
  ASSERT_TRUE(SetMeshFvf(&mesh, D3DFVF_XYZ, 3, 3));
  ID3DXMesh* device = nullptr;
  // A managed device mesh with 1 face and 3 vertices supplies a real vertex buffer to copy into.
  ASSERT_TRUE(SUCCEEDED(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ, HostDevice(), &device)));
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_TRUE(SUCCEEDED(device->GetVertexBuffer(&buffer)));
  // While lockBuffer is set, Lock fails and CopyVerticesToBuffer returns false without copying.
  // With the switch cleared, the same buffer accepts the copy.
  platform::Direct3DFailureSwitches().lockBuffer = true;
  EXPECT_FALSE(CopyVerticesToBuffer(&mesh, buffer));
  platform::Direct3DFailureSwitches().lockBuffer = false;
  EXPECT_TRUE(CopyVerticesToBuffer(&mesh, buffer));
  buffer->Release();
  device->Release();
}

}  // namespace
