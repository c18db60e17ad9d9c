#pragma once
// The terrain data asset as the fuzz target reads it: its binary transfer into a fresh asset.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/terrain/TerrainData.h"
#include "tests/support/EngineClasses.h"

namespace terrain_fuzz
{
inline TerrainData* NewTerrain()
{
    static const bool s_Ready = []
    {
        test_support::InitializePlayerClasses();
        return true;
    }();
    (void)s_Ready;
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    data->Reset();
    return data;
}

inline DynamicArray<uint8_t> Write(TerrainData& data)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    data.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

inline void Read(TerrainData& data, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    data.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}
} // namespace terrain_fuzz
