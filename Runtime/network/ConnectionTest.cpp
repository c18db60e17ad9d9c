/*
 * Asks a remote connection tester how this host can be reached, through a peer separate from the
 * game session's. Run picks the NAT test or the public address test and connects; Update reads the
 * tester's packets, sends the request once connected and turns the answer into a result. A public
 * address test succeeds through ConnectedBack instead of a packet. m_State tells which test is
 * running, and Finish returns it to idle while m_Result keeps the outcome.
 */
#include "Runtime/network/ConnectionTest.h"

#include <chrono>
#include <cstdio>

#include "Runtime/core/log/Log.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"

namespace
{
const int kLogMode = 4;
const int kErrorMode = 1;

enum
{
    kIdle = 0,
    kNatTestRunning = 1,
    kPublicTestRunning = 2,
};
} // namespace

ConnectionTestClient::ConnectionTestClient(NetworkManagerCore& session) : m_Session(session)
{
    m_HavePublicAddress = &HavePublicAddress;
}

ConnectionTestClient::~ConnectionTestClient()
{
    m_Peer.Shutdown(0);
}

int ConnectionTestClient::Now() const
{
    // A clock given through SetClock replaces the wall clock and is cut to whole seconds, the unit
    // of every timeout here.
    if (m_Clock)
        return static_cast<int>(m_Clock());
    using namespace std::chrono;
    return static_cast<int>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void ConnectionTestClient::SetAddress(const SystemAddress& address)
{
    m_Address = address;
    // A result or running test belongs to the previous tester, so both are dropped and the peer is
    // closed before the next Run.
    m_Result = kTestUndetermined;
    m_State = kIdle;
    m_Peer.Shutdown(200);
}

int ConnectionTestClient::Run(bool natTest)
{
    if (m_Result == kTestError)
    {
        // After a stored error Run repeats it until 61 seconds have passed since the test started,
        // not since it failed: a test begun at 100 that fails at 110 can be retried from 161.
        if (Now() - m_StartTime < 61)
            return kTestError;
        m_StartTime = Now();
        m_Result = kTestUndetermined;
    }
    // Calling Run during a test neither restarts it nor extends its time.
    if (m_State != kIdle)
        return kTestUndetermined;
    if (!m_Peer.IsActive() && !m_Peer.Startup(2, 0, "0.0.0.0", false))
    {
        LogMessage("Failed to initialize network connection before NAT test.", 0, "", 0, kErrorMode);
        // This error is returned but not stored in m_Result, so it does not start the waiting time
        // above.
        return kTestError;
    }
    m_StartTime = Now();
    const std::string tester = m_Address.ToString();
    // The public address test makes sense only for a host that has such an address, so others get
    // the NAT test even when it was not asked for.
    if (natTest || !m_HavePublicAddress())
    {
        if (!m_Peer.IsConnected(m_Address))
        {
            m_Session.LogAtLevel(1, "Connecting to connection tester at %s", tester.c_str());
            if (!m_Peer.Connect(m_Address.ToString(false), m_Address.port, ""))
            {
                LogMessage("Failed to connect to connection tester during NAT test.", 0, "", 0, kErrorMode);
                return kTestError;
            }
        }
        m_State = kNatTestRunning;
    }
    else
    {
        m_Session.LogAtLevel(1, "Starting public address connection test.");
        // The tester has to connect back to the session's server port, so without a running server
        // the answer is known at once.
        if (m_Session.GetPeerType() != kServer)
        {
            m_Result = kTestPublicIPNoServerStarted;
            m_State = kIdle;
            m_Peer.Shutdown(200);
            return m_Result;
        }
        if (!m_Peer.Connect(m_Address.ToString(false), m_Address.port, ""))
        {
            LogMessage("Failed to connect the connection tester.", 0, "", 0, kErrorMode);
            return kTestError;
        }
        m_State = kPublicTestRunning;
    }
    // An earlier outcome is cleared, so GetResult does not show it while the new test runs.
    m_Result = kTestUndetermined;
    return m_Result;
}

void ConnectionTestClient::StartTest()
{
    // Called when the tester reports the connection, because the request needs an open link. The
    // state set by Run selects the message, and in the idle state nothing is sent.
    BitStream stream;
    if (m_State == kNatTestRunning)
    {
        m_Session.LogAtLevel(1, "Starting NAT connection test.");
        stream.WriteU8(kIDNatTypeDetectionRequest);
        m_Peer.Send(stream, kReliableOrdered, m_Address, false);
    }
    else if (m_State == kPublicTestRunning)
    {
        const Peer& session = m_Session.GetPeer();
        // The port sent is the session's bound port, where the tester should connect, and not that
        // of this test peer; it is 0 when the session peer is inactive.
        const int port = session.IsActive() ? session.GetBoundPort() : 0;
        WriteTesterRequest(stream, port);
        m_Peer.Send(stream, kReliableOrdered, m_Address, false);
        m_Session.LogAtLevel(1, "Connection Tester requesting test on external IP and port %d", port);
    }
}

void ConnectionTestClient::Finish()
{
    // Going idle also ends the packet loop in Update, so packets behind the deciding one are not
    // handled. The result is left alone; callers set it themselves.
    m_State = kIdle;
    m_Peer.Shutdown(200);
}

void ConnectionTestClient::ConnectedBack()
{
    // The incoming connection is itself the proof, so no packet from the tester is awaited.
    m_Result = kTestPublicIPIsConnectable;
    Finish();
}

int ConnectionTestClient::Update()
{
    // The limit is strict: a test started at 100 still runs at 160 and times out at 161, when Run
    // may already start another.
    if (m_State != kIdle && Now() - m_StartTime > 60)
    {
        LogMessage("Timeout during connection test", 0, "", 0, kLogMode);
        m_State = kIdle;
        m_Result = kTestError;
        return m_Result;
    }
    // One service of the socket a call: a tester that never stops sending cannot hold the frame.
    if (m_Peer.IsActive() && m_State != kIdle)
        m_Peer.ServiceSocket();
    while (m_Peer.IsActive() && m_State != kIdle)
    {
        std::unique_ptr<PeerPacket> packet = m_Peer.ReceiveQueued();
        if (!packet)
            break;
        // An empty packet becomes id -1, which falls to the default case and is only logged.
        const int id = packet->data.empty() ? -1 : packet->data[0];
        const std::string sender = packet->sender.ToString();
        switch (id)
        {
        case kIDConnectionRequestAccepted:
            StartTest();
            break;
        case kIDAlreadyConnected:
            m_Session.LogAtLevel(1,
                                 "Already connected to connection tester, attempting to trigger new test.");
            // An existing link serves as well as a new one, so the request goes out here too.
            StartTest();
            break;
        case kIDConnectionAttemptFailed:
            m_Session.LogAtLevel(1, "Failed to connect to connection tester at %s", sender.c_str());
            m_Result = kTestError;
            Finish();
            break;
        case kIDNoFreeIncomingConnections:
            LogMessage("The connection tester is not accepting new connections, test finished.", 0, "", 0,
                       kErrorMode);
            m_Result = kTestError;
            Finish();
            break;
        case kIDDisconnectionNotification:
            m_Session.LogAtLevel(1, "Disconnected from connection tester.");
            // Losing the link before an answer came counts as a failed test; a completed test has
            // already left this loop.
            m_Result = kTestError;
            Finish();
            break;
        case kIDConnectionLost:
            LogMessage("Lost connection to connection tester.", 0, "", 0, kErrorMode);
            m_Result = kTestError;
            Finish();
            break;
        case 22:
            m_Session.LogAtLevel(1, "The connection tester has banned this connection.");
            m_Result = kTestError;
            Finish();
            break;
        case kIDNatTypeDetectionResult:
        {
            // Indexed by the type byte on the wire, whose order differs from that of the result
            // values: type 1 gives kTestNATPunchthroughFullCone, which is 7.
            static const int kByType[5] = {kTestPublicIPIsConnectable, kTestNATPunchthroughFullCone,
                                           kTestNATPunchthroughAddressRestrictedCone,
                                           kTestLimitedNATPunchthroughPortRestricted,
                                           kTestLimitedNATPunchthroughSymmetric};
            // A packet without a type byte gives -1 and is reported as an invalid type.
            const int type = packet->data.size() > 1 ? packet->data[1] : -1;
            if (type >= 0 && type <= 4)
                m_Result = kByType[type];
            else
            {
                LogMessage("Connection Tester returned invalid NAT type.", 0, "", 0, kErrorMode);
                m_Result = kTestError;
            }
            Finish();
            break;
        }
        case kNetMsgTesterPortBlocked:
            m_Result = kTestPublicIPPortBlocked;
            Finish();
            break;
        default:
            // An unknown message does not end the test; it goes on until an answer or the timeout.
            m_Session.LogAtLevel(1, "Received invalid message type %d from connection tester at %s", id,
                                 sender.c_str());
            break;
        }
    }
    // A request the packets made leaves in this call, not at the next one's service.
    m_Peer.Flush();
    return m_Result;
}
