/*
 * Connects instance ids with objects stored in serialized files, and opens those files on demand.
 * A path gets a file index, the Remapper pairs an index and local id with an instance id, and
 * per-file tables translate the reference numbers written inside a file. The main thread reads an
 * object and wakes it at once; the loading thread puts its objects in a list, from which the main
 * thread registers and wakes them. The manager lock guards files and ids, the integration lock
 * guards that list, and the manager lock must be taken first when both are needed.
 */
#include "Runtime/serialize/PersistentManager.h"

#include <algorithm>
#include <climits>
#include <new>
#include <set>
#include <utility>
#include <string>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/LoadRepairScope.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"

namespace
{
// The instance the hooks below forward to. The constructor sets it, and the destructor clears it
// only if it still names the dying instance.
PersistentManager* s_PersistentManager = nullptr;
// The instance InitPersistentManager made, the only one CleanupPersistentManager frees.
PersistentManager* s_StartupManager = nullptr;

const uint32_t kExternalStreamOptions = 0x100;

void LogError(const char* text, int contextInstanceID = 0)
{
    LogMessage(text, 0, "", __LINE__, 1, contextInstanceID);
}

// Seconds since the first call, from the monotonic clock.
double TimeSinceStartup()
{
    // The static is initialised once, at the first call, so the first result is close to 0 and
    // only differences between results mean anything.
    static const uint64_t s_Start = GetAbsoluteTime();
    return double(AbsoluteTimeToNanoseconds(GetAbsoluteTime() - s_Start)) * 1e-9;
}

// The order of the path remap table. Lookup and insertion must both use it, because the binary
// searches rely on the table being sorted this way.
bool LessNoCase(const core::string& a, const core::string& b)
{
    return CompareStringNoCase(a.c_str(), b.c_str()) < 0;
}

// Pairs sorted by their first number, with one pair per key. SetIndex keeps both rules and
// FindIndex depends on them.
typedef std::vector<std::pair<int32_t, int32_t>> IndexMapVector;

// Returns null for a missing key. The pointer leads into the vector, so it is good only until the
// next SetIndex on the same map.
const std::pair<int32_t, int32_t>* FindIndex(const IndexMapVector& map, int32_t key)
{
    const IndexMapVector::const_iterator found =
        std::lower_bound(map.begin(), map.end(), key,
                         [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    return found != map.end() && found->first == key ? &*found : nullptr;
}

// Overwrites the value of a known key, or inserts at the sorted place: with keys 0 and 2 present,
// key 1 goes between them and key 2 only changes its value.
void SetIndex(IndexMapVector& map, int32_t key, int32_t value)
{
    const IndexMapVector::iterator found =
        std::lower_bound(map.begin(), map.end(), key,
                         [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (found != map.end() && found->first == key)
        found->second = value;
    else
        map.insert(found, std::make_pair(key, value));
}

// The persistent manager as the transfers' reference resolver.
class ManagerReferenceResolver : public PersistentReferenceResolver
{
public:
    explicit ManagerReferenceResolver(PersistentManager& manager) : m_Manager(manager) {}
    // The answer depends on the file on top of the manager's active-file stack, so a transfer must
    // have pushed its file before it converts references.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        m_Manager.InstanceIDToFileID(instanceID, fileID, pathID);
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        return m_Manager.FileIDToInstanceID(fileID, pathID);
    }

private:
    PersistentManager& m_Manager;
};

// What the object model and the file reader ask of the manager.
Object* HookLoadObject(int instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->LoadObject(instanceID) : nullptr;
}
Object* HookLoadObjectThreaded(int instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->LoadObjectThreaded(instanceID) : nullptr;
}
bool HookIsObjectAvailable(int instanceID)
{
    return s_PersistentManager != nullptr && s_PersistentManager->IsObjectAvailable(instanceID);
}
Object* HookLoadAvailableObject(int instanceID, bool& available)
{
    // Set first, so the caller has a defined answer even when there is no manager.
    available = false;
    return s_PersistentManager != nullptr ? s_PersistentManager->LoadAvailableObject(instanceID, available)
                                          : nullptr;
}
void HookDetachObjectFromFile(int instanceID, int mode)
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->DetachObjectFromFile(instanceID, mode);
}
bool HookIsStreamLoaded(const core::string& streamName)
{
    return s_PersistentManager != nullptr && s_PersistentManager->IsStreamLoaded(streamName);
}

// The position in this array is the image kind: it selects the slot in the ResourceImageGroup. The
// two kinds that are read whole also index the two-element imageBytes arrays, so they have to stay
// at positions 0 and 1.
const char* const kResourceImageExtensions[kResourceImageCount] = {"resG", "res", "resS"};

// The manager whose lock this thread holds through a ManagerLock; null when none.
thread_local const PersistentManager* t_LockedManager = nullptr;

// The manager lock, taken only when this thread does not hold it through an outer ManagerLock:
// a load nests many calls that each take the lock (a read, the references it converts, the
// repairs it runs and the components they load).
class ManagerLock
{
public:
    // A null m_Mutex marks a nested lock, for which the destructor does nothing. The previous
    // holder is remembered so that locking a second manager inside the first can put the marker
    // back.
    ManagerLock(const PersistentManager& manager, Mutex& mutex)
        : m_Mutex(t_LockedManager == &manager ? nullptr : &mutex), m_Outer(t_LockedManager)
    {
        if (m_Mutex == nullptr)
            return;
        m_Mutex->Lock();
        // Set only after the mutex is held; set earlier, the marker would claim a lock the thread
        // is still waiting for.
        t_LockedManager = &manager;
    }
    ~ManagerLock()
    {
        if (m_Mutex == nullptr)
            return;
        // Restored while the mutex is still held. A marker left behind would make the next
        // ManagerLock on this thread skip locking.
        t_LockedManager = m_Outer;
        m_Mutex->Unlock();
    }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;

private:
    Mutex* m_Mutex;
    const PersistentManager* m_Outer;
};

// The active-file stack for a caller that holds the manager lock.
class ScopedActiveFileLocked
{
public:
    // Makes one file the base for reference numbers during a read. A nested load pushes its own
    // file on top, and its destructor uncovers the outer one again, also on an early return.
    ScopedActiveFileLocked(std::deque<int>& activeFiles, int fileIndex) : m_ActiveFiles(activeFiles)
    {
        m_ActiveFiles.push_back(fileIndex);
    }
    ~ScopedActiveFileLocked()
    {
        if (!m_ActiveFiles.empty())
            m_ActiveFiles.pop_back();
    }
    ScopedActiveFileLocked(const ScopedActiveFileLocked&) = delete;
    ScopedActiveFileLocked& operator=(const ScopedActiveFileLocked&) = delete;

private:
    std::deque<int>& m_ActiveFiles;
};
} // namespace

// A null progress means that nobody is watching. Callers count skipped and failed objects too, so
// that the value can reach its end.
void LoadProgress::Advance(LoadProgress* progress, int count)
{
    if (progress == nullptr)
        return;
    // The clamp keeps the fraction within its weight: at 3 of 4, a count of 2 stops at 4, and a
    // weight of 0.5 then publishes 0.5. A total of 0 publishes 1 instead of dividing by zero.
    progress->current = std::min(progress->current + count, progress->total);
    if (progress->output != nullptr)
        progress->output->store(progress->total == 0
                                    ? 1.0F
                                    : float(progress->current) * progress->weight / float(progress->total),
                                std::memory_order_relaxed);
}

// The whole path is compared, without regard to case; a longer path that merely ends in one of
// these names does not match.
bool IsBuiltinResourceFile(const core::string& path)
{
    const core::string lower = ToLowerCopy(path);
    return lower == "library/velto default resources" || lower == "library/velto_web_old" ||
           lower == "library/velto editor resources";
}

// Construction and destruction.

PersistentManager::PersistentManager()
    : m_Remapper(NewLabelled<Remapper>(kMemSerialization)), m_MaxCachedBlocks(kPersistentMaxCachedBlocks),
      m_Reserved(0), m_AllowIntegration(false),
      m_ThreadLoadedPool(NewLabelled<MemoryPool>(kMemPoolAlloc, false, "Remapper pool",
                                                 kPersistentPoolNodeBytes, kPersistentPoolChunkBytes,
                                                 kMemPoolAlloc)),
      m_ThreadLoaded(nullptr), m_ThreadLoadedIndex(nullptr), m_Resolver(nullptr)
{
    // The list takes its nodes from the pool, so the pool has to exist before it and must outlive
    // it; the destructor deletes them in the opposite order.
    m_ThreadLoaded = NewLabelled<ThreadLoadedList>(kMemSerialization,
                                                   PoolNodeAllocator<ThreadLoadedObject>(m_ThreadLoadedPool));
    m_ThreadLoadedIndex = NewLabelled<ThreadLoadedIndex>(kMemSerialization);
    // The hash tables use these two keys to mark empty and deleted slots, so neither can be stored
    // as an id. This is why code that looks up or inserts an id tests IsTableMarkerID first.
    m_ThreadLoadedIndex->set_empty_key(INT_MIN);
    m_ThreadLoadedIndex->set_deleted_key(INT_MIN + 1);
    m_LoadingSet.set_empty_key(INT_MIN);
    m_LoadingSet.set_deleted_key(INT_MIN + 1);
    m_Resolver = NewLabelled<ManagerReferenceResolver>(kMemSerialization, *this);

    // The hooks and the resolver are published after the tables above are built, because a call
    // through them reaches those tables.
    s_PersistentManager = this;
    PersistentManagerHooks hooks = {};
    hooks.loadObject = &HookLoadObject;
    hooks.loadObjectThreaded = &HookLoadObjectThreaded;
    hooks.isObjectAvailable = &HookIsObjectAvailable;
    hooks.loadAvailableObject = &HookLoadAvailableObject;
    hooks.detachObjectFromFile = &HookDetachObjectFromFile;
    SetPersistentManagerHooks(&hooks);
    SetPersistentReferenceResolver(m_Resolver);
    SetRegisteredStreamQuery(&HookIsStreamLoaded);
}

PersistentManager::~PersistentManager()
{
    // If another manager has been constructed since, the hooks belong to it and must stay.
    if (s_PersistentManager == this)
    {
        SetPersistentManagerHooks(nullptr);
        SetRegisteredStreamQuery(nullptr);
        s_PersistentManager = nullptr;
    }
    // Compared by address for the same reason: another manager may have installed its own resolver
    // by now.
    if (&GetPersistentReferenceResolver() == m_Resolver)
        SetPersistentReferenceResolver(nullptr);

    // Objects read on the loading thread and never integrated are nobody else's.
    m_IntegrationMutex.Lock();
    for (ThreadLoadedObject& entry : *m_ThreadLoaded)
    {
        // An entry has no object if its read has not finished or produced nothing.
        if (entry.object != nullptr)
            DeleteObjectUnderLock(entry.object);
        entry.object = nullptr;
    }
    // The index holds iterators into the list, so it is emptied before the nodes they point to go
    // away.
    m_ThreadLoadedIndex->clear();
    m_ThreadLoaded->clear();
    m_IntegrationMutex.Unlock();

    m_Mutex.Lock();
    // Closing a stream frees the file first and its image bytes after it. The slots themselves
    // stay until the vector is destroyed.
    for (size_t i = 0; i < m_Streams.size(); ++i)
        DestroyStream(int(i));
    m_Mutex.Unlock();

    DeleteLabelled(m_ThreadLoadedIndex, kMemSerialization);
    // Has to come before the pool is deleted, since the list gives its nodes back to it.
    DeleteLabelled(m_ThreadLoaded, kMemSerialization);
    DeleteLabelled(m_ThreadLoadedPool, kMemPoolAlloc);
    DeleteLabelled(m_Remapper, kMemSerialization);
    DeleteLabelled(static_cast<ManagerReferenceResolver*>(m_Resolver), kMemSerialization);
}

// The three containers grow together so that one file index is valid in all of them. Growing may
// move their elements, so a reference to a StreamEntry must not be used after a call that can
// register a path.
void PersistentManager::AddFileEntry()
{
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

// Only the path name identifies a file here; the other fields of the reference play no part in the
// lookup.
int PersistentManager::RegisterPathName(const ExternalReference& identifier, bool create)
{
    return RegisterPathNameLocked(identifier.pathName, create);
}

void PersistentManager::InitInstanceIDCounters()
{
    ManagerLock lock(*this, m_Mutex);
    // The counter is only raised, so ids that have been handed out beyond the minimum are not
    // handed out again.
    if (m_Remapper->GetInstanceIDCounter() < kFirstFileInstanceIDCounter)
        m_Remapper->SetInstanceIDCounter(kFirstFileInstanceIDCounter);
    ResetRuntimeInstanceIDCounter();
}

// Returns 0 for an unknown index. The value is kept in the slot, not in the open file, so it is
// still there after the file has been closed.
int32_t PersistentManager::GetHighestLocalID(int fileIndex)
{
    ManagerLock lock(*this, m_Mutex);
    return IsValidFileIndex(fileIndex) ? m_Streams[size_t(fileIndex)].highestLocalID : 0;
}

// Files.

SerializedFile* PersistentManager::GetSerializedFile(int fileIndex)
{
    // An open file is returned at once; otherwise this call does the whole opening, including disk
    // reads, under the manager lock. A file that does not exist gives null without being
    // remembered, so a later call looks again. One that exists but fails to open is held as
    // refused.
    ManagerLock lock(*this, m_Mutex);
    if (!IsValidFileIndex(fileIndex))
        return nullptr;
    if (m_Streams[size_t(fileIndex)].stream != nullptr)
        return m_Streams[size_t(fileIndex)].stream;
    if (m_Streams[size_t(fileIndex)].refused)
        return nullptr;

    // The registered name and the disk path are kept apart: the name decides the built-in option
    // and the name check, while the disk path, possibly remapped, is what gets opened.
    const core::string path = FileIndexToPathName(fileIndex);
    if (path.empty())
        return nullptr;
    const core::string diskPath = ResolvePathName(path);
    if (!FileExists(diskPath))
        return nullptr;

    // The images beside the file; "resG" and "res" are read whole, "resS" is only named.
    ResourceImageGroup images;
    // The buffers are tracked beside the ResourceImage objects because the stream entry frees
    // them, in DestroyStream, or this method does if the open fails.
    uint8_t* imageBytes[2] = {nullptr, nullptr};
    for (int kind = 0; kind < kResourceImageCount; ++kind)
    {
        const core::string imagePath = AddPathExtension(diskPath, kResourceImageExtensions[kind]);
        if (!FileExists(imagePath))
            continue;
        const int64_t length = GetFileLength(imagePath);
        if (kind == kStreamingResourceImage)
        {
            // The data pointer is null here; the image carries the length and path, and no buffer
            // is allocated for it.
            images.resourceImages[kind] = new ResourceImage(nullptr, size_t(length), imagePath);
            continue;
        }
        // An empty image file is valid and gets an image without a buffer. Sent through the path
        // below, it would depend on what an allocation of 0 bytes returns.
        if (length == 0)
        {
            images.resourceImages[kind] = new ResourceImage(nullptr, 0, imagePath);
            continue;
        }
        uint8_t* bytes = length > 0 ? static_cast<uint8_t*>(MallocWithLabel(size_t(length), 16, kMemResource,
                                                                            1, __FILE__, __LINE__))
                                    : nullptr;
        // A negative length leaves bytes null and ends here as well. The image is then left out,
        // but the serialized file itself is still opened.
        if (bytes == nullptr || !ReadFileBytes(imagePath, bytes, size_t(length)))
        {
            LogError("Resource image couldn't be loaded completely");
            FreeWithLabel(bytes, kMemResource);
            continue;
        }
        imageBytes[kind] = bytes;
        images.resourceImages[kind] = new ResourceImage(bytes, size_t(length), imagePath);
    }

    SerializedFile* file = NewLabelled<SerializedFile>(kMemSerialization);
    const uint32_t options = IsBuiltinResourceFile(path) ? uint32_t(kIsBuiltinResourcesFile) : 0u;
    // The file owns the images from here on, whether or not it opens.
    if (file == nullptr ||
        !file->InitializeRead(diskPath, images, kPersistentFileCacheBlockSize, size_t(m_MaxCachedBlocks),
                              options, 0) ||
        !AcceptsOpenedFile(*file, path))
    {
        // The open said why (or the machine is out of memory): the file is not read again.
        if (file != nullptr)
            HoldAsRefused(fileIndex);
        // The file goes before the image bytes, because the images it owns point into them.
        DeleteLabelled(file, kMemSerialization);
        FreeWithLabel(imageBytes[0], kMemResource);
        FreeWithLabel(imageBytes[1], kMemResource);
        return nullptr;
    }
    // This reference is used up before AddFileNameSpace runs, since registering the external files
    // may grow m_Streams and move the entry.
    StreamEntry& entry = m_Streams[size_t(fileIndex)];
    entry.stream = file;
    entry.imageBytes[0] = imageBytes[0];
    entry.imageBytes[1] = imageBytes[1];
    AddFileNameSpace(fileIndex);
    return file;
}

// Closes whatever is open in the slot and sets both flags: refused stops GetSerializedFile from
// reading the file again, and unopenedReported keeps GetReferencedFile from adding a second
// message. The index must be valid.
void PersistentManager::HoldAsRefused(int fileIndex)
{
    DestroyStream(fileIndex);
    StreamEntry& entry = m_Streams[size_t(fileIndex)];
    entry.refused = true;
    entry.unopenedReported = true;
}

// References find a file by its registered name, so a file written under another name would supply
// the wrong objects. On false the caller still owns the file and has to delete it.
bool PersistentManager::AcceptsOpenedFile(SerializedFile& file, const core::string& name)
{
    if (SerializedFileNameMatches(file.GetBuiltName(), name))
        return true;
    LogError(FormatString("The file '%s' is refused: it was written as '%s', not as '%s'.",
                          file.GetPathName().c_str(), PrintableFileText(file.GetBuiltName()).c_str(),
                          PrintableFileText(name).c_str())
                 .c_str());
    return false;
}

bool PersistentManager::IsFileRefused(const core::string& path)
{
    ManagerLock lock(*this, m_Mutex);
    // Passing false keeps a mere question from registering the path; an unknown path gives -1 and
    // the answer false.
    const int fileIndex = RegisterPathNameLocked(path, false);
    return IsValidFileIndex(fileIndex) && m_Streams[size_t(fileIndex)].refused;
}

// Looks only at a file that is open now. False therefore also covers files that are closed or
// unknown, and is no proof that the data is good.
bool PersistentManager::HasMismatchedObjects(const core::string& path)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, false);
    return IsValidFileIndex(fileIndex) && m_Streams[size_t(fileIndex)].stream != nullptr &&
           m_Streams[size_t(fileIndex)].stream->GetMismatchedObjectCount() != 0;
}

// The caller must hold the manager lock, because the slot is read and changed here without taking
// it. Use this for files that objects refer to; GetSerializedFile alone neither reports a missing
// file nor remembers it.
SerializedFile* PersistentManager::GetReferencedFile(int fileIndex)
{
    SerializedFile* file = GetSerializedFile(fileIndex);
    // Returns quietly for an opened file, for an index outside the table, and for a failure that
    // has already been reported, such as a file that HoldAsRefused marked.
    if (file != nullptr || !IsValidFileIndex(fileIndex) || m_Streams[size_t(fileIndex)].unopenedReported)
        return file;
    // Said once, and held as missing like a refused file: no request after it looks on the disk
    // again (a renderer asks for the error shader at every draw). A stream of that name takes it.
    m_Streams[size_t(fileIndex)].unopenedReported = true;
    m_Streams[size_t(fileIndex)].refused = true;
    const core::string path = FileIndexToPathName(fileIndex);
    if (path.empty())
        return nullptr;
    const core::string diskPath = ResolvePathName(path);
    // The name comes from a file's references: it is shown as text, whatever it holds.
    const std::string text = "The referenced file \"" + PrintableFileText(path) + "\" (" +
                             PrintableFileText(diskPath, kPrintableFilePathLength) +
                             ") can not be opened; the objects it holds are missing";
    LogError(text.c_str());
    return nullptr;
}

// Registers an unknown path as well as opening it, so the path keeps a file index even if the open
// fails.
SerializedFile* PersistentManager::GetSerializedFileByPath(const core::string& path)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, true);
    return fileIndex != -1 ? GetSerializedFile(fileIndex) : nullptr;
}

// Does not open anything: a registered file that has not been opened yet gives false.
bool PersistentManager::IsFileOpen(const core::string& path)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, false);
    return IsValidFileIndex(fileIndex) && m_Streams[size_t(fileIndex)].stream != nullptr;
}

core::string PersistentManager::ResolvePathName(const core::string& path)
{
    ManagerLock lock(*this, m_Mutex);
    // The comparison looks at the first half of the pair only, so the empty second half has no
    // influence on the search.
    const std::pair<core::string, core::string> key(path, core::string());
    const auto found = std::lower_bound(
        m_PathRemaps.begin(), m_PathRemaps.end(), key,
        [](const std::pair<core::string, core::string>& a, const std::pair<core::string, core::string>& b)
        { return LessNoCase(a.first, b.first); });
    // The search returns the first entry that does not sort before the path, which may be a
    // different path; equality has to be tested separately.
    if (found != m_PathRemaps.end() && CompareStringNoCase(found->first.c_str(), path.c_str()) == 0)
        return found->second;
    return MakeAbsolutePath(path);
}

// An empty absolutePath removes the entry for the path, after which ResolvePathName goes back to
// MakeAbsolutePath.
void PersistentManager::SetPathRemap(const core::string& path, const core::string& absolutePath)
{
    ManagerLock lock(*this, m_Mutex);
    const std::pair<core::string, core::string> key(path, absolutePath);
    const auto found = std::lower_bound(
        m_PathRemaps.begin(), m_PathRemaps.end(), key,
        [](const std::pair<core::string, core::string>& a, const std::pair<core::string, core::string>& b)
        { return LessNoCase(a.first, b.first); });
    const bool exists =
        found != m_PathRemaps.end() && CompareStringNoCase(found->first.c_str(), path.c_str()) == 0;
    if (absolutePath.empty())
    {
        if (exists)
            m_PathRemaps.erase(found);
        return;
    }
    // Inserting at the position the search returned keeps the table sorted for the next binary
    // search.
    if (!exists)
        m_PathRemaps.insert(found, key);
}

// Fills both translation tables of a file that has just been opened; the stream must be set
// already. If file 5 names two external files registered as 7 and 9, its local numbers become 0
// for 5, 1 for 7 and 2 for 9.
void PersistentManager::AddFileNameSpace(int fileIndex)
{
    SerializedFile* file = m_Streams[size_t(fileIndex)].stream;
    // The maximum is kept because the slot may hold a higher id from an earlier opening of the
    // same name.
    m_Streams[size_t(fileIndex)].highestLocalID =
        std::max(m_Streams[size_t(fileIndex)].highestLocalID, file->GetHighestLocalID());

    // Registering may grow the per-file tables: no reference into them is held across it.
    const ExternalReferenceList& externals = file->GetExternalReferences();
    // Counting starts at 1 because 0 means the file itself. A skipped reference still uses up its
    // number, so the ones after it keep the numbers stored in the file's data.
    for (size_t k = 1; k <= externals.size(); ++k)
    {
        // A reference the reader refused has no name and leads nowhere.
        if (externals[k - 1].pathName.empty())
            continue;
        const int globalIndex = RegisterPathName(externals[k - 1], true);
        if (globalIndex == -1)
            continue;
        SetIndex(m_GlobalToLocal[size_t(fileIndex)], globalIndex, int32_t(k));
        SetIndex(m_LocalToGlobal[size_t(fileIndex)], int32_t(k), globalIndex);
    }
    // Written after the loop so that a file that lists itself among its references is still
    // translated to 0.
    SetIndex(m_GlobalToLocal[size_t(fileIndex)], fileIndex, 0);
    SetIndex(m_LocalToGlobal[size_t(fileIndex)], 0, fileIndex);
}

// Closes the file but keeps its index, its name and its highest local id, so locations in the
// Remapper still mean the same file when it is opened again. The refused flags are left alone, and
// so is the set of loaded stream names, which UnloadStream maintains itself.
void PersistentManager::DestroyStream(int fileIndex)
{
    StreamEntry& entry = m_Streams[size_t(fileIndex)];
    if (entry.stream == nullptr)
        return;
    // Deleted before the buffers below, which its resource images point into.
    DeleteLabelled(entry.stream, kMemSerialization);
    entry.stream = nullptr;
    for (uint8_t*& bytes : entry.imageBytes)
    {
        FreeWithLabel(bytes, kMemResource);
        bytes = nullptr;
    }
    // The translation tables belong to this opening of the file; AddFileNameSpace fills them again
    // at the next one.
    m_GlobalToLocal[size_t(fileIndex)].clear();
    m_LocalToGlobal[size_t(fileIndex)].clear();
}

// The common last step of the three stream loaders, called with the manager lock held. From here
// on the slot owns the file. The mark set first is what makes UnloadUnusedStreams keep it.
bool PersistentManager::FinishStreamOpen(int fileIndex, SerializedFile* file, const core::string& streamName,
                                         bool fromMemory)
{
    if (fromMemory)
        file->SetReadFromMemory(true);
    else
        file->SetOpenedAsStream(true);
    m_Streams[size_t(fileIndex)].stream = file;
    // A stream from a new source takes a refused name back.
    m_Streams[size_t(fileIndex)].refused = false;
    m_Streams[size_t(fileIndex)].unopenedReported = false;
    AddFileNameSpace(fileIndex);
    // Taken inside the manager lock, here and in UnloadStream. IsStreamLoaded takes this lock
    // alone, which keeps the order free of cycles.
    Mutex::AutoLock names(m_StreamNamesMutex);
    m_LoadedStreamNames.insert(streamName);
    return true;
}

// Opens a file from a disk path under a stream name that may differ from it. True means that the
// name has an open file, including one that was open before the call. An existing file that fails
// to open is held as refused, so later calls return false without reading it.
bool PersistentManager::LoadExternalStream(const core::string& streamName, const core::string& diskPath)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(streamName, true);
    if (!IsValidFileIndex(fileIndex))
        return false;
    // Opening again in the same slot would lose the open file and every reader of it.
    if (m_Streams[size_t(fileIndex)].stream != nullptr)
    {
        LogError("Tryng to load a stream which is already loaded.");
        return true;
    }
    // A file refused already is not read again under its own name.
    if (m_Streams[size_t(fileIndex)].refused || !FileExists(diskPath))
        return false;
    SerializedFile* file = NewLabelled<SerializedFile>(kMemSerialization);
    if (file == nullptr ||
        !file->InitializeRead(diskPath, ResourceImageGroup(), kPersistentFileCacheBlockSize,
                              size_t(m_MaxCachedBlocks), kExternalStreamOptions, 0) ||
        !AcceptsOpenedFile(*file, streamName))
    {
        if (file != nullptr)
            HoldAsRefused(fileIndex);
        DeleteLabelled(file, kMemSerialization);
        return false;
    }
    return FinishStreamOpen(fileIndex, file, streamName, false);
}

// Differs from LoadExternalStream in three ways: a name that is already open gives false, a
// refused name is tried again, and a failed open does not mark the name as refused. The file's
// data begins at startOffset, so it may sit inside a larger file.
bool PersistentManager::LoadStreamFromFile(const core::string& streamName, const core::string& diskPath,
                                           uint32_t options, size_t startOffset)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(streamName, true);
    if (!IsValidFileIndex(fileIndex) || m_Streams[size_t(fileIndex)].stream != nullptr ||
        !FileExists(diskPath))
        return false;
    SerializedFile* file = NewLabelled<SerializedFile>(kMemSerialization);
    if (file == nullptr ||
        !file->InitializeRead(diskPath, ResourceImageGroup(), kPersistentFileCacheBlockSize,
                              size_t(m_MaxCachedBlocks), options, startOffset))
    {
        DeleteLabelled(file, kMemSerialization);
        return false;
    }
    return FinishStreamOpen(fileIndex, file, streamName, false);
}

// No file needs to exist on disk; the resolved path is only handed to the reader along with the
// blocks. A refused name may be used here, and a successful open clears the refusal.
bool PersistentManager::LoadStreamFromMemory(const core::string& streamName, uint8_t** blocks,
                                             size_t startOffset, size_t length)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(streamName, true);
    if (!IsValidFileIndex(fileIndex))
        return false;
    // As for a stream from disk: the open file stays, it is not replaced.
    if (m_Streams[size_t(fileIndex)].stream != nullptr)
    {
        LogError("Tryng to load a stream which is already loaded.");
        return true;
    }
    // The built-in option is added to the stream options, not put in their place, so both apply.
    const uint32_t options = IsBuiltinResourceFile(streamName)
                                 ? uint32_t(kIsBuiltinResourcesFile) | kExternalStreamOptions
                                 : kExternalStreamOptions;
    SerializedFile* file = NewLabelled<SerializedFile>(kMemSerialization);
    if (file == nullptr ||
        !file->InitializeFromMemory(ResolvePathName(streamName), blocks, length, startOffset, options))
    {
        DeleteLabelled(file, kMemSerialization);
        return false;
    }
    return FinishStreamOpen(fileIndex, file, streamName, true);
}

void PersistentManager::UnloadStream(const core::string& streamName)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(streamName, false);
    // Any open file in the slot is closed below, also one that GetSerializedFile opened on demand.
    // Erasing a name that is not in the set does nothing.
    if (!IsValidFileIndex(fileIndex) || m_Streams[size_t(fileIndex)].stream == nullptr)
        return;
    DestroyStream(fileIndex);
    Mutex::AutoLock names(m_StreamNamesMutex);
    m_LoadedStreamNames.erase(streamName);
}

// Uses the names lock alone, so the question is answered without waiting for a load that holds the
// manager lock.
bool PersistentManager::IsStreamLoaded(const core::string& streamName)
{
    Mutex::AutoLock names(m_StreamNamesMutex);
    return m_LoadedStreamNames.count(streamName) != 0;
}

void PersistentManager::UnloadUnusedStreams()
{
    ManagerLock lock(*this, m_Mutex);
    int closed = 0;
    int open = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file == nullptr)
            continue;
        // These files came from memory or from a path of the caller's choosing, so
        // GetSerializedFile could not simply open them again under their name. The others were
        // opened on demand and are opened again when next needed.
        if (file->IsReadFromMemory() || file->IsOpenedAsStream())
        {
            ++open;
            continue;
        }
        DestroyStream(int(i));
        ++closed;
    }
    ConsolePrintf(
        "Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: "
        "%d)\n",
        closed, open, 0);
}

// Objects.

int PersistentManager::GetInstanceIDFromPathAndLocalID(const core::string& path, int32_t localID)
{
    // The file is not opened, so a non-zero id does not prove that the object exists in it. The
    // path is registered if it is new.
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, true);
    // Local id 0 names no object.
    if (fileIndex == -1 || localID == 0)
        return 0;
    return m_Remapper->LocationToInstanceID(ObjectFileLocation{fileIndex, localID});
}

// Opens the file if necessary. The result is -1 both when the file cannot be opened and when it
// has no such object.
int PersistentManager::GetClassIDFromPathAndLocalID(const core::string& path, int32_t localID)
{
    ManagerLock lock(*this, m_Mutex);
    SerializedFile* file = GetSerializedFileByPath(path);
    return file != nullptr && file->IsAvailable(localID) ? file->GetClassID(localID) : -1;
}

// Being listed in the file is not enough: the class must also be registered, have a factory and
// not be abstract, or no object could be made from the data.
bool PersistentManager::CanReadObject(SerializedFile& file, int32_t localID)
{
    if (!file.IsAvailable(localID))
        return false;
    const ClassRegistryEntry* info = Object::FindClassInfo(file.GetClassID(localID));
    return info != nullptr && info->factory != nullptr && !info->isAbstract;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    // Asked before the manager lock is taken: the integration lock never nests outside it.
    if (IsThreadLoadingObject(instanceID))
        return true;
    ManagerLock lock(*this, m_Mutex);
    ObjectFileLocation location;
    if (!m_Remapper->InstanceIDToLocation(instanceID, location))
        return false;
    // This may open the file and, if that fails, report it and hold it as refused, so the question
    // can have lasting effects.
    SerializedFile* file = GetReferencedFile(location.serializedFileIndex);
    return file != nullptr && CanReadObject(*file, location.localID);
}

// Returns false and leaves the outputs unchanged when the id has no place in a file. The optional
// fileWhole is true only while the file is open, not refused and without mismatched objects; the
// file is not opened to find out.
bool PersistentManager::GetObjectFileAndLocalID(int instanceID, core::string& diskPath, int32_t& localID,
                                                bool* fileWhole)
{
    ObjectFileLocation location;
    {
        ManagerLock lock(*this, m_Mutex);
        if (!m_Remapper->InstanceIDToLocation(instanceID, location))
            return false;
        if (fileWhole != nullptr)
        {
            const int index = location.serializedFileIndex;
            const SerializedFile* file = IsValidFileIndex(index) ? m_Streams[size_t(index)].stream : nullptr;
            *fileWhole =
                file != nullptr && !m_Streams[size_t(index)].refused && file->GetMismatchedObjectCount() == 0;
        }
    }
    // The lock can be released before this because both calls take it themselves and a file index
    // keeps its path name.
    diskPath = ResolvePathName(FileIndexToPathName(location.serializedFileIndex));
    localID = location.localID;
    return true;
}

void ReportUnresolvedReference(const Object& owner, const char* ownerText, int referencedID, const char* kind,
                               const char* consequence)
{
    // Once per owner and reference: an owner may be woken again (activation) with the same fields.
    static std::set<std::pair<int, int>> s_Reported;
    // The pair is recorded before the tests below, so a reference passed over because its file is
    // not whole is not reported on a later call either.
    if (referencedID == 0 || !s_Reported.insert(std::make_pair(owner.GetInstanceID(), referencedID)).second)
        return;
    PersistentManager* manager = GetPersistentManagerPtr();
    core::string ownerFile, targetFile;
    int32_t ownerLocal = 0, targetLocal = 0;
    const bool ownerInFile =
        manager != nullptr && manager->GetObjectFileAndLocalID(owner.GetInstanceID(), ownerFile, ownerLocal);
    bool targetFileWhole = false;
    const bool targetInFile =
        manager != nullptr &&
        manager->GetObjectFileAndLocalID(referencedID, targetFile, targetLocal, &targetFileWhole);
    // A file that is missing, refused or damaged was named when it was found so: what it should have
    // held is not named again, one reference at a time.
    if (targetInFile && !targetFileWhole)
        return;
    const std::string where =
        ownerInFile ? FormatString(" in the file '%s'", ownerFile.c_str()) : std::string();
    const std::string named = targetInFile
                                  ? FormatString(" (object %d of '%s')", int(targetLocal), targetFile.c_str())
                                  : std::string();
    LogError(FormatString("%s%s refers to a %s that is not there%s; %s.", ownerText, where.c_str(), kind,
                          named.c_str(), consequence)
                 .c_str(),
             owner.GetInstanceID());
}

Object* PersistentManager::LoadObject(int instanceID)
{
    // With no availability pointer, the CanReadObject test is skipped and the read itself decides.
    // The final false makes the id map be searched first.
    return LoadObjectChecked(instanceID, nullptr, false);
}

Object* PersistentManager::LoadAvailableObject(int instanceID, bool& available)
{
    // As in IsObjectAvailable, before the manager lock.
    if (IsThreadLoadingObject(instanceID))
    {
        available = true;
        // A null pointer is passed so that the answer set above is not reset. The object comes
        // from the thread-loaded list or, if it has no entry there, from its file.
        return LoadObjectChecked(instanceID, nullptr, true);
    }
    return LoadObjectChecked(instanceID, &available, true);
}

// Tries the cheapest source first: the id map, then the objects the loading thread has read, then
// the file. Pass absentFromMap as true only straight after a failed lookup on the main thread,
// since it skips the test that prevents a duplicate object.
Object* PersistentManager::LoadObjectChecked(int instanceID, bool* available, bool absentFromMap)
{
    if (available != nullptr)
        *available = false;
    if (instanceID == 0)
        return nullptr;
    ManagerLock lock(*this, m_Mutex);
    // A second read would make a second object with the same id. File objects enter the id map on
    // the main thread only, so an id the main thread has just missed there is still missing.
    if (Object* loaded = absentFromMap ? nullptr : Object::IDToPointer(instanceID))
    {
        if (available != nullptr)
            *available = true;
        return loaded;
    }
    ObjectFileLocation location;
    SerializedFile* file = m_Remapper->InstanceIDToLocation(instanceID, location)
                               ? GetReferencedFile(location.serializedFileIndex)
                               : nullptr;
    if (available != nullptr)
    {
        *available = file != nullptr && CanReadObject(*file, location.localID);
        if (!*available)
            return nullptr;
    }
    // Comes before the file read: the loading thread has already made an object for this id, and
    // reading again would create another. It also comes before the test for a null file, as such
    // an object no longer needs its file.
    if (HasThreadLoadedEntry(instanceID))
        return IntegrateThreadedObject(instanceID);
    if (file == nullptr)
        return nullptr;
    // The read makes the object under the id and enters it in the id map.
    const uint32_t stampBeforeCreation = ObjectRemovalStamp();
    Object* object = nullptr;
    {
        // The file is active for the read alone. The scope ends before the repair, in which other
        // objects may be loaded with their own files active.
        ScopedActiveFileLocked active(m_ActiveFiles, location.serializedFileIndex);
        file->ReadObject(location.localID, instanceID, kReadObjectOnMainThread, true, object);
    }
    // Inside another object's repair this only queues: see LoadRepairScope.h.
    RepairAndWakeLoadedObject(object, kLoadModeFromFile, stampBeforeCreation);
    return object;
}

// Reads the stored data again into the existing object, so pointers to it stay valid, then repairs
// and wakes it as after a first load. Returns false if the object has no place in a file, or if
// the file no longer holds an object of the same class there.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    ManagerLock lock(*this, m_Mutex);
    const int instanceID = object->GetInstanceID();
    ObjectFileLocation location;
    if (!m_Remapper->InstanceIDToLocation(instanceID, location))
    {
        LogError("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    // The plain open is enough here, because the failure is reported below with the object's id as
    // context.
    SerializedFile* file = GetSerializedFile(location.serializedFileIndex);
    // Data of another class would be read into this object's fields.
    if (file == nullptr || !file->IsAvailable(location.localID) ||
        file->GetClassID(location.localID) != object->GetClassID())
    {
        LogError("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    {
        ScopedActiveFileLocked active(m_ActiveFiles, location.serializedFileIndex);
        file->ReadObject(location.localID, instanceID, kReadObjectOnMainThread, true, object);
    }
    RepairAndWakeLoadedObject(object, kLoadModeFromFile);
    return true;
}

// Cuts the link between an id and its file, so the id no longer loads anything. Mode 1 also marks
// the object as destroyed in the file, opening the file if needed.
void PersistentManager::DetachObjectFromFile(int instanceID, int mode)
{
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    // A loaded object that is not persistent has no link to cut. An id without a loaded object
    // goes on, since it may still have a location.
    if (object != nullptr && !object->IsPersistent())
        return;
    ManagerLock lock(*this, m_Mutex);
    if (mode == 1)
    {
        ObjectFileLocation location;
        if (m_Remapper->InstanceIDToLocation(instanceID, location))
        {
            if (SerializedFile* file = GetSerializedFile(location.serializedFileIndex))
                file->MarkObjectDestroyed(location.localID);
        }
    }
    // Has to follow the marking above, which needs the location that this removes.
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

bool PersistentManager::ForgetFileObjects(const core::string& path)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, false);
    if (fileIndex == -1)
        return false;
    DynamicArray<int> removed(kMemTempAlloc);
    // The list of removed ids is required by the call but not used afterwards. The file keeps its
    // index and stays open if it was.
    m_Remapper->RemoveFile(fileIndex, removed);
    return true;
}

void PersistentManager::CollectLoadedInstanceIDs(const core::string& path, std::set<int>& instanceIDs)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, false);
    // For a path that was never registered the set is left as it is.
    if (fileIndex != -1)
        m_Remapper->CollectLoadedInstanceIDs(fileIndex, instanceIDs);
}

// References while a transfer runs.

void PersistentManager::PushActiveFile(int fileIndex)
{
    // The lock is held for the push only, not until the matching PopActiveFile, so the caller must
    // keep the two paired and in order. Code that already holds the lock uses
    // ScopedActiveFileLocked.
    ManagerLock lock(*this, m_Mutex);
    m_ActiveFiles.push_back(fileIndex);
}

void PersistentManager::PopActiveFile()
{
    ManagerLock lock(*this, m_Mutex);
    if (!m_ActiveFiles.empty())
        m_ActiveFiles.pop_back();
}

// Turns a reference as stored in the active file into an instance id. With file 5 active and its
// local number 2 standing for file 9, reference (2, 40) asks for object 40 of file 9, and (0, 40)
// for object 40 of file 5. The result is 0 for a null reference, for no active file and for an
// unknown file number.
int PersistentManager::FileIDToInstanceID(int32_t fileID, int32_t pathID)
{
    if (pathID == 0)
        return 0;
    ManagerLock lock(*this, m_Mutex);
    if (m_ActiveFiles.empty())
        return 0;
    const int activeFile = m_ActiveFiles.back();
    if (!IsValidFileIndex(activeFile))
        return 0;
    int fileIndex = activeFile;
    if (fileID != 0)
    {
        const std::pair<int32_t, int32_t>* found = FindIndex(m_LocalToGlobal[size_t(activeFile)], fileID);
        if (found == nullptr)
            return 0;
        fileIndex = found->second;
    }
    const int instanceID = m_Remapper->LocationToInstanceID(ObjectFileLocation{fileIndex, pathID});
    // A reference just read is usually resolved soon after (a repair checks it, a dereference
    // loads it): its slot in the id map starts loading now. The main thread reads that map unlocked.
    if (instanceID != 0 && CurrentThreadIsMainThread())
        GetObjectIdMap().Prefetch(instanceID);
    return instanceID;
}

// The reverse of FileIDToInstanceID, for writing. Both outputs stay 0, a null reference, if the id
// is 0, has no place in a file, or there is no open active file.
void PersistentManager::InstanceIDToFileID(int instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = 0;
    pathID = 0;
    if (instanceID == 0)
        return;
    ManagerLock lock(*this, m_Mutex);
    const int activeFile = m_ActiveFiles.empty() ? -1 : m_ActiveFiles.back();
    // References are numbered by the file being written; without an open one there is no number.
    if (!IsValidFileIndex(activeFile) || m_Streams[size_t(activeFile)].stream == nullptr)
    {
        LogError(FormatString("Can't convert instance id %d to a file reference: no open serialized file is "
                              "being written.",
                              instanceID)
                     .c_str());
        return;
    }
    ObjectFileLocation location;
    if (!m_Remapper->InstanceIDToLocation(instanceID, location))
        return;
    int32_t localFileID = 0;
    if (const std::pair<int32_t, int32_t>* found =
            FindIndex(m_GlobalToLocal[size_t(activeFile)], location.serializedFileIndex))
        localFileID = found->second;
    else
    {
        const ExternalReference reference = FileIndexToIdentifier(location.serializedFileIndex);
        // The active file does not name the target's file yet, so it is added to its external
        // references. Both tables then record the new number, so the next reference to that file
        // uses it again and reading it back leads to the same file.
        localFileID = m_Streams[size_t(activeFile)].stream->AddExternalReference(reference);
        SetIndex(m_GlobalToLocal[size_t(activeFile)], location.serializedFileIndex, localFileID);
        SetIndex(m_LocalToGlobal[size_t(activeFile)], localFileID, location.serializedFileIndex);
    }
    fileID = localFileID;
    pathID = location.localID;
}

// The loading thread.

PersistentManager::ThreadLoadedList::iterator PersistentManager::AddThreadLoadedEntry(int instanceID)
{
    // The entry is listed before its object is read, so a reference that leads back to the object
    // during the read finds the entry and does not start a second read.
    Mutex::AutoLock integration(m_IntegrationMutex);
    m_ThreadLoaded->push_back(ThreadLoadedObject{instanceID, nullptr, false});
    // A list iterator stays valid while other entries are added or removed, so the index and the
    // reader can both keep it without holding the lock.
    ThreadLoadedList::iterator entry = std::prev(m_ThreadLoaded->end());
    if (!IsTableMarkerID(instanceID))
    {
        (*m_ThreadLoadedIndex)[instanceID] = entry;
        // The id stays in this set until the batch ends, even after the main thread has taken the
        // entry out of the list, so a repeated id in the same batch is still recognised.
        m_LoadingSet.insert(instanceID);
        CountThreadLoading();
    }
    return entry;
}

// The object and the completed mark change under one lock, so the main thread cannot see the mark
// without the object. The reader must not touch the entry afterwards, as the main thread may
// remove it at once.
void PersistentManager::SetThreadLoadedObject(ThreadLoadedList::iterator entry, Object* object)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    entry->object = object;
    entry->completed = true;
}

// Replaces ids whose objects are already present by 0, which the load loops skip. The
// thread-loaded list is checked before the object table: IntegrateEntryAndUnlock moves objects in
// that direction, and checking the other way round could miss one on its way.
void PersistentManager::ZeroThreadLoadedAndLoadedIDs(int* instanceIDs, int count)
{
    m_IntegrationMutex.Lock();
    for (int i = 0; i < count; ++i)
    {
        if (!IsTableMarkerID(instanceIDs[i]) && m_ThreadLoadedIndex->count(instanceIDs[i]) != 0)
            instanceIDs[i] = 0;
    }
    m_IntegrationMutex.Unlock();
    LockObjectTable();
    ZeroLoadedInstanceIDs(instanceIDs, count);
    UnlockObjectTable();
}

// The caller must hold the manager lock, both for the active-file stack and so that two threads do
// not read the same object.
void PersistentManager::ReadThreadedObject(SerializedFile& file, int fileIndex, int32_t localID,
                                           int instanceID, bool isPersistent, LoadProgress* progress)
{
    ScopedActiveFileLocked active(m_ActiveFiles, fileIndex);
    ReadIntoThreadLoadedEntry(file, localID, instanceID, isPersistent, progress,
                              AddThreadLoadedEntry(instanceID));
}

void PersistentManager::ReadIntoThreadLoadedEntry(SerializedFile& file, int32_t localID, int instanceID,
                                                  bool isPersistent, LoadProgress* progress,
                                                  ThreadLoadedList::iterator entry)
{
    Object* object = nullptr;
    // The integration lock is not held during the read, so the main thread can go on integrating
    // finished objects.
    file.ReadObject(localID, instanceID, kReadObjectOnLoadingThread, isPersistent, object);
    LoadProgress::Advance(progress, 1);
    // Runs before the entry is completed, because from then on the main thread may register and
    // wake the object.
    if (object != nullptr)
        object->OnLoadedOnLoaderThread();
    // An object that could not be produced still completes its entry; it integrates as nothing.
    SetThreadLoadedObject(entry, object);
}

bool PersistentManager::AddThreadLoadedEntryUnlessLoading(int instanceID, ThreadLoadedList::iterator& entry)
{
    // Held across the test and the insertion, so no other thread can add the same id between them.
    // Both calls lock the mutex again, so it must be recursive.
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (IsThreadLoadingObject(instanceID))
        return false;
    entry = AddThreadLoadedEntry(instanceID);
    return true;
}

// Loads one object for the loading thread without waking it; the main thread does that at
// integration. For an object whose read is still running the result is null, since its entry has
// no object yet.
Object* PersistentManager::LoadObjectThreaded(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    ManagerLock lock(*this, m_Mutex);
    {
        // An entry still being read (a reference met during its own read) is not read twice.
        Mutex::AutoLock integration(m_IntegrationMutex);
        const ThreadLoadedIndex::const_iterator found =
            IsTableMarkerID(instanceID) ? m_ThreadLoadedIndex->end() : m_ThreadLoadedIndex->find(instanceID);
        if (found != m_ThreadLoadedIndex->end())
            return found->second->object;
    }
    // The main thread may have loaded it since the caller looked.
    if (Object* loaded = Object::IDToPointerThreadSafe(instanceID))
        return loaded;

    ObjectFileLocation location;
    if (!m_Remapper->InstanceIDToLocation(instanceID, location))
        return nullptr;
    SerializedFile* file = GetReferencedFile(location.serializedFileIndex);
    if (file == nullptr)
        return nullptr;
    // Preallocated ids belong to a file being loaded as a run of fresh ids, and their objects are
    // read as not persistent.
    ReadThreadedObject(*file, location.serializedFileIndex, location.localID, instanceID,
                       !m_Remapper->IsPreallocatedID(instanceID), nullptr);
    return FindThreadLoadedObject(instanceID);
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    ManagerLock lock(*this, m_Mutex);
    if (instanceIDs == nullptr || count <= 0)
        return;
    // Copied because the next call overwrites ids with 0, and the caller's array must stay as it
    // is.
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    ZeroThreadLoadedAndLoadedIDs(ids.data(), count);

    for (int instanceID : ids)
    {
        // A repeated id is read once: the first read made its entry.
        if (instanceID == 0 || IsThreadLoadingObject(instanceID))
        {
            LoadProgress::Advance(progress, 1);
            continue;
        }
        ObjectFileLocation location;
        SerializedFile* file = m_Remapper->InstanceIDToLocation(instanceID, location)
                                   ? GetReferencedFile(location.serializedFileIndex)
                                   : nullptr;
        // An id without a location or an openable file is passed over but still counted, so one
        // missing object does not hold the progress back.
        if (file == nullptr)
        {
            LoadProgress::Advance(progress, 1);
            continue;
        }
        ReadThreadedObject(*file, location.serializedFileIndex, location.localID, instanceID, true, progress);
    }

    Mutex::AutoLock integration(m_IntegrationMutex);
    // The set covers one batch only. Left filled, it would make IsThreadLoadingObject answer yes
    // for objects that were integrated long ago.
    m_LoadingSet.clear_no_resize();
    CountThreadLoading();
}

// Reads a file's objects into the thread-loaded list. A count of -1 reads all of them and fills
// localIDs; otherwise the caller supplies localIDs. Returns 1 if the file cannot be registered or
// opened and 0 otherwise, even when single objects failed, so the caller has to look at the
// instance ids and the file's mismatch count.
int PersistentManager::LoadFileCompletelyThreaded(const core::string& path, DynamicArray<int32_t>& localIDs,
                                                  DynamicArray<int32_t>& instanceIDs, int count,
                                                  bool preallocate, LoadProgress* progress)
{
    ManagerLock lock(*this, m_Mutex);
    const int fileIndex = RegisterPathNameLocked(path, true);
    if (fileIndex == -1)
        return 1;
    SerializedFile* file = GetSerializedFile(fileIndex);
    if (file == nullptr)
        return 1;

    if (count == -1)
    {
        localIDs.Clear();
        file->GetAllLocalIDs(localIDs);
        count = int(localIDs.Size());
        // The number of objects is known only now, so the total grows here; with an explicit count
        // the caller must have included it.
        if (progress != nullptr)
            progress->total += count;
    }
    // Limits the count to the ids given: 10 with four local ids becomes 4, and a count below -1
    // becomes 0.
    count = std::max(0, std::min(count, int(localIDs.Size())));
    instanceIDs.ResizeFill(uint32_t(count), 0);

    // A run of 2 x the largest local id fresh ids. It must stay below the largest id: past it the
    // ids would wrap into run-time ids. A local id below 1 has no place in the run. Either way the
    // file's objects take ids through the Remapper instead.
    bool preallocated = false;
    if (preallocate)
    {
        int32_t largest = 0;
        int32_t smallest = INT32_MAX;
        for (int i = 0; i < count; ++i)
        {
            largest = std::max(largest, localIDs[size_t(i)]);
            smallest = std::min(smallest, localIDs[size_t(i)]);
        }
        int first = 0;
        if (smallest >= 1 && m_Remapper->PreallocateIDs(fileIndex, largest, first))
        {
            preallocated = true;
            // With a first id of 1000, local ids 1, 2 and 3 become 1002, 1004 and 1006. The id
            // follows from the local id alone, so the order of the list does not matter.
            for (int i = 0; i < count; ++i)
                instanceIDs[size_t(i)] = first + 2 * localIDs[size_t(i)];
        }
    }
    if (!preallocated)
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[size_t(i)] =
                m_Remapper->LocationToInstanceID(ObjectFileLocation{fileIndex, localIDs[size_t(i)]});
        // Needed only on this path: ids from the Remapper may belong to objects that are loaded
        // already, and these become 0 and are skipped below. Ids of a fresh run have no objects
        // yet.
        ZeroThreadLoadedAndLoadedIDs(instanceIDs.Data(), count);
    }

    {
        // One push for the whole file, and one integration-lock visit per object to look for and
        // make its entry: a scene is read as one batch.
        ScopedActiveFileLocked active(m_ActiveFiles, fileIndex);
        for (int i = 0; i < count; ++i)
        {
            // A scene whose engine object read short is damaged and is not played: the rest of it
            // is not read, each further object would only add faults of its own to the log.
            if (preallocate && file->GetMismatchedObjectCount() != 0)
            {
                // The remaining objects count as done, including the current one: stopping at
                // index 4 of 10 adds 6.
                LoadProgress::Advance(progress, count - i);
                break;
            }
            const int instanceID = instanceIDs[size_t(i)];
            ThreadLoadedList::iterator entry;
            if (instanceID == 0 || !AddThreadLoadedEntryUnlessLoading(instanceID, entry))
            {
                LoadProgress::Advance(progress, 1);
                continue;
            }
            // Objects with preallocated ids are read as not persistent, the others as persistent.
            ReadIntoThreadLoadedEntry(*file, localIDs[size_t(i)], instanceID, !preallocated, progress, entry);
        }
    }

    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_LoadingSet.clear_no_resize();
        CountThreadLoading();
    }
    // Waits until the reads are over, because objects loaded through references during them still
    // ask IsPreallocatedID.
    if (preallocated)
        m_Remapper->ClearPreallocatedIDs();
    return 0;
}

// Lets the main thread integrate, waits until the list is empty, then closes the gate again. The
// caller must not hold the manager lock: waking an object can load others, which needs that lock,
// and the list would then never empty.
void PersistentManager::WaitForIntegration()
{
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        __atomic_store_n(&m_AllowIntegration, true, __ATOMIC_SEQ_CST);
    }
    // Wakes a thread that waits for loading progress, so that it notices the open gate.
    GetLoadingProgressSignal().Post();
    // Looks every 0.1 s, or as soon as the main thread has emptied the list.
    for (;;)
    {
        {
            // Held only for the look at the list. Kept during the wait, it would make the main
            // thread's TryLock fail and nothing would be integrated.
            Mutex::AutoLock integration(m_IntegrationMutex);
            if (m_ThreadLoaded->empty())
                break;
        }
        m_IntegratedAll.WaitFor(0.1);
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    __atomic_store_n(&m_AllowIntegration, false, __ATOMIC_SEQ_CST);
}

// The main thread.

void PersistentManager::IntegrateEntryAndUnlock(Object* object)
{
    // Entered in the id map before the lock is released, so the loading thread does not find a gap
    // in which the object is in neither the list nor the map.
    Object::RegisterInstanceID(object);
    m_IntegrationMutex.Unlock();
    // Runs without the integration lock. The wake may load other objects, which takes the manager
    // lock first; holding the integration lock here would reverse that order and could deadlock
    // with the loading thread.
    RepairAndWakeLoadedObject(object, kLoadModeWokenAfterSceneLoad);
}

// Takes finished objects from the front of the list for about the given time. The limit is tested
// after each object, so an object that needs 0.03 s is still finished when the limit is 0.01 s.
void PersistentManager::IntegrateThreadedObjects(double timeLimitSeconds)
{
    // Only tries the lock, so a frame does not wait for the loading thread; whatever is left is
    // taken at a later call.
    if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
        return;
    const double start = TimeSinceStartup();
    while (!m_ThreadLoaded->empty() && IsIntegrationAllowed())
    {
        ThreadLoadedObject& first = m_ThreadLoaded->front();
        // The front entry is not skipped when it is unfinished, so this method keeps to the order
        // in which reading began.
        if (!first.completed)
        {
            LogError("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        Object* object = first.object;
        // The index entry goes first, as it holds an iterator to the node that is removed next.
        if (!IsTableMarkerID(first.instanceID))
            m_ThreadLoadedIndex->erase(first.instanceID);
        m_ThreadLoaded->pop_front();
        ResetThreadLoadedIndexIfEmpty();
        IntegrateEntryAndUnlock(object);

        // IntegrateEntryAndUnlock has released the lock, so it must be taken again for the next
        // entry. If that fails there is nothing to unlock, hence the direct return.
        if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
            return;
        if (TimeSinceStartup() - start > timeLimitSeconds)
            break;
    }
    // Both ways out of the loop, its condition and a break, arrive here with the lock held.
    m_IntegrationMutex.Unlock();
}

// Takes one object out of turn because the main thread needs it now. Returns null if there is no
// entry for the id or its read has not finished; an unfinished entry stays in the list.
Object* PersistentManager::IntegrateThreadedObject(int instanceID)
{
    m_IntegrationMutex.Lock();
    const ThreadLoadedIndex::iterator found =
        IsTableMarkerID(instanceID) ? m_ThreadLoadedIndex->end() : m_ThreadLoadedIndex->find(instanceID);
    if (found == m_ThreadLoadedIndex->end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    const ThreadLoadedList::iterator entry = found->second;
    if (!entry->completed)
    {
        m_IntegrationMutex.Unlock();
        LogError(
            "Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    // Copied out before the entry that holds it is erased.
    Object* object = entry->object;
    m_ThreadLoadedIndex->erase(found);
    m_ThreadLoaded->erase(entry);
    ResetThreadLoadedIndexIfEmpty();
    IntegrateEntryAndUnlock(object);
    return object;
}

void PersistentManager::ExtractThreadLoadedObjects(ObjectAwakeQueue& queue)
{
    // The lock is held for the whole pass, so the reader cannot add or complete an entry while the
    // list is being walked.
    Mutex::AutoLock integration(m_IntegrationMutex);
    queue.Reserve(uint32_t(m_ThreadLoaded->size()));
    // An entry still being read stays: its reader completes it later.
    for (ThreadLoadedList::iterator i = m_ThreadLoaded->begin(); i != m_ThreadLoaded->end();)
    {
        if (!i->completed)
        {
            ++i;
            continue;
        }
        queue.Add(i->object);
        if (!IsTableMarkerID(i->instanceID))
            m_ThreadLoadedIndex->erase(i->instanceID);
        // Erasing returns the next entry; the old iterator may not be advanced any more.
        i = m_ThreadLoaded->erase(i);
    }
    ResetThreadLoadedIndexIfEmpty();
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    ExtractThreadLoadedObjects(queue);
    // All objects are registered before the first one wakes, so an object that looks up another
    // from the same load by its id can find it.
    queue.RegisterAllInObjectTable();
    queue.AwakeInInstanceIDOrder(kLoadModeWokenAfterSceneLoad);
}

void PersistentManager::AwakeObjects(ObjectAwakeQueue& queue)
{
    // Only wakes. A caller that filled the queue with ExtractThreadLoadedObjects must have
    // registered its objects in the object table first.
    queue.AwakeInInstanceIDOrder(kLoadModeWokenAfterSceneLoad);
}

// Null can mean that there is no entry, that the read is still running, or that it produced
// nothing. HasThreadLoadedEntry tells the first case from the other two.
Object* PersistentManager::FindThreadLoadedObject(int instanceID)
{
    // Avoids the integration lock in the usual case that nothing is being loaded.
    if (!AnyThreadLoading())
        return nullptr;
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (IsTableMarkerID(instanceID))
        return nullptr;
    const ThreadLoadedIndex::const_iterator found = m_ThreadLoadedIndex->find(instanceID);
    return found != m_ThreadLoadedIndex->end() ? found->second->object : nullptr;
}

bool PersistentManager::HasThreadLoadedEntry(int instanceID)
{
    if (!AnyThreadLoading())
        return false;
    Mutex::AutoLock integration(m_IntegrationMutex);
    // Counts an entry whether or not its read has finished, unlike FindThreadLoadedObject, which
    // returns its object.
    return !IsTableMarkerID(instanceID) && m_ThreadLoadedIndex->count(instanceID) != 0;
}

// Wider than HasThreadLoadedEntry: it also says yes for an id of the current batch whose object
// the main thread has already taken from the list.
bool PersistentManager::IsThreadLoadingObject(int instanceID)
{
    if (!AnyThreadLoading())
        return false;
    Mutex::AutoLock integration(m_IntegrationMutex);
    return !IsTableMarkerID(instanceID) &&
           (m_ThreadLoadedIndex->count(instanceID) != 0 || m_LoadingSet.count(instanceID) != 0);
}

// Called with the integration lock held, after entries have been removed. An empty list wakes
// WaitForIntegration before its 0.1 s are over. The count is refreshed in either case, because
// AnyThreadLoading is the shortcut the lookups test first.
void PersistentManager::ResetThreadLoadedIndexIfEmpty()
{
    if (m_ThreadLoaded->empty())
    {
        m_ThreadLoadedIndex->clear_no_resize();
        m_IntegratedAll.Post();
    }
    CountThreadLoading();
}

bool PersistentManager::HasThreadLoadedObjects()
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    return !m_ThreadLoaded->empty();
}

// Asks for the two things IntegrateThreadedObjects needs to make progress: an open gate and a
// finished entry at the front. Finished entries behind an unfinished one do not count.
bool PersistentManager::CanIntegrateThreadedObjects()
{
    if (!IsIntegrationAllowed())
        return false;
    Mutex::AutoLock integration(m_IntegrationMutex);
    return !m_ThreadLoaded->empty() && m_ThreadLoaded->front().completed;
}

// The path index.

PathNamePersistentManager::PathNamePersistentManager() {}

PathNamePersistentManager::~PathNamePersistentManager() {}

// Takes the lock itself, which costs nothing when the caller already holds it through a
// ManagerLock. Names that differ only in case share one index, and the first spelling is kept:
// after "Data/A", asking for "data/a" returns the same index. Without create, an unknown name
// gives -1.
int PathNamePersistentManager::RegisterPathNameLocked(const core::string& pathName, bool create)
{
    ManagerLock lock(*this, m_Mutex);
    // The shortcut compares the exact spelling and saves the lower-case copy and the map search
    // when the same name is asked for repeatedly. A failed lookup is not remembered, since the
    // name may be registered later.
    if (m_LastAskedIndex != -1 && pathName == m_LastAskedName)
        return m_LastAskedIndex;
    const core::string lower = ToLowerCopy(pathName);
    const std::map<core::string, int>::const_iterator found = m_IndexByLowerName.find(lower);
    int fileIndex = -1;
    if (found != m_IndexByLowerName.end())
        fileIndex = found->second;
    else if (create)
    {
        // The size before the insertion is the new index. Names are only appended, so an index
        // stays valid for the life of the manager.
        fileIndex = int(m_PathNames.size());
        m_PathNames.push_back(pathName);
        m_IndexByLowerName.emplace(lower, fileIndex);
        // Has to happen with every new name, or the index would lie outside the stream and
        // translation tables.
        AddFileEntry();
    }
    if (fileIndex != -1)
    {
        m_LastAskedName = pathName;
        m_LastAskedIndex = fileIndex;
    }
    return fileIndex;
}

// Returns a copy, so the result stays good when the name table grows. An unknown index gives an
// empty string.
core::string PathNamePersistentManager::FileIndexToPathName(int fileIndex)
{
    ManagerLock lock(*this, m_Mutex);
    return fileIndex >= 0 && size_t(fileIndex) < m_PathNames.size() ? m_PathNames[size_t(fileIndex)]
                                                                    : core::string();
}

// An unknown index gives a reference with an empty name, which AddFileNameSpace treats as leading
// nowhere.
ExternalReference PathNamePersistentManager::FileIndexToIdentifier(int fileIndex)
{
    ExternalReference reference;
    reference.pathName = FileIndexToPathName(fileIndex);
    reference.type = 0;
    return reference;
}

// The global instance.

PersistentManager* GetPersistentManagerPtr()
{
    // Null until a manager has been constructed, and again after the current one is destroyed.
    return s_PersistentManager;
}

// Requires a living manager; code that may run before start-up or after cleanup has to use
// GetPersistentManagerPtr and test the result.
PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}

// Does nothing if a manager already exists, whoever made it. The constructor sets
// s_PersistentManager, which is why it can be dereferenced straight after the allocation.
PersistentManager& InitPersistentManager()
{
    if (s_PersistentManager == nullptr)
        s_StartupManager = NewLabelled<PathNamePersistentManager>(kMemManager);
    return *s_PersistentManager;
}

void CleanupPersistentManager()
{
    PersistentManager* manager = s_StartupManager;
    // Cleared before the deletion, so a second call does not delete the same manager again. A
    // manager that was constructed elsewhere is not touched and stays with its owner.
    s_StartupManager = nullptr;
    DeleteLabelled(manager, kMemManager);
}
