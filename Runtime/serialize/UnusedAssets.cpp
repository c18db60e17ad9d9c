/*
 * Finds loaded objects that nothing live reaches and deletes them, timing each phase for a console
 * report. A run copies the instance-id map into a flat array, marks the roots in it, builds tables
 * from instance id to array index, then drains a stack of marked objects whose references are
 * still to be followed. References arrive as instance ids from the serialization transfer, direct
 * hierarchy calls and the script hooks, and all go through one marking method. The order matters:
 * roots are marked by index while the array still shrinks, and marking by id works only once the
 * tables exist.
 */
#include "Runtime/serialize/UnusedAssets.h"

#include <cstdint>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/core/transfer/GenerateIDFunctor.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"

namespace
{
UnusedAssetScriptHooks s_ScriptHooks = {};

const int kHideDontSave = 4;
// Ids at or above this go to the hash map with the negative ones.
const int kDenseIDLimit = 64000;
const uint32_t kRemapFlags = 0x2002000;

// Entry word: class id in bits 0..28, marked in bit 29, persistent in bit 30.
const uint32_t kClassIDMask = (1u << 29) - 1;
const uint32_t kMarkedBit = 1u << 29;
const uint32_t kPersistentBit = 1u << 30;

// Unmarked entries by instance id, for the ids the dense array does not take.
typedef google::dense_hash_map<int, int32_t, InstanceIDHash, std::equal_to<int>,
                               LabelAllocator<std::pair<const int, int32_t>, kMemTempAlloc>>
    IndexMap;

// One candidate object, with the facts the walk needs packed in a word: class id 114, marked and
// persistent, is 0x60000072. The pointer is borrowed from the id map, so an entry is good only
// while its object is not deleted.
struct Entry
{
    Object* object;
    uint32_t word;

    int ClassID() const { return int(word & kClassIDMask); }
    bool IsMarked() const { return (word & kMarkedBit) != 0; }
    bool IsPersistent() const { return (word & kPersistentBit) != 0; }
};

float ElapsedMs(uint64_t from, uint64_t to)
{
    // Nanoseconds to milliseconds in single precision, as the report prints them.
    const float nanoseconds = float(AbsoluteTimeToNanoseconds(to - from));
    const float seconds = nanoseconds * 1e-9F;
    return seconds * 1000.0F;
}

class Collector;

// The remap callback used for marking: every id passes unchanged and is marked.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(Collector& collector) : m_Collector(collector) {}
    int32_t GenerateInstanceID(int32_t instanceID, int metaFlags) override;

private:
    Collector& m_Collector;
};

// State of one collection. The remap transfer holds a pointer to the functor and the functor a
// reference to the collector, so a copied collector would still mark into the first one.
class Collector
{
public:
    explicit Collector(bool walkManaged)
        : m_WalkManaged(walkManaged), m_Walk(nullptr), m_IDMap(1024), m_Functor(*this),
          m_Remap(kRemapFlags, false)
    {
        m_Remap.SetGenerateIDFunctor(&m_Functor);
    }

    UnusedAssetReport Run();
    void MarkID(int instanceID);
    void MarkObject(Object* object)
    {
        if (object != nullptr)
            MarkID(object->GetInstanceID());
    }

private:
    void FillObjects();
    void FindRoots();
    void CreateObjectMapping();
    void MarkAndPush(uint32_t index);
    void FollowReferences(uint32_t index);
    void MarkGameObjectOf(Object& object);
    static void MarkFromScript(int instanceID, void* userData)
    {
        static_cast<Collector*>(userData)->MarkID(instanceID);
    }

    bool m_WalkManaged;
    void* m_Walk;
    std::vector<Entry> m_Objects;
    std::vector<int32_t> m_DenseIndex; // by positive id; -1 is none
    IndexMap m_IDMap;                  // the other ids, with the id map's hash and markers
    bool m_AllHashed = false;
    std::vector<uint32_t> m_MarkStack;
    GenericSlowGarbageCollector m_Functor;
    ReferenceRemapTransfer m_Remap;
};

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, int)
{
    m_Collector.MarkID(instanceID);
    return instanceID;
}

// Callers make sure the entry is unmarked. The mark is set before the references are followed, so
// a cycle ends: two objects that refer to each other are each pushed once.
void Collector::MarkAndPush(uint32_t index)
{
    Entry& entry = m_Objects[index];
    entry.word |= kMarkedBit;
    if (!IsGarbageWalkLeafClass(entry.ClassID()))
        m_MarkStack.push_back(index);
}

// Entry point for references of every source. An id that leads to no entry is ignored, which
// covers scene objects dropped from the array, roots marked before the tables were built and
// objects the run never saw.
void Collector::MarkID(int instanceID)
{
    if (instanceID == 0)
        return;
    int32_t index = -1;
    if (!m_AllHashed && instanceID > 0)
    {
        if (size_t(instanceID) < m_DenseIndex.size())
            index = m_DenseIndex[size_t(instanceID)];
    }
    else if (instanceID != ObjectIdMap::kEmptyKey && instanceID != ObjectIdMap::kDeletedKey)
    {
        IndexMap::const_iterator found = m_IDMap.find(instanceID);
        if (found != m_IDMap.end())
            index = found->second;
    }
    if (index < 0 || m_Objects[size_t(index)].IsMarked())
        return;
    MarkAndPush(uint32_t(index));
}

void Collector::FillObjects()
{
    const ObjectIdMap& map = GetObjectIdMap();
    m_Objects.reserve(map.Size());
    for (const auto& item : map)
    {
        Object* object = item.second;
        uint32_t word = uint32_t(object->GetClassID()) & kClassIDMask;
        if (object->IsPersistent())
            word |= kPersistentBit;
        m_Objects.push_back(Entry{object, word});
    }
}

// Marks the starting points and drops scene game objects and transforms from the array, so they
// can be neither marked nor put in the delete batch. Persistent components stay plain candidates:
// unlike scene components they need a reference or the hide flag to survive.
void Collector::FindRoots()
{
    for (size_t j = 0; j < m_Objects.size();)
    {
        Entry& entry = m_Objects[j];
        Object& object = *entry.object;
        const int classID = entry.ClassID();
        bool root = false;
        if (!entry.IsPersistent())
        {
            // Scene structure is never a candidate: its components keep it.
            if (classID == kClassIDGameObject || Object::IsDerivedFromClassID(classID, kClassIDTransform))
            {
                // The last entry fills the gap and j stays, so the moved entry is examined next.
                // Indices already on the mark stack are below j and nothing below j moves, so they
                // stay valid.
                entry = m_Objects.back();
                m_Objects.pop_back();
                continue;
            }
            // A script behaviour without a game object is no root by itself; it survives only if
            // the walk reaches it.
            if (classID == kClassIDMonoBehaviour)
                root = static_cast<Velto::Component&>(object).GetGameObjectRef().GetInstanceID() != 0;
            else if (Object::IsDerivedFromClassID(classID, kClassIDComponent))
                root = true;
            else if (classID == kClassIDAssetBundle)
                root = true;
            else
                root = (object.GetHideFlags() & kHideDontSave) != 0;
        }
        else
            root = classID == kClassIDAssetBundle || (object.GetHideFlags() & kHideDontSave) != 0;
        if (root)
            MarkAndPush(uint32_t(j));
        ++j;
    }
}

// Must follow FindRoots: removals there would shift the indices, and entries already marked are
// left out, so a later reference to a root ends at the failed lookup.
void Collector::CreateObjectMapping()
{
    int largestPositive = 0;
    for (const Entry& entry : m_Objects)
    {
        const int instanceID = entry.object->GetInstanceID();
        if (instanceID > largestPositive)
            largestPositive = instanceID;
    }
    // The choice is for the whole run, not per id: with 63999 as the largest id the array gets
    // 64000 slots, while a single id of 64000 sends every id, small ones included, to the hash
    // map. Negative ids use the map in both cases.
    m_AllHashed = largestPositive >= kDenseIDLimit;
    m_IDMap.set_empty_key(ObjectIdMap::kEmptyKey);
    m_IDMap.set_deleted_key(ObjectIdMap::kDeletedKey);
    if (!m_AllHashed)
        m_DenseIndex.assign(size_t(largestPositive) + 1, -1);
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Objects[i].IsMarked())
            continue;
        const int instanceID = m_Objects[i].object->GetInstanceID();
        if (!m_AllHashed && instanceID > 0)
            m_DenseIndex[size_t(instanceID)] = int32_t(i);
        else
            m_IDMap[instanceID] = int32_t(i);
    }
}

void Collector::MarkGameObjectOf(Object& object)
{
    Velto::Component& component = static_cast<Velto::Component&>(object);
    MarkObject(component.GetGameObject());
}

// Marks what one object refers to. Marking only pushes more indices, so a deep chain of references
// lengthens the stack vector instead of recursing.
void Collector::FollowReferences(uint32_t index)
{
    Object& object = *m_Objects[index].object;
    switch (m_Objects[index].ClassID())
    {
    case kClassIDGameObject:
    {
        Velto::GameObject& gameObject = static_cast<Velto::GameObject&>(object);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            MarkObject(gameObject.GetComponentAtIndex(i));
        return;
    }
    case kClassIDTransform:
    {
        Transform& transform = static_cast<Transform&>(object);
        // Going to the game object, the children and the parent means that a reference to one part
        // of a stored hierarchy keeps the rest too: the game object leads to its other components,
        // the parent to the siblings.
        MarkGameObjectOf(object);
        for (int i = 0; i < transform.GetChildCount(); ++i)
            MarkObject(transform.GetChild(i));
        MarkObject(transform.GetParent());
        return;
    }
    case kClassIDMonoBehaviour:
        if (m_WalkManaged && s_ScriptHooks.followScriptBehaviour != nullptr)
        {
            MarkGameObjectOf(object);
            s_ScriptHooks.followScriptBehaviour(m_Walk, object);
            return;
        }
        break;
    default:
        break;
    }
    object.TransferEntry(m_Remap);
}

UnusedAssetReport Collector::Run()
{
    ObjectIdMap& idMap = GetObjectIdMap();
    const uint64_t t0 = GetAbsoluteTime();
    const int initialCount = int(idMap.Size());

    const uint64_t t1 = GetAbsoluteTime();
    FillObjects();
    FindRoots();
    const uint64_t t2 = GetAbsoluteTime();

    const uint64_t t3 = GetAbsoluteTime();
    CreateObjectMapping();
    const uint64_t t4 = GetAbsoluteTime();

    const uint64_t t5 = GetAbsoluteTime();
    // Managers are marked by id, so this waits for the tables; an absent manager is null and
    // skipped.
    for (int slot = 0; slot < kManagerCount; ++slot)
        MarkObject(GetGameManagerIfExists(slot));
    if (m_WalkManaged && s_ScriptHooks.beginWalk != nullptr)
    {
        // The walk reports through MarkFromScript, which casts the user data back to this
        // collector. It stays open during the loop below because behaviours popped there pass it
        // to their hook.
        m_Walk = s_ScriptHooks.beginWalk(int(m_Objects.size()), &Collector::MarkFromScript, this);
        if (m_Walk != nullptr && s_ScriptHooks.walkFromStatics != nullptr)
            s_ScriptHooks.walkFromStatics(m_Walk);
    }
    while (!m_MarkStack.empty())
    {
        const uint32_t index = m_MarkStack.back();
        m_MarkStack.pop_back();
        FollowReferences(index);
    }
    if (m_Walk != nullptr && s_ScriptHooks.endWalk != nullptr)
        s_ScriptHooks.endWalk(m_Walk);
    m_Walk = nullptr;
    const uint64_t t6 = GetAbsoluteTime();
    // The array is a snapshot, so an object loaded while marking would have no entry and its
    // references would go unfollowed.
    if (int(idMap.Size()) != initialCount)
        VELTO_LOG_ERROR(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks "
            "or crashes.");

    const uint64_t t7 = GetAbsoluteTime();
    std::vector<int> unmarked;
    std::vector<int> unmarkedBehaviours;
    for (const Entry& entry : m_Objects)
    {
        if (entry.IsMarked())
            continue;
        unmarked.push_back(entry.object->GetInstanceID());
        if (entry.ClassID() == kClassIDMonoBehaviour)
            unmarkedBehaviours.push_back(entry.object->GetInstanceID());
    }
    // Entries hold pointers only until here: stopping a behaviour may run script code.
    m_Objects.clear();
    if (s_ScriptHooks.disableScriptableObjectForUnload != nullptr)
    {
        for (int instanceID : unmarkedBehaviours)
        {
            // Looked up again by id, since the hook of an earlier behaviour may have destroyed
            // this one.
            if (Object* behaviour = Object::IDToPointer(instanceID))
                s_ScriptHooks.disableScriptableObjectForUnload(*behaviour);
        }
    }
    // By id: a destructor may delete other members of the batch.
    DeleteObjectsBatch(unmarked.data(), unmarked.size());
    const int countAfterDelete = int(idMap.Size());
    const uint64_t t8 = GetAbsoluteTime();
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->UnloadUnusedStreams();
    const uint64_t t9 = GetAbsoluteTime();

    UnusedAssetReport report;
    // A net figure: 500 objects before and 420 after the batch give 80, whatever destructors or
    // script code added or removed along the way.
    report.unloadedCount = initialCount - countAfterDelete;
    report.loadedCountNow = int(idMap.Size());
    // The total also holds the closing of unused streams, which none of the four phase times
    // include.
    report.totalMs = ElapsedMs(t0, t9);
    report.findLiveObjectsMs = ElapsedMs(t1, t2);
    report.createObjectMappingMs = ElapsedMs(t3, t4);
    report.markObjectsMs = ElapsedMs(t5, t6);
    report.deleteObjectsMs = ElapsedMs(t7, t8);
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  report.unloadedCount, report.loadedCountNow);
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  double(report.totalMs), double(report.findLiveObjectsMs),
                  double(report.createObjectMappingMs), double(report.markObjectsMs),
                  double(report.deleteObjectsMs));
    return report;
}
} // namespace

void SetUnusedAssetScriptHooks(const UnusedAssetScriptHooks* hooks)
{
    s_ScriptHooks = hooks != nullptr ? *hooks : UnusedAssetScriptHooks();
}

// Compares exact class ids, so a derived class is followed unless it is listed itself. Listing a
// class means that objects only it refers to can be deleted while it lives.
bool IsGarbageWalkLeafClass(int classID)
{
    switch (classID)
    {
    case kClassIDTexture:
    case kClassIDTexture2D:
    case kClassIDRenderTexture:
    case kClassIDCubemap:
    case kClassIDTexture3D:
    case kClassIDWebCamTexture:
    case kClassIDSparseTexture:
    case kClassIDMesh:
    case kClassIDMonoScript:
    case kClassIDTagManager:
    case kClassIDScriptMapper:
    case kClassIDAssetBundle:
    case kClassIDResourceManager:
    case kClassIDNetworkManager:
    case kClassIDPreloadData:
        return true;
    default:
        return false;
    }
}

UnusedAssetReport UnloadUnusedAssets(bool walkManaged)
{
    // A fresh collector for each call, because Run does not reset the tables it filled.
    Collector collector(walkManaged);
    return collector.Run();
}
