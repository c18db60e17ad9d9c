#pragma once
// The projection matrix as the device's clip space wants it (GL.GetGPUProjectionMatrix): unchanged
// on the OpenGL ES devices; elsewhere y flipped for texture targets and z moved to 0..w.
#include "Runtime/core/math/Matrix4x4.h"

class GfxDevice;

Matrix4x4f GPUProjectionMatrix(const GfxDevice& device, const Matrix4x4f& projection, bool renderIntoTexture);
