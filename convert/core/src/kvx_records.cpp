// Destructors of the object records. Frame trees and animation chains are
// released with an explicit work list: a model may chain thousands of frames.
#include <convert/kvx_records.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "record_pool.h"

namespace {
// A texture array keeps its size before it: with nothing to destroy, the
// array carries no count of its own that delete[] could pass on.
constexpr size_t kArrayHeader = alignof(std::max_align_t);
constexpr size_t kPooledBytes = 256 * 1024;  // kept between models, per kind
constexpr size_t kOneTextureBlock = sizeof(KvxTexture) + kArrayHeader;
// One conversion runs at a time per library, as the converters' own state
// assumes.
struct RecordPools {
  RecordPool frames{sizeof(KvxFrame), kPooledBytes / sizeof(KvxFrame)};
  RecordPool meshes{sizeof(KvxMesh), kPooledBytes / sizeof(KvxMesh)};
  RecordPool textures{kOneTextureBlock, kPooledBytes / kOneTextureBlock};
};
RecordPools gPools;

// When the library goes.
[[gnu::destructor]] void DrainRecordPools() {
  gPools.frames.Drain();
  gPools.meshes.Drain();
  gPools.textures.Drain();
}
}  // namespace

void* KvxFrame::operator new(size_t bytes) { return gPools.frames.Take(bytes); }
void KvxFrame::operator delete(void* record, size_t bytes) { gPools.frames.Give(record, bytes); }
void* KvxMesh::operator new(size_t bytes) { return gPools.meshes.Take(bytes); }
void KvxMesh::operator delete(void* record, size_t bytes) { gPools.meshes.Give(record, bytes); }

void* KvxTexture::operator new[](size_t bytes) {
  if (bytes > SIZE_MAX - kArrayHeader) throw std::bad_array_new_length();
  const size_t block = bytes + kArrayHeader;
  auto* at = static_cast<unsigned char*>(gPools.textures.Take(block));
  std::memcpy(at, &block, sizeof block);
  return at + kArrayHeader;
}

void KvxTexture::operator delete[](void* textures) {
  if (!textures) return;
  unsigned char* at = static_cast<unsigned char*>(textures) - kArrayHeader;
  size_t block;
  std::memcpy(&block, at, sizeof block);
  gPools.textures.Give(at, block);
}

void SetKvxName(char (&name)[kKvxNameBytes], const char* text) {
  size_t length = text ? strnlen(text, kKvxNameBytes - 1) : 0;
  std::memcpy(name, text ? text : "", length);
  name[length] = '\0';
}

KvxBone::~KvxBone() {
  delete[] vertexIndices;
  vertexIndices = nullptr;
  delete[] weights;
  weights = nullptr;
}

KvxMesh::~KvxMesh() {
  delete[] vertices;
  vertices = nullptr;
  delete[] indices;
  indices = nullptr;
  delete[] bones;
  bones = nullptr;
  delete[] textures;
  textures = nullptr;
  delete[] multiMaterials;
  multiMaterials = nullptr;
  delete[] vertexFrames;
  vertexFrames = nullptr;
  if (deviceDeclaration) deviceDeclaration->Release();
  deviceDeclaration = nullptr;
}

namespace {

// Detaches child and sibling of every frame reachable from first and deletes
// them one by one, so no destructor recurses into another frame.
void DeleteFrameTree(KvxFrame* first) {
  std::vector<KvxFrame*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    KvxFrame* frame = pending.back();
    pending.pop_back();
    if (frame->child) pending.push_back(frame->child);
    if (frame->sibling) pending.push_back(frame->sibling);
    frame->child = nullptr;
    frame->sibling = nullptr;
    delete frame;
  }
}

}  // namespace

KvxFrame::~KvxFrame() {
  delete mesh;
  mesh = nullptr;
  KvxFrame* first = child;
  KvxFrame* second = sibling;
  child = nullptr;
  sibling = nullptr;
  DeleteFrameTree(first);
  DeleteFrameTree(second);
}

KvxAnimation::~KvxAnimation() {
  delete[] vertexBoneIndices;
  vertexBoneIndices = nullptr;
  if (frameMatrices) {
    for (int32_t f = 0; f < frameCount; ++f) delete[] frameMatrices[f];
    delete[] frameMatrices;
  }
  frameMatrices = nullptr;
  delete[] positionKeys;
  positionKeys = nullptr;
  delete[] rotationKeys;
  rotationKeys = nullptr;
  delete[] scaleKeys;
  scaleKeys = nullptr;
  delete[] matrixKeys;
  matrixKeys = nullptr;
  KvxAnimation* rest = next;
  next = nullptr;
  while (rest) {
    KvxAnimation* after = rest->next;
    rest->next = nullptr;
    delete rest;
    rest = after;
  }
}

KvxAnimationSet::~KvxAnimationSet() {
  delete firstAnimation;
  firstAnimation = nullptr;
}

KvxObject::~KvxObject() {
  delete rootFrame;
  rootFrame = nullptr;
  delete animationSet;
  animationSet = nullptr;
  delete[] meshList;
  meshList = nullptr;
  delete[] frameList;
  frameList = nullptr;
}
