// The MD3 fuzzer's input: three part files of one player model, each its own
// bytes, so that every part can differ. Two 32-bit little-endian lengths
// (lower, upper) come first, then the lower and upper parts, then the head
// to the end. A length past what remains is cut to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct Md3PartInputs {
  struct Part {
    const uint8_t* data = nullptr;
    size_t size = 0;
  };
  Part lower, upper, head;
};

inline Md3PartInputs SplitMd3Input(const uint8_t* data, size_t size) {
  Md3PartInputs parts;
  uint32_t lengths[2] = {0, 0};
  const size_t header = size < sizeof lengths ? size : sizeof lengths;
  if (header > 0) std::memcpy(lengths, data, header);
  size_t at = header;
  Md3PartInputs::Part* cut[2] = {&parts.lower, &parts.upper};
  for (int i = 0; i < 2; ++i) {
    const size_t length = lengths[i] < size - at ? lengths[i] : size - at;
    *cut[i] = {data + at, length};
    at += length;
  }
  parts.head = {data + at, size - at};
  return parts;
}

inline std::vector<uint8_t> JoinMd3Input(const std::vector<uint8_t>& lower, const std::vector<uint8_t>& upper,
                                         const std::vector<uint8_t>& head) {
  std::vector<uint8_t> input(8);
  const uint32_t lengths[2] = {static_cast<uint32_t>(lower.size()), static_cast<uint32_t>(upper.size())};
  std::memcpy(input.data(), lengths, sizeof lengths);
  input.insert(input.end(), lower.begin(), lower.end());
  input.insert(input.end(), upper.begin(), upper.end());
  input.insert(input.end(), head.begin(), head.end());
  return input;
}
