#pragma once
// The fixed-function program key of the OpenGL ES devices' draw preparation.
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/FixedFunctionGLSL.h"

// The key of the current fixed-function state; fogMode is the device's fog mode (-1 not set).
FixedFunctionStateGLES BuildFixedFunctionKey(const DeviceStateGLES& state, int fogMode);

// Entries of one device kind's caches: which 0 programs, 1 vertex shaders, 2 fragment shaders.
int GetFixedFunctionCacheSizes(int apiLevel, int which);
