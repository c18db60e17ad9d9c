#pragma once
// Whole-image operations on uncompressed pixels: converting and rescaling blits, blits at an
// offset, clears and vertical flips. They work on views of memory owned by someone else, run on
// the caller's thread and allocate nothing.
#include <cstdint>

#include "Runtime/core/math/Rect.h"
#include "Runtime/textures/images/PixelFormat.h"

// A view of pixel memory; it owns nothing.
struct PixelSurface
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // bytes from one row to the next; rows may carry padding
    PixelFormat format;
    uint8_t* pixels = nullptr; // first byte of row 0

    void Init(int inWidth, int inHeight, int inPitch, const PixelFormat& inFormat, uint8_t* inPixels)
    {
        width = inWidth;
        height = inHeight;
        pitch = inPitch;
        format = inFormat;
        pixels = inPixels;
    }
};

enum BlitScaleMode
{
    kBlitScaleNone = 0,
    kBlitScalePoint = 1,
    kBlitScaleBilinear = 2,
};

enum ClearFlags
{
    kClearColor = 1, // red, green and blue, or the luminance of a luminance format
    kClearAlpha = 2,
};

// Copies the source into the destination, converting and, when the sizes differ and the mode asks
// for it, rescaling. Without rescaling the overlapping top-left region is copied.
void BlitPixelSurface(const PixelSurface& destination, const PixelSurface& source, int scaleMode);
// The source with its first pixel at (x, y) of the destination, clipped, not rescaled.
void BlitPixelSurfaceAt(const PixelSurface& destination, int x, int y, const PixelSurface& source);
// The colour is 0xAARRGGBB (a BGRA32 pixel); flags pick the channels that are replaced.
void ClearPixelSurface(const PixelSurface& surface, uint32_t color, int flags);
void FlipPixelSurfaceVertically(const PixelSurface& surface);
