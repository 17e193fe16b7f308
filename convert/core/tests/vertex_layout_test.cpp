// Layout tables from FVF codes and declarations.
#include <gtest/gtest.h>

#include <map>

#include <convert/vertex_layout.h>

namespace {

using Entries = std::map<size_t, uint32_t>;  // the entries expected non-zero or named

// Every entry is checked, and entries missing from expected must be 0. Together with the 0xEE
// fill, this shows that every entry was written.
void ExpectTable(const uint32_t* table, const Entries& expected, const char* what) {
  for (size_t i = 0; i < kVertexLayoutEntries; ++i) {
    auto it = expected.find(i);
    EXPECT_EQ(table[i], it == expected.end() ? 0u : it->second) << what << ": entry " << i;
  }
}

TEST(VertexLayout, FvfTables) {
  struct Case {
    uint32_t fvf;
    Entries entries;
    bool result;
  };
  // Entry 1 holds the vertex size in bytes and entry 0 that size in four-byte values. Other
  // entries hold the four-byte index of one component. For example, 0x112 (position, normal, one
  // set of two) gives 12+12+8 = 32 bytes, so 8.
  const Case cases[] = {
      {0x112, {{0, 8}, {1, 32}, {3, 0}, {4, 1}, {5, 2}, {10, 3}, {11, 4}, {12, 5}, {16, 6}, {24, 7}}, true},
      {0x152, {{0, 9}, {1, 36}, {4, 1}, {5, 2}, {10, 3}, {11, 4}, {12, 5}, {14, 6}, {16, 7}, {24, 8}}, true},
      {0x30102, {{0, 4}, {1, 16}, {4, 1}, {5, 2}, {16, 3}}, true},
      {0x004, {{0, 1}, {1, 4}}, false},  // the library's size for a transformed position is 16
      {0x902, {{0, 3}, {1, 12}, {4, 1}, {5, 2}}, false},
      {0xF12, {{0, 6}, {1, 24}, {4, 1}, {5, 2}, {10, 3}, {11, 4}, {12, 5}}, false},
      // Two sets, the second of four values; point size and specular.
      {0x802A2, {{0, 11}, {1, 44}, {4, 1}, {5, 2}, {13, 3}, {15, 4}, {16, 5}, {24, 6}, {17, 7}, {25, 8}, {33, 9}, {41, 10}}, true},
  };
  for (const Case& c : cases) {
    uint32_t table[kVertexLayoutEntries];
    // The fill value shows any entry the call leaves unwritten, including when the result is
    // false.
    std::fill(table, table + kVertexLayoutEntries, 0xEEEEEEEEu);
    char what[32];
    std::snprintf(what, sizeof what, "fvf 0x%X", c.fvf);
    EXPECT_EQ(GetFvfLayout(c.fvf, table), c.result) << what;
    ExpectTable(table, c.entries, what);
  }
  // A null table is refused.
  EXPECT_FALSE(GetFvfLayout(0x112, nullptr));
}

TEST(VertexLayout, DeclarationTables) {
  auto declare = [](std::initializer_list<D3DVERTEXELEMENT9> elements, uint32_t vertexSize) {
    KvxMesh mesh;
    size_t i = 0;
    for (const auto& e : elements) mesh.declaration[i++] = e;
    mesh.declaration[i] = D3DVERTEXELEMENT9 D3DDECL_END();
    mesh.vertexSize = vertexSize;
    uint32_t table[kVertexLayoutEntries];
    EXPECT_TRUE(GetVertexLayout(&mesh, table));
    return std::vector<uint32_t>(table, table + kVertexLayoutEntries);
  };
  auto sameAsFvf = declare({{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                            {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                            {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}},
                           32);
  uint32_t fvfTable[kVertexLayoutEntries];
  GetFvfLayout(0x112, fvfTable);
  // A declaration with the same elements as FVF 0x112 must give the identical table.
  EXPECT_EQ(sameAsFvf, std::vector<uint32_t>(fvfTable, fvfTable + kVertexLayoutEntries));

  auto second = declare({{0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1}}, 40);
  // The values are byte offsets divided by four: 32 and 36 give 8 and 9, and 40 bytes give 10.
  ExpectTable(second.data(), {{0, 10}, {1, 40}, {17, 8}, {25, 9}}, "texture set 1");

  auto endOnly = declare({}, 20);
  // With only the end element, just the two size entries are set: 20 bytes gives 5.
  ExpectTable(endOnly.data(), {{0, 5}, {1, 20}}, "end element alone");

  auto odd = declare({{0, 6, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_PSIZE, 0},
                      {0, 8, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 9},   // no place: skipped
                      {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
                      {0, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                      {0, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TANGENT, 0}},
                     48);
  // Offsets round down: point size at byte 6 gives 1. The colour at 12 fills entry 15 with 3, the
  // transformed position fills 3 to 6, and the tangent at 32 fills 17, 25, 33 and 41.
  ExpectTable(odd.data(),
              {{0, 12}, {1, 48}, {13, 1}, {15, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {17, 8}, {25, 9}, {33, 10}, {41, 11}},
              "mixed");
}

TEST(VertexLayout, DeclarationWithoutEndElementStopsAfter65) {
  KvxMesh mesh;
  // Every element writes the point-size entry, so that entry shows which element was read last.
  for (auto& e : mesh.declaration) e = D3DVERTEXELEMENT9{0, 4, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_PSIZE, 0};
  mesh.declaration[64].Offset = 40;
  mesh.vertexSize = 44;
  uint32_t table[kVertexLayoutEntries];
  EXPECT_TRUE(GetVertexLayout(&mesh, table));
  // Element 64 has offset 40, so the value 10 proves it was the one read last.
  EXPECT_EQ(table[layout::kPointSize], 10u);  // the 65th element was the last one read
}

}  // namespace
