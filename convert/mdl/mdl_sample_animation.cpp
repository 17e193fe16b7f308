#include <algorithm>

#include <convert/converter_frame.h>

#include "mdl_pose.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"

bool SampleMdlAnimation() {
  MdlReaderState& state = MdlState();
  const MdlBytes file = MdlFile();
  const int samples = SampleMdlSequence(file);
  const int bones = std::min(MdlPosedBoneCount(file), mdl::kMaxMatricesPerSample);

  // The animation views the rows of the fixed sample store, which stay as
  // they are until the next conversion samples again.
  state.frameMatrixPointers.resize(static_cast<size_t>(samples));
  PointAtMdlSamples(samples, state.frameMatrixPointers.data());

  KvxObject* object = CurrentObject();
  if (!object || !object->animationSet || !object->animationSet->firstAnimation) return false;
  KvxAnimation* animation = object->animationSet->firstAnimation;
  animation->frameMatrices = state.frameMatrixPointers.data();
  animation->frameMatricesLent = true;
  animation->frameCount = samples;
  animation->matricesPerFrame = bones;
  return true;
}
