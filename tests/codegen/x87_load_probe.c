/* Exits 0 when the x87 unit, with its precision set to 24 bits, loads a
   double exactly, as the processor does; 1 when the load is rounded to the
   precision set, as qemu 7.2's emulation does. scripts/test32.sh runs the
   32-bit suite at 24-bit precision only where the answer is 0: under the
   emulator every double a function returns would come back rounded. */
#include <stdio.h>

int main(void) {
  volatile double in = 1.0 + 0x1p-40; /* 41 significant bits */
  volatile double out = 0;
  unsigned short saved, single;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  single = (unsigned short)(saved & ~0x300u);
  __asm__ volatile("fldcw %0" : : "m"(single));
  __asm__ volatile("fldl %1\n\tfstpl %0" : "=m"(out) : "m"(in));
  __asm__ volatile("fldcw %0" : : "m"(saved));
  if (out == in) return 0;
  printf("x87 load at 24-bit precision: %a came back as %a\n", in, out);
  return 1;
}
