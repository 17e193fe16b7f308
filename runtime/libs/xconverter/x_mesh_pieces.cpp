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

using VertexArray = XPieceArray<XMeshVertex, unsigned char>;

// Open addressing over the distinct vertices, at most half full: the table
// starts at the size the mesh's positions suggest and doubles when they
// are exceeded, so that a mesh whose corners share few vertices takes few
// pages. The distinct vertices go in order of first use into *distinct.
class VertexTable {
 public:
  VertexTable(size_t expected, VertexArray* distinct) : distinct_(distinct) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    Reset(capacity);
  }

  uint32_t Add(const XMeshVertex& vertex) {
    const size_t mask = capacity_ - 1;
    for (size_t slot = HashVertex(vertex) & mask;; slot = (slot + 1) & mask) {
      uint32_t id = slots_[slot];
      if (id == kNoVertex) {
        id = static_cast<uint32_t>(distinct_->size());
        distinct_->push_back(vertex);
        if (distinct_->size() * 2 > capacity_) {
          Grow();
        } else {
          slots_[slot] = id;
        }
        return id;
      }
      if (SameVertex((*distinct_)[id], vertex)) return id;
    }
  }

 private:
  void Reset(size_t capacity) {
    slots_.reset(new uint32_t[capacity]);
    PrepareXPages(slots_.get(), capacity * sizeof(uint32_t));
    std::fill_n(slots_.get(), capacity, kNoVertex);
    capacity_ = capacity;
  }
  // Every distinct vertex again in a table twice the size; all differ.
  [[gnu::noinline]] void Grow() {
    Reset(capacity_ * 2);
    const size_t mask = capacity_ - 1;
    for (uint32_t id = 0; id < distinct_->size(); ++id) {
      size_t slot = HashVertex((*distinct_)[id]) & mask;
      while (slots_[slot] != kNoVertex) slot = (slot + 1) & mask;
      slots_[slot] = id;
    }
  }

  VertexArray* distinct_;
  std::unique_ptr<uint32_t[]> slots_;
  size_t capacity_ = 0;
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
  XMeshPiece& piece = pieces->emplace_back();
  piece.vertices.Allocate(count);
  for (uint32_t i = 0; i < count; ++i) piece.vertices.push_back(CornerVertex(text, i, nullptr));
  return true;
}

}  // namespace

bool BuildMeshPieces(const XMeshText& text, std::vector<XMeshPiece>* pieces, std::string* error) {
  pieces->clear();
  const size_t faceCount = text.faces.size();
  if (faceCount == 0) return PiecesWithoutFaces(text, pieces, error);
  const bool hasNormals = !text.normalFaces.empty();
  const size_t cornerCount = faceCount * 3;

  // Every corner in order to its distinct vertex: take(corner, id).
  auto eachCorner = [&](VertexArray* distinct, auto&& take) {
    VertexTable table(std::min(cornerCount, text.vertices.size()), distinct);
    for (size_t f = 0; f < faceCount; ++f) {
      for (int j = 0; j < 3; ++j) {
        uint32_t position = text.faces[f][j];
        if (position >= text.vertices.size()) {
          return Fail(error, "mesh " + text.name + " names a vertex it does not have");
        }
        const D3DVECTOR* normal = nullptr;
        if (hasNormals) {
          uint32_t n = text.normalFaces[f][j];
          if (n >= text.normals.size()) return Fail(error, "mesh " + text.name + " names a normal it does not have");
          normal = &text.normals[n];
        }
        take(f * 3 + static_cast<size_t>(j), table.Add(CornerVertex(text, position, normal)));
      }
    }
    return true;
  };

  // Corners within a piece's limits always make one piece: its vertices are
  // the distinct vertices in the order the faces first use them, and the
  // corners' ids are its indices.
  if (cornerCount <= kXMaxPieceVertices) {
    XMeshPiece& piece = pieces->emplace_back();
    piece.vertices.Allocate(cornerCount);
    piece.indices.Allocate(cornerCount);
    XPieceArray<uint16_t>& indices = piece.indices;
    if (eachCorner(&piece.vertices, [&](size_t, uint32_t id) { indices.push_back(static_cast<uint16_t>(id)); })) {
      return true;
    }
    pieces->clear();
    return false;
  }

  VertexArray distinct;
  distinct.Allocate(cornerCount);
  std::vector<uint32_t> cornerIds;
  ResizeOnPreparedPages(&cornerIds, cornerCount);
  if (!eachCorner(&distinct, [&](size_t corner, uint32_t id) { cornerIds[corner] = id; })) return false;

  if (distinct.size() <= kXMaxPieceVertices && cornerCount <= kXMaxPieceIndices) {
    XMeshPiece& piece = pieces->emplace_back();
    piece.vertices = std::move(distinct);
    piece.indices.Allocate(cornerCount);
    for (uint32_t id : cornerIds) piece.indices.push_back(static_cast<uint16_t>(id));
    return true;
  }

  // Faces in order into the current piece until the next would take it past
  // a limit; a vertex is numbered anew in each piece that uses it.
  std::vector<uint32_t> pieceOf;
  ReserveOnPreparedPages(&pieceOf, distinct.size());
  pieceOf.assign(distinct.size(), kNoVertex);
  std::vector<uint16_t> localOf;
  ResizeOnPreparedPages(&localOf, distinct.size());
  auto newPiece = [&](size_t firstFace) {
    XMeshPiece& piece = pieces->emplace_back();
    piece.vertices.Allocate(std::min<size_t>(distinct.size(), kXMaxPieceVertices));
    piece.indices.Allocate(std::min<size_t>((faceCount - firstFace) * 3, kXMaxPieceIndices));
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
