#pragma once
// Sprite records give their texture, rectangle, pivot offset, pixels per unit, extrusion, border
// and mesh type (the tight-mesh settings bit); the build makes the mesh, its texture rectangle
// and its UV transform with the engine's own sprite code, as the device receives them.

#include "Tools/contentbuilder/ContentBuilder.h"

// The content builder's processor of Sprite records.
ContentProcessor SpriteMeshProcessor();
