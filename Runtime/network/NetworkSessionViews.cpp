// The session's views: view ids and their batches, remote procedure calls with their relay and
// buffer, the periodic state send and its receipt, and destruction on every peer.
#include <algorithm>
#include <chrono>

#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/StatePacker.h"

namespace
{
// Fallback clock for SendViewStates when m_Time is not set. It is monotonic, so a change of the
// system time can neither stall the send timer nor trip it early. Its zero point is arbitrary, so
// only differences between two readings mean anything.
double SteadySeconds()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// Tests one bit of a 32-group mask: mask 5 holds groups 0 and 2. The range test must come first,
// because shifting a 32-bit value by 32 or more is undefined. A negative group converted to
// unsigned is far above 31 and counts as closed.
bool HasGroup(uint32_t mask, uint32_t group)
{
    return group < 32 && (mask & (1u << group)) != 0;
}

// The bits of a stream from its read position on.
void CopyRest(BitStream& from, BitStream& to)
{
    bool bit = false;
    // Copying bit by bit works when the read position is not on a byte boundary, as after the
    // 3-bit RPC mode. It leaves the source read to its end.
    while (from.ReadBit(bit))
        to.WriteBit(bit);
}
} // namespace

void NetworkManagerCore::SetDebugLevel(int level)
{
    m_DebugLevel = level;
    // Each view holds its own copy of the level, so a change has to be pushed to all of them.
    // AddView gives the current level to views that come later.
    for (NetworkViewBase* view : m_AllViews)
        view->m_LogLevel = level;
}

void NetworkManagerCore::SetMinimumAllocatableViewIDs(int count)
{
    m_MinimumViewIDs = count;
    m_Allocator.SetMinimumAvailable(count);
}

// Turns a sender's address into a player index, or -1 when the address is not in m_Players. The
// receive handlers rely on it to decide who is speaking, and compare the result with the owner of
// a view id.
int NetworkManagerCore::FindPlayerIndex(const SystemAddress& address) const
{
    for (const ConnectedPlayer& p : m_Players)
        if (p.address == address)
            return p.playerIndex;
    return -1;
}

// The pointer leads into m_Players, so it holds only until that vector changes. Look the player up
// again after anything that can add or remove players.
const ConnectedPlayer* NetworkManagerCore::FindPlayer(int index) const
{
    for (const ConnectedPlayer& p : m_Players)
        if (p.playerIndex == index)
            return &p;
    return nullptr;
}

bool NetworkManagerCore::SendsGroupTo(const SystemAddress& address, uint32_t group)
{
    for (const ConnectedPlayer& p : m_Players)
        if (p.address == address)
            return HasGroup(p.sendingGroups, group);
    // An address that is not in the list counts as having the group closed.
    NetLog(1, "NetworkPlayer instance not found for address %s, probably not connected",
           address.ToString().c_str());
    return false;
}

// The writable counterpart of FindPlayer, used to change a player's group masks. The same limit on
// the pointer's lifetime applies.
ConnectedPlayer* NetworkManagerCore::FindPlayerEntry(int index)
{
    for (ConnectedPlayer& p : m_Players)
        if (p.playerIndex == index)
            return &p;
    return nullptr;
}

SystemAddress NetworkManagerCore::GetOwnAddress() const
{
    return m_Peer.GetInternalID();
}

// ---- views -----------------------------------------------------------------------------------

std::vector<NetworkViewBase*>& NetworkManagerCore::ListOf(NetworkViewBase& view)
{
    // Decides by the view's synchronization mode at this moment. Nothing here notices a later
    // change of mode; the view is filed anew when SetViewActive runs again.
    return view.GetStateSynchronization() != kSyncOff ? m_SynchronizedViews : m_UnsynchronizedViews;
}

void NetworkManagerCore::AddView(NetworkViewBase& view)
{
    view.m_LogLevel = m_DebugLevel;
    // Registration is without duplicates and covers m_AllViews alone. FindView and the state send
    // do not see the view until SetViewActive puts it in one of the two active lists.
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManagerCore::SetViewActive(NetworkViewBase& view, bool active)
{
    // Clears the view from both lists before adding it, because its mode may have changed since it
    // was filed and ListOf would then name the other list. This also keeps a repeated activation
    // from making a second entry.
    for (std::vector<NetworkViewBase*>* list : {&m_SynchronizedViews, &m_UnsynchronizedViews})
        list->erase(std::remove(list->begin(), list->end(), &view), list->end());
    if (active)
        ListOf(view).push_back(&view);
}

void NetworkManagerCore::RemoveView(NetworkViewBase& view)
{
    // Takes the view's id out of the instantiation records, which can free one of its player's
    // kMaxInstantiationsPerPlayer places. After the two steps below, none of the three view lists
    // points at the view any more. They hold raw pointers, so a view must be removed before its
    // memory goes.
    ForgetInstantiatedView(view.GetViewID());
    SetViewActive(view, false);
    m_AllViews.erase(std::remove(m_AllViews.begin(), m_AllViews.end(), &view), m_AllViews.end());
}

// Compares pointer values and never looks inside the view, so it can be asked about a view that
// may already be destroyed. Callers use it for that after scripts have run. It means active, that
// is, in one of the two lists; a view that is only in m_AllViews gives false.
bool NetworkManagerCore::IsViewRegistered(const NetworkViewBase* view) const
{
    return std::find(m_SynchronizedViews.begin(), m_SynchronizedViews.end(), view) !=
               m_SynchronizedViews.end() ||
           std::find(m_UnsynchronizedViews.begin(), m_UnsynchronizedViews.end(), view) !=
               m_UnsynchronizedViews.end();
}

NetworkViewBase* NetworkManagerCore::FindView(const NetworkViewID& id)
{
    // A linear search through the active views, where the first match wins. A miss is logged here
    // even when the caller copes with the null result.
    for (std::vector<NetworkViewBase*>* list : {&m_SynchronizedViews, &m_UnsynchronizedViews})
        for (NetworkViewBase* view : *list)
            if (view->GetViewID() == id)
                return view;
    NetErrorAlways("View ID %s not found during lookup. Strange behaviour may occur",
                   ViewIDToString(id).c_str());
    return nullptr;
}

bool NetworkManagerCore::AssignViewID(NetworkViewBase& view, const NetworkViewID& id)
{
    // Refused before anything is changed, so the view keeps its former id, owner and scope.
    if (!IsEncodableViewID(id))
    {
        NetErrorAlways("The view ID %s cannot be sent over the network and was not assigned.",
                       ViewIDToString(id).c_str());
        return false;
    }
    NetLog(2, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
           ViewIDToString(view.m_ViewID).c_str(), ViewIDToString(id).c_str());
    // The owner's address depends on what this peer can know. A peer knows itself, and the server
    // can look up the owning player. A client leaves a default address on views that are not its
    // own, and ReceiveState tests the address to tell the two kinds apart.
    const int owner = GetOwner(id);
    if (owner == m_PlayerIndex)
        view.m_OwnerAddress = GetOwnAddress();
    else if (m_PeerType == kServer)
    {
        const ConnectedPlayer* player = FindPlayer(owner);
        view.m_OwnerAddress = player ? player->address : SystemAddress();
    }
    else
        view.m_OwnerAddress = SystemAddress();
    // Scope has one flag for each init index. resize appends missing flags as true and keeps the
    // existing ones, so a newcomer starts in scope while earlier SetScope choices last.
    view.m_Scope.resize(m_InitIndices.size(), true);
    view.m_ViewID = id;
    return true;
}

bool NetworkManagerCore::SetScope(NetworkViewBase& view, int player, bool relevant)
{
    const ConnectedPlayer* entry = FindPlayer(player);
    // Scope flags are indexed by initIndex and not by the player index. At -1 the player has no
    // flag to set, so the call fails just as for an unknown player.
    if (!entry || entry->initIndex == -1)
    {
        NetError("Player index %d not found when setting scope in network view %s", player,
                 ViewIDToString(view.GetViewID()).c_str());
        return false;
    }
    view.SetScope(entry->initIndex, relevant);
    return true;
}

// Tops up the pool, then takes an id from it. A client only sends requests here; the answers come
// later through ReceiveBatch, so this call has to be served from batches already held. Any other
// peer allocates its batches at once and can use them in the same call. With an empty pool the
// result is Unassigned, which the caller must be ready for.
NetworkViewID NetworkManagerCore::AllocateViewID()
{
    const int count = m_Allocator.BatchesToRequest();
    if (count > 0 && m_PeerType == kClient)
    {
        // The requests are recorded before they go out, and ReceiveBatch reports each answer with
        // BatchArrived. The two calls have to stay paired.
        m_Allocator.AddRequested(count);
        BitStream empty;
        for (int i = 0; i < count; ++i)
            if (!m_Peer.RPC(kRPCRequestViewIDBatch, empty, m_ServerAddress, false, false))
                NetErrorAlways("Failed to request view id batch");
    }
    else if (count > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            const int batch = m_Allocator.AllocateBatch(m_PlayerIndex);
            if (batch >= 0)
                m_Allocator.AddOwnBatch(static_cast<uint32_t>(batch));
        }
    }
    const NetworkViewID id = m_Allocator.TakeID();
    if (id == NetworkViewID::Unassigned())
        NetErrorAlways(
            "Failed to allocate view id because no NetworkView's were available to allocate from. You "
            "should increase the minimum client NetworkViewID count.");
    NetLog(1, "Allocating view ID %s.\n", ViewIDToString(id).c_str());
    return id;
}

void NetworkManagerCore::ReceiveBatchRequest(const SystemAddress& sender)
{
    // The request has no payload: the player is worked out from the sender's address, so a client
    // cannot ask in another player's name.
    const int player = FindPlayerIndex(sender);
    if (m_PeerType != kServer || player < 0)
    {
        NetError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // The cap is tested before AllocateBatch, so a refused request uses up no batch.
    if (m_Allocator.BatchesOwnedBy(player) >= kMaxBatchesPerPlayer)
    {
        NetError("Player %d already holds %d view id batches; the request was dropped", player,
                 kMaxBatchesPerPlayer);
        return;
    }
    const int batch = m_Allocator.AllocateBatch(player);
    if (batch < 0)
    {
        NetError("Failed to send RPC batch to client!");
        return;
    }
    BitStream payload;
    payload.WriteU32(static_cast<uint32_t>(batch));
    if (m_Peer.RPC(kRPCReceiveViewIDBatch, payload, sender, false, false))
        NetLog(2, "Sent batch %d of size %d to %d\n", batch, m_Allocator.GetBatchSize(), player);
    else
        NetError("Failed to send RPC batch to client!");
}

void NetworkManagerCore::ReceiveBatch(BitStream& payload, const SystemAddress& sender)
{
    uint32_t batch = 0;
    // Batches count only when they come from the server, which gives each one to a single player.
    // Ids drawn from a batch of any other origin could collide with another player's.
    if (!payload.ReadU32(batch) || sender != m_ServerAddress)
    {
        NetError("Failed receiving RPC batch index");
        return;
    }
    m_Allocator.AddReceivedBatch(batch);
    m_Allocator.BatchArrived();
}

// ---- remote procedure calls ------------------------------------------------------------------

void NetworkManagerCore::RegisterInternalRPCs()
{
    // The handlers capture this, so the manager has to outlive its registrations in m_Peer. Unlike
    // script calls, which share ReceiveRPC, each internal call has its own handler and payload
    // layout.
    m_Peer.RegisterRPC(kRPCNetworkInstantiate, [this](BitStream& p, const SystemAddress& s, uint64_t t)
                       { ReceiveInstantiate(p, s, t); });
    m_Peer.RegisterRPC(kRPCRequestViewIDBatch,
                       [this](BitStream&, const SystemAddress& s, uint64_t) { ReceiveBatchRequest(s); });
    m_Peer.RegisterRPC(kRPCReceiveViewIDBatch,
                       [this](BitStream& p, const SystemAddress& s, uint64_t) { ReceiveBatch(p, s); });
    m_Peer.RegisterRPC(kRPCNetworkDestroy,
                       [this](BitStream& p, const SystemAddress& s, uint64_t) { ReceiveDestroy(p, s); });
}

void NetworkManagerCore::RegisterRPCName(const std::string& name)
{
    // The name is captured by value, because the caller's string may be gone when a call arrives.
    // ReceiveRPC serves all the names registered here and learns from the capture which one was
    // called.
    m_Peer.RegisterRPC(name, [this, name](BitStream& payload, const SystemAddress& sender, uint64_t time)
                       { ReceiveRPC(name, payload, sender, time); });
}

// Sends a call to the proxy with a routing prefix in front. A target means server to client, and
// the prefix is the identifier and the target's address. A null target means client to server, and
// the identifier alone is enough.
bool NetworkManagerCore::SendProxied(const std::string& name, const BitStream& stream,
                                     const SystemAddress* target, bool timestamp, uint64_t time)
{
    BitStream prefix;
    if (target)
    {
        prefix.WriteU8(kNetMsgToClientViaProxy);
        WriteAddress(prefix, *target);
    }
    else
        prefix.WriteU8(kNetMsgToServerViaProxy);
    return m_Peer.RPC(name, stream, m_ProxyAddress, false, timestamp, time, &prefix);
}

// Chooses the route to one player: through the proxy with an address for a relayed player on the
// server, through the proxy without one on a client that uses it, and directly otherwise. A closed
// group returns false without an error, so false does not always mean that a send failed.
bool NetworkManagerCore::SendToEntry(const std::string& name, const ConnectedPlayer& entry,
                                     const BitStream& stream, uint32_t group, bool timestamp)
{
    if (!HasGroup(entry.sendingGroups, group))
        return false;
    bool sent;
    if (m_PeerType == kServer && entry.relayed)
    {
        NetLog(2, "Server sending specific target RPC '%s' to %s", name.c_str(),
               entry.address.ToString().c_str());
        sent = SendProxied(name, stream, &entry.address, timestamp, PeerTimeMs());
    }
    else if (m_PeerType == kClient && m_UseProxy)
    {
        NetLog(2, "Client sending specific target RPC '%s' to %s", name.c_str(),
               entry.address.ToString().c_str());
        sent = SendProxied(name, stream, nullptr, timestamp, PeerTimeMs());
    }
    else
        sent = m_Peer.RPC(name, stream, entry.address, false, timestamp);
    if (!sent)
        NetError("Couldn't send RPC function '%s'\n", name.c_str());
    return sent;
}

void NetworkManagerCore::Broadcast(const std::string& name, const BitStream& stream,
                                   const SystemAddress& except, bool timestamp, uint64_t time, uint32_t group)
{
    // Works on a copy, so a change to m_Players during the sends cannot invalidate the loop.
    const std::vector<ConnectedPlayer> players = m_Players;
    for (const ConnectedPlayer& p : players)
    {
        // The exception is normally the peer a call came from, so that it does not get its own
        // call back. Callers with nobody to leave out pass a default address.
        if (p.address == except || !HasGroup(p.sendingGroups, group) || p.disconnected)
            continue;
        // A link that is already gone has its leave queued; it needs nothing more.
        if (!p.relayed && !m_Peer.IsConnected(p.address))
            continue;
        if (p.relayed)
        {
            if (!SendProxied(name, stream, &p.address, timestamp, time))
                NetError("Couldn't send RPC function '%s' through proxy\n", name.c_str());
        }
        else if (!m_Peer.RPC(name, stream, p.address, false, timestamp, time, nullptr))
            NetError("Couldn't send RPC function '%s'\n", name.c_str());
    }
}

// Packs the view id, a 3-bit mode and the arguments into one stream, runs the call here if the
// mode includes the caller, then sends it. The server broadcasts and, for buffered modes, stores
// it. A client sends to the server alone, where ReceiveRPC relays and buffers it for the others.
void NetworkManagerCore::RPC(NetworkViewBase& view, const std::string& name, int mode,
                             const PackArguments& pack)
{
    if (m_PeerType == kDisconnected)
    {
        NetError("Can't send RPC function since no connection was started.");
        return;
    }
    if (!HasGroup(m_SendingGroups, view.GetGroup()))
    {
        NetLog(1, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return;
    }
    BitStream stream;
    if (!WriteViewID(stream, view.GetViewID()))
    {
        NetError("RPC %s is not sent: its view ID %s has no wire form", name.c_str(),
                 ViewIDToString(view.GetViewID()).c_str());
        return;
    }
    stream.WriteRaw(static_cast<uint32_t>(mode), 3);
    // Remembers the bit where the arguments begin, so that the local run can skip the id and the
    // mode.
    const size_t arguments = stream.GetNumberOfBitsUsed();
    // A pack that returns false drops the call before it has run or been sent anywhere. An empty
    // pack is a call without arguments.
    if (pack && !pack(stream))
        return;
    // The view may go while its own call runs.
    const NetworkViewID viewID = view.GetViewID();
    const uint32_t group = view.GetGroup();
    if (mode == kRPCAll || mode == kRPCAllBuffered)
    {
        // The local run reads from its own stream over the packed bytes, as a remote peer would,
        // and leaves the one to be sent alone. The arguments are already packed, so nothing the
        // script changes alters what the others receive.
        BitStream local(stream.GetData(), stream.GetNumberOfBytesUsed());
        local.IgnoreBits(arguments);
        NetworkMessageInfo info;
        info.timestamp = static_cast<double>(PeerTimeMs()) / 1000.0;
        info.sender = FindPlayerIndex(GetOwnAddress());
        info.viewID = viewID;
        view.InvokeRPC(name, local, info);
    }
    if (m_PeerType == kServer)
    {
        Broadcast(name, stream, SystemAddress(), true, PeerTimeMs(), group);
        NetLog(1, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        // Players connected now have just been sent the call; the buffer is for those who join
        // later and get it from SendBufferTo.
        if (mode & kRPCBuffered)
            AddToBuffer(name, m_PlayerIndex, viewID, group, stream);
    }
    else if (m_UseProxy)
    {
        // Player 0 is the server's entry in a client's list. Its group mask is tested here,
        // because SendProxied itself knows nothing of groups.
        const ConnectedPlayer* server = FindPlayer(0);
        if (server && HasGroup(server->sendingGroups, group))
        {
            NetLog(2, "Performing proxied RPC '%s' to server %s", name.c_str(),
                   m_ServerAddress.ToString().c_str());
            if (!SendProxied(name, stream, nullptr, true, PeerTimeMs()))
                NetError("Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
        }
    }
    else if (!m_Peer.RPC(name, stream, m_ServerAddress, false, true))
        NetError("Couldn't send RPC function '%s' to server\n", name.c_str());
}

// Sends a call to one player, with a relay bit after the mode. When the player is in this peer's
// list the bit is 0 and the call goes to that entry. A client that does not know the player sets
// the bit to 1, adds the player index and sends to player 0, where ReceiveRPC passes it on. The
// server has nobody to ask, so there an unknown player is an error.
void NetworkManagerCore::RPCToPlayer(NetworkViewBase& view, const std::string& name, int player,
                                     const PackArguments& pack)
{
    if (m_PeerType == kDisconnected)
    {
        NetError("Can't send RPC function since no connection was started.");
        return;
    }
    if (!HasGroup(m_SendingGroups, view.GetGroup()))
    {
        NetLog(1, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return;
    }
    BitStream stream;
    if (!WriteViewID(stream, view.GetViewID()))
        return;
    stream.WriteRaw(kRPCTarget, 3);
    const ConnectedPlayer* entry = FindPlayer(player);
    if (entry)
        stream.WriteBit(false);
    else if (m_PeerType == kClient)
    {
        stream.WriteBit(true);
        stream.WriteI32(player);
        entry = FindPlayer(0);
    }
    else
    {
        NetError("Can't send RPC function because the target is not connected to the server.");
        return;
    }
    // Tested before pack runs, so a client without a server entry does not pack arguments for
    // nothing.
    if (!entry || (pack && !pack(stream)))
        return;
    SendToEntry(name, *entry, stream, view.GetGroup(), true);
}

// Handles a script call from another peer: reads the header, passes a targeted call on if its
// relay bit is set, and otherwise checks the view and the sender's group. The server then relays
// and buffers the call before running it.
void NetworkManagerCore::ReceiveRPC(const std::string& name, BitStream& payload, const SystemAddress& sender,
                                    uint64_t time)
{
    NetworkViewID viewID;
    uint32_t mode = 0;
    if (!ReadViewID(payload, viewID) || !payload.ReadRaw(mode, 3))
    {
        NetError("Received a malformed RPC '%s' from %s", name.c_str(), sender.ToString().c_str());
        return;
    }
    NetLog(2, "Received RPC '%s'- mode %d - sender %s", name.c_str(), static_cast<int>(mode & 3),
           sender.ToString().c_str());
    if (mode == kRPCTarget)
    {
        bool relay = false;
        if (!payload.ReadBit(relay))
            return;
        if (relay)
        {
            int32_t target = 0;
            if (!payload.ReadI32(target))
                return;
            // Rebuilds the header with the relay bit at 0, so that the target runs the call
            // instead of passing it on again. The target index is left out and the arguments
            // follow bit for bit.
            BitStream relayed;
            WriteViewID(relayed, viewID);
            relayed.WriteRaw(kRPCTarget, 3);
            relayed.WriteBit(false);
            CopyRest(payload, relayed);
            const ConnectedPlayer* entry = FindPlayer(target);
            if (!entry)
            {
                NetError("Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(),
                         target);
                return;
            }
            bool sent;
            if (entry->relayed)
            {
                NetLog(2, "Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                       entry->address.ToString().c_str());
                sent = SendProxied(name, relayed, &entry->address, true, PeerTimeMs());
            }
            else
                sent = m_Peer.RPC(name, relayed, entry->address, false, true);
            if (!sent)
                NetError("Couldn't relay RPC call '%s'", name.c_str());
            return;
        }
    }
    NetworkViewBase* view = FindView(viewID);
    if (!view)
    {
        NetError("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name.c_str(),
                 ViewIDToString(viewID).c_str());
        return;
    }
    const int from = FindPlayerIndex(sender);
    const ConnectedPlayer* entry = FindPlayer(from);
    // The mask is that of the sending player, so SetReceivingEnabled can silence a group for one
    // sender and leave it open for others. A sender without an entry is dropped here too.
    if (!entry || !HasGroup(entry->receivingGroups, view->GetGroup()))
    {
        NetLog(1, "RPC %s is ignored since the group of the network view is disabled.", name.c_str());
        return;
    }
    const uint32_t group = view->GetGroup();
    NetLog(2, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), static_cast<int>(mode),
           sender.ToString().c_str());
    if (m_PeerType == kServer)
    {
        // The relayed call is the one that arrived, arguments and all.
        const BitStream exact = payload;
        // Masked so that a buffered mode is matched by its plain audience; the buffered flag is
        // tested separately below. The sender is excluded from the relay in both cases: for an All
        // call it has already run the call itself, and for Others it is not to receive it.
        const uint32_t audience = mode & 3;
        if (audience == kRPCOthers || audience == kRPCAll)
            Broadcast(name, exact, sender, true, time, group);
        if (mode & kRPCBuffered)
            AddToBuffer(name, from, viewID, group, exact);
    }
    NetworkMessageInfo info;
    info.timestamp = static_cast<double>(time) / 1000.0;
    info.sender = from;
    info.viewID = viewID;
    // Runs last because the script may destroy the view and because it reads payload forward. The
    // relay and the buffer have had their copy by now.
    view->InvokeRPC(name, payload, info);
}

namespace
{
// The cost charged against the byte limits: the record, its name and its payload. AddToBuffer adds
// this figure and RemoveBuffered works it out again to subtract it, so it must depend only on
// things that do not change while the call is buffered.
size_t BufferedBytes(const BufferedRPC& b)
{
    return sizeof(BufferedRPC) + b.name.size() + b.payload.GetNumberOfBytesUsed();
}
} // namespace

// Stores a call for players who join later and keeps three tallies in step: by player, by client
// address and in total bytes. All the refusals come before the first tally is changed, so a
// refused call leaves no trace. RemoveBuffered undoes the same tallies and has to be changed
// together with this.
void NetworkManagerCore::AddToBuffer(const std::string& name, int player, const NetworkViewID& viewID,
                                     uint32_t group, const BitStream& stream)
{
    BufferedRPC entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.player = player;
    entry.group = group;
    entry.payload = stream;
    const size_t bytes = BufferedBytes(entry);
    uint32_t address = 0;
    if (player != m_PlayerIndex)
    {
        // A client's calls are capped in number and in bytes, its own and all clients' together; the
        // server's own calls are counted in the whole but never refused. The calls left by players
        // who have gone (kept until the game removes them) count against the share of every later
        // player from the same address, so a client that rejoins cannot take one share each time.
        const ConnectedPlayer* from = FindPlayerEntry(player);
        address = from ? from->address.binaryAddress : 0;
        auto share = m_BufferedByPlayer.find(player);
        const int own = share != m_BufferedByPlayer.end() ? share->second.calls : 0;
        const size_t ownBytes = share != m_BufferedByPlayer.end() ? share->second.bytes : 0;
        // For example, an address holds 10 calls, of which players A and B, both still connected
        // from it, hold 4 and 3. Then left is 10 - 4 - 3 = 3, and a new call from A is judged
        // against 4 + 3 = 7. B's calls do not weigh on A.
        int left = 0;
        size_t leftBytes = 0;
        auto ofAddress = m_BufferedByAddress.find(address);
        if (ofAddress != m_BufferedByAddress.end())
        {
            // What the address holds less what its players still here hold.
            left = ofAddress->second.calls;
            leftBytes = ofAddress->second.bytes;
            for (const ConnectedPlayer& p : m_Players)
            {
                auto live = p.address.binaryAddress == address ? m_BufferedByPlayer.find(p.playerIndex)
                                                               : m_BufferedByPlayer.end();
                if (live == m_BufferedByPlayer.end())
                    continue;
                left -= live->second.calls;
                leftBytes -= live->second.bytes;
            }
        }
        const int held = own + left;
        const size_t heldBytes = ownBytes + leftBytes;
        const size_t allBytes = m_BufferedBytes;
        const char* whose = left > 0 ? " and the players gone from its address" : "";
        if (held >= kMaxBufferedRPCsPerPlayer)
        {
            NetError("Player %d%s already has %d buffered RPC calls; '%s' was not buffered", player, whose,
                     held, name.c_str());
            return;
        }
        // The new call is included in the sum, so a share may reach the limit exactly but not pass
        // it. The number of calls is tested before adding, which likewise allows exactly
        // kMaxBufferedRPCsPerPlayer.
        if (heldBytes + bytes > kMaxBufferedRPCBytesPerPlayer)
        {
            NetError(
                "Player %d%s already has %zu bytes of buffered RPC calls, %zu at most; '%s' was not buffered",
                player, whose, heldBytes, kMaxBufferedRPCBytesPerPlayer, name.c_str());
            return;
        }
        if (allBytes + bytes > kMaxBufferedRPCBytes)
        {
            NetError(
                "The RPC buffer already holds %zu bytes, %zu at most; '%s' from player %d was not buffered",
                allBytes, kMaxBufferedRPCBytes, name.c_str(), player);
            return;
        }
        // Reached for clients' calls alone; the server's own are left out of the address tally.
        // RemoveBuffered makes the same distinction.
        BufferedShare& whole = m_BufferedByAddress[address];
        ++whole.calls;
        whole.bytes += bytes;
    }
    BufferedShare& share = m_BufferedByPlayer[player];
    ++share.calls;
    share.bytes += bytes;
    // Kept with the share because the calls may outlive their player. RemoveBuffered needs the
    // address to find the right tally when the player is no longer in m_Players.
    share.address = address;
    m_BufferedBytes += bytes;
    m_RPCBuffer.push_back(std::move(entry));
    NetLog(1, "Added RPC '%s' to buffer.", name.c_str());
}

// Replays the buffer to one player in the order the calls were stored, so an object's
// instantiation arrives before later calls on its views. All of them carry the time of this
// replay, not the time they were first made.
void NetworkManagerCore::SendBufferTo(const ConnectedPlayer& player)
{
    const uint64_t time = PeerTimeMs();
    for (const BufferedRPC& b : m_RPCBuffer)
    {
        if (player.relayed)
        {
            if (!SendProxied(b.name, b.payload, &player.address, true, time))
                NetErrorAlways("Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer.RPC(b.name, b.payload, player.address, false, true, time, nullptr))
            NetErrorAlways("Couldn't send buffered RPCs to client");
    }
}

void NetworkManagerCore::RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    // The server holds the buffer that newcomers receive, so a client sends the request there and
    // changes nothing locally.
    if (m_PeerType == kClient)
    {
        BitStream message;
        if (WriteRemoveRPCs(message, player, viewID, groupMask) &&
            m_Peer.Send(message, kReliableOrdered, m_ServerAddress, false))
            NetLog(1, "Sent remove RPCs player command to server");
        else
            NetError("Failed to send remove RPCs command to network");
        return;
    }
    RemoveBuffered(player, viewID, groupMask);
}

void NetworkManagerCore::RemoveBuffered(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    // One pass: the calls kept move up in their order, however many go.
    int count = 0;
    // Everything before kept stays, and the range from kept to the end is erased after the loop.
    // With calls A, B, C and only B matching, C moves into B's place and one entry is cut off. The
    // kept != it test avoids moving an entry onto itself.
    auto kept = m_RPCBuffer.begin();
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end(); ++it)
    {
        // All three conditions must hold. An unassigned view id stands for any view and player -1
        // for any player. The group has no such wildcard: a mask of 0 removes nothing and one with
        // all bits set covers all 32 groups.
        const bool matches = HasGroup(groupMask, it->group) &&
                             (it->viewID == viewID || viewID == NetworkViewID::Unassigned()) &&
                             (it->player == player || player == -1);
        if (!matches)
        {
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
            continue;
        }
        NetLog(1, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
               ViewIDToString(it->viewID).c_str(), it->player, static_cast<int>(it->group));
        // Measured while the entry is still whole, since a later call that stays may be moved into
        // its slot.
        const size_t bytes = BufferedBytes(*it);
        auto share = m_BufferedByPlayer.find(it->player);
        if (share != m_BufferedByPlayer.end())
        {
            if (it->player != m_PlayerIndex)
            {
                auto whole = m_BufferedByAddress.find(share->second.address);
                // The decrement happens inside the condition, so the second branch sees the
                // lowered count. When the last call goes, the whole tally is erased and its bytes
                // need no subtraction; otherwise the bytes are taken off. The player's share below
                // works the same way.
                if (whole != m_BufferedByAddress.end() && --whole->second.calls <= 0)
                    m_BufferedByAddress.erase(whole);
                else if (whole != m_BufferedByAddress.end())
                    whole->second.bytes -= bytes;
            }
            if (--share->second.calls <= 0)
                m_BufferedByPlayer.erase(share);
            else
                share->second.bytes -= bytes;
        }
        m_BufferedBytes -= bytes;
        ++count;
    }
    // Cuts off the slots left over in one step. The tallies were already corrected in the loop.
    m_RPCBuffer.erase(kept, m_RPCBuffer.end());
    NetLog(1, "%d RPC function were removed with RemoveRPC", count);
}

void NetworkManagerCore::SetReceivingEnabled(int player, int group, bool enabled)
{
    ConnectedPlayer* entry = FindPlayerEntry(player);
    if (!entry)
    {
        NetErrorAlways("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    // A group outside 0 to 31 leaves the mask as it is, without a message. Group 3 sets or clears
    // 1 << 3 = 8 and touches no other bit.
    if (group >= 0 && group < 32)
        entry->receivingGroups =
            enabled ? entry->receivingGroups | (1u << group) : entry->receivingGroups & ~(1u << group);
}

// Opens or closes a group for everything this peer's own views send. RPC, RPCToPlayer and
// SendViewStates test this mask first and the player's own sendingGroups afterwards, so both must
// be open. Calls relayed for other players are not held back by it.
void NetworkManagerCore::SetSendingGlobal(int group, bool enabled)
{
    if (group >= 0 && group < 32)
        m_SendingGroups = enabled ? m_SendingGroups | (1u << group) : m_SendingGroups & ~(1u << group);
}

// Opens or closes a group towards one player. Broadcast, SendToEntry and the server's state send
// look at this mask, so the other players go on receiving the group.
void NetworkManagerCore::SetSendingSpecific(int player, int group, bool enabled)
{
    ConnectedPlayer* entry = FindPlayerEntry(player);
    if (!entry)
    {
        NetErrorAlways("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    NetLog(1,
           enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d",
           group, player);
    if (group >= 0 && group < 32)
        entry->sendingGroups =
            enabled ? entry->sendingGroups | (1u << group) : entry->sendingGroups & ~(1u << group);
}

// ---- state synchronization -------------------------------------------------------------------

void NetworkManagerCore::SendViewStates()
{
    const double now = m_Time ? m_Time() : SteadySeconds();
    // The rate is tested first, which keeps 0 out of the division. At a rate of 20, more than 1 /
    // 20 = 0.05 seconds must have passed since the last send.
    if (m_SendRate <= 0 || !(now > m_LastSendTime + 1.0 / m_SendRate) || m_Players.empty())
        return;
    const SystemAddress own = GetOwnAddress();
    // Scripts run while states are packed and may destroy views: walk a copy, skip the departed.
    const std::vector<NetworkViewBase*> views = m_SynchronizedViews;
    for (NetworkViewBase* view : views)
    {
        if (!IsViewRegistered(view) || !HasGroup(m_SendingGroups, view->GetGroup()))
            continue;
        // A client sends the state of its own views to the server. The server sends the state of
        // its views to everyone but their owner, who is the source of that state.
        if (m_PeerType == kClient && view->GetOwnerAddress() == own)
            SendState(*view, m_ServerAddress, false);
        else if (m_PeerType == kServer)
            SendState(*view, view->GetOwnerAddress(), true);
    }
    // Set to the current time, not moved on by one interval, so a long pause is followed by one
    // send and not by a burst to catch up.
    m_LastSendTime = now;
}

// Fills stream with a complete state message: a proxy identifier if the client uses one, the
// timestamp, the message id, the view id and the state. ReceiveState reads the same order from the
// timestamp on. False means that the view id has no wire form, that the view did not serialize or
// that nothing changed. Without oldState the packer has no earlier state to compare with.
bool NetworkManagerCore::PackState(NetworkViewBase& view, BitStream& stream, std::vector<uint8_t>* newState,
                                   const std::vector<uint8_t>* oldState, uint8_t id)
{
    // The caller passes the shared m_Scratch, so whatever an earlier message left in it has to go
    // first.
    stream.Reset();
    if (m_PeerType == kClient && m_UseProxy)
        stream.WriteU8(kNetMsgToServerViaProxy);
    stream.WriteU8(kNetIDTimestamp);
    stream.WriteU64(PeerTimeMs());
    stream.WriteU8(id);
    if (!WriteViewID(stream, view.GetViewID()))
        return false;
    StatePacker packer(stream, newState, oldState ? oldState->data() : nullptr,
                       oldState ? oldState->size() : 0, false);
    NetworkMessageInfo info;
    info.viewID = view.GetViewID();
    if (!view.SerializeState(packer, info))
        return false;
    return packer.HasChanged();
}

bool NetworkManagerCore::SendStateMessage(const ConnectedPlayer& player, const BitStream& message,
                                          PeerReliability reliability, bool initial)
{
    if (player.relayed)
    {
        NetLog(2,
               initial ? "Sending initial state relay message through proxy, destination is %s"
                       : "Sending state update relay message through proxy, destination is %s",
               player.address.ToString().c_str());
        // The finished message goes unchanged behind the target's address. One packed state can
        // therefore serve direct and relayed players alike.
        BitStream framed;
        WriteToClientViaProxy(framed, player.address, message);
        if (!m_Peer.Send(framed, reliability, m_ProxyAddress, false))
        {
            NetError(initial ? "Failed to send relayed initial update"
                             : "Failed to send relayed state update");
            return false;
        }
        return true;
    }
    if (!m_Peer.Send(message, reliability, player.address, false))
    {
        NetError(initial ? "Failed to send initial update" : "Failed to send state update");
        return false;
    }
    return true;
}

// Sends one view's state to the players who should have it. With broadcast set, address is the
// owner to leave out; otherwise it is the one receiver. Players who have had the initial state get
// an update and the rest get the full state first, so at most two messages are packed however many
// players there are.
void NetworkManagerCore::SendState(NetworkViewBase& view, const SystemAddress& address, bool broadcast)
{
    // updates and initials point into this copy, so they stay valid if scripts change m_Players
    // while the state is packed.
    const std::vector<ConnectedPlayer> players = m_Players;
    std::vector<const ConnectedPlayer*> updates, initials;
    for (const ConnectedPlayer& p : players)
    {
        const bool matches = broadcast ? p.address != address : p.address == address;
        // On a client the address and the group of the player are not consulted; scope still is.
        const bool taken = (matches && HasGroup(p.sendingGroups, view.GetGroup())) || m_PeerType == kClient;
        if (!taken || !view.IsInScope(p.initIndex))
            continue;
        if (view.HasInitialStateSent(p.initIndex))
            updates.push_back(&p);
        else
        {
            initials.push_back(&p);
            // Marked when the player is put on the list, so the next round sends this player an
            // update and not a second initial state.
            view.SetInitialStateSent(p.initIndex, true);
        }
    }
    const bool reliable = view.GetStateSynchronization() == kSyncReliableDeltaCompressed;
    // The text is made now because the view may be destroyed while its state is packed, and the
    // log lines come after that.
    const std::string viewText = ViewIDToString(view.GetViewID());
    if (!updates.empty())
    {
        std::vector<uint8_t> state;
        state.reserve(view.m_LastSent.size());
        // The packer reads the old state through a raw pointer while scripts run, so it gets a
        // copy that does not depend on the view staying alive.
        const std::vector<uint8_t> last = view.m_LastSent;
        if (PackState(view, m_Scratch, reliable ? &state : nullptr, reliable ? &last : nullptr,
                      kNetMsgStateUpdate))
        {
            for (const ConnectedPlayer* p : updates)
                SendStateMessage(*p, m_Scratch, reliable ? kReliableOrdered : kUnreliableSequenced, false);
            NetLog(2, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                   viewText.c_str());
            // The new state becomes the base for the next delta only after a message went out;
            // when nothing changed, the old base stays. The view is asked for again because
            // packing may have removed it. In the unreliable mode state is empty, as no base is
            // kept.
            if (IsViewRegistered(&view))
                view.m_LastSent.swap(state);
        }
    }
    // Tested again because packing the update above may have destroyed the view.
    if (!initials.empty() && IsViewRegistered(&view))
    {
        std::vector<uint8_t> state;
        PackState(view, m_Scratch, reliable ? &state : nullptr, nullptr, kNetMsgStateInitial);
        // The initial state goes reliably and in order in both modes, because later deltas build
        // on it.
        for (const ConnectedPlayer* p : initials)
            SendStateMessage(*p, m_Scratch, kReliableOrdered, true);
        NetLog(2, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
               broadcast ? "on" : "off", viewText.c_str());
        if (IsViewRegistered(&view))
            view.m_LastSent.swap(state);
    }
}

// Checks a state message step by step before any of it reaches the view: header, known view, open
// group for the sender, and the right to speak for the view. ApplyState runs only after all of
// these pass.
void NetworkManagerCore::ReceiveState(const PeerPacket& packet)
{
    BitStream stream(packet.data.data(), packet.data.size());
    uint8_t id = 0;
    uint64_t ms = 0;
    double timestamp = -1.0;
    if (!stream.ReadU8(id))
        return;
    if (id == kNetIDTimestamp)
    {
        if (!stream.ReadU64(ms) || !stream.ReadU8(id))
            return;
        // Milliseconds become seconds, so 1500 gives 1.5. A message without a timestamp keeps -1.
        timestamp = static_cast<double>(ms) / 1000.0;
    }
    NetworkViewID viewID;
    if (!ReadViewID(stream, viewID))
    {
        NetError("Received a malformed state update from %s", packet.sender.ToString().c_str());
        return;
    }
    const int from = FindPlayerIndex(packet.sender);
    NetworkViewBase* view = FindView(viewID);
    if (!view)
    {
        NetError("Received state update for view id' %s' but the NetworkView doesn't exist",
                 ViewIDToString(viewID).c_str());
        return;
    }
    const ConnectedPlayer* entry = FindPlayer(from);
    if (!entry || !HasGroup(entry->receivingGroups, view->GetGroup()))
    {
        NetLog(1, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
               ViewIDToString(viewID).c_str(), static_cast<int>(view->GetGroup()));
        return;
    }
    if (m_PeerType == kClient)
    {
        // AssignViewID gives a client's own views its own address and leaves a default one on the
        // others. A nonzero address here marks a view whose state this client sends itself and
        // must not have overwritten.
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // Behind a proxy the server's messages arrive from the proxy's address, so that is the one
        // to expect.
        const SystemAddress& server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (packet.sender != server)
        {
            NetError("State update was received from someone else than the server. Packet was ignored. "
                     "Sender was %s",
                     packet.sender.ToString().c_str());
            return;
        }
    }
    else if (m_PeerType == kServer && GetOwner(viewID) != from)
    {
        // Only the owner of a view says what its state is.
        NetError("State update for view ID %s from player %d, who does not own it. Packet was ignored.",
                 ViewIDToString(viewID).c_str(), from);
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = from;
    info.viewID = viewID;
    ApplyState(*view, stream, info, id);
}

// Unpacks a checked state into the view and keeps the result as the base for the next delta. An
// initial state must come before any reliable update, since a delta means nothing without the
// state it was made from. Unreliable updates use no base and are let through without one.
void NetworkManagerCore::ApplyState(NetworkViewBase& view, BitStream& stream, const NetworkMessageInfo& info,
                                    int id)
{
    const bool reliable = view.GetStateSynchronization() == kSyncReliableDeltaCompressed;
    if (id == kNetMsgStateInitial)
    {
        view.m_InitialStateReceived = true;
        // The full state was packed without a base, so it must be read without one; a leftover
        // from earlier would not match the sender's.
        view.m_LastReceived.clear();
    }
    else if (!view.m_InitialStateReceived && reliable)
    {
        NetError("Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                 "message.\n",
                 ViewIDToString(view.GetViewID()).c_str());
        return;
    }
    std::vector<uint8_t> state;
    // A copy, because the packer holds a raw pointer to it while scripts run and might destroy the
    // view.
    const std::vector<uint8_t> last = view.m_LastReceived;
    StatePacker packer(stream, reliable ? &state : nullptr, reliable ? last.data() : nullptr,
                       reliable ? last.size() : 0, true);
    // Taken before SerializeState for the same reason: the log line below must not touch the view.
    const NetworkViewID viewID = view.GetViewID();
    view.SerializeState(packer, info);
    NetLog(2, "Received state update for view ID %s\n", ViewIDToString(viewID).c_str());
    if (IsViewRegistered(&view))
        view.m_LastReceived.swap(state);
}

// ---- instantiation and destruction -----------------------------------------------------------

bool NetworkManagerCore::SendInstantiate(const BitStream& payload, const NetworkViewID& firstViewID,
                                         uint32_t group)
{
    BitStream stream;
    if (!WriteViewID(stream, firstViewID))
        return false;
    stream.WriteRaw(kRPCAllBuffered, 3);
    stream.WriteStream(payload);
    if (m_PeerType == kServer)
    {
        Broadcast(kRPCNetworkInstantiate, stream, SystemAddress(), true, PeerTimeMs(), group);
        // Buffered under the unassigned id, so removing the calls of one particular view does not
        // take the instantiation with them. Only a removal that covers all views can match it.
        AddToBuffer(kRPCNetworkInstantiate, m_PlayerIndex, NetworkViewID::Unassigned(), group, stream);
        return true;
    }
    if (m_UseProxy)
        return SendProxied(kRPCNetworkInstantiate, stream, nullptr, true, PeerTimeMs());
    return m_Peer.RPC(kRPCNetworkInstantiate, stream, m_ServerAddress, false, true);
}

void NetworkManagerCore::ReceiveInstantiate(BitStream& payload, const SystemAddress& sender, uint64_t time)
{
    NetworkViewID first;
    uint32_t mode = 0;
    int32_t group = 0;
    if (!ReadViewID(payload, first) || !payload.ReadRaw(mode, 3))
        return;
    // The header does not end on a byte boundary, so the rest is copied into a stream of its own
    // that starts at bit 0 and can be rewound.
    BitStream body;
    CopyRest(payload, body);
    if (!body.ReadI32(group))
        return;
    // Only the group was needed so far. The rewind lets TakeInstantiation parse the body from its
    // beginning.
    body.ResetReadPointer();
    const int from = FindPlayerIndex(sender);
    const ConnectedPlayer* entry = FindPlayer(from);
    if (!entry || !HasGroup(entry->receivingGroups, static_cast<uint32_t>(group)))
    {
        NetLog(1, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // The server checks and records the instantiation before it creates, relays or buffers
    // anything, so a refused one stays with its sender. Clients take what they are sent without
    // this step.
    if (m_PeerType == kServer && !TakeInstantiation(body, from))
        return;
    // TakeInstantiation has read the body to its end on the server, and the callback needs it from
    // the start.
    body.ResetReadPointer();
    if (m_Instantiate)
        m_Instantiate(body, sender, static_cast<double>(time) / 1000.0);
    if (m_PeerType == kServer)
    {
        const BitStream exact = payload;
        Broadcast(kRPCNetworkInstantiate, exact, sender, true, time, static_cast<uint32_t>(group));
        AddToBuffer(kRPCNetworkInstantiate, from, NetworkViewID::Unassigned(), static_cast<uint32_t>(group),
                    exact);
    }
}

// Decides whether a client's instantiation is accepted and, if so, records it. The record goes in
// as the last step, so a refusal leaves m_Instantiations unchanged.
bool NetworkManagerCore::TakeInstantiation(BitStream& body, int player)
{
    InstantiateMessage message;
    if (!ReadInstantiate(body, message))
    {
        NetError("Network.Instantiate from player %d was malformed and was ignored.", player);
        return false;
    }
    // A client speaks only with ids of its own batches, and holds a bounded number of objects.
    for (const NetworkViewID& id : message.viewIDs)
    {
        if (GetOwner(id) != player)
        {
            NetError("Network.Instantiate with view ID %s from player %d, who does not own it, was ignored.",
                     ViewIDToString(id).c_str(), player);
            return false;
        }
    }
    int held = 0;
    for (const LiveInstantiation& live : m_Instantiations)
        held += live.player == player ? 1 : 0;
    // The count covers objects already recorded, so a player can hold exactly
    // kMaxInstantiationsPerPlayer and the next one is refused. Places come back through
    // ForgetInstantiatedView and ForgetInstantiations.
    if (held >= kMaxInstantiationsPerPlayer)
    {
        NetError("Player %d already holds %d network instantiated objects; the instantiation was refused",
                 player, kMaxInstantiationsPerPlayer);
        return false;
    }
    LiveInstantiation live;
    live.player = player;
    live.viewIDs = message.viewIDs;
    m_Instantiations.push_back(live);
    return true;
}

// Drops one player's records at once and so resets the count TakeInstantiation makes. It works on
// the records alone and leaves views and objects as they are.
void NetworkManagerCore::ForgetInstantiations(int player)
{
    m_Instantiations.erase(std::remove_if(m_Instantiations.begin(), m_Instantiations.end(),
                                          [player](const LiveInstantiation& l)
                                          { return l.player == player; }),
                           m_Instantiations.end());
}

void NetworkManagerCore::ForgetInstantiatedView(const NetworkViewID& id)
{
    if (id == NetworkViewID::Unassigned())
        return;
    for (auto it = m_Instantiations.begin(); it != m_Instantiations.end(); ++it)
    {
        auto found = std::find(it->viewIDs.begin(), it->viewIDs.end(), id);
        if (found == it->viewIDs.end())
            continue;
        // Both erasures invalidate iterators that are still in scope. The loop must end here, as
        // the return below does, and not go on with it.
        it->viewIDs.erase(found);
        // The object is gone with its last view.
        if (it->viewIDs.empty())
            m_Instantiations.erase(it);
        return;
    }
}

// Destroys the object here first, then tells the others. A client tells the server, whose
// ReceiveDestroy checks the owner and forwards the message; the server tells all the players
// itself. If the view is not found here, nothing is sent.
void NetworkManagerCore::Destroy(const NetworkViewID& viewID)
{
    if (m_DebugLevel > 0)
        NetLogAlways("Destroying object with view ID '%s'", ViewIDToString(viewID).c_str());
    NetworkViewBase* view = FindView(viewID);
    if (!view)
    {
        NetErrorAlways("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Read now because the view may be gone after DestroyGameObject. Nothing below touches it
    // again.
    const uint32_t group = view->GetGroup();
    view->DestroyGameObject();
    BitStream payload;
    WriteViewID(payload, viewID);
    if (m_PeerType == kClient)
    {
        const ConnectedPlayer* server = FindPlayer(0);
        if (server)
            SendToEntry(kRPCNetworkDestroy, *server, payload, group, true);
    }
    else if (m_PeerType == kServer)
        Broadcast(kRPCNetworkDestroy, payload, SystemAddress(), false, 0, group);
}

void NetworkManagerCore::ReceiveDestroy(BitStream& payload, const SystemAddress& sender)
{
    NetworkViewID viewID;
    if (!ReadViewID(payload, viewID))
        return;
    NetLog(2, "Network destroying view ID '%s'", ViewIDToString(viewID).c_str());
    const int from = FindPlayerIndex(sender);
    if (m_PeerType == kServer && GetOwner(viewID) != from)
    {
        // Only a view's owner may take it off every peer.
        NetError("Network.Destroy of view ID %s from player %d, who does not own it, was ignored.",
                 ViewIDToString(viewID).c_str(), from);
        return;
    }
    // If the view is not found on the server, the message is still forwarded, under group 0, so
    // that peers who do have the view can remove it.
    uint32_t group = 0;
    if (NetworkViewBase* view = FindView(viewID))
    {
        // Taken before the object is destroyed, since the broadcast below needs the group
        // afterwards.
        group = view->GetGroup();
        view->DestroyGameObject();
    }
    else
        NetError(
            "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
            ViewIDToString(viewID).c_str());
    if (m_PeerType == kServer)
    {
        // Built anew from the id, as payload has already been read. The sender is left out because
        // Destroy removed the object there before sending.
        BitStream forward;
        WriteViewID(forward, viewID);
        Broadcast(kRPCNetworkDestroy, forward, sender, false, 0, group);
    }
}

void NetworkManagerCore::DestroyPlayerObjects(int player)
{
    // The server would ignore a client's request for views it does not own, so the call is refused
    // before anything is destroyed locally.
    if (m_PeerType == kClient && player != m_PlayerIndex)
    {
        NetError("A client can only destroy his own player objects, %d is a remote player", player);
        return;
    }
    NetLog(1, "Destroying objects belonging to player %d", player);
    int destroyed = 0;
    for (std::vector<NetworkViewBase*>* list : {&m_SynchronizedViews, &m_UnsynchronizedViews})
    {
        // Destroying a view can take entries out of the list being walked, hence the copy. An
        // object with two views may lose both at the first Destroy, and the registration test then
        // skips the second pointer without looking inside it.
        const std::vector<NetworkViewBase*> views = *list;
        for (NetworkViewBase* view : views)
        {
            if (!IsViewRegistered(view) || GetOwner(view->GetViewID()) != player)
                continue;
            Destroy(view->GetViewID());
            ++destroyed;
        }
    }
    if (destroyed == 0)
        NetLogAlways("No objects for the given player ID were deleted %d", player);
}
