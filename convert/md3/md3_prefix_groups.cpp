// Surfaces that share a name prefix: only the last of them stays placed by
// its tags.
#include <bitset>
#include <cstdint>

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

// The first two bytes as they stand: case counts.
uint32_t PrefixKey(const KvxFrame* frame) {
  return uint32_t{static_cast<unsigned char>(frame->name[0])} << 8 | static_cast<unsigned char>(frame->name[1]);
}
}  // namespace

bool ResetPrefixGroupMatrices() {
  std::vector<KvxFrame*>& frames = SurfaceFrameList();
  // One pass from the end: a frame whose prefix a later frame has is reset.
  std::bitset<1u << 16> seenLater;
  for (size_t i = frames.size(); i-- > 0;) {
    if (!HasPrefix(frames[i])) continue;
    const uint32_t key = PrefixKey(frames[i]);
    if (seenLater[key]) {
      ResetFrameMatrices(frames[i]);
    } else {
      seenLater[key] = true;
    }
  }
  return true;
}
