#pragma once
// Opening asset bundles: from a "VeltoRaw" file on disk, from the bytes of one in memory (at once,
// or on the loading thread through AssetBundleCreateRequest), the checks that refuse a bundle, the
// bundle object of a set of registered files, and unloading a bundle.
//
// Compressed bundles ("VeltoWeb") are decoded by the web-stream machinery of the networking
// subsystem, through the decoder it installs (SetCompressedBundleDecoder).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/PreloadManager.h"

// The bytes of a bundle held in memory, in blocks of the size the persistent manager reads memory
// files in, and the serialized files its directory names. The bundle and its creation request each
// hold one reference; the last Release frees the bytes.
class AssetBundleMemoryStream
{
public:
    // A copy of the bytes; null when they cannot be allocated.
    static AssetBundleMemoryStream* Create(const void* bytes, size_t length);
    // Adopts decoded data blocks (kSerializedFileMemoryBlockSize bytes each, allocated on kMemFile)
    // whose files are already known (offsets into the data); the stream is complete at once.
    static AssetBundleMemoryStream* CreateFromBlocks(std::vector<uint8_t*> blocks, size_t length,
                                                     const BundleFileEntryList& files);

    void Retain() { m_RefCount.fetch_add(1); }
    void Release();

    // Parses the directory (what decompression is for a compressed stream). Any thread, once.
    void Complete();
    bool IsComplete() const { return m_Complete.load(std::memory_order_acquire); }
    // Null until Complete ran, and when the directory is malformed.
    const BundleFileEntryList* GetFiles() const { return IsComplete() && m_FilesValid ? &m_Files : nullptr; }

    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetLength() const { return m_Length; }

    // The bundle made from this stream (0 before).
    int GetBundleInstanceID() const { return m_BundleInstanceID; }
    void SetBundleInstanceID(int instanceID) { m_BundleInstanceID = instanceID; }

    // While set, the stream's files are open in the persistent manager and read from its blocks:
    // the last Release closes them first.
    void SetFilesRegistered(bool registered) { m_FilesRegistered = registered; }

private:
    AssetBundleMemoryStream();
    ~AssetBundleMemoryStream();
    AssetBundleMemoryStream(const AssetBundleMemoryStream&) = delete;
    AssetBundleMemoryStream& operator=(const AssetBundleMemoryStream&) = delete;
    // The first `count` bytes (at most the length).
    void CopyOut(size_t count, std::vector<uint8_t>& bytes) const;

    std::atomic<int> m_RefCount;
    std::atomic<bool> m_Complete;
    bool m_FilesValid;
    bool m_FilesRegistered;
    int m_BundleInstanceID;
    size_t m_Length;
    std::vector<uint8_t*> m_Blocks;
    BundleFileEntryList m_Files;
};

// Null when the file cannot be opened (silently) or is refused (with its error).
AssetBundle* CreateAssetBundleFromFile(const core::string& path);
// Null for null or empty bytes and for bytes that are refused (with their error).
AssetBundle* CreateAssetBundleFromMemoryImmediate(const void* bytes, size_t length, bool compatibilityChecks);
// The bundle of a completed stream, made once: a second call returns the same bundle.
AssetBundle* ExtractAssetBundle(AssetBundleMemoryStream* stream, const core::string& name,
                                bool compatibilityChecks);
// Turns the bytes of a compressed bundle into a complete stream; null with the error set when they
// do not decode. Installed by the networking subsystem; without it compressed bundles are refused.
typedef AssetBundleMemoryStream* (*CompressedBundleDecoder)(const void* bytes, size_t length,
                                                            core::string& error);
void SetCompressedBundleDecoder(CompressedBundleDecoder decoder);

// Finds the AssetBundle object of the registered files (local id 1 or 2 of the first file) or makes
// an empty one, hands it the entry list (owned from then on) and the stream (retained), and runs the
// compatibility check when asked; a refused bundle is unloaded with its objects.
AssetBundle* CreateBundleObject(const core::string& name, const core::string& firstFile,
                                BundleFileEntryList* entries, AssetBundleMemoryStream* stream,
                                bool compatibilityChecks);
bool CheckAssetBundleCompatibility(AssetBundle& bundle, const core::string& name, core::string& error);

// Under the loading lock: destroys the bundle's loaded objects (unloadAllObjects) or detaches them
// from its files, destroys the bundle and closes and forgets its files.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllObjects);

// The asynchronous creation from memory. The constructor parses the header: a refused header
// finishes the request at once (progress 1, no bundle) and it is never queued.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    AssetBundleCreateRequest(const void* bytes, size_t length);
    ~AssetBundleCreateRequest() override;

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    bool MustCompleteNextFrame() override { return false; }
    void IntegrateMainThread() override;
    // No bundle, with the reason logged as the request's other failures are.
    void Abandon() override;

    int GetBundleInstanceID() const { return m_BundleID; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }
    bool WasQueued() const { return m_Stream != nullptr; }

private:
    AssetBundleMemoryStream* m_Stream;
    int m_BundleID;
    bool m_CompatibilityChecks;
};

// What the bundle checks ask of the subsystems above serialization. Null entries answer as a
// player without them: no script is known, and the build lists no class hash.
struct AssetBundleCompatibilityHooks
{
    // The script's serialization hash; false when the game has no such script.
    bool (*findScriptHash)(const core::string& className, const core::string& nameSpace,
                           const core::string& assemblyName, uint32_t& hash);
    // The hash the build recorded for the class; 0 when it lists none.
    uint32_t (*getRuntimeClassHash)(int classID);
};
// Null restores the defaults. The structure is copied.
void SetAssetBundleCompatibilityHooks(const AssetBundleCompatibilityHooks* hooks);
