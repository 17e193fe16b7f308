# Code generation of the 32-bit builds (the Windows DLLs and the 32-bit Linux
# build that stands in for running them): SSE2 arithmetic, so that float and
# double results are rounded to their type at every step and nothing depends
# on the x87 unit's precision control, which a Direct3D 9 device created
# without D3DCREATE_FPU_PRESERVE sets to 24 bits. Every x86 processor since
# the Pentium 4 and Athlon 64 has SSE2.
set(ORVEK_I686_CODEGEN_FLAGS -msse2 -mfpmath=sse)
