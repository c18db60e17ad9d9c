#pragma once
#include "Runtime/core/math/Color.h"

// The colour space colours are used in. Only kLinearColorSpace triggers conversion;
// kUninitializedColorSpace (no player settings yet) is treated like gamma by callers.
enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// The player settings answer the colour space honoured on this device (their desired one when the
// graphics device samples sRGB, else gamma). They install this while they are loaded and clear it
// (null) when they go away; until then the active colour space is kUninitializedColorSpace.
typedef int (*ColorSpaceForDeviceFunc)();
void SetColorSpaceForDeviceProvider(ColorSpaceForDeviceFunc provider);

// Not cached: asks the current settings every call.
int GetActiveColorSpace();

// One channel between sRGB and linear. Values above 1 are converted with the bare power, never clamped.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// r, g and b are converted; alpha is never touched.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color);
ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color);
