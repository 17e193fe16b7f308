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

  state.frameMatrixBlocks.clear();
  state.frameMatrixPointers.assign(samples, nullptr);
  state.frameMatrixBlocks.reserve(samples);
  for (int k = 0; k < samples; ++k) {
    state.frameMatrixBlocks.push_back(std::make_unique<D3DMATRIX[]>(bones));
    std::copy_n(MdlSampledMatrices(k), bones, state.frameMatrixBlocks.back().get());
    state.frameMatrixPointers[k] = state.frameMatrixBlocks.back().get();
  }

  KvxObject* object = CurrentObject();
  if (!object || !object->animationSet || !object->animationSet->firstAnimation) return false;
  KvxAnimation* animation = object->animationSet->firstAnimation;
  animation->frameMatrices = state.frameMatrixPointers.data();
  animation->frameCount = samples;
  animation->matricesPerFrame = bones;
  return true;
}
