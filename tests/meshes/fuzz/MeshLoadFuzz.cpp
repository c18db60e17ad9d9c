// Mesh bytes as bundle files and downloads hand them over, read through the mesh's own transfer
// (plain and compressed forms), then used the way renderers, skinning and scripts use a mesh.
#include <cstdarg>

#include "Runtime/core/log/Log.h"
#include "tests/meshes/fuzz/MeshFuzzSupport.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = []
    {
        SetConsolePrintCallback(&QuietConsole);
        RegisterFuzzMeshClasses();
        return true;
    }();
    (void)s_Ready;
    DynamicArray<uint8_t> bytes;
    bytes.Assign(data, data + size);
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    ReadMeshBytes(*mesh, bytes);
    mesh->OnLoaded(0);

    // Everything the loaded mesh claims must be readable in full.
    DynamicArray<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    uint32_t sum = 0;
    for (uint32_t index : triangles)
        sum += index;
    mesh->RecalculateBounds();
    mesh->GetBoneWeights(2);
    mesh->GetBoneWeights(1);
    mesh->GetMaxBoneIndex();
    if (mesh->GetSkin().Size() == mesh->GetVertexCount())
        mesh->GetCachedBonesBounds();
    if (mesh->GetStreamCompression() == 0)
        mesh->RecalculateNormals();
    for (uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
    {
        DynamicArray<uint32_t> strip;
        mesh->GetTriangleStrip(strip, s);
    }
    mesh->SetMeshCompression(mesh->GetMeshCompression() % 4);
    DynamicArray<uint8_t> written = WriteMeshBytes(*mesh);
    DeleteObject(mesh);
    return int(sum & 0) + int(written.Size() & 0);
}
