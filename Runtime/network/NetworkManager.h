#pragma once
// The global network manager (slot 13): owns the session, pumps it from the player loop's frame
// hook and ends it from the quit hook once an application quit has been requested.
#include <map>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

#include "Runtime/core/utility/GUID.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtr.h"

struct GUIDLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};

class NetworkManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    NetworkManager(int memLabel, int creationMode);
    ~NetworkManager() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void FrameUpdateHook() override;
    void ApplicationQuitHook() override;
    void OnLoaded(int loadMode) override;

    // Clones a registered prefab on every peer with the same view ids; the local clone or null.
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    // Registers a prefab for network instantiation under its asset GUID.
    void RegisterPrefab(const GUID& guid, Velto::GameObject& prefab);

    NetworkManagerCore& GetSession() { return m_Session; }
    int GetDebugLevel() const { return m_DebugLevel; }
    float GetSendRate() const { return m_SendRate; }
    const std::map<GUID, PPtr<Velto::GameObject>, GUIDLess>& GetAssetToPrefab() const
    {
        return m_AssetToPrefab;
    }

private:
    Object* InstantiateFromStream(BitStream& payload, const SystemAddress& sender, double timestamp);
    void RebuildPrefabToAsset();

    NetworkManagerCore m_Session;
    std::map<int, GUID> m_PrefabToAsset;
    int m_DebugLevel = 0;
    float m_SendRate = 15.0F;
    std::map<GUID, PPtr<Velto::GameObject>, GUIDLess> m_AssetToPrefab;
};

// Attaches the built network manager and view to their class-table rows.
void RegisterNetworkClasses();
NetworkManager* GetNetworkManagerPtr();
