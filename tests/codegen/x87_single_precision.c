/* Preloaded into a test program: sets the x87 unit's precision to 24 bits
   before any code of the program runs, as a Direct3D 9 device created without
   D3DCREATE_FPU_PRESERVE does to the thread that creates it. */
__attribute__((constructor)) static void SetSinglePrecision(void) {
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control &= (unsigned short)~0x300u; /* precision control 00: 24 bits */
  __asm__ volatile("fldcw %0" : : "m"(control));
}
