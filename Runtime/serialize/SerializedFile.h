#pragma once
// One serialized file: a 20-byte big-endian header, a metadata block (engine version, target
// platform, object table, external references) and the objects' binary-write layouts. Opening
// parses the header and metadata; objects are read one at a time afterwards. Every count and
// offset from the file is checked against the bytes that are really there before it sizes
// anything, so a damaged file fails to open instead of allocating or reading out of range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/transfer/ResourceImage.h"
#include "Runtime/core/transfer/TransferBase.h"

class CacheReaderBase;
class Object;

// What the reader accepts and the writer produces.
const int kSerializedFileFormatVersion = 9;
const int kSerializedFileTargetPlatform = 9;
extern const char* const kSerializedFileEngineVersion; // "4.6.1f1"
const size_t kSerializedFileHeaderSize = 20;
// Blocks of a file held in memory.
const size_t kSerializedFileMemoryBlockSize = 102400;

// The header's four words, decoded.
struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0; // as stored; only version 9 uses it
    uint8_t endianness = 0;  // version 9 only
};
// Decodes 20 header bytes (big-endian words).
SerializedFileHeader DecodeSerializedFileHeader(const uint8_t* bytes);

// 16 bytes.
struct ObjectTableEntry
{
    int32_t localID;
    int32_t byteStart; // from the start of the serialized file (dataOffset already added)
    int32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t isDestroyed;
};

struct ExternalReference
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

typedef std::vector<ExternalReference> ExternalReferenceList;

// Thread modes of SerializedFile::ReadObject.
enum SerializedFileThreadMode
{
    kReadObjectOnMainThread = 0,
    kReadObjectOnLoadingThread = 1,
};

class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at `path` through a block cache. The file takes ownership of the images
    // in `resourceImages` (made with new, deleted with the file) whether or not the open succeeds.
    bool InitializeRead(const core::string& path, const ResourceImageGroup& resourceImages,
                        size_t cacheBlockSize, size_t maximumCachedBlocks, uint32_t options,
                        size_t startOffset);
    // Reads from blocks of kSerializedFileMemoryBlockSize bytes that the caller keeps alive; `path`
    // names the file in messages.
    bool InitializeFromMemory(const core::string& path, uint8_t** blocks, size_t length, size_t startOffset,
                              uint32_t options);
    // Parses header and metadata; true without parsing when there is no cacher.
    bool ReadHeaderAndMetadata(uint32_t options);

    bool IsAvailable(int32_t localID) const;
    // The caller checks IsAvailable first; -1 for an id that is not in the table.
    int GetClassID(int32_t localID) const;
    // Every entry not destroyed whose class is registered with a factory.
    void GetAllLocalIDs(DynamicArray<int32_t>& localIDs) const;
    int32_t GetHighestLocalID() const;
    // True when the entry existed; an absent id gets a destroyed entry of its own.
    bool MarkObjectDestroyed(int32_t localID);

    // Reads the object `localID` into `object`, creating it by class id when null. A missing or
    // destroyed entry changes nothing.
    void ReadObject(int32_t localID, int instanceID, int threadMode, bool isPersistent, Object*& object);

    // Returns the new number of references, the new reference's m_FileID.
    int AddExternalReference(const ExternalReference& reference);
    const ExternalReferenceList& GetExternalReferences() const { return m_Externals; }

    const DynamicArray<ObjectTableEntry>& GetObjectTable() const { return m_Objects; }
    const SerializedFileHeader& GetHeader() const { return m_Header; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    int GetTypeTreeFlag() const { return m_TypeTreeFlag; }
    bool HasLongLocalIDs() const { return m_LongLocalIDs; }
    uint32_t GetReadOptions() const { return m_ReadOptions; }
    size_t GetStartOffset() const { return m_StartOffset; }
    const core::string& GetPathName() const { return m_PathName; }
    bool HasDestroyedObjects() const { return m_HasDestroyedObjects; }
    // The name the file was written under (the metadata's closing string); empty when the writer
    // gave none, as in files of older builds.
    const core::string& GetBuiltName() const { return m_BuiltName; }
    // Objects of engine classes whose read did not take the bytes their entry gives: the file is
    // damaged. Only the first is logged, with the file's name (a damaged file would otherwise log
    // one line per object); the first script behaviour whose layout differs is logged the same way.
    int GetMismatchedObjectCount() const { return m_MismatchedObjects; }

    bool IsReadFromMemory() const { return m_ReadFromMemory; }
    bool IsOpenedAsStream() const { return m_OpenedAsStream; }
    void SetOpenedAsStream(bool stream) { m_OpenedAsStream = stream; }
    void SetReadFromMemory(bool memory) { m_ReadFromMemory = memory; }

private:
    // A ParseResult of the .cpp.
    int ParseMetadata(const uint8_t* metadata, size_t size, uint32_t dataOffset);
    // Logs why the file cannot be opened ("truncated", "corrupted"); false.
    bool RefuseFile(const char* reason) const;
    const ObjectTableEntry* FindEntry(int32_t localID) const;
    void ReleaseResourceImages();

    size_t m_StartOffset;
    DynamicArray<ObjectTableEntry> m_Objects; // ascending local id
    bool m_SwapEndianess;
    bool m_HasDestroyedObjects;
    bool m_ReadFromMemory;
    bool m_OpenedAsStream;
    uint32_t m_ReadOptions;
    int m_TargetPlatform; // -2 until read
    ExternalReferenceList m_Externals;
    CacheReaderBase* m_Cacher;           // owned
    ResourceImageGroup m_ResourceImages; // owned

    // Kept for queries and the dump tool.
    core::string m_PathName;
    SerializedFileHeader m_Header;
    core::string m_EngineVersion;
    core::string m_BuiltName;
    int m_MismatchedObjects;
    int m_MismatchedScriptObjects;
    int m_TypeTreeFlag;
    bool m_LongLocalIDs;
    // Index of the entry found last (a lookup hint); ~0 when none.
    mutable uint32_t m_LastFoundIndex;
};

// Where the file named by an external reference lives on disk. Names of registered streams
// (already open under that name) are accepted as they stand. Any other name must be relative,
// with no ".." component, and is taken inside `dataFolder`; others are refused with an error.
bool ResolveExternalReferencePath(const core::string& pathName, const core::string& dataFolder,
                                  core::string& diskPath);
// Text read from a file (a name, a version) as the log shows it: control characters escaped as
// \xNN, so that a damaged file can neither start a log entry of its own nor drive a terminal, and
// cut after `limit` bytes with the whole length given (a disk path made of such a name is given the
// room of any path).
const size_t kPrintableFileTextLength = 256;
const size_t kPrintableFilePathLength = 4096;
std::string PrintableFileText(const core::string& text, size_t limit = kPrintableFileTextLength);
// True when a file written as `builtName` may stand under `pathName`: the names' last components
// agree ignoring case, or the file carries no name.
bool SerializedFileNameMatches(const core::string& builtName, const core::string& pathName);
// True for a name that may be looked up inside the data folder.
bool IsSafeRelativeSerializedFileName(const core::string& pathName);
// The persistent manager answers whether a name is a loaded stream; until it is set, none is.
typedef bool (*RegisteredStreamQuery)(const core::string& streamName);
void SetRegisteredStreamQuery(RegisteredStreamQuery query);
