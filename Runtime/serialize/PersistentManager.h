#pragma once
// The one process-wide owner of serialized files. Every file the engine has heard of has a file
// index for the life of the process; files open on first need; each object of a file, named by
// (file index, local id), maps to an instance id and back (the Remapper); the m_FileID numbers of
// a file's references map to file indices; and objects are read into memory when something
// dereferences their instance id. Files come from disk by path, from disk at an offset inside a
// larger file, or from memory blocks.
//
// The loading thread reads objects through the same manager but keeps them out of sight in the
// thread-loaded list until the main thread integrates them (registers the id and wakes them).
//
// Locks, always taken in this order: the manager lock (everything about files, names, the
// Remapper and the active-file stack), the integration lock (the thread-loaded list), the
// object-table lock. The stream-names lock guards only the set of loaded stream names.
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#if __has_include(<sparsehash/dense_hash_set>)
#include <sparsehash/dense_hash_set>
#else
#include <google/dense_hash_set>
#endif

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/serialize/PreloadSignal.h"
#include "Runtime/serialize/Remapper.h"
#include "Runtime/serialize/SerializedFile.h"

class Object;
class ObjectAwakeQueue;
class PersistentReferenceResolver;

// Block size and block count of the readers of files opened from disk.
const size_t kPersistentFileCacheBlockSize = 7168;
const int kPersistentMaxCachedBlocks = 2;
// Instance ids of file objects start above this once the global managers are loaded.
const int kFirstFileInstanceIDCounter = 10000;

// A load's progress: the loading thread advances it by one per object. The published value is
// current x weight / total (1 when the total is 0); no output pointer publishes nothing. The
// output is atomic: the main thread reads it while the loading thread writes it.
struct LoadProgress
{
    std::atomic<float>* output = nullptr;
    float weight = 1.0F;
    int total = 0;
    int current = 0;

    LoadProgress() {}
    LoadProgress(std::atomic<float>* output_, float weight_, int total_)
        : output(output_), weight(weight_), total(total_)
    {
    }
    // Null is ignored.
    static void Advance(LoadProgress* progress, int count);
};

// One of the built-in resource files (compared ignoring case).
bool IsBuiltinResourceFile(const core::string& path);

class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // File indices. -1 when the name is unknown and create is false.
    virtual int RegisterPathName(const ExternalReference& identifier, bool create);
    virtual int RegisterPathNameLocked(const core::string& pathName, bool create) = 0;
    // Empty for an unknown index.
    virtual core::string FileIndexToPathName(int fileIndex) = 0;
    // The path name with type 0.
    virtual ExternalReference FileIndexToIdentifier(int fileIndex) = 0;

    // For callers that chain several operations (asset bundles, the loading thread).
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Raises the file-object id counter to 10000 and moves run-time ids to -10000 or below.
    void InitInstanceIDCounters();

    // Files. The first two expect the caller to hold the lock; both open the file on demand and
    // give null when it cannot be opened.
    SerializedFile* GetSerializedFile(int fileIndex);
    SerializedFile* GetSerializedFileByPath(const core::string& path);
    bool IsFileOpen(const core::string& path);
    // The file was refused, or found missing by a reference; it stands as missing for the run.
    bool IsFileRefused(const core::string& path);
    // The open file has objects whose read did not match their size (it is damaged).
    bool HasMismatchedObjects(const core::string& path);
    // A remapped path, or the path made absolute.
    core::string ResolvePathName(const core::string& path);
    // An empty absolute path removes the remap; an existing remap is kept.
    void SetPathRemap(const core::string& path, const core::string& absolutePath);

    // Open a file under a stream name; true when it is open afterwards. A stream that is already
    // open is kept as it is (the call reports it and returns true).
    bool LoadExternalStream(const core::string& streamName, const core::string& diskPath);
    bool LoadStreamFromFile(const core::string& streamName, const core::string& diskPath, uint32_t options,
                            size_t startOffset);
    // The blocks (kSerializedFileMemoryBlockSize bytes each) must outlive the stream.
    bool LoadStreamFromMemory(const core::string& streamName, uint8_t** blocks, size_t startOffset,
                              size_t length);
    // Closes the stream's file; the Remapper keeps its ids, so references load again on demand.
    void UnloadStream(const core::string& streamName);
    bool IsStreamLoaded(const core::string& streamName);
    // Closes every file that was opened on demand (neither a stream nor held in memory).
    void UnloadUnusedStreams();

    // Objects.
    int GetInstanceIDFromPathAndLocalID(const core::string& path, int32_t localID);
    // -1 when the object is not available.
    int GetClassIDFromPathAndLocalID(const core::string& path, int32_t localID);
    bool IsObjectAvailable(int instanceID);
    // Where a file object is kept: its file's disk path and its local id, and whether that file is
    // open with every object it holds read whole. False for an object of no file (made at run time).
    bool GetObjectFileAndLocalID(int instanceID, core::string& diskPath, int32_t& localID,
                                 bool* fileWhole = nullptr);
    // Main thread: the object, read and woken (load mode 1) when it was not in memory.
    Object* LoadObject(int instanceID);
    // IsObjectAvailable, then LoadObject when it holds, through one lookup; for an id the main
    // thread has just found missing from the id map.
    Object* LoadAvailableObject(int instanceID, bool& available);
    bool ReloadFromDisk(Object* object);
    // Mode 1: the object is being deleted and its entry in the file is marked destroyed.
    void DetachObjectFromFile(int instanceID, int mode);
    bool ForgetFileObjects(const core::string& path);
    void CollectLoadedInstanceIDs(const core::string& path, std::set<int>& instanceIDs);

    // References while a transfer runs, relative to the file on top of the active-file stack;
    // the caller holds the lock.
    int FileIDToInstanceID(int32_t fileID, int32_t pathID);
    void InstanceIDToFileID(int instanceID, int32_t& fileID, int32_t& pathID);
    void PushActiveFile(int fileIndex);
    void PopActiveFile();

    // Loading thread. Each holds the manager lock for its whole run.
    Object* LoadObjectThreaded(int instanceID);
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    // With count -1 every loadable object of the file (localIDs is filled); instanceIDs receives
    // the ids. With preallocate the objects get a fresh run of ids and are not persistent.
    // 0 on success, 1 when the file cannot be opened.
    int LoadFileCompletelyThreaded(const core::string& path, DynamicArray<int32_t>& localIDs,
                                   DynamicArray<int32_t>& instanceIDs, int count, bool preallocate,
                                   LoadProgress* progress);
    // Lets the main thread integrate and returns once it has integrated everything.
    void WaitForIntegration();

    // Main thread.
    void IntegrateThreadedObjects(double timeLimitSeconds);
    Object* IntegrateThreadedObject(int instanceID);
    void IntegrateAllThreadedObjects();
    void AwakeObjects(ObjectAwakeQueue& queue);
    // Moves the thread-loaded objects into the queue without integrating them.
    void ExtractThreadLoadedObjects(ObjectAwakeQueue& queue);

    // Either thread.
    Object* FindThreadLoadedObject(int instanceID);
    bool IsThreadLoadingObject(int instanceID);
    bool HasThreadLoadedObjects();
    // Whether a main-thread integration step would integrate something now: the loading thread
    // allows it and the first object it read is complete.
    bool CanIntegrateThreadedObjects();
    bool IsIntegrationAllowed() const { return __atomic_load_n(&m_AllowIntegration, __ATOMIC_SEQ_CST); }

    Remapper& GetRemapper() { return *m_Remapper; }
    // The highest local id seen in the file; 0 for an unknown index.
    int32_t GetHighestLocalID(int fileIndex);

protected:
    // For the path index of a derived manager: every per-file table grows by one empty entry.
    void AddFileEntry();

    Mutex m_Mutex;

private:
    struct StreamEntry
    {
        SerializedFile* stream = nullptr;
        int32_t highestLocalID = 0;
        // Bytes of the "resG" and "res" images, freed with the file.
        uint8_t* imageBytes[2] = {nullptr, nullptr};
        // The file could not be opened for an object it holds, and the log said so.
        bool unopenedReported = false;
        // The file was refused (damaged, or not the file its name says), or a reference found it
        // missing, and the log said so: it stands as missing for the rest of the run, so that no
        // request for one of its objects reads it or looks for it again, or logs again. Only a
        // stream opened under the name (an asset bundle) takes it back.
        bool refused = false;
    };
    // Sorted by key; searched by binary search.
    typedef std::vector<std::pair<int32_t, int32_t>> IndexMap;

    struct ThreadLoadedObject
    {
        int instanceID;
        Object* object;
        bool completed;
    };
    typedef std::list<ThreadLoadedObject, PoolNodeAllocator<ThreadLoadedObject>> ThreadLoadedList;
    // The index and the loading set are only ever searched by id: open-addressed tables spare a
    // tree node per object read on the loading thread. INT_MIN and INT_MIN + 1 mark their empty
    // and erased slots; no file object has those ids (lookups of them answer "none").
    typedef google::dense_hash_map<
        int, ThreadLoadedList::iterator, InstanceIDRunHash, std::equal_to<int>,
        LabelAllocator<std::pair<const int, ThreadLoadedList::iterator>, kMemSerialization>>
        ThreadLoadedIndex;
    typedef google::dense_hash_set<int, InstanceIDRunHash, std::equal_to<int>,
                                   LabelAllocator<int, kMemSerialization>>
        LoadingSet;
    static bool IsTableMarkerID(int instanceID) { return instanceID == INT_MIN || instanceID == INT_MIN + 1; }
    // Empties both tables once the list is empty: dropping the erased slots keeps probes short.
    void ResetThreadLoadedIndexIfEmpty();
    // After the index or the loading set changed (integration lock held).
    void CountThreadLoading()
    {
        m_ThreadLoadingCount.store(m_ThreadLoadedIndex->size() + m_LoadingSet.size(),
                                   std::memory_order_release);
    }
    bool AnyThreadLoading() const { return m_ThreadLoadingCount.load(std::memory_order_acquire) != 0; }

    bool IsValidFileIndex(int fileIndex) const
    {
        return fileIndex >= 0 && size_t(fileIndex) < m_Streams.size();
    }
    void AddFileNameSpace(int fileIndex);
    // Holds the file as missing: closed, refused, its missing objects not reported again.
    void HoldAsRefused(int fileIndex);
    // A file that opened under `name` but was written under another name is refused with one
    // error naming both; false then, and the caller destroys it.
    bool AcceptsOpenedFile(SerializedFile& file, const core::string& name);
    void DestroyStream(int fileIndex);
    bool FinishStreamOpen(int fileIndex, SerializedFile* file, const core::string& streamName,
                          bool fromMemory);
    SerializedFile* OpenThreadedFile(int instanceID, ObjectFileLocation& location);
    // The file of an object a reference names; the first time it can not be opened the log names
    // it (a misspelt external file would otherwise leave its objects null without a word).
    SerializedFile* GetReferencedFile(int fileIndex);

    // Thread-loaded list, under the integration lock.
    ThreadLoadedList::iterator AddThreadLoadedEntry(int instanceID);
    bool HasThreadLoadedEntry(int instanceID);
    // A file holds the object in a class that can be made.
    static bool CanReadObject(SerializedFile& file, int32_t localID);
    // LoadObject; with `available`, only when IsObjectAvailable would hold (it is set to that).
    // absentFromMap: the caller, on the main thread, has just missed the id in the id map.
    Object* LoadObjectChecked(int instanceID, bool* available, bool absentFromMap);
    void SetThreadLoadedObject(ThreadLoadedList::iterator entry, Object* object);
    void ZeroThreadLoadedAndLoadedIDs(int* instanceIDs, int count);
    void ReadThreadedObject(SerializedFile& file, int fileIndex, int32_t localID, int instanceID,
                            bool isPersistent, LoadProgress* progress);
    // The read into an entry made already; the caller has pushed the file.
    void ReadIntoThreadLoadedEntry(SerializedFile& file, int32_t localID, int instanceID, bool isPersistent,
                                   LoadProgress* progress, ThreadLoadedList::iterator entry);
    // Makes the id's entry unless it has one or is in the loading set, in one visit of the lock.
    bool AddThreadLoadedEntryUnlessLoading(int instanceID, ThreadLoadedList::iterator& entry);
    // Registers the object and wakes it with the integration lock released.
    void IntegrateEntryAndUnlock(Object* object);

    std::vector<StreamEntry> m_Streams;
    std::vector<IndexMap> m_GlobalToLocal;
    std::vector<IndexMap> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::vector<std::pair<core::string, core::string>> m_PathRemaps; // by name ignoring case
    int m_MaxCachedBlocks;
    int m_Reserved;
    std::deque<int> m_ActiveFiles;
    std::set<core::string> m_LoadedStreamNames;
    Mutex m_IntegrationMutex;
    Mutex m_StreamNamesMutex;

    volatile bool m_AllowIntegration;
    // Set when the main thread has integrated every thread-loaded object.
    PreloadSignal m_IntegratedAll;
    MemoryPool* m_ThreadLoadedPool; // "Remapper pool"
    ThreadLoadedList* m_ThreadLoaded;
    ThreadLoadedIndex* m_ThreadLoadedIndex;
    LoadingSet m_LoadingSet;
    // Entries of the index and the loading set, written under the integration lock: the main
    // thread's queries during a load without the loading thread skip that lock.
    std::atomic<size_t> m_ThreadLoadingCount{0};

    PersistentReferenceResolver* m_Resolver;
};

// Path names in a map from the lower-cased name to the file index; the original spellings by index.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    int RegisterPathNameLocked(const core::string& pathName, bool create) override;
    core::string FileIndexToPathName(int fileIndex) override;
    ExternalReference FileIndexToIdentifier(int fileIndex) override;

private:
    std::map<core::string, int> m_IndexByLowerName;
    std::vector<core::string> m_PathNames;
    // The spelling asked for last and its index: loads ask for one file's objects one after
    // another, and a name never changes its index.
    core::string m_LastAskedName;
    int m_LastAskedIndex = -1;
};

// The global instance: set by the constructor, cleared by the destructor. Null before start-up.
PersistentManager* GetPersistentManagerPtr();
// The caller knows the manager exists.
PersistentManager& GetPersistentManager();
// A loaded reference of `owner` (described as, say, "Sprite 'Button'") that names an object no file
// holds: logged once for the owner and reference, with the owner's file, what the reference names
// and what the owner does without it ("the sprite will draw nothing"). Main thread.
void ReportUnresolvedReference(const Object& owner, const char* ownerText, int referencedID, const char* kind,
                               const char* consequence);
// Start-up and clean-up of the global instance (a PathNamePersistentManager). Clean-up closes
// every open file.
PersistentManager& InitPersistentManager();
void CleanupPersistentManager();
