/*
 * Fills, serializes and serves the layer table. Reset gives the built-in layers their names and
 * sets what may be edited, Transfer stores each entry under a label made from its index, and a
 * cost set at run time is also passed through the NavMeshManager to the agents in the crowd.
 */
#include "Runtime/navigation/NavMeshLayers.h"

#include <cstdio>

#include "Runtime/core/log/Log.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const int kNotEditable = 0x10;
const int kHiddenNotEditable = 0x11;
} // namespace

template <class TransferFunction> void NavMeshLayerData::Transfer(TransferFunction& transfer)
{
    // Both flags come from the editType held before this transfer, as it is transferred last. A
    // value of 2 locks the name and leaves the cost editable.
    transfer.Transfer(name, "name", (editType & 1) != 0 ? 0 : kNotEditable);
    transfer.Transfer(cost, "cost", (editType & 2) != 0 ? 0 : kNotEditable);
    transfer.Transfer(editType, "editType", kHiddenNotEditable);
}

NavMeshLayers::NavMeshLayers(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

NavMeshLayers::~NavMeshLayers() {}

void NavMeshLayers::Reset()
{
    Super::Reset();
    for (int i = 0; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0F;
        m_Layers[i].editType = 3;
    }
    m_Layers[0].name = "Default";
    m_Layers[0].editType = 2;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0F;
    m_Layers[2].editType = 2;
}

template <class TransferFunction> void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
    {
        char name[64];
        // The label is the entry's serialized field name, so changing it changes the stored form.
        // User numbering starts after the three built-in layers: index 3 is "User Layer 0", index
        // 31 "User Layer 28".
        if (i > 2)
            std::snprintf(name, sizeof(name), "User Layer %d", i - 3);
        else
            std::snprintf(name, sizeof(name), "Built-in Layer %d", i);
        transfer.Transfer(m_Layers[i], name);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

void NavMeshLayers::SetLayerCost(int layer, float cost)
{
    // The unsigned comparison also catches negative indices: -1 becomes 4294967295.
    if (unsigned(layer) >= unsigned(kLayerCount))
    {
        LogMessage("Index out of bounds", 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    // Stored first, so the table keeps the cost even when no manager or crowd exists to take it.
    m_Layers[layer].cost = cost;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetLayerCostForAgents(layer, cost);
}

float NavMeshLayers::GetLayerCost(int layer) const
{
    if (unsigned(layer) >= unsigned(kLayerCount))
    {
        LogMessage("Index out of bounds", 0, "", __LINE__, 1, GetInstanceID());
        return 0.0F;
    }
    return m_Layers[layer].cost;
}

int NavMeshLayers::GetNavMeshLayerFromName(const core::string& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (m_Layers[i].name == name)
            return i;
    }
    return -1;
}

NavMeshLayers* GetNavMeshLayers()
{
    return DynamicObjectCast<NavMeshLayers>(GetGameManagerIfExists(kNavMeshLayersSlot));
}
