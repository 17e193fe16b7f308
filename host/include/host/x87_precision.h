// While one lives, the x87 unit rounds to double precision (53 bits), the
// precision Windows starts every thread with, whatever a Direct3D 9 device
// created without D3DCREATE_FPU_PRESERVE left (24 bits); the control word
// comes back as it was, on every way out. For library code of others that
// computes on the x87 unit and whose results reach ours: Xerces-C reads the
// numbers of schema facets and values with the C runtime's strtod, which
// computes in long double on the x87 unit.
#pragma once

#include <cstdint>

class X87DoublePrecision {
 public:
#if defined(__i386__) || defined(__x86_64__)
  X87DoublePrecision() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    const uint16_t doublePrecision = static_cast<uint16_t>((saved_ & ~kPrecisionBits) | kDoublePrecision);
    __asm__ volatile("fldcw %0" : : "m"(doublePrecision));
  }
  ~X87DoublePrecision() { __asm__ volatile("fldcw %0" : : "m"(saved_)); }

 private:
  static constexpr uint16_t kPrecisionBits = 0x0300;
  static constexpr uint16_t kDoublePrecision = 0x0200;
  uint16_t saved_ = 0;
#endif
  X87DoublePrecision(const X87DoublePrecision&) = delete;
  X87DoublePrecision& operator=(const X87DoublePrecision&) = delete;
};
