#include "mdl_blend_run.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define MDL_FOUR_WIDE 1
// GCC's build asks the C library's record of the processor, made when the
// program started, rather than libgcc's check, which queries the processor
// again at every load of the library. That header is C only, which clang's
// C++ does not take.
#if !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define MDL_ASK_C_LIBRARY 1
#endif
#endif

namespace {

#if defined(MDL_FOUR_WIDE)

typedef double Four __attribute__((vector_size(32)));

// Four samples along an arc of less than a quarter turn: the two sines near
// zero, the divisions and the weighted sums of all four in one set of 256-bit
// operations, each lane the single blend's (no fused multiply-adds, as in
// the rest of the build). Returns how many were made, stopping at the first
// four that do not all lie near zero.
__attribute__((target("avx"))) int BlendFours(const MdlBlend& blend, const float* t, int count,
                                              MdlQuaternion* out) {
  constexpr double kQuarter = mdl_sine::kQuarterPi;
  int j = 0;
  for (; j + 3 < count; j += 4) {
    const Four at = {t[j], t[j + 1], t[j + 2], t[j + 3]};
    const Four x0 = (1.0 - at) * blend.omega;
    const Four x1 = at * blend.omega;
    bool near = true;
    for (int k = 0; k < 4; ++k) near = near && x0[k] >= 0 && x1[k] >= 0 && x0[k] < kQuarter && x1[k] < kQuarter;
    if (!near) break;
    const Four zero = {0.0, 0.0, 0.0, 0.0};
    Four s0, s1;
    mdl_sine::SineNearZeroOf(x0, zero, &s0);
    mdl_sine::SineNearZeroOf(x1, zero, &s1);
    const Four wp = s0 / blend.sinOmega;
    const Four wq = s1 / blend.sinOmega;
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
      const Four v = wp * static_cast<double>(blend.p[i]) + wq * static_cast<double>(blend.q[i]);
      for (int k = 0; k < 4; ++k) r[k][i] = static_cast<float>(v[k]);
    }
    for (int k = 0; k < 4; ++k) out[j + k] = MdlQuaternion{r[k][0], r[k][1], r[k][2], r[k][3]};
  }
  return j;
}

// The processor has 256-bit vectors and the system keeps their registers;
// asked at the first blend, so that loading the library costs nothing more.
bool FourWide() {
#if defined(MDL_ASK_C_LIBRARY)
  static const bool active = CPU_FEATURE_ACTIVE(AVX);
#else
  static const bool active = __builtin_cpu_supports("avx");
#endif
  return active;
}
#endif

}  // namespace

void BlendRun(const MdlBlend& blend, const float* t, int count, MdlQuaternion* out) {
  int j = 0;
#if defined(MDL_FOUR_WIDE)
  if (blend.kind == 0 && FourWide()) j = BlendFours(blend, t, count, out);
#endif
  for (; j + 1 < count; j += 2) BlendPairAt(blend, t[j], t[j + 1], &out[j], &out[j + 1]);
  for (; j < count; ++j) out[j] = BlendAt(blend, t[j]);
}

int MdlBlendRunWidth() {
#if defined(MDL_FOUR_WIDE)
  if (FourWide()) return 4;
#endif
#if defined(__SSE2__)
  return 2;
#else
  return 1;
#endif
}
