/*
 * Moves an object's state through a byte array by running its transfer entry point with a binary
 * writer or reader over memory. Copying between objects chains the two with the same options,
 * after checking that both sides agree on the layout, and wakes the destination last.
 */
#include "Runtime/serialize/ObjectBuffers.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Object.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/GenerateTypeTree.h"

void WriteObjectToBuffer(Object& object, DynamicArray<uint8_t>& buffer, uint32_t options)
{
    buffer.FreeAndReset();
    MemoryCacheWriter cacheWriter(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetFlagsAndTargetPlatform(options, BinaryWriteTransfer::kNativeTargetPlatform);
    transfer.SetUserData(nullptr);
    transfer.GetCachedWriter().Init(&cacheWriter);
    object.TransferEntry(transfer);
    // Taken before completion, which trims the array from whole 256-byte blocks to this length;
    // the size comparison then confirms the trim.
    const size_t written = transfer.GetCachedWriter().GetPosition();
    if (!transfer.GetCachedWriter().CompleteWriting() || buffer.Size() != written)
        VELTO_LOG_ERROR("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const DynamicArray<uint8_t>& buffer, uint32_t options)
{
    MemoryCacheReader cacheReader(buffer);
    BinaryReadTransfer transfer;
    transfer.SetFlags(options);
    transfer.SetUserData(nullptr);
    // The reader's range is the entire buffer, so the buffer must hold this one object and nothing
    // else.
    transfer.GetCachedReader().Init(&cacheReader, 0, buffer.Size());
    object.TransferEntry(transfer);
    const size_t end = transfer.GetCachedReader().EndReading();
    // A reader that ran out of bytes stopped at the end, so the bounds flag tells as well.
    if (end > buffer.Size() || transfer.GetCachedReader().IsOutOfBounds())
        VELTO_LOG_ERROR("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        VELTO_LOG_ERROR("Source and Destination Types do not match");
        return;
    }
    // For these objects an equal class id does not prove an equal layout. The binary data is read
    // back in the order the destination declares, so both trees are built and compared before
    // anything is written to it.
    if (source.HasPerObjectLayout())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, sourceTree, kInMemoryObjectCopy);
        GenerateTypeTree(destination, destinationTree, kInMemoryObjectCopy);
        if (!TypeTreesEqual(sourceTree, destinationTree))
        {
            VELTO_LOG_ERROR("Source and Destination Types do not match");
            return;
        }
    }
    DynamicArray<uint8_t> buffer(kMemSerialization);
    // Both directions must use the same options, because the flags can change what a transfer
    // routine declares.
    WriteObjectToBuffer(source, buffer, kInMemoryObjectCopy);
    ReadObjectFromBuffer(destination, buffer, kInMemoryObjectCopy);
    // Comes after the read, so the destination wakes with the copied values in place.
    destination.OnLoaded(kLoadModeCreatedFromCode);
}
