#pragma once
// What the session keeps of a network view: its id, group, owner, synchronization mode, the last
// sent and received state copies and the per-init-index bits. The component fills in the state of
// its observed object, runs arriving calls and destroys its game object.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "Runtime/network/NetworkViewID.h"

class StatePacker;

struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};

enum NetworkStateSynchronization
{
    kSyncOff = 0,
    kSyncReliableDeltaCompressed = 1,
    kSyncUnreliable = 2,
};

class NetworkViewBase
{
public:
    virtual ~NetworkViewBase() = default;

    // Passes the observed object's state through the packer (either direction). False when the view
    // has nothing it can synchronize; the view reports why.
    virtual bool SerializeState(StatePacker& packer, const NetworkMessageInfo& info) = 0;
    // Runs an arriving call; the stream stands at its arguments.
    virtual void InvokeRPC(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info) = 0;
    // Destroys the game object; the view leaves the session on the way.
    virtual void DestroyGameObject() = 0;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    uint32_t GetGroup() const { return m_Group; }
    // Refuses groups above 31.
    bool SetGroup(uint32_t group);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    const SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    bool IsInScope(int index);
    void SetScope(int index, bool relevant);
    bool HasInitialStateSent(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_InitialStateSent.size() &&
               m_InitialStateSent[index];
    }
    void SetInitialStateSent(int index, bool sent);
    void ForgetInitialState();

    std::vector<uint8_t> m_LastSent;
    std::vector<uint8_t> m_LastReceived;
    bool m_InitialStateReceived = false;

protected:
    friend class NetworkManagerCore;
    NetworkViewID m_ViewID;
    uint32_t m_Group = 0;
    int m_StateSynchronization = kSyncReliableDeltaCompressed;
    SystemAddress m_OwnerAddress;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    int m_LogLevel = 0;
};
