#include "Runtime/objects/LoadRepairScope.h"

#include "Runtime/objects/Object.h"

namespace
{
// The batch that collects on this thread; null outside any.
thread_local LoadRepairScope* t_OpenScope = nullptr;
} // namespace

void RepairAndWakeLoadedObject(Object* object, int loadMode)
{
    LoadRepairScope::Add(object, loadMode);
}

void RepairAndWakeLoadedObject(Object* object, int loadMode, uint32_t stampBeforeCreation)
{
    if (object != nullptr)
        LoadRepairScope::AddKnown(object, loadMode,
                                  object->GetInstanceID() > 0 && stampBeforeCreation == ObjectRemovalStamp());
}

LoadRepairScope::LoadRepairScope() : m_Entries(kMemTempAlloc), m_Repaired(0), m_Owner(t_OpenScope == nullptr)
{
    if (m_Owner)
    {
        m_Entries.AssignExternal(m_InlineEntries, 0, kInlineEntries);
        t_OpenScope = this;
    }
}

LoadRepairScope::~LoadRepairScope()
{
    Finish();
}

bool LoadRepairScope::IsOpen()
{
    return t_OpenScope != nullptr;
}

void LoadRepairScope::Add(Object* object, int loadMode)
{
    if (object != nullptr)
        AddKnown(object, loadMode, false);
}

void LoadRepairScope::AddKnown(Object* object, int loadMode, bool knownInMap)
{
    if (t_OpenScope == nullptr)
    {
        LoadRepairScope scope;
        AddKnown(object, loadMode, knownInMap);
        scope.Finish();
        return;
    }
    // The object is looked up once here, unless the caller knows it is in the map; the repair and
    // the wake-up look it up again only if some object has left the id map since.
    const int instanceID = object->GetInstanceID();
    const uint32_t stamp = ObjectRemovalStamp();
    t_OpenScope->m_Entries.PushBack(
        Entry{instanceID, object, loadMode, stamp, knownInMap || ObjectStillExists(instanceID, object)});
}

bool LoadRepairScope::StillExists(const Entry& entry)
{
    return entry.wasInMap && ObjectStillExistsSince(entry.removalStamp, entry.instanceID, entry.object);
}

void LoadRepairScope::RepairQueued()
{
    // The length is re-read each step: repairs queue what they load. A repair may delete an
    // object queued after it, so each entry is looked up again.
    for (; m_Repaired < m_Entries.Size(); ++m_Repaired)
    {
        const Entry entry = m_Entries[m_Repaired];
        if (StillExists(entry))
            entry.object->CheckConsistency();
    }
}

void LoadRepairScope::Finish()
{
    if (!m_Owner)
        return;
    m_Owner = false;
    RepairQueued();
    // Closed before the wake-ups: what they load is repaired and woken at once, in its own batch.
    t_OpenScope = nullptr;
    for (uint32_t i = 0; i < m_Entries.Size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (StillExists(entry))
            entry.object->OnLoaded(entry.loadMode);
    }
    m_Entries.FreeAndReset();
}
