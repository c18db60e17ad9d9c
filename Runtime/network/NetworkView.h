#pragma once
// NetworkView (class 148): names its game object on every peer with a view id and synchronizes the
// state of one observed component (a Rigidbody, a Transform, an Animation or a script). Scripts
// take part through hooks that the scripting layer installs.
#include <string>
#include <vector>

#include "Runtime/network/NetworkViewBase.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

class NetworkManagerCore;
class MonoBehaviour;

// What scripts add: their OnSerializeNetworkView, and the calls that arrive for them.
struct NetworkViewScriptHooks
{
    bool (*serialize)(MonoBehaviour& script, StatePacker& packer, const NetworkMessageInfo& info) = nullptr;
    void (*invokeRPC)(Velto::GameObject& gameObject, const std::string& name, BitStream& arguments,
                      const NetworkMessageInfo& info) = nullptr;
    // A network-instantiated clone has its view ids and is awake: its scripts hear about it.
    void (*instantiated)(Velto::GameObject& root, const NetworkMessageInfo& info) = nullptr;
};
// The installed hooks (unset members are null).
const NetworkViewScriptHooks& GetNetworkViewScriptHooks();
void SetNetworkViewScriptHooks(const NetworkViewScriptHooks& hooks);

class NetworkView : public Behaviour, public NetworkViewBase
{
    DECLARE_OBJECT_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    NetworkView(int memLabel, int creationMode);
    ~NetworkView() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    bool SerializeState(StatePacker& packer, const NetworkMessageInfo& info) override;
    void InvokeRPC(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info) override;
    void DestroyGameObject() override;

    Velto::Component* GetObserved() const { return m_Observed; }
    void SetObserved(Velto::Component* observed) { m_Observed = observed; }
    // False (with an error) for an id without a wire form.
    bool SetViewID(const NetworkViewID& id);

private:
    PPtr<Velto::Component> m_Observed;
    uint64_t m_CutStringWarnings = 0;
};

// The views of a hierarchy, depth first: a game object's components in order, then its children.
void CollectNetworkViews(Velto::GameObject& root, std::vector<NetworkView*>& views);
