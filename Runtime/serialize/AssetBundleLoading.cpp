/*
 * Turns bundles on disk or in memory into AssetBundle objects and takes them apart again. Both
 * roads parse the header and directory, check the names, register the inner files with the
 * persistent manager under its lock and end in CreateBundleObject, which finds or makes the bundle
 * object and can check its compatibility. Memory bundles live in a reference-counted
 * AssetBundleMemoryStream that must be complete before ExtractAssetBundle accepts it;
 * AssetBundleCreateRequest splits these two steps over Perform and IntegrateMainThread.
 * UnloadAssetBundle undoes the registration and frees the records the bundle held.
 */
#include "Runtime/serialize/AssetBundleLoading.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "Runtime/core/files/File.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/serialize/AssetBundleFile.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
const char* const kUnknownBundleName = "<unknown>";
const char kNoLoadingThreadMessage[] =
    "Asset bundle could not be loaded: the loading thread could not be started";
// The persistent manager's read option for the files inside a bundle file.
const uint32_t kBundleFileReadOptions = 256;

const int kWarningMode = 512;

void LogBundleError(const std::string& text)
{
    VELTO_LOG_ERROR(text.c_str());
}

void LogBundleWarning(const std::string& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kWarningMode);
}

AssetBundleCompatibilityHooks& CompatibilityHooks()
{
    // Both hooks start out null, which turns the script and class hash comparisons off. The
    // runtime test in CheckAssetBundleCompatibility still applies.
    static AssetBundleCompatibilityHooks s_Hooks = {nullptr, nullptr};
    return s_Hooks;
}

// The bytes of a file from its handle; -1 when they cannot be told.
int64_t FileLength(File& file)
{
    // The length comes from the open handle, not the path, so it belongs to the file being read.
    // The -1 needs no test of its own in CreateAssetBundleFromFile: it is below 43 and ends in the
    // short-file error.
    struct stat status;
    if (file.GetHandle() == nullptr || fstat(fileno(file.GetHandle()), &status) != 0)
        return -1;
    return int64_t(status.st_size);
}

const char* const kBadHeaderMessage = "Failed to parsed asset bundle header";
const char* const kInvalidBundleMessage = "The velto3d file is not a valid asset bundle.";

// Every name of the list passes on its own (a name may not pose as a player data file or a path),
// and no file is named twice: the second registration of one name would replace the first.
bool EntryListValid(const BundleFileEntryList& entries)
{
    std::set<core::string> names;
    for (const BundleFileEntry& entry : entries)
    {
        if (!IsValidAssetBundleEntryName(entry.name) || !names.insert(entry.name).second)
            return false;
    }
    // An empty list is refused because both roads go on to take the name of the first entry.
    return !entries.empty();
}

// The directory checks of every road, file or memory, with their messages: a directory that did
// not parse, then the entry list.
bool CheckBundleDirectory(bool parsed, const BundleFileEntryList& entries)
{
    if (!parsed)
    {
        LogBundleError(kBadHeaderMessage);
        return false;
    }
    if (!EntryListValid(entries))
    {
        LogBundleError(kInvalidBundleMessage);
        return false;
    }
    return true;
}

// The first of the names that is open already, or null.
const BundleFileEntry* FindOpenFile(PersistentManager& manager, const BundleFileEntryList& entries)
{
    // The answer holds only while the manager stays locked. Both callers keep the lock from this
    // search to the end of their registration, so that no name is opened in between.
    for (const BundleFileEntry& entry : entries)
    {
        if (manager.IsFileOpen(entry.name))
            return &entry;
    }
    return nullptr;
}

// Closes the files a failed registration opened, so that nothing stays half-registered.
void CloseRegisteredFiles(PersistentManager& manager, const BundleFileEntryList& entries, size_t count)
{
    // `count` is the number of files opened, not the length of the list: when the file at index 2
    // fails to load, the caller passes 2, and files 0 and 1 are closed.
    for (size_t i = 0; i < count; ++i)
    {
        manager.UnloadStream(entries[i].name);
        manager.ForgetFileObjects(entries[i].name);
    }
}

// Destroys what is still alive of the given ids: game objects with their hierarchy first, then
// components through the component rules, then everything else. Each id is looked up again before
// it is touched: destroying one object may have destroyed others of the set. A component is
// reached through its game object only when that game object is alive and lists it: in damaged
// data a component can name a game object that does not hold it, and that game object's
// destruction leaves the component's pointer to it dangling.
void DestroyLoadedObjects(const std::set<int>& instanceIDs)
{
    // The owners are noted as ids before anything is destroyed, because a component's own
    // reference may dangle once game objects are gone. An id can be looked up again without
    // following that reference.
    std::map<int, int> ownerOfComponent;
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->IsDerivedFrom(kClassIDComponent))
            ownerOfComponent[instanceID] =
                static_cast<Velto::Component*>(object)->GetGameObjectRef().GetInstanceID();
    }
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->IsDerivedFrom(kClassIDGameObject))
            DestroyGameObjectHierarchy(*static_cast<Velto::GameObject*>(object));
    }
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            continue;
        // A missing entry means that the object is not a component. Components found in the first
        // loop have an entry whatever their reference names.
        const auto owner = ownerOfComponent.find(instanceID);
        if (owner == ownerOfComponent.end())
        {
            DeleteObject(object);
            continue;
        }
        Velto::Component* component = static_cast<Velto::Component*>(object);
        Velto::GameObject* gameObject =
            DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(owner->second));
        if (gameObject != nullptr && gameObject->GetComponentIndex(component) != -1)
            DestroyObjectChecked(component, true);
        else
        {
            // The reference is cleared first, so that deleting the component cannot follow it to a
            // game object that is gone or does not list it.
            component->SetGameObjectInternal(nullptr);
            DeleteObject(component);
        }
    }
}

// The file names of a bundle's entries.
std::vector<core::string> FileNamesOf(const BundleFileEntryList& entries)
{
    std::vector<core::string> names;
    names.reserve(entries.size());
    for (const BundleFileEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}
} // namespace

void SetAssetBundleCompatibilityHooks(const AssetBundleCompatibilityHooks* hooks)
{
    // The struct is copied, so the caller's own need not outlive the call. Null goes back to the
    // state without hooks.
    CompatibilityHooks() = hooks != nullptr ? *hooks : AssetBundleCompatibilityHooks{nullptr, nullptr};
}

// The memory stream.

AssetBundleMemoryStream::AssetBundleMemoryStream()
    : m_RefCount(1), m_Complete(false), m_FilesValid(false), m_FilesRegistered(false), m_BundleInstanceID(0),
      m_Length(0)
{
}

// Closes the files when the stream goes away without UnloadAssetBundle, for example when no bundle
// object could be made after the registration. UnloadAssetBundle clears the flag, so they are not
// closed twice.
AssetBundleMemoryStream::~AssetBundleMemoryStream()
{
    // The persistent manager reads these files from the blocks: they close before the blocks go.
    if (m_FilesRegistered && GetPersistentManagerPtr() != nullptr)
        CloseRegisteredFiles(GetPersistentManager(), m_Files, m_Files.size());
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, kMemFile);
}

namespace
{
CompressedBundleDecoder s_CompressedBundleDecoder = nullptr;

const char kNoDecoderMessage[] =
    "Compressed asset bundles ('VeltoWeb') cannot be loaded by this player: it "
    "has no web-stream decompression. Build the bundle uncompressed ('VeltoRaw').";

// The decoded stream of a compressed bundle, or null with its error logged.
AssetBundleMemoryStream* DecodeCompressedBundle(const void* bytes, size_t length)
{
    if (s_CompressedBundleDecoder == nullptr)
    {
        LogBundleError(kNoDecoderMessage);
        return nullptr;
    }
    core::string error;
    // The decoder hands over a stream with a reference that the caller releases. The stream has to
    // be complete already, as one from CreateFromBlocks is: CreateAssetBundleFromMemoryImmediate
    // passes it to ExtractAssetBundle without calling Complete().
    AssetBundleMemoryStream* stream = s_CompressedBundleDecoder(bytes, length, error);
    if (stream == nullptr)
        LogBundleError(error.empty() ? "Error parsing asset bundle" : error.c_str());
    return stream;
}
} // namespace

void SetCompressedBundleDecoder(CompressedBundleDecoder decoder)
{
    s_CompressedBundleDecoder = decoder;
}

AssetBundleMemoryStream* AssetBundleMemoryStream::CreateFromBlocks(std::vector<uint8_t*> blocks,
                                                                   size_t length,
                                                                   const BundleFileEntryList& files)
{
    AssetBundleMemoryStream* stream = new AssetBundleMemoryStream();
    stream->m_Length = length;
    // The stream now owns the blocks, and its destructor frees them under kMemFile, so they must
    // have been allocated with that label. The entry offsets must count from the first byte of the
    // blocks, because ExtractAssetBundle passes them on unchanged.
    stream->m_Blocks.swap(blocks);
    stream->m_Files = files;
    stream->m_FilesValid = true;
    stream->m_Complete.store(true, std::memory_order_release);
    return stream;
}

// Copies the bytes, so the caller's buffer is not needed afterwards. The stream starts with one
// reference, which belongs to the caller, and its directory is not parsed until Complete().
AssetBundleMemoryStream* AssetBundleMemoryStream::Create(const void* bytes, size_t length)
{
    AssetBundleMemoryStream* stream = new AssetBundleMemoryStream();
    stream->m_Length = length;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    // The second condition gives an empty bundle one block all the same. With blocks of B bytes, a
    // length of 2B + 1 makes three blocks, the last holding one byte.
    for (size_t offset = 0; offset < length || stream->m_Blocks.empty();
         offset += kSerializedFileMemoryBlockSize)
    {
        uint8_t* block = static_cast<uint8_t*>(
            MallocWithLabel(kSerializedFileMemoryBlockSize, 16, kMemFile, 0, __FILE__, __LINE__));
        if (block == nullptr)
        {
            // Nobody else holds the stream yet, so this deletes it, and the destructor frees the
            // blocks made so far.
            stream->Release();
            return nullptr;
        }
        // The inner min keeps the subtraction from wrapping. The rest of the last block is left
        // unwritten; m_Length marks where the data stops.
        const size_t count = std::min(kSerializedFileMemoryBlockSize, length - std::min(length, offset));
        if (count != 0)
            std::memcpy(block, source + offset, count);
        stream->m_Blocks.push_back(block);
        if (length == 0)
            break;
    }
    return stream;
}

void AssetBundleMemoryStream::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference.
    // Subtracting and testing in one atomic step lets exactly one of several releasing threads
    // delete the stream.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

void AssetBundleMemoryStream::Complete()
{
    // A second call does nothing. Complete means that parsing has ended, not that it succeeded: a
    // broken bundle is marked complete too, with m_FilesValid false.
    if (IsComplete())
        return;
    // The blocks are not contiguous: the header and the directory are copied out before parsing,
    // each only once its size is known to lie inside the bytes.
    AssetBundleHeader header;
    std::vector<uint8_t> bytes;
    CopyOut(std::min(m_Length, kAssetBundleFixedHeaderSize), bytes);
    bool valid = ParseAssetBundleFixedFields(bytes.data(), bytes.size(), header) &&
                 AssetBundleHeaderSizeFits(header, m_Length);
    if (valid)
    {
        // The copy starts again at byte 0, because ParseAssetBundleLevelTable counts its position
        // from the start of the header.
        CopyOut(header.headerSize, bytes);
        valid = ParseAssetBundleLevelTable(bytes.data(), bytes.size(), header) &&
                uint64_t(header.headerSize) + header.directorySize <= m_Length;
    }
    if (valid)
    {
        // The test above has shown that header and directory together lie inside m_Length, which
        // CopyOut relies on. Resizing may move the buffer, so its data pointer is taken afresh
        // below.
        CopyOut(size_t(header.headerSize) + header.directorySize, bytes);
        valid = ParseAssetBundleDirectory(bytes.data() + header.headerSize, header.directorySize,
                                          header.headerSize, m_Length, m_Files);
    }
    m_FilesValid = valid;
    // The store comes last and has release order: a thread that sees the flag through an acquire
    // load also sees m_Files and m_FilesValid as written above.
    m_Complete.store(true, std::memory_order_release);
}

void AssetBundleMemoryStream::CopyOut(size_t count, std::vector<uint8_t>& bytes) const
{
    bytes.resize(count);
    // `count` must not exceed m_Length, or the index would run past the block list. The offset is
    // a multiple of the block size, so a copy begins at the start of a block, and only the last
    // one can be shorter.
    for (size_t offset = 0; offset < count; offset += kSerializedFileMemoryBlockSize)
        std::memcpy(&bytes[offset], m_Blocks[offset / kSerializedFileMemoryBlockSize],
                    std::min(kSerializedFileMemoryBlockSize, count - offset));
}

// Opening.

AssetBundle* CreateAssetBundleFromFile(const core::string& path)
{
    File file;
    if (!file.Open(path, kFileReadPermission, kFileOpenSilent))
        return nullptr;
    const int64_t fileLength = FileLength(file);

    uint8_t fixed[kAssetBundleFixedHeaderSize];
    if (fileLength < int64_t(kAssetBundleFixedHeaderSize) ||
        file.Read(0, fixed, sizeof(fixed)) != sizeof(fixed))
    {
        LogBundleError("Error while reading asset bundle header!");
        file.Close();
        return nullptr;
    }

    AssetBundleHeader header;
    // The signature is compared before fixedRead is looked at, since it is filled in even when a
    // later field runs out of bytes. A file of another form thus gets the message that shows the
    // id found.
    const bool fixedRead = ParseAssetBundleFixedFields(fixed, sizeof(fixed), header);
    if (header.signature != kAssetBundleRawSignature)
    {
        LogBundleError(
            FormatString("This asset bundle was not created with UncompressedAssetBundle flag, expected id "
                         "'VeltoRaw', got '%s'",
                         header.signature.c_str()));
        file.Close();
        return nullptr;
    }
    if (!fixedRead)
    {
        file.Close();
        return nullptr;
    }
    // The sizes come from the file: bound them by the file before reading with them.
    if (!AssetBundleHeaderSizeFits(header, uint64_t(fileLength)))
    {
        LogBundleError(kBadHeaderMessage);
        file.Close();
        return nullptr;
    }

    std::vector<uint8_t> headerBytes(header.headerSize);
    if (file.Read(0, headerBytes.data(), headerBytes.size()) != headerBytes.size() ||
        !ParseAssetBundleLevelTable(headerBytes.data(), headerBytes.size(), header))
    {
        file.Close();
        return nullptr;
    }
    // The directory size is known only since the level table was parsed, so its check stands here.
    // The sum is made in 64 bits, because two uint32 values could wrap.
    if (uint64_t(header.headerSize) + header.directorySize > uint64_t(fileLength))
    {
        LogBundleError(kBadHeaderMessage);
        file.Close();
        return nullptr;
    }

    std::vector<uint8_t> directory(header.directorySize);
    // An empty directory skips the read and then fails in the parser, which finds no room for the
    // count word.
    const bool directoryRead = directory.empty() || file.Read(header.headerSize, directory.data(),
                                                              directory.size()) == directory.size();
    file.Close();
    // Made on the heap because the bundle object takes the list over in CreateBundleObject. Until
    // then, an error exit has to delete it.
    BundleFileEntryList* entries = new BundleFileEntryList();
    const bool parsed =
        directoryRead && ParseAssetBundleDirectory(directory.data(), directory.size(), header.headerSize,
                                                   uint64_t(fileLength), *entries);
    if (!CheckBundleDirectory(parsed, *entries))
    {
        delete entries;
        return nullptr;
    }

    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    if (FindOpenFile(manager, *entries) != nullptr)
    {
        manager.Unlock();
        delete entries;
        LogBundleError(
            FormatString("The asset bundle '%s' can't be loaded because another asset bundle with the "
                         "same files are already loaded.",
                         path.c_str()));
        return nullptr;
    }
    for (size_t i = 0; i < entries->size(); ++i)
    {
        // The inner files share one path; they differ in the name they are registered under and in
        // their offset, which already includes the header size.
        if (!manager.LoadStreamFromFile((*entries)[i].name, path, kBundleFileReadOptions,
                                        (*entries)[i].offset))
        {
            CloseRegisteredFiles(manager, *entries, i);
            manager.Unlock();
            delete entries;
            LogBundleError(
                FormatString("The asset bundle '%s' can't be loaded because it was not built with the "
                             "right version or build target.",
                             path.c_str()));
            return nullptr;
        }
    }
    manager.Unlock();
    // This is a copy, because CreateBundleObject takes over the list and may delete it while the
    // name is still passed by reference.
    const core::string firstFile = entries->front().name;
    return CreateBundleObject(path, firstFile, entries, nullptr, true);
}

AssetBundle* CreateAssetBundleFromMemoryImmediate(const void* bytes, size_t length, bool compatibilityChecks)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    AssetBundleHeader header;
    switch (ParseAssetBundleMemoryHeader(static_cast<const uint8_t*>(bytes), length, header))
    {
    case kAssetBundleHeaderParsed:
        break;
    case kAssetBundleHeaderIncomplete:
        LogBundleError("Asset bundle is incomplete");
        return nullptr;
    case kAssetBundleHeaderCompressed:
    {
        AssetBundleMemoryStream* decoded = DecodeCompressedBundle(bytes, length);
        if (decoded == nullptr)
            return nullptr;
        AssetBundle* bundle = ExtractAssetBundle(decoded, kUnknownBundleName, compatibilityChecks);
        decoded->Release();
        return bundle;
    }
    default:
        LogBundleError("Error parsing asset bundle");
        return nullptr;
    }
    AssetBundleMemoryStream* stream = AssetBundleMemoryStream::Create(bytes, length);
    if (stream == nullptr)
    {
        LogBundleError("Error parsing asset bundle");
        return nullptr;
    }
    stream->Complete();
    AssetBundle* bundle = ExtractAssetBundle(stream, kUnknownBundleName, compatibilityChecks);
    // Gives back the creator's reference; the one that goes with the bundle is released in
    // UnloadAssetBundle. If no bundle came out, this can be the last one, and the destructor then
    // closes registered files and frees the blocks.
    stream->Release();
    return bundle;
}

AssetBundle* ExtractAssetBundle(AssetBundleMemoryStream* stream, const core::string& name,
                                bool compatibilityChecks)
{
    if (stream == nullptr || !stream->IsComplete())
        return nullptr;
    const BundleFileEntryList* parsedFiles = stream->GetFiles();
    // While the stream's bundle is still alive, a second extraction returns the same object
    // instead of failing because its own files are already open.
    if (parsedFiles != nullptr && !parsedFiles->empty() && stream->GetBundleInstanceID() != 0)
    {
        if (AssetBundle* bundle = static_cast<AssetBundle*>(
                ResolveInstanceIDOfClass(stream->GetBundleInstanceID(), kClassIDAssetBundle)))
            return bundle;
    }
    // The file road's checks and messages: a directory that did not parse, names without a bundle
    // prefix (which covers the first and second file rules) or a name given twice.
    const BundleFileEntryList noFiles;
    if (!CheckBundleDirectory(parsedFiles != nullptr, parsedFiles != nullptr ? *parsedFiles : noFiles))
        return nullptr;
    const BundleFileEntryList& files = *parsedFiles;

    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    if (FindOpenFile(manager, files) != nullptr)
    {
        manager.Unlock();
        LogBundleError(
            FormatString("The asset bundle '%s' can't be loaded because another asset bundle with the "
                         "same files are already loaded",
                         name.c_str()));
        return nullptr;
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (!manager.LoadStreamFromMemory(files[i].name, stream->GetBlocks(), files[i].offset,
                                          stream->GetLength()))
        {
            CloseRegisteredFiles(manager, files, i);
            manager.Unlock();
            LogBundleError(
                FormatString("The asset bundle '%s' can't be loaded because it was not built with the "
                             "right version or build target.",
                             name.c_str()));
            return nullptr;
        }
    }
    // Set before the bundle object is made, so that the stream's destructor closes the files if
    // CreateBundleObject fails. A failed registration leaves it false, as its files are closed
    // already.
    stream->SetFilesRegistered(true);
    manager.Unlock();
    return CreateBundleObject(name, files[0].name, nullptr, stream, compatibilityChecks);
}

AssetBundle* CreateBundleObject(const core::string& name, const core::string& firstFile,
                                BundleFileEntryList* entries, AssetBundleMemoryStream* stream,
                                bool compatibilityChecks)
{
    PersistentManager& manager = GetPersistentManager();
    int32_t localID = 0;
    // The bundle object is looked for under local ids 1 and 2 of the first file. The class is
    // tested so that another object there is not taken for a bundle; localID stays 0 when neither
    // fits.
    if (manager.GetClassIDFromPathAndLocalID(firstFile, 1) == kClassIDAssetBundle)
        localID = 1;
    else if (manager.GetClassIDFromPathAndLocalID(firstFile, 2) == kClassIDAssetBundle)
        localID = 2;

    AssetBundle* bundle = nullptr;
    if (localID != 0)
        bundle = static_cast<AssetBundle*>(ResolveInstanceIDOfClass(
            manager.GetInstanceIDFromPathAndLocalID(firstFile, localID), kClassIDAssetBundle));
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::CreateByClassID(kClassIDAssetBundle));
        if (bundle == nullptr)
        {
            // The list was handed over with the call, so it ends here. The stream is not released,
            // since the caller still holds its own reference.
            delete entries;
            LogBundleError(FormatString("The asset bundle '%s' could not be made", name.c_str()));
            return nullptr;
        }
        bundle->Reset();
        bundle->OnLoaded(kLoadModeCreatedFromCode);
        // A checked bundle without its own object is refused.
        bundle->m_RuntimeCompatibility = 0;
    }

    if (entries != nullptr)
        bundle->SetFileEntries(entries);
    if (stream != nullptr)
    {
        bundle->SetMemoryStream(stream);
        stream->SetBundleInstanceID(bundle->GetInstanceID());
    }

    if (compatibilityChecks)
    {
        core::string error;
        if (!CheckAssetBundleCompatibility(*bundle, name, error))
        {
            LogBundleError(error.c_str());
            // The files are open and objects may be loaded by now, so a refusal needs the full
            // unload. It deletes the bundle too, and the pointer must not be used afterwards.
            UnloadAssetBundle(bundle, true);
            return nullptr;
        }
    }
    return bundle;
}

bool CheckAssetBundleCompatibility(AssetBundle& bundle, const core::string& name, core::string& error)
{
    error.clear();
    const AssetBundleCompatibilityHooks& hooks = CompatibilityHooks();

    // A mismatch does not end the loop, so the log names each script that differs before the load
    // is refused. Classes are compared only when the scripts have passed.
    bool incompatible = false;
    for (const AssetBundleScriptInfo& script : bundle.m_ScriptCompatibility)
    {
        uint32_t supported = 0;
        // Without a hook, or when the hook does not find the script, there is nothing to compare
        // and the script counts as compatible.
        if (hooks.findScriptHash == nullptr ||
            !hooks.findScriptHash(script.className, script.nameSpace, script.assemblyName, supported))
            continue;
        if (supported != script.hash)
        {
            // Gives "Game.Door" for class Door in namespace Game, and plain "Door" when the
            // namespace is empty.
            const core::string fullName =
                script.nameSpace.empty() ? script.className : script.nameSpace + "." + script.className;
            LogBundleWarning(
                FormatString("AssetBundle loading failed because the %s script serialization hash does "
                             "not match. Supported: %08x, loading: %08x\n",
                             fullName.c_str(), supported, script.hash));
            incompatible = true;
        }
    }
    if (incompatible)
    {
        error = FormatString(
                    "The asset bundle '%s' could not be loaded because it references scripts that are not "
                    "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                    name.c_str())
                    .c_str();
        return false;
    }

    for (const AssetBundleClassHash& pair : bundle.m_ClassCompatibility)
    {
        const uint32_t supported =
            hooks.getRuntimeClassHash != nullptr ? hooks.getRuntimeClassHash(pair.classID) : 0;
        // A supported hash of 0 means that there is nothing to compare with: no hook is set, or it
        // returned 0 for this class.
        if (supported != 0 && supported != pair.hash)
        {
            LogBundleWarning(
                FormatString("AssetBundle loading failed because the %s class serialization hash does "
                             "not match. Supported: %08x, loading: %08x\n",
                             Object::GetClassNameByID(pair.classID), supported, pair.hash));
            incompatible = true;
        }
    }
    if (incompatible)
    {
        error =
            FormatString("The asset bundle '%s' could not be loaded because it contains run-time classes of "
                         "incompatible version. Rebuild the AssetBundle to fix this error.",
                         name.c_str())
                .c_str();
        return false;
    }

    // CreateBundleObject sets this to 0 on a bundle it had to make itself, so with the checks on,
    // such a bundle ends here.
    if (bundle.m_RuntimeCompatibility == 0)
    {
        error = FormatString(
                    "The asset bundle '%s' could not be loaded because it is not compatible with this newer "
                    "version of the Velto runtime. Rebuild the AssetBundle to fix this error.",
                    name.c_str())
                    .c_str();
        return false;
    }
    return true;
}

void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllObjects)
{
    if (bundle == nullptr)
        return;
    PreloadManager& preloadManager = GetPreloadManager();
    // Held for the whole unload; the early exit below has to give it back as well.
    preloadManager.LockPreloading();

    // The bundle object may be one of its files' objects: after those go, only its id is used.
    const int bundleID = bundle->GetInstanceID();
    BundleFileEntryList* entries = nullptr;
    AssetBundleMemoryStream* stream = nullptr;
    std::vector<core::string>* cachedNames = nullptr;
    // Takes the records out of the bundle, which may be destroyed along with its files' objects.
    // From here on this function has to free them.
    bundle->TakeFileRecords(entries, stream, cachedNames);

    std::vector<core::string> files;
    if (stream != nullptr && stream->GetFiles() != nullptr)
        files = FileNamesOf(*stream->GetFiles());
    else if (cachedNames != nullptr)
        files = *cachedNames;
    else if (entries != nullptr)
        files = FileNamesOf(*entries);
    else
    {
        // A stream whose files never opened has nothing to unregister.
        if (stream != nullptr)
            stream->Release();
        LogBundleError("Resource file has already been unloaded.");
        preloadManager.UnlockPreloading();
        return;
    }

    PersistentManager& manager = GetPersistentManager();
    for (const core::string& file : files)
    {
        // Collected before the file is closed or forgotten, while the manager can still tell which
        // objects came from it.
        std::set<int> loaded;
        manager.CollectLoadedInstanceIDs(file, loaded);
        if (unloadAllObjects)
        {
            // Each deletion takes the object-table lock itself: held here it would come before the
            // persistent manager's lock that detaching from the file takes.
            DestroyLoadedObjects(loaded);
            manager.UnloadStream(file);
        }
        else
        {
            // These objects stay alive, so their tie to the file is cut before the file's records
            // are forgotten below.
            for (int instanceID : loaded)
                manager.DetachObjectFromFile(instanceID, 0);
        }
    }

    // The bundle may have gone with its file's objects already, or may belong to no file when it
    // was made in code. Looking its id up again covers both cases.
    if (Object* alive = Object::IDToPointer(bundleID))
        DeleteObject(alive);
    // Closes the files that the detaching case left open. With unloadAllObjects they were closed
    // above, and what remains is to forget their objects.
    for (const core::string& file : files)
    {
        manager.UnloadStream(file);
        manager.ForgetFileObjects(file);
    }
    if (stream != nullptr)
    {
        // Cleared before the release, which may run the destructor. If someone else still holds
        // the stream, its later end must not close files that were registered under the same names
        // in the meantime.
        stream->SetFilesRegistered(false);
        stream->Release();
    }
    delete entries;
    delete cachedNames;
    preloadManager.UnlockPreloading();
}

// The asynchronous creation.

AssetBundleCreateRequest::AssetBundleCreateRequest(const void* bytes, size_t length)
    : m_Stream(nullptr), m_BundleID(0), m_CompatibilityChecks(true)
{
    AssetBundleHeader header;
    // Null or empty input counts as incomplete, so the caller still gets a request, one that is
    // done at once with an error.
    const int result = bytes != nullptr && length != 0
                           ? ParseAssetBundleMemoryHeader(static_cast<const uint8_t*>(bytes), length, header)
                           : int(kAssetBundleHeaderIncomplete);
    if (result == kAssetBundleHeaderParsed)
        m_Stream = AssetBundleMemoryStream::Create(bytes, length);
    else if (result == kAssetBundleHeaderCompressed)
        m_Stream = DecodeCompressedBundle(bytes, length); // its error is logged there
    // A failed request is finished on the spot and not queued, so Perform() can rely on having a
    // stream. A parsed header without a stream means that the copy could not be allocated; it gets
    // the general message.
    if (m_Stream == nullptr)
    {
        if (result == kAssetBundleHeaderIncomplete)
            LogBundleError("Asset bundle is incomplete");
        else if (result != kAssetBundleHeaderCompressed)
            LogBundleError("Error parsing asset bundle");
        SetProgress(1.0F);
        SetDone();
        return;
    }
    // Comes last, because the request may be run from another thread once it is queued, and its
    // members have to be set by then.
    GetPreloadManager().AddToQueue(this);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

void AssetBundleCreateRequest::Perform()
{
    // Parsing touches nothing but the stream. Registering the files and making the bundle object
    // are left to IntegrateMainThread(). For a stream that is already complete this does nothing.
    m_Stream->Complete();
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = ExtractAssetBundle(m_Stream, kUnknownBundleName, m_CompatibilityChecks);
    // The id is kept instead of the pointer, so a bundle unloaded later does not leave a dangling
    // one here. 0 stands for failure; the request is marked done either way.
    m_BundleID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    SetProgress(1.0F);
    SetDone();
}

void AssetBundleCreateRequest::Abandon()
{
    // The stream is not released here; the destructor does that.
    LogBundleError(kNoLoadingThreadMessage);
    PreloadManagerOperation::Abandon();
}
