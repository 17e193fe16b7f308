// Strips and fans turned into indexed triangle lists.
#include <convert/mesh_utilities.h>

#include <vector>

namespace {

// Vertex numbers past 65535 cannot be held in a 16-bit index.
constexpr uint32_t kMaxIndexedVertices = 65536;

}  // namespace

void ExpandStripsAndFans(KvxMesh* mesh) {
  if (!mesh) return;
  bool strip = mesh->primitiveType == D3DPT_TRIANGLESTRIP;
  bool fan = mesh->primitiveType == D3DPT_TRIANGLEFAN;
  if (!strip && !fan) return;

  std::vector<uint16_t> source;
  if (mesh->indices) {
    source.assign(mesh->indices, mesh->indices + mesh->indexCount);
  } else {
    uint32_t n = mesh->vertexCount > 0 ? static_cast<uint32_t>(mesh->vertexCount) : 0;
    if (n > kMaxIndexedVertices) n = kMaxIndexedVertices;
    source.resize(n);
    for (uint32_t i = 0; i < n; ++i) source[i] = static_cast<uint16_t>(i);
  }

  std::vector<uint16_t> list;
  size_t n = source.size();
  if (n >= 3) list.reserve(3 * (n - 2));
  for (size_t k = 0; k + 2 < n; ++k) {
    if (strip) {
      // Odd triangles swap their first two corners to keep the winding.
      list.push_back(k % 2 == 0 ? source[k] : source[k + 1]);
      list.push_back(k % 2 == 0 ? source[k + 1] : source[k]);
      list.push_back(source[k + 2]);
    } else {
      // An indexed fan turns about its first index as a plain fan turns about
      // vertex 0.
      list.push_back(source[0]);
      list.push_back(source[k + 1]);
      list.push_back(source[k + 2]);
    }
  }

  delete[] mesh->indices;
  mesh->indices = nullptr;
  mesh->indexCount = 0;
  if (!list.empty()) {
    mesh->indices = new uint16_t[list.size()];
    std::copy(list.begin(), list.end(), mesh->indices);
    mesh->indexCount = static_cast<uint32_t>(list.size());
  }
  mesh->primitiveType = D3DPT_TRIANGLELIST;
}
