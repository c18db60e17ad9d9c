#pragma once
// The vertex-layout records the device reads (channel and stream descriptions, formats).
#include <cstdint>

#include "Runtime/gfx/VertexChannelBindings.h"

enum
{
    kMaxVertexStreams = 4,
};

enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension; // 0: the channel is absent

    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;
    uint8_t frequency;
    uint8_t dividerOp;
    uint8_t stride;
    uint8_t align;
};
