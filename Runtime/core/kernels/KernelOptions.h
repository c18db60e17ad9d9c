#pragma once
// Brackets the scalar kernel sets. They stand for the device's scalar unit, so the compiler
// must not turn them into vector code: that keeps them an independent twin of the vector set
// and makes the benchmarks compare the two sets rather than two vector builds.
#if defined(__GNUC__) && !defined(__clang__)
#define VELTO_SCALAR_KERNELS_BEGIN _Pragma("GCC push_options") _Pragma("GCC optimize(\"no-tree-vectorize\")")
#define VELTO_SCALAR_KERNELS_END _Pragma("GCC pop_options")
#else
#define VELTO_SCALAR_KERNELS_BEGIN
#define VELTO_SCALAR_KERNELS_END
#endif
