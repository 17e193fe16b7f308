// Scenes of flat grids of any size, built in code: the large scenes of the
// tests and the benchmark. Each grid is one object with one mapping pair per
// vertex, two faces per quad, all faces of the material "Stone".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <threeds_chunk_builder.h>

namespace fixture {

struct GridObject {
  const char* name;
  uint16_t columns, rows;  // quads, two faces each
  float offset;            // of the grid along x
};

// Steps of eighths: the .x text's six decimals hold them exactly.
inline float GridX(const GridObject& grid, uint32_t x) { return grid.offset + static_cast<float>(x) * 0.375f; }
inline float GridY(uint32_t y) { return static_cast<float>(y) * 0.625f; }

// A grid in z = 0: each of its (columns + 1) x (rows + 1) vertices is one
// distinct corner.
inline Chunk GridChunk(const GridObject& grid) {
  const uint32_t columns = grid.columns, rows = grid.rows;
  Chunk vertices(0x4110), mapping(0x4140), faces(0x4120);
  const uint16_t vertexCount = static_cast<uint16_t>((columns + 1) * (rows + 1));
  vertices.Word(vertexCount);
  mapping.Word(vertexCount);
  for (uint32_t y = 0; y <= rows; ++y) {
    for (uint32_t x = 0; x <= columns; ++x) {
      vertices.Floats({GridX(grid, x), GridY(y), 0});
      mapping.Floats({static_cast<float>(x) / columns, static_cast<float>(y) / rows});
    }
  }
  const uint16_t faceCount = static_cast<uint16_t>(2 * columns * rows);
  faces.Word(faceCount);
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < columns; ++x) {
      uint16_t a = static_cast<uint16_t>(y * (columns + 1) + x), b = static_cast<uint16_t>(a + 1);
      uint16_t c = static_cast<uint16_t>(a + columns + 1), d = static_cast<uint16_t>(c + 1);
      faces.Word(a).Word(b).Word(d).Word(7).Word(a).Word(d).Word(c).Word(7);
    }
  }
  faces.Add(FaceMaterial("Stone", faceCount));
  Chunk object(0x4000);
  object.Text(grid.name).Add(Chunk(0x4100).Add(vertices).Add(mapping).Add(faces));
  return object;
}

// The grids and their material as one 3DS file.
inline Bytes GridScene(std::initializer_list<GridObject> grids) {
  Chunk editor(0x3D3D);
  editor.Add(Chunk(0xAFFF).Add(Chunk(0xA000).Text("Stone")).Add(Chunk(0xA020).Add(Color24(200, 180, 160))));
  for (const GridObject& grid : grids) editor.Add(GridChunk(grid));
  Chunk main(0x4D4D);
  return main.Add(editor).Encode();
}

// The 50,000 faces of the large-scene test: one mesh beyond the core's
// 65,535 indices and two within them.
inline constexpr GridObject kFiftyThousandFaces[] = {{"Big", 150, 100, 0}, {"Left", 100, 50, 1000},
                                                     {"Right", 50, 100, 2000}};

}  // namespace fixture
