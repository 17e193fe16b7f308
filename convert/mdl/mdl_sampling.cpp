#include "mdl_sampling.h"

#include <algorithm>

#include "mdl_format.h"
#include "mdl_layout_check.h"
#include "mdl_pose.h"

namespace {
// Sample k's frame position: k additions of a tenth, the same for every
// model, so the chain of additions is made once as far as any model reached.
float gSampleFrames[mdl::kMaxSamples];
int gSampleFramesMade = 0;

void MakeSampleFrames(int samples) {
  int k = gSampleFramesMade;
  if (k >= samples) return;
  float t = k > 0 ? gSampleFrames[k - 1] + 0.1f : 0.0f;
  for (; k < samples; ++k) {
    gSampleFrames[k] = t;
    t = t + 0.1f;
  }
  gSampleFramesMade = samples;
}
}  // namespace

int MdlStoredSampleCount(const MdlBytes& file) {
  int32_t sequences = file.ReadOr<int32_t>(mdl::kSequenceOffset, 0);
  int32_t frames = file.ReadOr<int32_t>(int64_t{sequences} + mdl::kSequenceFrameCount, 0);
  return static_cast<int>(std::min<int64_t>(MdlSampleCount(frames), mdl::kMaxSamples));
}

void SizeMdlSampleStore(const MdlBytes& file, MdlSampleStore* store) {
  const size_t needed = static_cast<size_t>(MdlStoredSampleCount(file)) * static_cast<size_t>(MdlPosedBoneCount(file));
  if (needed <= store->capacity) return;
  store->matrices.reset();
  store->capacity = 0;
  store->matrices.reset(static_cast<D3DMATRIX*>(TakeKeptMemory(needed * sizeof(D3DMATRIX))));
  store->capacity = needed;
}

int SampleMdlSequence(const MdlBytes& file, MdlSampleStore* store) {
  SizeMdlSampleStore(file, store);
  const int samples = MdlStoredSampleCount(file);
  const int bones = MdlPosedBoneCount(file);
  store->samples = samples;
  store->matricesPerSample = static_cast<size_t>(bones);
  BeginMdlSequencePoses();
  MakeSampleFrames(samples);
  // Without samples or bones the store may hold no block at all.
  if (samples > 0 && bones > 0) {
    PoseMdlSequenceSamples(file, gSampleFrames, samples, store->Sample(0), store->matricesPerSample, bones);
  }
  return samples;
}
