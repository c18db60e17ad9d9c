#pragma once
// 4x4 matrix product kernels on column-major Matrix4x4f values. Stateless leaf routines.
//
// out = a * b applies b first, then a. Every kernel reads each input value before it writes
// the output at that value's place, so out may be a or b (and, in the array kernels, the a or
// the b array element for element); partially overlapping arrays are not supported.
// The vector forms (suffix NEON, the names callers use; SSE2 on this host) and the scalar
// forms (suffix VFP) give the same results. No alignment beyond 4 bytes is needed.
#include <cstdint>

class Matrix4x4f;

void MultiplyMatrices4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrices4x4VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);

// out[i] = a[i] * b[i] for i < count; count 0 touches nothing.
void MultiplyMatrixArray4x4NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count);
void MultiplyMatrixArray4x4VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int32_t count);

// out[i] = base * (a[i] * b[i]); builds skin matrices with out == a.
void MultiplyMatrixArrayWithBaseNEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                     Matrix4x4f* out, int32_t count);

void CopyMatrixNEON(const Matrix4x4f* src, Matrix4x4f* dst);
void TransposeMatrix4x4NEON(const Matrix4x4f* src, Matrix4x4f* dst);
