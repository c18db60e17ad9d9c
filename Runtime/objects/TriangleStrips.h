#pragma once
// Conversion between triangle strips and triangle lists. Triangle i of a strip is
// (s[i], s[i+1], s[i+2]); triangles with a repeated index are the joints between strips and are
// never emitted, and odd triangles swap their first two indices to keep the winding.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

// Index vectors live on the temporary label.
typedef DynamicArray<uint32_t> StripIndexVector;

// 0 when count < 3.
int CountNonDegenerateStripTriangles(const uint16_t* strip, int count);
int CountNonDegenerateStripTriangles32(const uint32_t* strip, int count);

// The caller sizes the output from the matching count: 3 indices per triangle.
void StripToTriangleList16(const uint16_t* strip, int count, uint16_t* triangles);
void StripToTriangleList16To32(const uint16_t* strip, int count, uint32_t* triangles);
void StripToTriangleList32(const uint32_t* strip, int count, uint32_t* triangles);

// Grow the vector by the triangles of the strip.
void AppendStripAsTriangles16(const uint16_t* strip, int count, StripIndexVector& triangles);
void AppendStripAsTriangles32(const uint32_t* strip, int count, StripIndexVector& triangles);

// One strip for a triangle list, from the mesh code's stripifier; false (and an empty vector)
// when the list is empty or does not make exactly one strip.
bool StripifyTriangleList(const uint32_t* triangles, int indexCount, StripIndexVector& strip);

// The stripifier belongs to the mesh code, which installs it at start-up so that this library
// needs no mesh headers. Release is called after every start, also after a failure.
struct TriangleStripifierHooks
{
    bool (*start)(void** state, int triangleCount, const uint32_t* indices);
    bool (*compute)(void* state, int* stripCount, const int** stripLengths, const uint32_t** stripIndices);
    void (*release)(void* state);
};
// Null removes the stripifier. The structure is copied.
void SetTriangleStripifierHooks(const TriangleStripifierHooks* hooks);
