#pragma once
// Whether this host can be reached from outside and how its NAT behaves, answered with the help of
// a connection tester on a peer of its own. Asynchronous: every call returns the current result.
// NAT type detection: once connected the client sends u8 107; the tester answers u8 108, u8 type.
#include <functional>

#include "Host/peerkit/Peer.h"

class NetworkManagerCore;

enum ConnectionTestResult
{
    kTestError = -2,
    kTestUndetermined = -1,
    kTestPublicIPIsConnectable = 2,
    kTestPublicIPPortBlocked = 3,
    kTestPublicIPNoServerStarted = 4,
    kTestLimitedNATPunchthroughPortRestricted = 5,
    kTestLimitedNATPunchthroughSymmetric = 6,
    kTestNATPunchthroughFullCone = 7,
    kTestNATPunchthroughAddressRestrictedCone = 8,
};

const int kIDNatTypeDetectionRequest = 107;
const int kIDNatTypeDetectionResult = 108;

class ConnectionTestClient
{
public:
    explicit ConnectionTestClient(NetworkManagerCore& session);
    ~ConnectionTestClient();
    ConnectionTestClient(const ConnectionTestClient&) = delete;
    ConnectionTestClient& operator=(const ConnectionTestClient&) = delete;

    void SetAddress(const SystemAddress& address);
    const SystemAddress& GetAddress() const { return m_Address; }
    // Seconds since the epoch and the public-address test; the wall clock and the host's by default.
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }
    void SetPublicAddressTest(std::function<bool()> test) { m_HavePublicAddress = std::move(test); }
    int Run(bool natTest);
    int Update();
    // The tester connected back to the session's server port.
    void ConnectedBack();
    int GetResult() const { return m_Result; }
    int GetState() const { return m_State; }

private:
    int Now() const;
    void StartTest();
    void Finish();

    NetworkManagerCore& m_Session;
    Peer m_Peer;
    SystemAddress m_Address;
    std::function<double()> m_Clock;
    std::function<bool()> m_HavePublicAddress;
    int m_Result = kTestUndetermined;
    int m_State = 0;
    int m_StartTime = 0;
};
