// Writes the seed corpus of the mesh fuzz target with the mesh's own write transfer: plain,
// skinned with blend shapes, several submeshes and topologies, and every compression level.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "tests/meshes/fuzz/MeshFuzzSupport.h"

namespace
{
// The folder must already exist, since fopen does not create it. A file that cannot be opened is
// skipped without changing the exit code.
void WriteSeed(const std::string& folder, const std::string& name, Mesh& mesh)
{
    const DynamicArray<uint8_t> bytes = WriteMeshBytes(mesh);
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.Data(), 1, bytes.Size(), file);
    std::fclose(file);
}

// Builds size x size cells over (size + 1) squared vertices, stored row by row. The size must be
// at least 1, as the UVs divide by it. The caller deletes the mesh.
Mesh* MakeGrid(int size)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBAByte> colors;
    for (int y = 0; y <= size; ++y)
        for (int x = 0; x <= size; ++x)
        {
            positions.push_back(Vector3f(float(x), float(y), float((x * y) % 3)));
            uvs.push_back(Vector2f(float(x) / float(size), float(y) / float(size)));
            colors.push_back(ColorRGBAByte(uint8_t(x * 20), uint8_t(y * 20), 7, 255));
        }
    std::vector<uint32_t> triangles;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The cell's first corner. With size 3, x = 1 and y = 2 it is 2 x 4 + 1 = 9, giving
            // triangles 9, 10, 14 and 9, 14, 13.
            const uint32_t a = uint32_t(y * (size + 1) + x);
            triangles.insert(triangles.end(), {a, a + 1, a + uint32_t(size) + 2, a, a + uint32_t(size) + 2,
                                               a + uint32_t(size) + 1});
        }
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetUV(0, uvs.data(), uint32_t(uvs.size()));
    mesh->SetColors32(colors.data(), uint32_t(colors.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    // Comes last because normals are computed from the positions and triangles set above.
    mesh->RecalculateNormals();
    return mesh;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RegisterFuzzMeshClasses();
    const std::string folder = argv[1];

    Mesh* plain = MakeGrid(3);
    WriteSeed(folder, "plain", *plain);

    Mesh* skinned = MakeGrid(2);
    std::vector<BoneInfluence> skin(skinned->GetVertexCount());
    // Weights add up to 1, and the bone indices 0 to 2 stay within the three bind poses set below.
    for (size_t i = 0; i < skin.size(); ++i)
        skin[i] = {{0.5F, 0.25F, 0.25F, 0}, {int32_t(i % 3), 1, 2, 0}};
    skinned->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    Matrix4x4f poses[3];
    for (Matrix4x4f& pose : poses)
        pose.SetIdentity();
    skinned->SetBindposes(poses, 3);
    BlendShapeData& shapes = skinned->GetBlendShapeData();
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 0, 1);
    // Vertex 4 is the centre of the 3 x 3 vertex grid.
    moved.index = 4;
    shapes.vertices.PushBack(moved);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.PushBack(frame);
    MeshBlendShapeChannel channel;
    channel.name = "lift";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    // One full weight for the one frame, matching the channel's frameCount.
    shapes.fullWeights.PushBack(100.0F);
    WriteSeed(folder, "skinned", *skinned);

    Mesh* parts = MakeGrid(2);
    // Submesh 0 keeps the grid's triangles; 1 and 2 are filled below.
    parts->SetSubMeshCount(3);
    const uint32_t quad[4] = {0, 1, 4, 3};
    // The two diagonals of the grid, 0 to 8 and 2 to 6.
    const uint32_t lines[4] = {0, 8, 2, 6};
    parts->SetIndices(quad, 4, 1, kPrimitiveQuads, 0);
    parts->SetIndices(lines, 4, 2, kPrimitiveLines, 0);
    WriteSeed(folder, "submeshes", *parts);

    // Reuses the skinned mesh, so its plain seed has to be written before this loop changes the
    // compression level.
    for (int level = 1; level <= 3; ++level)
    {
        skinned->SetMeshCompression(level);
        WriteSeed(folder, "compressed" + std::to_string(level), *skinned);
    }
    DeleteObject(plain);
    DeleteObject(skinned);
    DeleteObject(parts);
    return 0;
}
