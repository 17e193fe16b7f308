/*
 * Builds a whole .x scene text from grids by appending to one string. Each grid becomes a Frame
 * whose matrix moves it along x, holding a Mesh with positions, two triangles per quad, a
 * one-entry material list, a separate normal for every face corner and one mapping pair per
 * vertex. Grids are placed 1000 units apart, and a single Stone material closes the text.
 */
#include "x_grid_text.h"

#include <charconv>
#include <cmath>

namespace {

struct Vector {
  float x, y, z;
};

// "%f" of the value widened to double, as the 3DS converter formats it.
void AppendFloat(std::string* text, float value) {
  char digits[64];
  // Six fixed decimals, so 0.375f gives "0.375000"; if the digits do not fit in the buffer,
  // nothing is appended.
  auto [end, failed] = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                     std::chars_format::fixed, 6);
  if (failed == std::errc{}) text->append(digits, end);
}

void AppendInteger(std::string* text, uint32_t value) { text->append(std::to_string(value)); }

void AppendVectors(std::string* text, const std::vector<Vector>& vectors) {
  AppendInteger(text, static_cast<uint32_t>(vectors.size()));
  text->append(";\n");
  for (size_t i = 0; i < vectors.size(); ++i) {
    AppendFloat(text, vectors[i].x);
    text->append(";");
    AppendFloat(text, vectors[i].y);
    text->append(";");
    AppendFloat(text, vectors[i].z);
    // The last entry ends with ";;" and every other with ";,", so two vectors give ";,\n" and then
    // ";;\n".
    text->append(i + 1 == vectors.size() ? ";;\n" : ";,\n");
  }
}

void AppendFaces(std::string* text, const std::vector<uint32_t>& corners) {
  // Corners come in threes; a trailing one or two would be dropped by this division.
  const size_t faces = corners.size() / 3;
  text->append("\n");
  AppendInteger(text, static_cast<uint32_t>(faces));
  text->append(";\n");
  for (size_t f = 0; f < faces; ++f) {
    text->append("3;");
    AppendInteger(text, corners[f * 3]);
    text->append(",");
    AppendInteger(text, corners[f * 3 + 1]);
    text->append(",");
    AppendInteger(text, corners[f * 3 + 2]);
    text->append(f + 1 == faces ? ";;\n" : ";,\n");
  }
}

// The cross product of the edges r→s and r→t, scaled to unit length; a degenerate face, whose
// length is 0, gets (0, 0, 1).
Vector FaceNormal(const Vector& r, const Vector& s, const Vector& t) {
  Vector a{s.x - r.x, s.y - r.y, s.z - r.z}, b{t.x - r.x, t.y - r.y, t.z - r.z};
  Vector n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return length == 0 ? Vector{0, 0, 1} : Vector{n.x / length, n.y / length, n.z / length};
}

void AppendObject(std::string* text, const XGridObject& grid, float offset) {
  const uint32_t columns = grid.columns, rows = grid.rows;
  std::vector<Vector> positions;
  std::vector<float> mapping;
  // There are (columns + 1) × (rows + 1) vertices, so a 60 × 50 grid has 61 × 51 = 3111, spaced
  // 0.375 along x and 0.625 along z.
  for (uint32_t y = 0; y <= rows; ++y) {
    for (uint32_t x = 0; x <= columns; ++x) {
      float height = grid.bumpy ? std::sin(static_cast<float>(x) * 0.7f) * std::cos(static_cast<float>(y) * 0.3f) : 0;
      positions.push_back({offset + static_cast<float>(x) * 0.375f, height, static_cast<float>(y) * 0.625f});
      // u runs from 0 to 1 across the columns, and v from 0 down to -1 across the rows.
      mapping.push_back(static_cast<float>(x) / static_cast<float>(columns));
      mapping.push_back(-static_cast<float>(y) / static_cast<float>(rows));
    }
  }
  std::vector<uint32_t> corners;
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < columns; ++x) {
      // With columns = 2, the quad at x = 0, y = 0 has a = 0, b = 1, c = 3 and d = 4, which gives
      // the triangles (0, 1, 4) and (0, 4, 3).
      uint32_t a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
      corners.insert(corners.end(), {a, b, d, a, d, c});
    }
  }
  // One normal per face corner, all of a face alike, as the 3DS converter
  // computes them.
  std::vector<Vector> normals;
  std::vector<uint32_t> normalCorners;
  for (size_t f = 0; f < corners.size() / 3; ++f) {
    Vector n = FaceNormal(positions[corners[f * 3]], positions[corners[f * 3 + 1]], positions[corners[f * 3 + 2]]);
    for (int j = 0; j < 3; ++j) {
      // Every corner gets a fresh normal index, so normalCorners is simply 0, 1, 2, … up to 3 ×
      // faces − 1.
      normalCorners.push_back(static_cast<uint32_t>(normals.size()));
      normals.push_back(n);
    }
  }
  const size_t faces = corners.size() / 3;

  text->append("Frame ").append(grid.name).append(" {\n");
  text->append("FrameTransformMatrix {\n");
  // Row-major with the offset in element 12, the same x shift that is added to the positions.
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, offset, 0, 0, 1};
  for (int i = 0; i < 16; ++i) {
    AppendFloat(text, matrix[i]);
    // Commas inside a row, a line break after every fourth value, and ";;" with the closing brace
    // after the sixteenth.
    text->append(i == 15 ? ";;\n}\n" : i % 4 == 3 ? ",\n" : ",");
  }
  text->append("Mesh ").append(grid.name).append(" {\n");
  AppendVectors(text, positions);
  AppendFaces(text, corners);
  text->append("MeshMaterialList {\n1;\n");
  AppendInteger(text, static_cast<uint32_t>(faces));
  text->append(";\n");
  // Every face uses material 0, the only one, which is named by reference as Stone below.
  for (size_t f = 0; f < faces; ++f) text->append(f + 1 == faces ? "0;;\n" : "0,\n");
  text->append("{Stone}\n}\n");
  text->append("MeshNormals  {\n");
  AppendVectors(text, normals);
  AppendFaces(text, normalCorners);
  text->append("}\n");
  text->append("MeshTextureCoords {\n");
  AppendInteger(text, static_cast<uint32_t>(positions.size()));
  text->append(";\n");
  for (size_t i = 0; i < positions.size(); ++i) {
    AppendFloat(text, mapping[i * 2]);
    text->append(";");
    AppendFloat(text, mapping[i * 2 + 1]);
    text->append(i + 1 == positions.size() ? ";;\n" : ";,\n");
  }
  text->append("}\n}\n}\n");
}

}  // namespace

std::string XGridSceneText(const std::vector<XGridObject>& objects) {
  std::string text = "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n";
  float offset = 0;
  for (const XGridObject& grid : objects) {
    AppendObject(&text, grid, offset);
    // Objects are 1000 units apart on x, so three grids sit at 0, 1000 and 2000.
    offset += 1000;
  }
  text.append(
      "Material Stone {\n0.784314,0.705882,0.627451,1.000000;;\n0.000000;\n0.000000,0.000000,0.000000;;\n"
      "0.000000,0.000000,0.000000;;\nTextureFilename {\n\"stone.bmp\";\n}\n}\n");
  return text;
}
