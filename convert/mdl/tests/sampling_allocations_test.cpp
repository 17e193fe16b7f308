// Sampling and posing work in fixed arrays: they allocate nothing. Its own
// program, since it counts every operator new of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "fixture_models.h"
#include "mdl_pose.h"
#include "mdl_sampling.h"

namespace {
size_t gAllocations = 0;
}  // namespace

// The replacement pairs malloc with free itself; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(MdlSamplingAllocations, SamplingAModelAllocatesNothing) {
  mdl_test::Model model = mdl_test::GoodModel();
  model.frameCount = 201;  // the whole store: 2000 samples
  model.bones.resize(128);
  const std::vector<uint8_t> bytes = model.Build();
  const MdlBytes file{bytes.data(), bytes.size()};

  const size_t before = gAllocations;
  const int samples = SampleMdlSequence(file);
  PoseBonesAtFrame(0.0f);
  PoseMdlBones(file, 1.5f);
  const size_t after = gAllocations;
  EXPECT_EQ(2000, samples);
  EXPECT_EQ(before, after);
  EXPECT_GT(gAllocations, 0u) << "the counter sees the fixture's own allocations";
}

}  // namespace
