#pragma once
// Indexed triangle list to one triangle strip: adjacency from sorted edges, strips grown greedily
// from the least connected triangles with consistent winding, joined with repeated vertices.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

// Sorts 32-bit keys by byte passes; the order survives from one sort to the next, so sorting by
// several keys in turn (least significant first) sorts by all of them.
class RadixSortU32
{
public:
    RadixSortU32();
    ~RadixSortU32();
    RadixSortU32(const RadixSortU32&) = delete;
    RadixSortU32& operator=(const RadixSortU32&) = delete;

    // False when memory could not be had.
    bool Sort(const uint32_t* keys, uint32_t count, bool isSigned);
    // Key indices in ascending key order.
    const uint32_t* GetRanks() const { return m_Ranks; }
    // The distribution passes the last sort ran (0 for keys already in order).
    int GetLastPassCount() const { return m_LastPassCount; }

private:
    uint32_t m_Histograms[4 * 256];
    uint32_t m_Offsets[256];
    uint32_t* m_Ranks;
    uint32_t* m_Ranks2;
    uint32_t m_Capacity;
    int m_LastPassCount;
};

// 32-bit words in a chain of blocks (4096 bytes first, each next block twice the last); data
// never moves until it is flattened.
class ChunkedWordList
{
public:
    ChunkedWordList();
    ~ChunkedWordList();
    ChunkedWordList(const ChunkedWordList&) = delete;
    ChunkedWordList& operator=(const ChunkedWordList&) = delete;

    bool Append(uint32_t word);
    uint32_t Size() const { return m_Count; }
    // All words in one buffer the list owns; null when empty or out of memory.
    const uint32_t* Flatten();
    void Clear();

private:
    struct Block
    {
        Block* next;
        uint32_t capacity; // words
        uint32_t used;
        uint32_t words[1];
    };
    Block* m_First;
    Block* m_Last;
    uint32_t m_Count;
    uint32_t* m_Flat;
};

struct TriangleStripResult
{
    int stripCount = 0;
    const uint32_t* stripLengths = nullptr;
    const uint32_t* indices = nullptr;
};

class TriangleStripBuilder
{
public:
    TriangleStripBuilder();
    ~TriangleStripBuilder();
    TriangleStripBuilder(const TriangleStripBuilder&) = delete;
    TriangleStripBuilder& operator=(const TriangleStripBuilder&) = delete;

    // Three indices per triangle from the 16-bit list when given, else from the 32-bit one.
    bool Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);
    bool Build(TriangleStripResult& result);

private:
    struct Triangle
    {
        uint32_t v[3];
        uint32_t links[3]; // edge 0: v0-v1, 1: v0-v2, 2: v1-v2
    };
    void Release();
    uint32_t GrowBestStrip(uint32_t start, uint8_t* tags);
    uint32_t WalkStrip(uint32_t triangle, uint32_t a, uint32_t b, uint32_t* vertices, uint32_t* triangles,
                       uint8_t* tags, int parity) const;
    bool JoinStrips();

    Triangle* m_Triangles;
    uint32_t m_TriangleCount;
    uint8_t* m_Used;
    uint32_t m_StripCount;
    ChunkedWordList m_Lengths;
    ChunkedWordList m_Vertices;
    uint32_t m_JoinedLength;
    ChunkedWordList m_Joined;
    bool m_OutOfMemory;
};

// Empties the output; true with the strip when the indices make exactly one strip.
bool ConvertToTriangleStrip(const uint32_t* indices, int indexCount, DynamicArray<uint32_t>& output);
