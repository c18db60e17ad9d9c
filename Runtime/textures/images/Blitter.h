#pragma once
// A blitter is the plan for one row operation between two pixel formats: it picks a row converter
// once and precomputes the per-channel shifts and masks that the converter applies, so the
// per-pixel work has no branches on formats.
#include <cstdint>

#include "Runtime/textures/images/PixelFormat.h"

enum BlitterKind
{
    kBlitterScale = 1,
    kBlitterConvert = 2,
    kBlitterFilter = 4,
};

// One row job. Positions are unsigned 16.16 fixed point in source pixels.
struct BlitSpan
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* nextSource; // the row below, bilinear only
    int count;                 // destination pixels
    uint32_t startX;
    uint32_t stepX;
    uint32_t fractionY; // low 16 bits of the source y, bilinear only
};

struct Blitter;
typedef void (*BlitRowFunction)(const Blitter& blitter, const BlitSpan& span);

// A value v moved by the pair is ((v >> rightShift) << leftShift) & mask.
struct BlitterChannel
{
    uint32_t leftShift;
    uint32_t rightShift;
    uint32_t mask;
};

struct Blitter
{
    BlitterChannel channels[4]; // red, green, blue, alpha
    BlitterChannel luminance;
    uint32_t alphaFill; // OR-ed into every converted pixel
    PixelFormat destinationFormat;
    PixelFormat sourceFormat;
    uint32_t kind;
    BlitRowFunction rowFunction; // null when there is none for the request

    // Kinds in use: 1 nearest resample of one format, 2 convert, 3 convert with nearest
    // resampling, 5 bilinear resample of one format.
    void Setup(const PixelFormat& destination, const PixelFormat& source, uint32_t kind);
};
