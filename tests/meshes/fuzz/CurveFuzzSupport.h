#pragma once
// Compressed rotation curves as clip files and downloads hand them over: the record's bytes
// through its own read and write transfers.
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/meshes/CompressedAnimationCurve.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

inline DynamicArray<uint8_t> WriteCurveBytes(CompressedAnimationCurve& curve)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    transfer.Transfer(curve, "curve");
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

inline void ReadCurveBytes(CompressedAnimationCurve& curve, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    transfer.Transfer(curve, "curve");
    transfer.GetCachedReader().EndReading();
}
