#pragma once
// Drawing the casters of one shadow-map pass (a cube face, the spot map or one cascade): every
// part of every selected caster gets a 16-byte key, the keys are sorted so that draws sharing a
// material and a mesh come together, nearest to the light first, and the parts go through the
// batch renderer with the caster pass set again only when material, mesh or custom properties
// change.
#include <cstdint>

#include "Runtime/camera/shadows/ShadowCulling.h"

// 14 bits of z/w of the caster centre under lightWorldToClip: 0 behind the light, 16383 beyond
// the far plane.
uint32_t ShadowCasterDepthBits(const Matrix4x4f& lightWorldToClip, const Vector3f& center);

// Draws the parts of the casters whose mask has bit maskBit. The device's view and world
// matrices are the same on return.
void RenderShadowCasters(int maskBit, const ShadowCasters& casters, const ShadowCasterParts& parts,
                         const Matrix4x4f& lightWorldToClip);

// Sees every batch flush of the caster drawing with its draw count (tests); null: none.
typedef void (*ShadowCasterBatchFunction)(int drawCount);
void SetShadowCasterBatchFunction(ShadowCasterBatchFunction function);
