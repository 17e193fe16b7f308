#include "mdl_sampling.h"

#include <algorithm>
#include <memory>

#include "mdl_layout_check.h"
#include "mdl_pose.h"

namespace {
// Fixed, so that sampling itself allocates nothing. The samples lie packed,
// one after the other with as many matrices as the sequence has bones: the
// block writer then reads them in order instead of one page per sample.
D3DMATRIX gSampleStore[mdl::kMaxSamples * mdl::kMaxMatricesPerSample];
size_t gSampleStride = 0;  // matrices per sample of the last sampling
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

int SampleCount(const MdlBytes& file) {
  int32_t sequences = file.ReadOr<int32_t>(mdl::kSequenceOffset, 0);
  int32_t frames = file.ReadOr<int32_t>(int64_t{sequences} + mdl::kSequenceFrameCount, 0);
  return static_cast<int>(std::min<int64_t>(MdlSampleCount(frames), mdl::kMaxSamples));
}
}  // namespace

float MdlSampleTime(int sample) {
  float t = 0.0f;
  for (int k = 0; k < sample; ++k) t = t + 0.1f;
  return t;
}

D3DMATRIX* MdlSampledMatrices(int sample) { return gSampleStore + static_cast<size_t>(sample) * gSampleStride; }

void PointAtMdlSamples(int samples, D3DMATRIX** rows) {
  D3DMATRIX* row = gSampleStore;
  for (int k = 0; k < samples; ++k, row += gSampleStride) rows[k] = row;
}

int SampleMdlSequence(const MdlBytes& file) {
  const int samples = SampleCount(file);
  const int bones = std::min(MdlPosedBoneCount(file), mdl::kMaxMatricesPerSample);
  gSampleStride = bones > 0 ? static_cast<size_t>(bones) : 0;
  BeginMdlSequencePoses();
  MakeSampleFrames(samples);
  PoseMdlSequenceSamples(file, gSampleFrames, samples, MdlSampledMatrices(0), gSampleStride, bones);
  return samples;
}
