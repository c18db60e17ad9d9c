#include "Runtime/core/math/ColorSpace.h"

#include <atomic>
#include <math.h>

namespace
{
// Read from any thread that converts colours, written when the player settings load or unload.
std::atomic<ColorSpaceForDeviceFunc> s_ColorSpaceForDevice{nullptr};

// Single-precision C library power throughout.
// The nearest float to 0.41666, deliberately not 1 / 2.4: stored colours were encoded with it.
const float kEncodeExponent = 0.41666F;
const float kDecodeExponent = 2.4F;
} // namespace

void SetColorSpaceForDeviceProvider(ColorSpaceForDeviceFunc provider)
{
    s_ColorSpaceForDevice.store(provider, std::memory_order_release);
}

int GetActiveColorSpace()
{
    ColorSpaceForDeviceFunc provider = s_ColorSpaceForDevice.load(std::memory_order_acquire);
    if (provider == nullptr)
        return kUninitializedColorSpace;
    return provider();
}

float GammaToLinearSpace(float value)
{
    // Negative values take the linear segment too.
    if (value <= 0.04045F)
        return value / 12.92F;
    if (value < 1.0F)
        return powf((value + 0.055F) / 1.055F, kDecodeExponent);
    return powf(value, kDecodeExponent);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0F)
        return 0.0F;
    if (value <= 0.0031308F)
        return 12.92F * value;
    if (value <= 1.0F)
        return 1.055F * powf(value, kEncodeExponent) - 0.055F;
    return powf(value, kEncodeExponent);
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                      color.a);
}

ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color)
{
    return ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b),
                      color.a);
}
