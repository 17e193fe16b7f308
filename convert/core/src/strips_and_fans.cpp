// Strips and fans turned into indexed triangle lists.
#include <convert/mesh_utilities.h>

namespace {

// Vertex numbers past 65535 cannot be held in a 16-bit index.
constexpr uint32_t kMaxIndexedVertices = 65536;

}  // namespace

void ExpandStripsAndFans(KvxMesh* mesh) {
  if (!mesh) return;
  bool strip = mesh->primitiveType == D3DPT_TRIANGLESTRIP;
  bool fan = mesh->primitiveType == D3DPT_TRIANGLEFAN;
  if (!strip && !fan) return;

  // Without indices the strip's vertices are its own index list.
  const uint16_t* source = mesh->indices;
  size_t n = mesh->indexCount;
  if (!source) {
    n = mesh->vertexCount > 0 ? static_cast<uint32_t>(mesh->vertexCount) : 0;
    if (n > kMaxIndexedVertices) n = kMaxIndexedVertices;
  }
  auto at = [&](size_t k) { return source ? source[k] : static_cast<uint16_t>(k); };

  // Written straight into the new index array: every strip of a model
  // passes here.
  uint16_t* list = n >= 3 ? new uint16_t[3 * (n - 2)] : nullptr;
  for (size_t k = 0; k + 2 < n; ++k) {
    uint16_t* triangle = list + 3 * k;
    if (strip) {
      // Odd triangles swap their first two corners to keep the winding.
      triangle[0] = k % 2 == 0 ? at(k) : at(k + 1);
      triangle[1] = k % 2 == 0 ? at(k + 1) : at(k);
      triangle[2] = at(k + 2);
    } else {
      // An indexed fan turns about its first index as a plain fan turns about
      // vertex 0.
      triangle[0] = at(0);
      triangle[1] = at(k + 1);
      triangle[2] = at(k + 2);
    }
  }

  delete[] mesh->indices;
  mesh->indices = list;
  mesh->indexCount = list ? static_cast<uint32_t>(3 * (n - 2)) : 0;
  mesh->primitiveType = D3DPT_TRIANGLELIST;
}
