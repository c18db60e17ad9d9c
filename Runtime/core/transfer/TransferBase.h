#pragma once
// What every transfer kind shares: the option bits of one transfer run, the meta flags given with
// each field declaration, and the two leading words (options, user data) of every transfer object.
#include <cstdint>

// Options of one transfer run (32 bits).
enum TransferOptionFlags : uint32_t
{
    kNoTransferOptions = 0,
    // Object references are in file form: instance ids become (m_FileID, m_PathID) and back.
    kNeedsInstanceIDRemapping = 1 << 0,
    // Type-tree generation gives no index to nodes flagged kIgnoreForIndexMask.
    kIgnoreFlaggedNodesForIndex = 1 << 5,
    // Set on every read of a serialized file.
    kSerializedFileRead = 1 << 8,
    // The data is big-endian.
    kSwapEndianess = 1 << 9,
    // Copy of an object in memory (cloning, CopySerialized): owner links are left out.
    kInMemoryObjectCopy = 1 << 14,
    // The read runs on the loading thread.
    kThreadedSerialization = 1 << 23,
    // The file is one of the built-in resource files.
    kIsBuiltinResourcesFile = 1 << 24,
};

// Meta flags of one field declaration (32 bits). Only these bits are interpreted here; other
// values are carried into type-tree nodes and handed to the remap functor unchanged.
enum FieldMetaFlags : uint32_t
{
    kNoFieldMetaFlags = 0,
    // The dependency collector follows the referenced object.
    kStrongReferenceMask = 0x40,
    // With kIgnoreFlaggedNodesForIndex the type-tree node gets no index.
    kIgnoreForIndexMask = 0x1000,
    // Set by Align on the field just declared: 4-byte alignment follows it.
    kAlignBytesFlag = 0x4000,
    // Set on a node when some child, at any depth, carries kAlignBytesFlag.
    kAnyChildUsesAlignBytesFlag = 0x8000,
};

class TransferBase
{
public:
    TransferBase() : m_Flags(0), m_UserData(nullptr) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    bool NeedsInstanceIDRemapping() const { return (m_Flags & kNeedsInstanceIDRemapping) != 0; }
    bool IsInMemoryObjectCopy() const { return (m_Flags & kInMemoryObjectCopy) != 0; }
    bool IsThreadedSerialization() const { return (m_Flags & kThreadedSerialization) != 0; }
    bool IsBuiltinResourcesFile() const { return (m_Flags & kIsBuiltinResourcesFile) != 0; }

    // Defaults for the kinds that neither read nor write field values (type tree, remap).
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    // Whether object references are read into fields / taken from fields. The remap kind takes
    // them always and stores them back only when it writes results back.
    bool IsReadingPPtr() const { return false; }
    bool IsWritingPPtr() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool IsTypeTreeTransfer() const { return false; }

    void SetVersion(int) {}
    void Align() {}

protected:
    uint32_t m_Flags;
    void* m_UserData;
};
