// A player model folder for tests: part files written by the fixture writer
// into a scratch folder, named by the path the runtime would pass.
#pragma once

#include <string>
#include <vector>

#include <convert/kvx_records.h>

#include "md3_test_support.h"

// The converter frame's exports, linked into the test program.
extern "C" bool Convert(const char* path, unsigned char** block, uint32_t* size);
extern "C" void Free(unsigned char* block);

namespace md3_test {

class ModelFolder {
 public:
  explicit ModelFolder(const std::string& name = "model") : name_(name) {
    std::filesystem::create_directories(scratch_.Path(name_));
  }
  // The path that names the model: the folder with an extension.
  std::string ModelPath() const { return scratch_.Path(name_) + ".md3"; }
  std::string Folder() const { return scratch_.Path(name_) + "/"; }
  void Write(const std::string& part, const Md3FixtureModel& model) const {
    ASSERT_TRUE(WriteMd3File(Folder() + part + ".md3", model));
  }
  void WriteBytes(const std::string& part, const std::vector<unsigned char>& bytes) const {
    ASSERT_TRUE(WriteBytesFile(Folder() + part + ".md3", bytes));
  }

 private:
  ScratchFolder scratch_;
  std::string name_;
};

// The frames of the object's chain, root first; the empty end frame last.
inline std::vector<const KvxFrame*> ChainOf(const KvxObject* object) {
  std::vector<const KvxFrame*> chain;
  for (const KvxFrame* f = object ? object->rootFrame : nullptr; f != nullptr; f = f->child) chain.push_back(f);
  return chain;
}

inline bool IsIdentity(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Component c of vertex v, as the layout of a 0x152 mesh places it: position
// 0-2, normal 3-5, diffuse 6, texture coordinates 7-8.
inline float VertexFloat(const KvxMesh* mesh, int v, int unit) {
  float value;
  std::memcpy(&value, mesh->vertices + static_cast<size_t>(v) * mesh->vertexSize + unit * 4, 4);
  return value;
}
inline uint32_t VertexWord(const KvxMesh* mesh, int v, int unit) {
  uint32_t value;
  std::memcpy(&value, mesh->vertices + static_cast<size_t>(v) * mesh->vertexSize + unit * 4, 4);
  return value;
}

}  // namespace md3_test
