/*
 * Builds the triangles of a terrain patch for any combination of full and stitched sides, and
 * keeps the strips made from them. BuildPatchTriangleList assembles parts that must tile the patch
 * without gap or overlap: the middle of each stitched side, the corner blocks touching one, and a
 * regular grid for the rest. GetPatchIndexStrip converts such a list on the first request for a
 * mask and answers later requests from one heap cache, which start-up and clean-up hooks create
 * and delete.
 */
#include "Runtime/terrain/PatchIndices.h"

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/meshes/TriangleStripifier.h"

namespace
{
struct Vertex
{
    int x, z;
};

// Appends to a vector owned by the caller, which has to outlive this object. Vertex {1, 2} is
// stored as 17 * 1 + 2 = 19, and the order given to Add decides which way a triangle faces.
struct Triangles
{
    std::vector<uint32_t>& out;
    void Add(Vertex a, Vertex b, Vertex c)
    {
        for (const Vertex& v : {a, b, c})
            out.push_back(uint32_t(17 * v.x + v.z));
    }
};

enum
{
    kSideX0 = 1,
    kSideX16 = 2,
    kSideZ16 = 4,
    kSideZ0 = 8,
};

// Fills the one-cell-deep rim from 2 to 14 along a stitched side; Corner supplies both ends. Each
// two-cell step takes three triangles instead of four, and the large one spans the outer edge from
// e to e + 2, so odd vertex e + 1 on that edge is unused. The winding matches the regular grid's.
void StitchedMiddle(Triangles& t, int side)
{
    for (int k = 0; k < 6; ++k)
    {
        const int e = 2 + 2 * k;
        switch (side)
        {
        case kSideX0:
            t.Add({1, e}, {0, e}, {1, e + 1});
            t.Add({0, e}, {0, e + 2}, {1, e + 1});
            t.Add({0, e + 2}, {1, e + 2}, {1, e + 1});
            break;
        case kSideX16:
            t.Add({15, e}, {15, e + 1}, {16, e});
            t.Add({16, e}, {15, e + 1}, {16, e + 2});
            t.Add({16, e + 2}, {15, e + 1}, {15, e + 2});
            break;
        case kSideZ16:
            t.Add({e, 16}, {e + 1, 15}, {e, 15});
            t.Add({e + 1, 15}, {e, 16}, {e + 2, 16});
            t.Add({e + 2, 16}, {e + 2, 15}, {e + 1, 15});
            break;
        default:
            t.Add({e, 0}, {e, 1}, {e + 1, 1});
            t.Add({e + 1, 1}, {e + 2, 0}, {e, 0});
            t.Add({e + 2, 0}, {e + 1, 1}, {e + 2, 1});
            break;
        }
    }
}

// The 2 x 2 corner block of an x side and a z side, when at least one of them is stitched.
void Corner(Triangles& t, int xSide, int zSide, bool xFull, bool zFull)
{
    // With both sides full the regular grid reaches this corner, so anything added here would be
    // drawn twice.
    if (xFull && zFull)
        return;
    if (xSide == kSideX0 && zSide == kSideZ16)
    {
        // The inner cell, x 1 to 2 and z 14 to 15, comes from the grid, so four triangles cover
        // the other three cells.
        if (!xFull && !zFull)
        {
            t.Add({0, 14}, {1, 15}, {1, 14});
            t.Add({1, 15}, {2, 16}, {2, 15});
            t.Add({0, 16}, {1, 15}, {0, 14});
            t.Add({2, 16}, {1, 15}, {0, 16});
        }
        else if (!xFull)
        {
            t.Add({1, 15}, {1, 14}, {0, 14});
            t.Add({0, 16}, {1, 15}, {0, 14});
            t.Add({1, 15}, {0, 16}, {1, 16});
        }
        else
        {
            t.Add({0, 16}, {1, 15}, {0, 15});
            t.Add({1, 15}, {2, 16}, {2, 15});
            t.Add({2, 16}, {1, 15}, {0, 16});
        }
    }
    else if (xSide == kSideX16 && zSide == kSideZ16)
    {
        if (!xFull && !zFull)
        {
            t.Add({15, 15}, {16, 14}, {15, 14});
            t.Add({14, 16}, {15, 15}, {14, 15});
            t.Add({15, 15}, {16, 16}, {16, 14});
            t.Add({15, 15}, {14, 16}, {16, 16});
        }
        else if (!xFull)
        {
            t.Add({15, 14}, {15, 15}, {16, 14});
            t.Add({15, 15}, {16, 16}, {16, 14});
            t.Add({16, 16}, {15, 15}, {15, 16});
        }
        else
        {
            t.Add({15, 15}, {16, 16}, {16, 15});
            t.Add({14, 16}, {15, 15}, {14, 15});
            t.Add({15, 15}, {14, 16}, {16, 16});
        }
    }
    else if (xSide == kSideX0)
    {
        if (!xFull && !zFull)
        {
            t.Add({1, 1}, {0, 2}, {1, 2});
            t.Add({2, 0}, {1, 1}, {2, 1});
            t.Add({1, 1}, {0, 0}, {0, 2});
            t.Add({1, 1}, {2, 0}, {0, 0});
        }
        else if (!xFull)
        {
            t.Add({1, 2}, {1, 1}, {0, 2});
            t.Add({1, 1}, {0, 0}, {0, 2});
            t.Add({0, 0}, {1, 1}, {1, 0});
        }
        else
        {
            t.Add({1, 1}, {0, 0}, {0, 1});
            t.Add({2, 0}, {1, 1}, {2, 1});
            t.Add({1, 1}, {2, 0}, {0, 0});
        }
    }
    else
    {
        if (!xFull && !zFull)
        {
            t.Add({16, 2}, {15, 1}, {15, 2});
            t.Add({15, 1}, {14, 0}, {14, 1});
            t.Add({16, 0}, {15, 1}, {16, 2});
            t.Add({14, 0}, {15, 1}, {16, 0});
        }
        else if (!xFull)
        {
            t.Add({15, 1}, {15, 2}, {16, 2});
            t.Add({16, 0}, {15, 1}, {16, 2});
            t.Add({15, 1}, {16, 0}, {15, 0});
        }
        else
        {
            t.Add({16, 0}, {15, 1}, {16, 1});
            t.Add({15, 1}, {14, 0}, {14, 1});
            t.Add({14, 0}, {15, 1}, {16, 0});
        }
    }
}

struct StripCache
{
    // Kept apart from the strips because a failed conversion leaves an empty strip; without the
    // flag it would be tried again on each call.
    bool built[16] = {};
    std::vector<uint16_t> strips[16];
};

StripCache* s_Cache = nullptr;

void CreateCache()
{
    if (s_Cache == nullptr)
        s_Cache = new StripCache();
}

void DestroyCache()
{
    delete s_Cache;
    // Cleared so that a later GetPatchIndexStrip makes a new cache; references it returned earlier
    // are dead by then.
    s_Cache = nullptr;
}

StartupCleanupRegistration s_CacheRegistration(CreateCache, DestroyCache);
} // namespace

std::vector<uint32_t> BuildPatchTriangleList(int mask)
{
    mask &= 15;
    std::vector<uint32_t> list;
    list.reserve(1536);
    Triangles t{list};
    const bool x0 = (mask & kSideX0) != 0;
    const bool x16 = (mask & kSideX16) != 0;
    const bool z16 = (mask & kSideZ16) != 0;
    const bool z0 = (mask & kSideZ0) != 0;
    for (int side : {int(kSideX0), int(kSideX16), int(kSideZ16), int(kSideZ0)})
        if ((mask & side) == 0)
            StitchedMiddle(t, side);
    Corner(t, kSideX0, kSideZ16, x0, z16);
    Corner(t, kSideX16, kSideZ16, x16, z16);
    Corner(t, kSideX0, kSideZ0, x0, z0);
    Corner(t, kSideX16, kSideZ0, x16, z0);
    // A stitched side pulls the grid in by one cell to leave room for its rim: mask 14 starts x at
    // 1 and runs to the patch edge on the other three sides.
    const int xBegin = x0 ? 0 : 1;
    const int xEnd = x16 ? 16 : 15;
    const int zBegin = z0 ? 0 : 1;
    const int zEnd = z16 ? 16 : 15;
    for (int z = zBegin; z < zEnd; ++z)
    {
        for (int x = xBegin; x < xEnd; ++x)
        {
            t.Add({x, z}, {x, z + 1}, {x + 1, z + 1});
            t.Add({x, z}, {x + 1, z + 1}, {x + 1, z});
        }
    }
    return list;
}

const std::vector<uint16_t>& GetPatchIndexStrip(int mask)
{
    // Before start-up ran (tools, tests) the cache is made on first use.
    CreateCache();
    const int slot = mask & 15;
    if (!s_Cache->built[slot])
    {
        const std::vector<uint32_t> list = BuildPatchTriangleList(slot);
        DynamicArray<uint32_t> strip;
        // The largest index in the list is 17 * 16 + 16 = 288, so narrowing to 16 bits loses
        // nothing.
        if (ConvertToTriangleStrip(list.data(), int(list.size()), strip))
            s_Cache->strips[slot].assign(strip.begin(), strip.end());
        s_Cache->built[slot] = true;
    }
    return s_Cache->strips[slot];
}
