#include "x_mesh_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Corner = std::vector<uint32_t>;  // the bits of one vertex, -0 as 0

Corner Bytes(const XMeshVertex& vertex) {
  Corner words(8);
  std::memcpy(words.data(), &vertex, sizeof vertex);
  for (uint32_t& word : words) {
    if (word == 0x80000000u) word = 0;
  }
  return words;
}

// Every face corner of the text as the vertex it must become.
std::vector<Corner> TextCorners(const XMeshText& text) {
  std::vector<Corner> corners;
  for (size_t f = 0; f < text.faces.size(); ++f) {
    for (int j = 0; j < 3; ++j) {
      const D3DVECTOR& p = text.vertices[text.faces[f][j]];
      XMeshVertex v{p.x, p.y, p.z, 0, 0, 0, 0, 0};
      if (!text.normalFaces.empty()) {
        const D3DVECTOR& n = text.normals[text.normalFaces[f][j]];
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
      }
      if (!text.textureCoords.empty()) {
        v.u = text.textureCoords[text.faces[f][j]].u;
        v.v = text.textureCoords[text.faces[f][j]].v;
      }
      corners.push_back(Bytes(v));
    }
  }
  return corners;
}

// Each piece within the limits, without a vertex twice, and the pieces'
// faces in order are the text's faces.
void ExpectPiecesHoldTheMesh(const XMeshText& text, const std::vector<XMeshPiece>& pieces) {
  std::vector<Corner> corners;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const XMeshPiece& piece = pieces[i];
    SCOPED_TRACE("piece " + std::to_string(i));
    EXPECT_LE(piece.vertices.size(), kXMaxPieceVertices);
    EXPECT_LE(piece.indices.size(), kXMaxPieceIndices);
    EXPECT_EQ(piece.indices.size() % 3, 0u);
    std::set<Corner> distinct;
    for (const XMeshVertex& v : piece.vertices) distinct.insert(Bytes(v));
    EXPECT_EQ(distinct.size(), piece.vertices.size());
    for (uint16_t index : piece.indices) {
      ASSERT_LT(index, piece.vertices.size());
      corners.push_back(Bytes(piece.vertices[index]));
    }
  }
  EXPECT_TRUE(corners == TextCorners(text));
}

// A grid of columns x rows quads, two faces each, one normal for all.
XMeshText Grid(uint32_t columns, uint32_t rows) {
  XMeshText text;
  text.name = "grid";
  for (uint32_t y = 0; y <= rows; ++y) {
    for (uint32_t x = 0; x <= columns; ++x) {
      text.vertices.push_back({static_cast<float>(x), static_cast<float>(y), 0});
      text.textureCoords.push_back({static_cast<float>(x) / columns, static_cast<float>(y) / rows});
    }
  }
  text.normals.push_back({0, 0, 1});
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < columns; ++x) {
      uint32_t a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
      text.faces.push_back({a, b, d});
      text.faces.push_back({a, d, c});
      text.normalFaces.push_back({0, 0, 0});
      text.normalFaces.push_back({0, 0, 0});
    }
  }
  return text;
}

// Faces (i, i + 1, i + 2): each shares two corners with the one before.
XMeshText Strip(uint32_t faces) {
  XMeshText text;
  text.name = "strip";
  for (uint32_t i = 0; i < faces + 2; ++i) text.vertices.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
  for (uint32_t f = 0; f < faces; ++f) text.faces.push_back({f, f + 1, f + 2});
  return text;
}

// Triangles that share no corner.
XMeshText Separate(uint32_t faces) {
  XMeshText text;
  text.name = "loose";
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint32_t j = 0; j < 3; ++j) text.vertices.push_back({static_cast<float>(f), static_cast<float>(j), 0});
    text.faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
  }
  return text;
}

TEST(XMeshPieces, EqualCornersShareOneVertex) {
  XMeshText smooth = Grid(1, 1);
  std::vector<XMeshPiece> pieces;
  std::string error;
  ASSERT_TRUE(BuildMeshPieces(smooth, &pieces, &error)) << error;
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].vertices.size(), 4u);
  ExpectPiecesHoldTheMesh(smooth, pieces);

  // A normal per face keeps the corners on the diagonal apart.
  XMeshText flat = smooth;
  flat.normals.push_back({0, 0, -1});
  flat.normalFaces[1] = {1, 1, 1};
  ASSERT_TRUE(BuildMeshPieces(flat, &pieces, &error)) << error;
  EXPECT_EQ(pieces[0].vertices.size(), 6u);
  ExpectPiecesHoldTheMesh(flat, pieces);

  // Values decide: 0 and -0 are alike, as are equal positions named twice;
  // NaNs are alike only with the same bits.
  const float nan = std::nanf(""), otherNan = std::nanf("7");
  XMeshText values;
  values.vertices = {{0, 0, 0}, {-0.0f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {nan, 0, 0}, {nan, 0, 0}, {otherNan, 0, 0}};
  values.faces = {{0, 2, 3}, {1, 2, 4}, {5, 6, 7}};
  ASSERT_TRUE(BuildMeshPieces(values, &pieces, &error)) << error;
  EXPECT_EQ(pieces[0].vertices.size(), 5u);
  ExpectPiecesHoldTheMesh(values, pieces);
  EXPECT_FALSE(std::signbit(pieces[0].vertices[0].x));
}

// A normal for each quad of a grid, as a faceted surface: a quad's two faces
// share their diagonal, no quad shares a corner with another. Far more
// distinct vertices than positions, in one piece and cut into several.
TEST(XMeshPieces, CornersFarBeyondThePositionsStillShareWithinAQuad) {
  struct Case {
    uint32_t columns, rows;
    size_t pieces;
  };
  for (const Case& c : {Case{30, 20, 1}, Case{150, 100, 2}}) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    XMeshText faceted = Grid(c.columns, c.rows);
    faceted.normals.clear();
    for (uint32_t quad = 0; quad < c.columns * c.rows; ++quad) {
      faceted.normals.push_back({static_cast<float>(quad), 0, 1});
      faceted.normalFaces[2 * quad] = {quad, quad, quad};
      faceted.normalFaces[2 * quad + 1] = {quad, quad, quad};
    }
    std::vector<XMeshPiece> pieces;
    std::string error;
    ASSERT_TRUE(BuildMeshPieces(faceted, &pieces, &error)) << error;
    ASSERT_EQ(pieces.size(), c.pieces);
    if (c.pieces == 1) {
      EXPECT_EQ(pieces[0].vertices.size(), 4u * c.columns * c.rows);
    }
    ExpectPiecesHoldTheMesh(faceted, pieces);
  }
}

TEST(XMeshPieces, MeshesBeyondTheLimitsAreCutByFaces) {
  struct Case {
    const char* what;
    XMeshText text;
    std::vector<size_t> pieceFaces;
  };
  const Case cases[] = {
      // 21845 x 3 = 65535 indices, 21846 faces need a second piece.
      {"strip at the index limit", Strip(21845), {21845}},
      {"strip past the index limit", Strip(21846), {21845, 1}},
      {"grid of 50,000 faces", Grid(250, 100), {21845, 21845, 6310}},
      // 21844 loose faces take 65532 vertices; the 21845th would take 65535.
      {"loose faces at the vertex limit", Separate(21845), {21844, 1}},
      {"loose faces within both limits", Separate(21844), {21844}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<XMeshPiece> pieces;
    std::string error;
    ASSERT_TRUE(BuildMeshPieces(c.text, &pieces, &error)) << error;
    std::vector<size_t> faces;
    for (const XMeshPiece& piece : pieces) faces.push_back(piece.indices.size() / 3);
    EXPECT_EQ(faces, c.pieceFaces);
    ExpectPiecesHoldTheMesh(c.text, pieces);
  }
}

TEST(XMeshPieces, MeshWithoutFacesKeepsItsVerticesUpToTheLimit) {
  XMeshText text;
  text.name = "cloud";
  text.vertices.resize(kXMaxPieceVertices);
  text.textureCoords.resize(kXMaxPieceVertices, {0.5f, 0.25f});
  std::vector<XMeshPiece> pieces;
  std::string error;
  ASSERT_TRUE(BuildMeshPieces(text, &pieces, &error)) << error;
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].vertices.size(), kXMaxPieceVertices);
  EXPECT_TRUE(pieces[0].indices.empty());
  EXPECT_FLOAT_EQ(pieces[0].vertices[7].v, 0.25f);

  text.vertices.resize(kXMaxPieceVertices + 1);
  text.textureCoords.clear();
  EXPECT_FALSE(BuildMeshPieces(text, &pieces, &error));
  EXPECT_NE(error.find("cloud"), std::string::npos) << error;
  EXPECT_NE(error.find("65534 vertices"), std::string::npos) << error;
}

TEST(XMeshPieces, CornersOutsideTheirListsAreRefused) {
  XMeshText position = Grid(1, 1);
  position.faces[1][2] = 4;
  XMeshText normal = Grid(1, 1);
  normal.normalFaces[0][1] = 1;
  for (const auto& [text, word] : {std::pair{position, "vertex"}, std::pair{normal, "normal"}}) {
    std::vector<XMeshPiece> pieces;
    std::string error;
    EXPECT_FALSE(BuildMeshPieces(text, &pieces, &error));
    EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

}  // namespace
