/*
 * Converts a triangle list by linking triangles across shared edges, walking those links into
 * strips and gluing the strips together. Init must succeed before Build, because Build reads the
 * links that Init made. The radix sorter serves both: it brings equal edges together in Init and
 * ranks triangles by neighbour count in Build. Strips collect in chunked lists, and the result
 * points into memory the builder owns, so it dies with the builder or with its next Init.
 * ConvertToTriangleStrip copies the result out, while the hook functions at the end hand the
 * builder around as an opaque state pointer.
 */
#include "Runtime/meshes/TriangleStripifier.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/objects/TriangleStrips.h"

namespace
{
// A link packs the neighbour's index in the low 30 bits and the neighbour's edge number in the top
// two. Edge numbers stop at 2, so a real link can never have all bits set like this value.
const uint32_t kNoLink = 0xFFFFFFFFu;
// Also the largest triangle count Init accepts, as a bigger index would run into the edge bits.
const uint32_t kLinkIndexMask = 0x3FFFFFFFu;
const uint32_t kNoEdge = 255;
} // namespace

// ---------------------------------------------------------------------------------------------
// RadixSortU32

RadixSortU32::RadixSortU32() : m_Ranks(nullptr), m_Ranks2(nullptr), m_Capacity(0), m_LastPassCount(0) {}

RadixSortU32::~RadixSortU32()
{
    std::free(m_Ranks);
    std::free(m_Ranks2);
}

// Least significant byte first: each pass moves the ranks, not the keys, into the second buffer
// and swaps the two. The kept order is reused when the count is the same as last time, which is
// what makes sorting by several keys work. A pointer from GetRanks should be fetched again after
// each sort.
bool RadixSortU32::Sort(const uint32_t* keys, uint32_t count, bool isSigned)
{
    m_LastPassCount = 0;
    // A sort of a different number of keys starts from the identity: the kept order would name
    // keys that are not there.
    if (m_Capacity != count || m_Ranks == nullptr)
    {
        std::free(m_Ranks);
        std::free(m_Ranks2);
        // At least one element is requested, because malloc may return null for zero bytes and
        // that would look like a failure.
        m_Ranks = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<uint32_t>(count, 1)));
        m_Ranks2 = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<uint32_t>(count, 1)));
        if (m_Ranks == nullptr || m_Ranks2 == nullptr)
        {
            std::free(m_Ranks);
            std::free(m_Ranks2);
            // Null pointers and a zero capacity let the destructor run and make the next sort
            // allocate afresh.
            m_Ranks = m_Ranks2 = nullptr;
            m_Capacity = 0;
            return false;
        }
        m_Capacity = count;
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
    }
    std::memset(m_Histograms, 0, sizeof(m_Histograms));
    bool sorted = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Keys are read in the kept order, so one loop both counts all four bytes and finds out
        // whether that order is already right.
        const uint32_t key = keys[m_Ranks[i]];
        for (int j = 0; j < 4; ++j)
            ++m_Histograms[j * 256 + ((key >> (8 * j)) & 0xFF)];
        if (i != 0 && sorted)
        {
            const uint32_t previous = keys[m_Ranks[i - 1]];
            sorted = isSigned ? int32_t(previous) <= int32_t(key) : previous <= key;
        }
    }
    if (sorted)
        return true;
    // Keys with the sign bit set have a top byte of 128 to 255; their number is where the
    // non-negative keys start.
    uint32_t negatives = 0;
    if (isSigned)
        for (int b = 128; b < 256; ++b)
            negatives += m_Histograms[3 * 256 + b];
    for (int j = 0; j < 4; ++j)
    {
        const uint32_t* histogram = m_Histograms + j * 256;
        int first = 0;
        while (first < 255 && histogram[first] == 0)
            ++first;
        // When one bucket holds all keys, this byte cannot change the order and the pass is
        // skipped.
        if (histogram[first] == count)
            continue;
        if (isSigned && j == 3)
        {
            // Negative keys go first in the signed top byte. For the keys 5 and -1 the top bytes
            // are 0 and 255: m_Offsets[0] is 1 and m_Offsets[255] is 0, so -1 lands before 5.
            m_Offsets[128] = 0;
            for (int b = 129; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            m_Offsets[0] = negatives;
            for (int b = 1; b < 128; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }
        else
        {
            m_Offsets[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = m_Ranks[i];
            // Advancing the offset after each write keeps keys with equal bytes in their previous
            // order. Later passes and later sorts both depend on this.
            m_Ranks2[m_Offsets[(keys[index] >> (8 * j)) & 0xFF]++] = index;
        }
        std::swap(m_Ranks, m_Ranks2);
        ++m_LastPassCount;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ChunkedWordList

ChunkedWordList::ChunkedWordList() : m_First(nullptr), m_Last(nullptr), m_Count(0), m_Flat(nullptr) {}

ChunkedWordList::~ChunkedWordList()
{
    Clear();
}

// Frees the flattened copy too, so pointers returned by Flatten end here.
void ChunkedWordList::Clear()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        std::free(block);
        block = next;
    }
    m_First = m_Last = nullptr;
    m_Count = 0;
    std::free(m_Flat);
    m_Flat = nullptr;
}

bool ChunkedWordList::Append(uint32_t word)
{
    if (m_Last == nullptr || m_Last->used == m_Last->capacity)
    {
        // The capacity counts words, so times 8 is twice the block's size in bytes: 1024 words
        // lead to 8192 bytes, or 2048 words. Growth stops at 1 GB a block.
        const uint32_t bytes =
            m_Last == nullptr ? 4096u : std::min<uint32_t>(m_Last->capacity * 8u, 1u << 30);
        const uint32_t capacity = bytes / 4;
        // Block already contains one word, hence the minus one.
        Block* block = static_cast<Block*>(std::malloc(sizeof(Block) + sizeof(uint32_t) * (capacity - 1)));
        if (block == nullptr)
            return false;
        block->next = nullptr;
        block->capacity = capacity;
        block->used = 0;
        if (m_Last != nullptr)
            m_Last->next = block;
        else
            m_First = block;
        m_Last = block;
    }
    m_Last->words[m_Last->used++] = word;
    ++m_Count;
    return true;
}

// Each call frees the buffer of the previous call and builds a new one; words appended afterwards
// are not in it. An empty list also gives null, so a caller that must tell this from a failed
// allocation has to look at the size.
const uint32_t* ChunkedWordList::Flatten()
{
    std::free(m_Flat);
    m_Flat = nullptr;
    if (m_Count == 0)
        return nullptr;
    m_Flat = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * m_Count));
    if (m_Flat == nullptr)
        return nullptr;
    uint32_t* out = m_Flat;
    for (const Block* block = m_First; block != nullptr; block = block->next)
    {
        std::memcpy(out, block->words, sizeof(uint32_t) * block->used);
        out += block->used;
    }
    return m_Flat;
}

// ---------------------------------------------------------------------------------------------
// TriangleStripBuilder

TriangleStripBuilder::TriangleStripBuilder()
    : m_Triangles(nullptr), m_TriangleCount(0), m_Used(nullptr), m_StripCount(0), m_JoinedLength(0),
      m_OutOfMemory(false)
{
}

TriangleStripBuilder::~TriangleStripBuilder()
{
    Release();
}

// Brings the builder back to its constructed state, so Init can be called again on the same
// object. It invalidates the indices of an earlier result.
void TriangleStripBuilder::Release()
{
    std::free(m_Triangles);
    std::free(m_Used);
    m_Triangles = nullptr;
    m_Used = nullptr;
    m_TriangleCount = 0;
    m_StripCount = 0;
    m_JoinedLength = 0;
    m_OutOfMemory = false;
    m_Lengths.Clear();
    m_Vertices.Clear();
    m_Joined.Clear();
}

namespace
{
// The edge number of (a, b) in the triangle, either direction; 255 when it has no such edge.
uint32_t FindEdge(const uint32_t v[3], uint32_t a, uint32_t b)
{
    if ((v[0] == a && v[1] == b) || (v[0] == b && v[1] == a))
        return 0;
    if ((v[0] == a && v[2] == b) || (v[0] == b && v[2] == a))
        return 1;
    if ((v[1] == a && v[2] == b) || (v[1] == b && v[2] == a))
        return 2;
    return kNoEdge;
}

// The edge must be 0, 1 or 2; the caller tests for kNoEdge first.
uint32_t OppositeVertex(const uint32_t v[3], uint32_t edge)
{
    return edge == 0 ? v[2] : (edge == 1 ? v[1] : v[0]);
}

// Unlike FindEdge this respects direction, following the winding v0 to v1 to v2 and back to v0.
bool HasDirectedEdge(const uint32_t v[3], uint32_t from, uint32_t to)
{
    return (v[0] == from && v[1] == to) || (v[1] == from && v[2] == to) || (v[2] == from && v[0] == to);
}
} // namespace

// Copies the indices and links each pair of triangles that share an edge. Build may follow only
// when this returned true.
bool TriangleStripBuilder::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
    Release();
    if (triangleCount == 0 || triangleCount > kLinkIndexMask ||
        (indices16 == nullptr && indices32 == nullptr))
        return false;
    m_Triangles = static_cast<Triangle*>(std::malloc(sizeof(Triangle) * triangleCount));
    if (m_Triangles == nullptr)
        return false;
    m_TriangleCount = triangleCount;

    // Fits in 32 bits because the count was limited to 30 bits above.
    const uint32_t edgeCount = triangleCount * 3;
    std::vector<uint32_t> smaller, larger, owner;
    try
    {
        smaller.resize(edgeCount);
        larger.resize(edgeCount);
        owner.resize(edgeCount);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        Triangle& triangle = m_Triangles[t];
        for (int k = 0; k < 3; ++k)
        {
            triangle.v[k] = indices16 != nullptr ? uint32_t(indices16[t * 3 + k]) : indices32[t * 3 + k];
            triangle.links[k] = kNoLink;
        }
        // The pairs are in the order of the link slots. Storing the smaller vertex first makes 4-7
        // and 7-4 the same edge, since neighbours usually run along it in opposite directions.
        const uint32_t pairs[3][2] = {
            {triangle.v[0], triangle.v[1]}, {triangle.v[0], triangle.v[2]}, {triangle.v[1], triangle.v[2]}};
        for (int e = 0; e < 3; ++e)
        {
            smaller[t * 3 + e] = std::min(pairs[e][0], pairs[e][1]);
            larger[t * 3 + e] = std::max(pairs[e][0], pairs[e][1]);
            owner[t * 3 + e] = t;
        }
    }
    RadixSortU32 sorter;
    // The last key sorted weighs most: edges end up ordered by larger vertex, then smaller vertex,
    // then owner. Equal edges are therefore adjacent, which the run search below needs.
    if (!sorter.Sort(owner.data(), edgeCount, true) || !sorter.Sort(smaller.data(), edgeCount, true) ||
        !sorter.Sort(larger.data(), edgeCount, true))
        return false;
    const uint32_t* order = sorter.GetRanks();
    for (uint32_t i = 0; i < edgeCount;)
    {
        uint32_t run = 1;
        while (i + run < edgeCount && smaller[order[i + run]] == smaller[order[i]] &&
               larger[order[i + run]] == larger[order[i]])
            ++run;
        if (run >= 3)
            return false; // an edge of three or more triangles
        // A run of one is a border edge and keeps kNoLink.
        if (run == 2)
        {
            const uint32_t a = owner[order[i]];
            const uint32_t b = owner[order[i + 1]];
            const uint32_t edgeA = FindEdge(m_Triangles[a].v, smaller[order[i]], larger[order[i]]);
            const uint32_t edgeB = FindEdge(m_Triangles[b].v, smaller[order[i]], larger[order[i]]);
            if (edgeA == kNoEdge || edgeB == kNoEdge)
                return false;
            // Each side stores the other. Neighbour 5 reached through its edge 2 becomes 5 | (2 <<
            // 30), which is 0x80000005.
            m_Triangles[a].links[edgeA] = b | (edgeB << 30);
            m_Triangles[b].links[edgeB] = a | (edgeA << 30);
        }
        i += run;
    }
    return true;
}

// Walks from triangle to triangle, entering through edge a-b and leaving through the edge between
// b and the new vertex. Returns the number of vertices written, two more than the number of
// triangles. The first triangle must contain a-b. Visited triangles are marked in tags, which
// belongs to the caller.
uint32_t TriangleStripBuilder::WalkStrip(uint32_t triangle, uint32_t a, uint32_t b, uint32_t* vertices,
                                         uint32_t* triangles, uint8_t* tags, int parity) const
{
    vertices[0] = a;
    vertices[1] = b;
    uint32_t count = 2;
    uint32_t triangleCount = 0;
    for (;;)
    {
        const Triangle& current = m_Triangles[triangle];
        const uint32_t edge = FindEdge(current.v, a, b);
        if (edge == kNoEdge)
            break;
        const uint32_t c = OppositeVertex(current.v, edge);
        vertices[count++] = c;
        triangles[triangleCount++] = triangle;
        tags[triangle] = 1;
        const uint32_t nextEdge = FindEdge(current.v, b, c);
        if (nextEdge == kNoEdge)
            break;
        const uint32_t link = current.links[nextEdge];
        parity ^= 1;
        if (link == kNoLink)
            break;
        const uint32_t neighbour = link & kLinkIndexMask;
        const uint32_t* nv = m_Triangles[neighbour].v;
        // Winding alternates along a strip, so the direction the neighbour needs on the shared
        // edge alternates as well. From (0,1,2) the strip leaves over 1-2 with parity 1, and a
        // neighbour (2,1,3) fits because it runs from 2 to 1. A neighbour facing the other way
        // ends the strip.
        if (parity == 0 ? !HasDirectedEdge(nv, b, c) : !HasDirectedEdge(nv, c, b))
            break;
        // The current triangle was tagged before this test, so a link that leads back into the
        // strip ends the walk.
        if (tags[neighbour] != 0)
            break;
        triangle = neighbour;
        a = b;
        b = c;
    }
    return count;
}

// Tries a strip from each edge of the start triangle, extends it both ways and keeps the longest.
// Returns the number of triangles covered, by which Build measures its progress.
uint32_t TriangleStripBuilder::GrowBestStrip(uint32_t start, uint8_t* tags)
{
    const uint32_t* v = m_Triangles[start].v;
    // All three edges follow the triangle's winding, so each trial starts out facing the right
    // way.
    const uint32_t edges[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    const size_t capacity = size_t(m_TriangleCount) + 3;
    std::vector<uint32_t> vertices[3], triangles[3];
    uint32_t lengths[3] = {0, 0, 0};
    uint32_t forward[3] = {0, 0, 0};
    int best = 0;
    for (int t = 0; t < 3; ++t)
    {
        vertices[t].assign(capacity, 0);
        triangles[t].assign(capacity, 0);
        // Each trial starts from the triangles really used; marks left by the previous trial would
        // block this one.
        std::memcpy(tags, m_Used, m_TriangleCount);
        uint32_t* vs = vertices[t].data();
        uint32_t* ts = triangles[t].data();
        const uint32_t f = WalkStrip(start, edges[t][0], edges[t][1], vs, ts, tags, 0);
        std::reverse(vs, vs + f);
        std::reverse(ts, ts + (f - 2));
        // After the reversal the start triangle sits at the end as its last three vertices. The
        // second walk enters it again and overwrites those three, then continues past the original
        // first edge. With 5 vertices forward and 4 backward the strip has 5 - 3 + 4 = 6 vertices
        // and 4 triangles.
        const uint32_t b = WalkStrip(start, vs[f - 3], vs[f - 2], vs + (f - 3), ts + (f - 3), tags, 1);
        lengths[t] = f - 3 + b;
        forward[t] = f;
        if (t > 0 && lengths[t] > lengths[best])
            best = t;
    }
    const uint32_t length = lengths[best];
    const uint32_t f = forward[best];
    std::vector<uint32_t>& strip = vertices[best];
    for (uint32_t i = 0; i + 2 < length; ++i)
        m_Used[triangles[best][i]] = 1;
    uint32_t finalLength = length;
    // With f odd the start triangle sits at an even position but is listed backwards, so the whole
    // strip would face the wrong way.
    if ((f & 1u) != 0)
    {
        // One or two triangles can be turned around by swapping the middle vertices, without an
        // extra vertex.
        if (length == 3 || length == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip.begin(), strip.begin() + length);
            // Reversing an odd-length strip flips its facing; an even-length one stays as it was
            // and needs a repeated first vertex to shift it by one. For f = 5 and length 6 the
            // result has 7 vertices.
            if (((length - f) & 1u) != 0)
            {
                strip.insert(strip.begin(), strip[0]);
                ++finalLength;
            }
        }
    }
    bool appended = true;
    for (uint32_t i = 0; i < finalLength && appended; ++i)
        appended = m_Vertices.Append(strip[i]);
    if (!appended || !m_Lengths.Append(finalLength))
        m_OutOfMemory = true;
    // The repeated vertex adds no real triangle, so the length before it counts.
    return length - 2;
}

bool TriangleStripBuilder::JoinStrips()
{
    const uint32_t stripCount = m_Lengths.Size();
    const uint32_t* lengths = m_Lengths.Flatten();
    const uint32_t* vertices = m_Vertices.Flatten();
    if (lengths == nullptr || vertices == nullptr)
        return false;
    uint32_t running = 0;
    uint32_t offset = 0;
    uint32_t previousLast = 0;
    for (uint32_t s = 0; s < stripCount; ++s)
    {
        const uint32_t* strip = vertices + offset;
        uint32_t length = lengths[s];
        offset += lengths[s];
        if (s > 0)
        {
            // Repeating the last and the next first vertex makes triangles without area, which
            // draw nothing between the strips.
            if (!m_Joined.Append(previousLast) || !m_Joined.Append(strip[0]))
                return false;
            running += 2;
            // A strip must start at an even position to keep its facing. Either its own repeated
            // first vertex is dropped or one more is added: 0 1 2 followed by 5 6 7 becomes 0 1 2
            // 2 5 5 5 6 7.
            if ((running & 1u) != 0)
            {
                if (length >= 2 && strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                {
                    if (!m_Joined.Append(strip[0]))
                        return false;
                    ++running;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            if (!m_Joined.Append(strip[i]))
                return false;
        running += length;
        if (length != 0)
            previousLast = strip[length - 1];
    }
    m_JoinedLength = running;
    return true;
}

// Runs once after each Init, since the strip lists filled here are emptied by Release alone.
bool TriangleStripBuilder::Build(TriangleStripResult& result)
{
    result = TriangleStripResult();
    if (m_Triangles == nullptr)
        return false;
    m_Used = static_cast<uint8_t*>(std::calloc(m_TriangleCount, 1));
    uint8_t* tags = static_cast<uint8_t*>(std::malloc(m_TriangleCount));
    if (m_Used == nullptr || tags == nullptr)
    {
        std::free(tags);
        return false;
    }
    // Triangles with the fewest neighbours start first, because they have the fewest ways to be
    // picked up by a later strip.
    std::vector<uint32_t> degrees(m_TriangleCount);
    for (uint32_t t = 0; t < m_TriangleCount; ++t)
        for (int e = 0; e < 3; ++e)
            degrees[t] += m_Triangles[t].links[e] != kNoLink ? 1u : 0u;
    RadixSortU32 sorter;
    if (!sorter.Sort(degrees.data(), m_TriangleCount, true))
    {
        std::free(tags);
        return false;
    }
    const uint32_t* order = sorter.GetRanks();
    uint32_t covered = 0;
    uint32_t position = 0;
    while (covered < m_TriangleCount)
    {
        // The position never needs to go back, as a used triangle stays used.
        while (position < m_TriangleCount && m_Used[order[position]] != 0)
            ++position;
        if (position == m_TriangleCount)
            break;
        covered += GrowBestStrip(order[position], tags);
        ++m_StripCount;
    }
    std::free(tags);
    if (m_OutOfMemory || !JoinStrips())
        return false;
    result.stripCount = 1;
    result.stripLengths = &m_JoinedLength;
    result.indices = m_Joined.Flatten();
    return result.indices != nullptr || m_JoinedLength == 0;
}

bool ConvertToTriangleStrip(const uint32_t* indices, int indexCount, DynamicArray<uint32_t>& output)
{
    output.Clear();
    if (indexCount <= 0 || indices == nullptr)
        return false;
    TriangleStripBuilder builder;
    TriangleStripResult result;
    // Leftover indices are ignored: 7 indices make 2 triangles, and fewer than 3 make Init fail.
    if (!builder.Init(uint32_t(indexCount / 3), nullptr, indices) || !builder.Build(result) ||
        result.stripCount != 1)
        return false;
    const uint32_t length = result.stripLengths[0];
    // An array of another capacity is replaced by one that fits the strip exactly, with the same
    // memory label.
    if (output.Capacity() != length)
    {
        DynamicArray<uint32_t> exact(output.Label());
        if (!exact.Reserve(length))
            return false;
        output = std::move(exact);
    }
    if (!output.Assign(result.indices, result.indices + length))
    {
        output.Clear();
        return false;
    }
    return true;
}

namespace
{
// The state is written before the input is checked, so after a failure the caller may still own a
// builder and has to pass it to ReleaseStripifier.
bool StartStripifier(void** state, int triangleCount, const uint32_t* indices)
{
    TriangleStripBuilder* builder = new (std::nothrow) TriangleStripBuilder();
    *state = builder;
    return builder != nullptr && triangleCount > 0 &&
           builder->Init(uint32_t(triangleCount), nullptr, indices);
}

// The returned pointers refer to the builder's memory and must be used before the state is
// released.
bool ComputeStrips(void* state, int* stripCount, const int** stripLengths, const uint32_t** stripIndices)
{
    TriangleStripResult result;
    if (state == nullptr || !static_cast<TriangleStripBuilder*>(state)->Build(result))
        return false;
    *stripCount = result.stripCount;
    *stripLengths = reinterpret_cast<const int*>(result.stripLengths);
    *stripIndices = result.indices;
    return true;
}

void ReleaseStripifier(void* state)
{
    delete static_cast<TriangleStripBuilder*>(state);
}
} // namespace

void InstallTriangleStripifier()
{
    // Static because the address of the table is handed over and must outlive this call.
    static const TriangleStripifierHooks s_Hooks = {&StartStripifier, &ComputeStrips, &ReleaseStripifier};
    SetTriangleStripifierHooks(&s_Hooks);
}
