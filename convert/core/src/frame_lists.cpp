// Frame and mesh lists in tree order, and the user, transformed and combined
// frame matrices. Every walk keeps its own stack: the MDL reader chains
// hundreds of frames as children.
#include <convert/frame_lists.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <d3dx9.h>

namespace {

// Pre-order: a frame, its child's subtree, then its sibling chain.
template <typename Frame, typename Visit>
void WalkTree(Frame* root, Visit visit) {
  // The sibling is pushed before the child, so the child's subtree is popped and visited first.
  // For a root R with child C and sibling S the order is R, C's subtree, S. A null root visits
  // nothing, and a long chain costs vector space, not call depth.
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    visit(frame);
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->child) pending.push_back(frame->child);
  }
}

D3DXMATRIX AsX(const D3DMATRIX& m) { return D3DXMATRIX(m); }

// Bytewise equality: equal bits always give an equal product, which is all the cache below relies
// on.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The last product a x b: frames of a model often repeat their neighbour's
// matrices (an MDL model's chain of strips holds identities throughout), and
// the same two factors give the same bits.
class LastProduct {
 public:
  D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    // Multiplies only when either factor's bits differ from the last call's; the first call always
    // computes, since held_ starts false.
    if (!held_ || !SameBits(a, a_) || !SameBits(b, b_)) {
      a_ = a;
      b_ = b;
      D3DXMATRIX x = AsX(a), y = AsX(b), out;
      product_ = *D3DXMatrixMultiply(&out, &x, &y);
      held_ = true;
    }
    return product_;
  }

 private:
  bool held_ = false;
  D3DMATRIX a_, b_, product_;
};

}  // namespace

// Adds to *counter rather than setting it, so the caller starts it at 0. The root's sibling chain
// is counted along with its children.
bool CountFrames(const KvxFrame* frame, uint32_t* counter) {
  if (!frame || !counter) return false;
  WalkTree(frame, [&](const KvxFrame*) { ++*counter; });
  return true;
}

bool CountMeshes(const KvxFrame* frame, uint32_t* counter) {
  if (!frame || !counter) return false;
  WalkTree(frame, [&](const KvxFrame* f) {
    if (f->mesh) ++*counter;
  });
  return true;
}

bool FillFrameList(KvxFrame* frame, KvxFrame** list, uint32_t capacity, uint32_t* position) {
  if (!frame || !list || !position) return false;
  WalkTree(frame, [&](KvxFrame* f) {
    // Frames past capacity are still visited but are neither listed nor renumbered, and *position
    // stops at capacity.
    if (*position >= capacity) return;
    f->index = static_cast<int32_t>(*position);
    list[(*position)++] = f;
  });
  return true;
}

bool FillMeshList(KvxFrame* frame, KvxMesh** list, uint32_t capacity, uint32_t* position) {
  if (!frame || !list || !position) return false;
  WalkTree(frame, [&](KvxFrame* f) {
    if (f->mesh && *position < capacity) list[(*position)++] = f->mesh;
  });
  return true;
}

// Counts, allocates and fills the mesh list and then the frame list, both in the same tree order.
// The old lists are deleted first, so a second call rebuilds them. If new throws, that list is
// left null with a count of 0. noMeshes becomes 1 exactly when no frame has a mesh.
bool BuildFrameLists(KvxObject* object) {
  if (!object) return false;
  uint32_t meshes = 0;
  CountMeshes(object->rootFrame, &meshes);
  delete[] object->meshList;
  object->meshList = nullptr;
  object->meshCount = 0;
  if (meshes > 0) {
    object->meshList = new KvxMesh*[meshes];
    FillMeshList(object->rootFrame, object->meshList, meshes, &object->meshCount);
  }

  uint32_t frames = 0;
  CountFrames(object->rootFrame, &frames);
  delete[] object->frameList;
  object->frameList = nullptr;
  object->frameCount = 0;
  if (frames > 0) {
    object->frameList = new KvxFrame*[frames];
    FillFrameList(object->rootFrame, object->frameList, frames, &object->frameCount);
  }
  object->noMeshes = meshes == 0 ? 1 : 0;
  return true;
}

void BuildFrameUserMatrix(KvxFrame* frame) {
  if (!frame) return;
  const float k = 0.017453292f;
  D3DXMATRIX user, step;
  D3DXMatrixIdentity(&user);
  // Multiplied from the left in the order scale, rotation about x, then y, then z, then
  // translation, so with D3DX row vectors a point is scaled first and moved last.
  D3DXMatrixMultiply(&user, &user, D3DXMatrixScaling(&step, frame->scale.x, frame->scale.y, frame->scale.z));
  D3DXMatrixMultiply(&user, &user, D3DXMatrixRotationX(&step, frame->rotation.x * k));
  D3DXMatrixMultiply(&user, &user, D3DXMatrixRotationY(&step, frame->rotation.y * k));
  D3DXMatrixMultiply(&user, &user, D3DXMatrixRotationZ(&step, frame->rotation.z * k));
  D3DXMatrixMultiply(&user, &user,
                     D3DXMatrixTranslation(&step, frame->position.x, frame->position.y, frame->position.z));
  frame->userMatrix = user;
}

void ApplyFrameMatrices(KvxFrame* frame) {
  LastProduct last;
  // One LastProduct across the whole walk lets a run of frames with equal user and base matrices
  // share one multiplication.
  WalkTree(frame, [&](KvxFrame* f) { f->transformedMatrix = last.Multiply(f->userMatrix, f->baseMatrix); });
}

bool CombineFrameMatrices(KvxFrame* frame, const D3DMATRIX* parentCombined) {
  if (!frame || !parentCombined) return false;
  // Siblings carry their parent's pointer, and a child takes a pointer to this frame's
  // combinedMatrix, which is already set when the child is popped. For root R with child C:
  // R.combined = R.transformed x identity, and C.combined = C.transformed x R.combined.
  std::vector<std::pair<KvxFrame*, const D3DMATRIX*>> pending{{frame, parentCombined}};
  LastProduct last;
  while (!pending.empty()) {
    auto [f, parent] = pending.back();
    pending.pop_back();
    f->combinedMatrix = last.Multiply(f->transformedMatrix, *parent);
    if (f->sibling) pending.push_back({f->sibling, parent});
    if (f->child) pending.push_back({f->child, &f->combinedMatrix});
  }
  return true;
}

bool UpdateObjectMatrices(KvxObject* object) {
  if (!object || !object->rootFrame) return false;
  if (!BuildFrameLists(object)) return true;
  // A frame of the same scale, rotation and position as the one before has
  // its user matrix.
  const KvxFrame* previous = nullptr;
  // frameList is in tree order, so the frame before is the previous one visited, not necessarily a
  // parent or sibling.
  for (uint32_t i = 0; i < object->frameCount; ++i) {
    KvxFrame* frame = object->frameList[i];
    if (!frame) continue;
    if (previous && SameBits(frame->scale, previous->scale) && SameBits(frame->rotation, previous->rotation) &&
        SameBits(frame->position, previous->position)) {
      frame->userMatrix = previous->userMatrix;
    } else {
      BuildFrameUserMatrix(frame);
    }
    previous = frame;
  }
  // The steps must run in this order: user matrices feed the transformed ones, which feed the
  // combined ones starting from the identity at the root.
  ApplyFrameMatrices(object->rootFrame);
  D3DMATRIX identity = KvxIdentityMatrix();
  CombineFrameMatrices(object->rootFrame, &identity);
  return true;
}
