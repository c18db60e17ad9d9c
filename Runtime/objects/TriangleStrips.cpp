/*
 * Converts triangle strips to triangle lists for 16-bit and 32-bit indices, and lists back to
 * strips through installable hooks. The strip functions are thin wrappers over templates that
 * count, write or append triangles; counting and writing share one degeneracy test, which keeps
 * the size a caller reserves equal to the size written. The other direction uses the hook set held
 * in s_Stripifier, so SetTriangleStripifierHooks has to run before StripifyTriangleList can
 * succeed.
 */
#include "Runtime/objects/TriangleStrips.h"

#include <utility>

#include "Runtime/core/log/Log.h"

namespace
{
TriangleStripifierHooks s_Stripifier = {nullptr, nullptr, nullptr};

template <class Index> inline bool IsDegenerate(const Index* triangle)
{
    return triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[0] == triangle[2];
}

template <class Index> int CountTriangles(const Index* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
    {
        if (!IsDegenerate(strip + i))
            ++triangles;
    }
    return triangles;
}

// Parity is the position in the strip, also after skipped joints.
template <class Source, class Target> Target* ConvertStrip(const Source* strip, int count, Target* out)
{
    for (int i = 0; i + 2 < count; ++i)
    {
        const Source* triangle = strip + i;
        if (IsDegenerate(triangle))
            continue;
        // The strip 0 1 2 3 gives (0, 1, 2) for i = 0 and (2, 1, 3) for i = 1.
        if ((i & 1) == 0)
        {
            *out++ = Target(triangle[0]);
            *out++ = Target(triangle[1]);
        }
        else
        {
            *out++ = Target(triangle[1]);
            *out++ = Target(triangle[0]);
        }
        *out++ = Target(triangle[2]);
    }
    return out;
}

template <class Source> void AppendStrip(const Source* strip, int count, StripIndexVector& triangles)
{
    const int triangleCount = CountTriangles(strip, count);
    if (triangleCount == 0)
        return;
    const uint32_t oldSize = triangles.Size();
    // oldSize is read first because the resize changes Size(); Data() is read afterwards because
    // growing may move the storage.
    if (!triangles.ResizeFill(oldSize + uint32_t(triangleCount) * 3, 0u, true))
        return;
    ConvertStrip(strip, count, triangles.Data() + oldSize);
}
} // namespace

int CountNonDegenerateStripTriangles(const uint16_t* strip, int count)
{
    return CountTriangles(strip, count);
}

int CountNonDegenerateStripTriangles32(const uint32_t* strip, int count)
{
    return CountTriangles(strip, count);
}

void StripToTriangleList16(const uint16_t* strip, int count, uint16_t* triangles)
{
    ConvertStrip(strip, count, triangles);
}

void StripToTriangleList16To32(const uint16_t* strip, int count, uint32_t* triangles)
{
    ConvertStrip(strip, count, triangles);
}

void StripToTriangleList32(const uint32_t* strip, int count, uint32_t* triangles)
{
    ConvertStrip(strip, count, triangles);
}

void AppendStripAsTriangles16(const uint16_t* strip, int count, StripIndexVector& triangles)
{
    AppendStrip(strip, count, triangles);
}

void AppendStripAsTriangles32(const uint32_t* strip, int count, StripIndexVector& triangles)
{
    AppendStrip(strip, count, triangles);
}

bool StripifyTriangleList(const uint32_t* triangles, int indexCount, StripIndexVector& strip)
{
    strip.Clear();
    if (indexCount <= 0 || triangles == nullptr)
        return false;
    if (s_Stripifier.start == nullptr)
    {
        VELTO_LOG_ERROR("StripifyTriangleList: no triangle stripifier is installed");
        return false;
    }

    void* state = nullptr;
    int stripCount = 0;
    const int* lengths = nullptr;
    const uint32_t* indices = nullptr;
    // If start fails, compute is skipped, but control still reaches the release below.
    const bool made = s_Stripifier.start(&state, indexCount / 3, triangles) &&
                      s_Stripifier.compute(state, &stripCount, &lengths, &indices);
    bool result = false;
    if (made && stripCount == 1 && lengths != nullptr && lengths[0] >= 0 &&
        (lengths[0] == 0 || indices != nullptr))
    {
        const uint32_t length = uint32_t(lengths[0]);
        if (strip.Capacity() != length)
        {
            // Exactly the strip's length: the old storage is dropped, not grown.
            StripIndexVector exact(strip.Label());
            if (exact.Reserve(length))
                strip = std::move(exact);
        }
        // When the exact reservation failed, the capacity still differs, so this yields false and
        // the caller gets an empty vector.
        result = strip.Capacity() == length && strip.Assign(indices, indices + length);
        if (!result)
            strip.Clear();
    }
    // Released only after the copy, because lengths and indices were handed out by this state.
    s_Stripifier.release(state);
    return result;
}

void SetTriangleStripifierHooks(const TriangleStripifierHooks* hooks)
{
    // All three hooks or none: StripifyTriangleList tests only start and then calls the other two
    // unchecked.
    if (hooks != nullptr && hooks->start != nullptr && hooks->compute != nullptr && hooks->release != nullptr)
        s_Stripifier = *hooks;
    else
        s_Stripifier = {nullptr, nullptr, nullptr};
}
