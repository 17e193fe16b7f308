#include <algorithm>
#include <memory>

#include <convert/converter_frame.h>

#include "mdl_pose.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"

bool SampleMdlAnimation() {
  MdlReaderState& state = MdlState();
  const MdlBytes file = MdlFile();
  const int samples = SampleMdlSequence(file);
  const int bones = std::min(MdlPosedBoneCount(file), mdl::kMaxMatricesPerSample);

  state.frameMatrixPointers.assign(samples, nullptr);
  const size_t perFrame = bones > 0 ? static_cast<size_t>(bones) : 0;
  state.frameMatrixStore.reset(new D3DMATRIX[std::max<size_t>(static_cast<size_t>(samples) * perFrame, 1)]);
  for (int k = 0; k < samples; ++k) {
    D3DMATRIX* frame = state.frameMatrixStore.get() + static_cast<size_t>(k) * perFrame;
    std::copy_n(MdlSampledMatrices(k), perFrame, frame);
    state.frameMatrixPointers[k] = frame;
  }

  KvxObject* object = CurrentObject();
  if (!object || !object->animationSet || !object->animationSet->firstAnimation) return false;
  KvxAnimation* animation = object->animationSet->firstAnimation;
  animation->frameMatrices = state.frameMatrixPointers.data();
  animation->frameCount = samples;
  animation->matricesPerFrame = bones;
  return true;
}
