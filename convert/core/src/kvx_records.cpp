// Destructors of the object records. Frame trees and animation chains are
// released with an explicit work list: a model may chain thousands of frames.
#include <convert/kvx_records.h>

#include <convert/kept_memory.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

void* KvxFrame::operator new(size_t bytes) { return TakeKeptMemory(bytes); }
void KvxFrame::operator delete(void* record) noexcept { GiveKeptMemory(record); }
void* KvxMesh::operator new(size_t bytes) { return TakeKeptMemory(bytes); }
void KvxMesh::operator delete(void* record) noexcept { GiveKeptMemory(record); }
void* KvxTexture::operator new[](size_t bytes) { return TakeKeptMemory(bytes); }
void KvxTexture::operator delete[](void* textures) noexcept { GiveKeptMemory(textures); }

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
  if (!bonesLent) delete[] bones;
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

// Deletes every frame reachable from first one by one, so no destructor
// recurses into another frame, and without allocating: a destructor may run
// while memory has run out. The frames still to go are one chain through
// their sibling links; a frame's children join its front before it goes,
// each sibling chain walked once to find its end.
void DeleteFrameTree(KvxFrame* first) {
  KvxFrame* pending = first;
  while (pending != nullptr) {
    KvxFrame* frame = pending;
    pending = frame->sibling;
    if (KvxFrame* children = frame->child) {
      KvxFrame* last = children;
      while (last->sibling != nullptr) last = last->sibling;
      last->sibling = pending;
      pending = children;
    }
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
  if (frameMatrices && !frameMatricesLent) {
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
