// Which vector code this build has, chosen when it is compiled: on x86-64
// the SSE2 and AVX2 filter kernels and the SSE2 run scans (AVX2 taken at
// run time where the processor has it); elsewhere, or when the build sets
// MORVEL_PORTABLE_SIMD, the portable ones, which build for any processor.
#pragma once

#if defined(__x86_64__) && !defined(MORVEL_PORTABLE_SIMD)
#define MORVEL_X86_SIMD 1
#else
#define MORVEL_X86_SIMD 0
#endif
