// Surfaces that share a name prefix: only the last of them stays placed by
// its tags.
#include <cstring>

#include <convert/kvx_records.h>

#include "md3_player_model.h"

namespace {
void ResetFrameMatrices(KvxFrame* frame) {
  frame->baseMatrix = KvxIdentityMatrix();
  if (frame->mesh == nullptr || frame->mesh->vertexFrames == nullptr) return;
  for (uint32_t j = 0; j < frame->mesh->vertexFrameCount; ++j) {
    frame->mesh->vertexFrames[j].baseMatrix = KvxIdentityMatrix();
  }
}

bool HasPrefix(const KvxFrame* frame) { return frame->name[0] != '\0' && frame->name[1] != '\0'; }
}  // namespace

bool ResetPrefixGroupMatrices() {
  std::vector<KvxFrame*>& frames = SurfaceFrameList();
  const size_t n = frames.size();
  if (n < 2) return true;
  for (size_t a = n - 1; a >= 1; --a) {
    if (!HasPrefix(frames[a])) continue;
    for (size_t b = a; b-- > 0;) {
      // Bytes compared exactly: case counts.
      if (HasPrefix(frames[b]) && std::memcmp(frames[b]->name, frames[a]->name, 2) == 0) {
        ResetFrameMatrices(frames[b]);
      }
    }
  }
  return true;
}
