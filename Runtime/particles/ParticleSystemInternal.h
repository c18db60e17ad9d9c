#pragma once
// The seams the update code shares with the component file: the installed host and renderer hooks.
#include "Runtime/core/math/Vector3.h"

class ParticleSystem;
class IPhysics;
class IRaycast;

namespace particle_detail
{
// -1 without a renderer (or without hooks).
int RenderMode(ParticleSystem& system);
bool InRendererScene(ParticleSystem& system);
bool HasRendererBoundsHook();
void SetRendererBounds(ParticleSystem& system, const Vector3f& center, const Vector3f& extents);
double TimeSinceLevelLoad();
IPhysics* Physics();
IRaycast* Raycast();
} // namespace particle_detail
