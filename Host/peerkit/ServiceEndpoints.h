#pragma once
// Where the outside services of the multiplayer layer live. Nothing is reachable by default: a
// service without a host is not set, and its first use reports that it cannot be resolved.
#include <cstdint>
#include <string>

enum PeerService
{
    kMasterServerService,
    kFacilitatorService,
    kProxyService,
    kConnectionTesterService,
    kPeerServiceCount,
};

struct ServiceEndpoint
{
    std::string host; // empty: not set
    uint16_t port = 0;
};

// The default ports: none for the master server, 50005, 10746 and 10737 for the others.
ServiceEndpoint GetServiceEndpoint(PeerService service);
void SetServiceEndpoint(PeerService service, const ServiceEndpoint& endpoint);
// "HOST:PORT" with a non-empty host and a port of 1 to 65535.
bool ParseServiceEndpoint(const std::string& text, ServiceEndpoint& endpoint);
