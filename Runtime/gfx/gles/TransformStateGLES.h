#pragma once
// The fixed-function transforms of the OpenGL ES devices. OpenGL ES has no matrix stack, so the
// matrices are only recorded here; draw preparation turns them into uniforms. The view and the
// projection themselves live in the device's built-in values ("velto_MatrixV",
// "glstate_matrix_projection").
#include <cstdint>

enum TransformDirtyBits
{
    kWorldMatrixChanged = 1 << 0,
    kViewMatrixChanged = 1 << 1,
};

struct TransformStateGLES
{
    TransformStateGLES();

    float worldMatrix[16];      // column-major, object to world of the next draw
    float projectionMatrix[16]; // the last projection set
    // View times world, recomputed when a dirty bit is set: the getter is const, the cache is not.
    mutable float worldViewMatrix[16];
    mutable uint32_t dirtyFlags; // TransformDirtyBits
    int32_t worldScaleKind;      // 0 no scale, 1 uniform, 2 non-uniform (SetWindingFromType)
};
