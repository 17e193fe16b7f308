// Small helpers for tests that build or inspect KVX bytes by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <convert/kvx_records.h>

namespace kvx_test {

// Builds a byte stream little by little.
struct Bytes {
  std::vector<unsigned char> data;

  Bytes& Dword(uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    data.insert(data.end(), b, b + 4);
    return *this;
  }
  Bytes& Float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Dword(bits);
  }
  Bytes& Byte(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& Header(uint32_t code, uint32_t size) { return Dword(code).Dword(size); }
  Bytes& End() { return Header(0, 0); }
  Bytes& Text(const std::string& s) {
    Dword(static_cast<uint32_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Raw(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  Bytes& Zeros(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
  // A block whose size is the exact length of its payload.
  Bytes& Block(uint32_t code, const Bytes& payload) {
    Header(code, static_cast<uint32_t>(payload.data.size()));
    return Raw(payload);
  }
};

// The 24-byte header with the given magic text.
inline Bytes FileHeader(const std::string& magic = "MAGICKVX") {
  Bytes b;
  b.Text(magic).Dword(1).Dword(0).Dword(0);
  return b;
}

// A whole block: header, block 1 around the given frame stream, block 2
// around the given animation-set stream.
inline Bytes File(const Bytes& frameStream, const Bytes& setStream, const std::string& magic = "MAGICKVX") {
  Bytes b = FileHeader(magic);
  b.Block(1, frameStream).Block(2, setStream);
  return b;
}

inline Bytes EndOnly() { return Bytes().End(); }

inline uint32_t DwordAt(const unsigned char* data, size_t offset) {
  uint32_t v;
  std::memcpy(&v, data + offset, 4);
  return v;
}

// One block of a stream as found while walking it.
struct BlockAt {
  uint32_t code;
  uint32_t size;
  size_t offset;  // of the header
};

// The top-level blocks of a stream of plain blocks, up to and including its
// end block; payloads are skipped by size (fine for streams whose sizes are
// exact, such as a frame stream).
inline std::vector<BlockAt> WalkBlocks(const unsigned char* data, size_t size) {
  std::vector<BlockAt> blocks;
  size_t at = 0;
  while (at + 8 <= size) {
    BlockAt b{DwordAt(data, at), DwordAt(data, at + 4), at};
    blocks.push_back(b);
    if (b.code == 0) break;
    at += 8 + b.size;
  }
  return blocks;
}

inline D3DMATRIX PatternMatrix(float base) {
  D3DMATRIX m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = base + static_cast<float>(i);
  return m;
}

}  // namespace kvx_test
