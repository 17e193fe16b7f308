#include "mdl_object_tree.h"

#include <convert/converter_frame.h>
#include <convert/frame_lists.h>
#include <convert/mesh_utilities.h>
#include <convert/vertex_layout.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "mdl_format.h"
#include "mdl_pose.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"
#include "mdl_strip_normals.h"

namespace {
// The bones at the bind pose, which every strip's mesh views.
std::unique_ptr<KvxBone[]> gMeshBones;
}  // namespace

void ReleaseMeshBones() { gMeshBones.reset(); }

bool BuildObjectTree() {
  MdlReaderState& state = MdlState();
  auto* object = new KvxObject;
  // Current at once, so that a failure further on still releases it.
  SetCurrentObject(object);
  object->rootFrame = new KvxFrame;
  object->animationSet = new KvxAnimationSet;
  object->animationSet->firstAnimation = new KvxAnimation;

  KvxAnimation* animation = object->animationSet->firstAnimation;
  animation->noBoneMatrices = 0;
  // A copy of the list: an array of none when there are no vertices, as the
  // block then carries no entries, where a null array would carry one 0.
  const size_t indexCount = state.boneIndexList.size();
  animation->vertexBoneIndices = new uint32_t[indexCount];
  std::copy(state.boneIndexList.begin(), state.boneIndexList.end(), animation->vertexBoneIndices);
  animation->vertexBoneIndexCount = static_cast<uint32_t>(indexCount);

  // Every mesh carries all bones at the bind pose (frame 0): one set of
  // records that the meshes view.
  const int boneCount = MdlPosedBoneCount(MdlFile());
  gMeshBones.reset(boneCount > 0 ? new KvxBone[boneCount] : nullptr);
  for (int b = 0; b < boneCount; ++b) gMeshBones[b].offsetMatrix = MdlBoneMatrix(MdlPose().transforms[b]);

  KvxFrame* frame = object->rootFrame;
  for (int i = 0; i < state.stripCount; ++i) {
    if (!BuildStripMesh(frame, i)) return false;
    if (i + 1 < state.stripCount) {
      frame->child = new KvxFrame;
      frame = frame->child;
    }
  }
  // The lists and matrices depend only on the finished chain; rebuilt after
  // every strip, they cost the square of the strip count for the same result.
  if (state.stripCount > 0) UpdateObjectMatrices(object);
  return true;
}

namespace {

// The strip FVF: position, normal, one two-value set, in 4-byte units.
static_assert(offsetof(MdlStripVertex, nx) == 12 && offsetof(MdlStripVertex, u) == 24);
static_assert(sizeof(MdlStripVertex) == mdl::kStripVertexSize);

void SetComponent(KvxMesh* mesh, const VertexLayout& layout, int32_t vertex, size_t entry, float value) {
  std::memcpy(mesh->vertices + 4 * (size_t{layout[layout::kUnitsPerVertex]} * vertex + layout[entry]), &value,
              sizeof value);
}

float Component(const KvxMesh* mesh, const VertexLayout& layout, int32_t vertex, size_t entry) {
  float value;
  std::memcpy(&value, mesh->vertices + 4 * (size_t{layout[layout::kUnitsPerVertex]} * vertex + layout[entry]),
              sizeof value);
  return value;
}

}  // namespace

bool BuildStripMesh(KvxFrame* frame, int stripNumber) {
  MdlReaderState& state = MdlState();
  const MdlStrip& strip = state.strips[stripNumber];
  const int32_t n = strip.vertexCount;

  auto* mesh = new KvxMesh;
  frame->mesh = mesh;
  mesh->vertexCount = n;
  mesh->indexCount = 0;
  mesh->drawVertexCount = n - 2;
  mesh->drawPrimitiveCount = n - 2;
  mesh->fvf = mdl::kStripFvf;
  mesh->vertexSize = mdl::kStripVertexSize;
  mesh->primitiveType = static_cast<uint32_t>(strip.primitiveType);
  // The strip FVF's layout is known: the arrays without reading it again.
  if (!AllocateMeshBuffers(mesh, static_cast<uint32_t>(n), 0)) return false;

  // The bone records made for all meshes (BuildObjectTree).
  if (gMeshBones) {
    mesh->bones = gMeshBones.get();
    mesh->boneCount = static_cast<uint32_t>(MdlPosedBoneCount(MdlFile()));
    mesh->bonesLent = true;
  }

  // A strip vertex is laid out as the strip FVF lays out a vertex, its
  // normal still 0.
  if (n > 0) std::memcpy(mesh->vertices, MdlStripVertices(strip), static_cast<size_t>(n) * sizeof(MdlStripVertex));

  // The normals are computed on a triangle list; the strip comes back after.
  if (!ComputeStripNormals(mesh)) {
    EnsureMeshNormals(mesh);
    delete[] mesh->indices;
    mesh->indices = nullptr;
    mesh->indexCount = 0;
  }
  mesh->primitiveType = static_cast<uint32_t>(strip.primitiveType);
  mesh->renderBytes[2] = 0;
  if (!mesh->vertices) return false;

  // An FVF layout depends on the code alone: the strip FVF's is the strip
  // vertex's.
  VertexLayout layout;
  if (mesh->fvf == mdl::kStripFvf) {
    unsigned char* vertices = mesh->vertices;
    for (int32_t v = 0; v < mesh->vertexCount; ++v) {
      float normal[3];
      unsigned char* at = vertices + static_cast<size_t>(v) * sizeof(MdlStripVertex) + offsetof(MdlStripVertex, nx);
      std::memcpy(normal, at, sizeof normal);
      for (float& value : normal) value = 1.0f - value;
      std::memcpy(at, normal, sizeof normal);
    }
  } else {
    GetVertexLayout(mesh, layout);
    for (int32_t v = 0; v < mesh->vertexCount; ++v) {
      for (size_t entry : {layout::kNormalX, layout::kNormalY, layout::kNormalZ}) {
        SetComponent(mesh, layout, v, entry, 1.0f - Component(mesh, layout, v, entry));
      }
    }
  }

  mesh->textures = new KvxTexture[1];
  SetKvxName(mesh->textures[0].name, strip.textureName);
  mesh->textureCount = 1;
  return true;
}
