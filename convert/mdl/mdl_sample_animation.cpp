#include <convert/converter_frame.h>

#include "mdl_pose.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"

bool SampleMdlAnimation() {
  MdlReaderState& state = MdlState();
  const MdlBytes file = MdlFile();
  const int samples = SampleMdlSequence(file, &state.samples);

  // The animation views the samples of the reader state's store, which stay
  // as they are until the conversion is freed.
  state.frameMatrixPointers.resize(static_cast<size_t>(samples));
  for (int k = 0; k < samples; ++k) state.frameMatrixPointers[static_cast<size_t>(k)] = state.samples.Sample(k);

  KvxObject* object = CurrentObject();
  if (!object || !object->animationSet || !object->animationSet->firstAnimation) return false;
  KvxAnimation* animation = object->animationSet->firstAnimation;
  animation->frameMatrices = state.frameMatrixPointers.data();
  animation->frameMatricesLent = true;
  animation->frameCount = samples;
  animation->matricesPerFrame = static_cast<int32_t>(state.samples.matricesPerSample);
  return true;
}
