#include "Runtime/serialize/DependencyCollection.h"

#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TransferBase.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, int metaFlags)
{
    if ((metaFlags & kStrongReferenceMask) == 0)
        return instanceID;
    // Inside a walk: the outer loop takes it in turn.
    if (m_Walking)
    {
        m_Found.push_back(instanceID);
        return instanceID;
    }

    // Popping the last pushed id first, with each object's references pushed in reverse, visits
    // in the same order as recursing at each reference would.
    std::vector<int32_t> pending(1, instanceID);
    while (!pending.empty())
    {
        const int32_t id = pending.back();
        pending.pop_back();
        // A dereference: loads the object from its file when it is not in memory.
        Object* object = ResolveInstanceID(id);
        if (object == nullptr || !m_Collected->insert(id).second)
            continue;

        ReferenceRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        m_Found.clear();
        m_Walking = true;
        object->TransferEntry(transfer);
        m_Walking = false;
        pending.insert(pending.end(), m_Found.rbegin(), m_Found.rend());
    }
    return instanceID;
}

void CollectStrongReferences(Object* object, InstanceIDSet& collected)
{
    if (object == nullptr)
        return;
    IDCollectorFunctor collector(collected);
    collector.GenerateInstanceID(object->GetInstanceID(), kStrongReferenceMask);
}
