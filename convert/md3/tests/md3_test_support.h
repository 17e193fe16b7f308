// Helpers shared by the MD3 tests: a scratch folder per test and reading a
// fixture into a part.
#pragma once

#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "md3_format.h"
#include "md3_part_reader.h"
#include "md3_part_release.h"
#include "md3_writer.h"

namespace md3_test {

using ::ScratchFolder;

// An Md3Part that releases itself.
struct HeldPart {
  Md3Part part = {};
  HeldPart() = default;
  HeldPart(const HeldPart&) = delete;
  HeldPart& operator=(const HeldPart&) = delete;
  ~HeldPart() { EmptyMd3Part(part); }

  Md3ReadResult Read(const std::vector<unsigned char>& bytes) { return ReadMd3Bytes(bytes.data(), bytes.size(), part); }
  Md3ReadResult Read(const Md3FixtureModel& model) { return Read(WriteMd3(model)); }
  // The file at path, as a conversion of this part alone reads it.
  Md3ReadResult ReadFile(const std::string& path) {
    ConversionCeilings conversion;
    return ReadMd3Part(path.c_str(), part, conversion);
  }
};

inline bool PartIsEmpty(const Md3Part& part) {
  for (unsigned char b : part.header) {
    if (b != 0) return false;
  }
  return part.tags == nullptr && part.surfaces == nullptr && part.surfaceCount == 0;
}

inline void PutInt32(std::vector<unsigned char>& bytes, size_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace md3_test
