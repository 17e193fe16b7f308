// Small 3DS files built in code: a chunk is its id, its length and its bytes;
// Add nests a sub-chunk. Length() overrides the computed length to build
// broken files.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<unsigned char>;

class Chunk {
 public:
  explicit Chunk(uint16_t id) : id_(id) {}

  Chunk& Byte(uint8_t value) {
    body_.push_back(value);
    return *this;
  }
  Chunk& Word(uint16_t value) {
    // Words are written low byte first, so 0x4D4D-style ids and counts come out little-endian
    // whatever the host order.
    body_.push_back(static_cast<unsigned char>(value & 0xFF));
    body_.push_back(static_cast<unsigned char>(value >> 8));
    return *this;
  }
  Chunk& Dword(uint32_t value) {
    // Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
    Word(static_cast<uint16_t>(value & 0xFFFF));
    return Word(static_cast<uint16_t>(value >> 16));
  }
  Chunk& Float(float value) {
    uint32_t bits;
    // Copying the float's bits through memcpy gives its bit pattern as an integer, which Dword
    // then writes little-endian.
    std::memcpy(&bits, &value, sizeof bits);
    return Dword(bits);
  }
  Chunk& Floats(std::initializer_list<float> values) {
    for (float v : values) Float(v);
    return *this;
  }
  // The text and its terminating NUL.
  Chunk& Text(const std::string& text) {
    body_.insert(body_.end(), text.begin(), text.end());
    body_.push_back(0);
    return *this;
  }
  Chunk& Raw(const Bytes& bytes) {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The sub-chunk is encoded at the moment of the call, so changing it afterwards does not alter
  // this chunk's bytes.
  Chunk& Add(const Chunk& sub) { return Raw(sub.Encode()); }
  // Set even to 0, this value replaces the computed length, because Encode tests whether the
  // optional holds a value, not whether it is nonzero.
  Chunk& Length(uint32_t length) {
    length_ = length;
    return *this;
  }

  Bytes Encode() const {
    Chunk header(0);
    // The length counts the six header bytes (two for the id, four for the length) plus the body,
    // so Color24 with its three bytes encodes as nine bytes with length 9; the header is assembled
    // in a throwaway Chunk whose id never reaches the output, only its body bytes.
    header.Word(id_).Dword(length_ ? *length_ : static_cast<uint32_t>(6 + body_.size()));
    Bytes out = header.body_;
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  uint16_t id_;
  Bytes body_;
  std::optional<uint32_t> length_;
};

struct Vertex {
  float x, y, z;
};
struct Face {
  uint16_t a, b, c;
};

inline Chunk Vertices(std::initializer_list<Vertex> vertices) {
  Chunk chunk(0x4110);
  // The count is a 16-bit word ahead of three floats per vertex.
  chunk.Word(static_cast<uint16_t>(vertices.size()));
  for (const Vertex& v : vertices) chunk.Floats({v.x, v.y, v.z});
  return chunk;
}

inline Chunk Faces(std::initializer_list<Face> faces) {
  Chunk chunk(0x4120);
  chunk.Word(static_cast<uint16_t>(faces.size()));
  // Each face is four words: its three vertex indices and then the constant 7.
  for (const Face& f : faces) chunk.Word(f.a).Word(f.b).Word(f.c).Word(7);
  return chunk;
}

inline Chunk FaceMaterial(const std::string& name, uint16_t faceCount) {
  Chunk chunk(0x4130);
  chunk.Text(name).Word(faceCount);
  // The material is given to faces 0 through faceCount - 1, in order.
  for (uint16_t i = 0; i < faceCount; ++i) chunk.Word(i);
  return chunk;
}

inline Chunk Mapping(std::initializer_list<std::pair<float, float>> pairs) {
  Chunk chunk(0x4140);
  chunk.Word(static_cast<uint16_t>(pairs.size()));
  for (const auto& [u, v] : pairs) chunk.Floats({u, v});
  return chunk;
}

// The four rows of three: the file's X, Y and Z axes and the origin.
inline Chunk LocalAxes(std::initializer_list<float> twelve) {
  Chunk chunk(0x4160);
  return chunk.Floats(twelve);
}

inline Chunk Object(const std::string& name, std::initializer_list<Chunk> subs) {
  Chunk chunk(0x4000);
  chunk.Text(name);
  for (const Chunk& sub : subs) chunk.Add(sub);
  return chunk;
}

inline Chunk TriMesh(std::initializer_list<Chunk> subs) {
  Chunk chunk(0x4100);
  for (const Chunk& sub : subs) chunk.Add(sub);
  return chunk;
}

inline Chunk Color24(uint8_t r, uint8_t g, uint8_t b) { return Chunk(0x0011).Byte(r).Byte(g).Byte(b); }
inline Chunk ColorFloat(float r, float g, float b) { return Chunk(0x0010).Floats({r, g, b}); }
// The value sits in a 0x0030 sub-chunk nested inside the 0xA040 chunk, so the whole encodes as 6 +
// 6 + 2 = 14 bytes.
inline Chunk Percent(uint16_t value) { return Chunk(0xA040).Add(Chunk(0x0030).Word(value)); }

inline Chunk NodeHeader(const std::string& name, uint16_t parent) {
  return Chunk(0xB010).Text(name).Word(0x4000).Word(0).Word(parent);
}

inline Chunk Pivot(float x, float y, float z) { return Chunk(0xB013).Floats({x, y, z}); }

struct VectorKey {
  uint32_t frame;
  float x, y, z;
};
struct RotationKey {
  uint32_t frame;
  float angle, ax, ay, az;
};

inline Chunk TrackHeader(uint16_t id, uint32_t keyCount) {
  Chunk chunk(id);
  // Fourteen body bytes: a zero word, two zero dwords, then the key count.
  chunk.Word(0).Dword(0).Dword(0).Dword(keyCount);
  return chunk;
}

inline Chunk VectorTrack(uint16_t id, std::initializer_list<VectorKey> keys) {
  Chunk chunk = TrackHeader(id, static_cast<uint32_t>(keys.size()));
  // Each key takes 18 bytes: its frame as a dword, a zero word, then the three floats.
  for (const VectorKey& k : keys) chunk.Dword(k.frame).Word(0).Floats({k.x, k.y, k.z});
  return chunk;
}

inline Chunk RotationTrack(std::initializer_list<RotationKey> keys) {
  Chunk chunk = TrackHeader(0xB021, static_cast<uint32_t>(keys.size()));
  // Rotation keys carry four floats, angle then axis, so each key takes 22 bytes.
  for (const RotationKey& k : keys) chunk.Dword(k.frame).Word(0).Floats({k.angle, k.ax, k.ay, k.az});
  return chunk;
}

inline Chunk ObjectNode(std::initializer_list<Chunk> subs) {
  Chunk chunk(0xB002);
  for (const Chunk& sub : subs) chunk.Add(sub);
  return chunk;
}

inline Chunk Editor(std::initializer_list<Chunk> subs) {
  Chunk chunk(0x3D3D);
  for (const Chunk& sub : subs) chunk.Add(sub);
  return chunk;
}

inline Chunk Keyframer(std::initializer_list<Chunk> subs) {
  Chunk chunk(0xB000);
  for (const Chunk& sub : subs) chunk.Add(sub);
  return chunk;
}

inline Bytes Scene(std::initializer_list<Chunk> subs) {
  Chunk main(0x4D4D);
  for (const Chunk& sub : subs) main.Add(sub);
  // Only the top 0x4D4D chunk is encoded here, returning the file's bytes rather than a Chunk.
  return main.Encode();
}

}  // namespace fixture
