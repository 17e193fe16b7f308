#include "x_mesh_pieces.h"

#include <algorithm>
#include <cstring>

#include "x_prepared_pages.h"

namespace {

constexpr uint32_t kNoVertex = 0xFFFFFFFF;

bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr && error->empty()) *error = what;
  return false;
}

// Equal means equal in value, with 0 and -0 alike; NaNs are alike when
// their bits are, so that a file of NaNs cannot crowd one slot of the table.
// A shared vertex keeps the values of the first corner it stands for.
void VertexKey(const XMeshVertex& vertex, uint32_t (&words)[8]) {
  std::memcpy(words, &vertex, sizeof words);
  for (uint32_t& word : words) {
    if (word == 0x80000000u) word = 0;
  }
}

uint64_t Rotate(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Four products side by side and one mix after them: a chain of eight
// dependent steps, one per word, was the longest wait of each corner.
uint64_t HashVertex(const XMeshVertex& vertex) {
  uint32_t words[8];
  VertexKey(vertex, words);
  uint64_t pairs[4];
  std::memcpy(pairs, words, sizeof pairs);
  uint64_t hash = ((pairs[0] ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull) ^
                  Rotate((pairs[1] ^ 0x94D049BB133111EBull) * 0xD6E8FEB86659FD93ull, 16) ^
                  Rotate((pairs[2] ^ 0x2545F4914F6CDD1Dull) * 0x9E3779B97F4A7C15ull, 32) ^
                  Rotate((pairs[3] ^ 0xBF58476D1CE4E5B9ull) * 0x94D049BB133111EBull, 48);
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 32);
}

bool SameVertex(const XMeshVertex& a, const XMeshVertex& b) {
  uint32_t keyA[8], keyB[8];
  VertexKey(a, keyA);
  VertexKey(b, keyB);
  return std::memcmp(keyA, keyB, sizeof keyA) == 0;
}

// Open addressing over the distinct vertices, sized once for all corners so
// that the cost stays linear in them.
class VertexTable {
 public:
  explicit VertexTable(size_t corners) {
    size_t capacity = 16;
    while (capacity < corners * 2) capacity *= 2;
    ReserveOnPreparedPages(&slots_, capacity);
    slots_.assign(capacity, kNoVertex);
    ReserveOnPreparedPages(&distinct_, corners);
  }

  uint32_t Add(const XMeshVertex& vertex) {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = HashVertex(vertex) & mask;; slot = (slot + 1) & mask) {
      uint32_t id = slots_[slot];
      if (id == kNoVertex) {
        id = static_cast<uint32_t>(distinct_.size());
        slots_[slot] = id;
        distinct_.push_back(vertex);
        return id;
      }
      if (SameVertex(distinct_[id], vertex)) return id;
    }
  }

  const std::vector<XMeshVertex>& Distinct() const { return distinct_; }
  std::vector<XMeshVertex> TakeDistinct() { return std::move(distinct_); }

 private:
  std::vector<uint32_t> slots_;
  std::vector<XMeshVertex> distinct_;
};

XMeshVertex CornerVertex(const XMeshText& text, uint32_t position, const D3DVECTOR* normal) {
  const D3DVECTOR& p = text.vertices[position];
  XMeshVertex vertex{p.x, p.y, p.z, 0, 0, 0, 0, 0};
  if (normal != nullptr) {
    vertex.nx = normal->x;
    vertex.ny = normal->y;
    vertex.nz = normal->z;
  }
  if (!text.textureCoords.empty()) {
    vertex.u = text.textureCoords[position].u;
    vertex.v = text.textureCoords[position].v;
  }
  return vertex;
}

bool PiecesWithoutFaces(const XMeshText& text, std::vector<XMeshPiece>* pieces, std::string* error) {
  const size_t count = text.vertices.size();
  if (count > kXMaxPieceVertices) {
    return Fail(error, "mesh " + text.name + " has " + std::to_string(count) +
                           " vertices and no faces to divide them by; a mesh holds at most " +
                           std::to_string(kXMaxPieceVertices) + " vertices");
  }
  XMeshPiece piece;
  piece.vertices.reserve(count);
  for (uint32_t i = 0; i < count; ++i) piece.vertices.push_back(CornerVertex(text, i, nullptr));
  pieces->push_back(std::move(piece));
  return true;
}

}  // namespace

bool BuildMeshPieces(const XMeshText& text, std::vector<XMeshPiece>* pieces, std::string* error) {
  pieces->clear();
  const size_t faceCount = text.faces.size();
  if (faceCount == 0) return PiecesWithoutFaces(text, pieces, error);
  const bool hasNormals = !text.normalFaces.empty();

  // Every corner to its distinct vertex.
  VertexTable table(faceCount * 3);
  std::vector<uint32_t> cornerIds;
  ResizeOnPreparedPages(&cornerIds, faceCount * 3);
  for (size_t f = 0; f < faceCount; ++f) {
    for (int j = 0; j < 3; ++j) {
      uint32_t position = text.faces[f][j];
      if (position >= text.vertices.size()) return Fail(error, "mesh " + text.name + " names a vertex it does not have");
      const D3DVECTOR* normal = nullptr;
      if (hasNormals) {
        uint32_t n = text.normalFaces[f][j];
        if (n >= text.normals.size()) return Fail(error, "mesh " + text.name + " names a normal it does not have");
        normal = &text.normals[n];
      }
      cornerIds[f * 3 + static_cast<size_t>(j)] = table.Add(CornerVertex(text, position, normal));
    }
  }

  // A mesh within the limits is one piece, and its vertices in the order
  // the faces first use them are the distinct vertices as they were found.
  if (table.Distinct().size() <= kXMaxPieceVertices && cornerIds.size() <= kXMaxPieceIndices) {
    XMeshPiece& piece = pieces->emplace_back();
    piece.vertices = table.TakeDistinct();
    ReserveOnPreparedPages(&piece.indices, cornerIds.size());
    piece.indices.assign(cornerIds.begin(), cornerIds.end());
    return true;
  }

  // Faces in order into the current piece until the next would take it past
  // a limit; a vertex is numbered anew in each piece that uses it.
  const std::vector<XMeshVertex>& distinct = table.Distinct();
  std::vector<uint32_t> pieceOf;
  ReserveOnPreparedPages(&pieceOf, distinct.size());
  pieceOf.assign(distinct.size(), kNoVertex);
  std::vector<uint16_t> localOf;
  ResizeOnPreparedPages(&localOf, distinct.size());
  auto newPiece = [&](size_t firstFace) {
    XMeshPiece& piece = pieces->emplace_back();
    ReserveOnPreparedPages(&piece.vertices, std::min<size_t>(distinct.size(), kXMaxPieceVertices));
    ReserveOnPreparedPages(&piece.indices, std::min<size_t>((faceCount - firstFace) * 3, kXMaxPieceIndices));
  };
  newPiece(0);
  for (size_t f = 0; f < faceCount; ++f) {
    const uint32_t* ids = &cornerIds[f * 3];
    uint32_t current = static_cast<uint32_t>(pieces->size() - 1);
    size_t added = 0;
    for (int j = 0; j < 3; ++j) {
      bool repeated = (j > 0 && ids[j] == ids[0]) || (j > 1 && ids[j] == ids[1]);
      if (pieceOf[ids[j]] != current && !repeated) ++added;
    }
    XMeshPiece* piece = &pieces->back();
    if (piece->vertices.size() + added > kXMaxPieceVertices || piece->indices.size() + 3 > kXMaxPieceIndices) {
      newPiece(f);
      piece = &pieces->back();
      current += 1;
    }
    for (int j = 0; j < 3; ++j) {
      uint32_t id = ids[j];
      if (pieceOf[id] != current) {
        pieceOf[id] = current;
        localOf[id] = static_cast<uint16_t>(piece->vertices.size());
        piece->vertices.push_back(distinct[id]);
      }
      piece->indices.push_back(localOf[id]);
    }
  }
  return true;
}
