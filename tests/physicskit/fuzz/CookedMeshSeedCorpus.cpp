// Writes the seed corpus of the cooked-mesh fuzz target: a cooked quad, a cooked convex box and
// a cut copy of the quad, made by the kit's own cooker.
#include <cstdio>
#include <string>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"
#include "tests/physicskit/ByteStream.h"

namespace
{
// Succeeds only when every byte was written and the close also worked. The close comes first in
// the return expression, so the file is closed even after a short write, and a late flush error
// still counts as failure.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: cooked_mesh_seed_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    NxInitCooking(nullptr, nullptr);
    // Both triangles share the edge between points 1 and 2 and wind so that their normals point
    // up, along +y.
    const float quad[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    const uint16_t triangles[] = {0, 2, 1, 1, 2, 3};
    NxTriangleMeshDesc mesh;
    mesh.numVertices = 4;
    mesh.numTriangles = 2;
    mesh.points = quad;
    mesh.triangles = triangles;
    // Three 16-bit indices make 6 bytes, so the stride and the index flag must change together.
    mesh.triangleStrideBytes = 6;
    mesh.flags = NX_MF_16_BIT_INDICES;
    ByteStream cooked;
    if (!NxCookTriangleMesh(mesh, cooked))
        return 1;
    std::vector<float> cube;
    // The low three bits of c are x, y and z: c = 5 gives the corner (1, 0, 1).
    for (int c = 0; c < 8; ++c)
        cube.insert(cube.end(), {float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1)});
    NxConvexMeshDesc convex;
    convex.numVertices = 8;
    convex.points = cube.data();
    convex.flags = NX_CF_COMPUTE_CONVEX;
    ByteStream hull;
    if (!NxCookConvexMesh(convex, hull))
        return 1;
    std::vector<uint8_t> cut(cooked.bytes.begin(), cooked.bytes.begin() + long(cooked.bytes.size() / 2));
    // The first failed write skips the rest and makes the exit code 1.
    const bool ok = Write(dir + "/quad.cooked", cooked.bytes) && Write(dir + "/box.hull", hull.bytes) &&
                    Write(dir + "/cut.cooked", cut);
    return ok ? 0 : 1;
}
