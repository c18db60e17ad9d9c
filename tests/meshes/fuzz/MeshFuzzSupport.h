#pragma once
// The mesh byte form the fuzz target reads: the mesh's binary transfer (plain or compressed, by
// its m_MeshCompression byte) from the start of the input.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

inline void RegisterFuzzMeshClasses()
{
    static const bool s_Registered = []
    {
        RegisterMeshClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

inline DynamicArray<uint8_t> WriteMeshBytes(Mesh& mesh)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    mesh.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

inline void ReadMeshBytes(Mesh& mesh, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    mesh.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}
