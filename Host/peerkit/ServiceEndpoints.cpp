/*
 * Keeps one host and port per outside service in a process-wide table, with range-checked reads
 * and writes, and parses the text form of such a pair without touching that table.
 */
#include "Host/peerkit/ServiceEndpoints.h"

#include <cstdlib>

namespace
{
ServiceEndpoint* Table()
{
    static ServiceEndpoint table[kPeerServiceCount] = {{"", 0}, {"", 50005}, {"", 10746}, {"", 10737}};
    return table;
}
} // namespace

ServiceEndpoint GetServiceEndpoint(PeerService service)
{
    return service >= 0 && service < kPeerServiceCount ? Table()[service] : ServiceEndpoint();
}

void SetServiceEndpoint(PeerService service, const ServiceEndpoint& endpoint)
{
    if (service >= 0 && service < kPeerServiceCount)
        Table()[service] = endpoint;
}

bool ParseServiceEndpoint(const std::string& text, ServiceEndpoint& endpoint)
{
    // The last colon splits the text, so the host may itself hold colons: "a:b:80" gives host
    // "a:b" and port 80.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    const std::string port = text.substr(colon + 1);
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5)
        return false;
    // At most five digits get this far, so the conversion cannot overflow.
    const long value = std::strtol(port.c_str(), nullptr, 10);
    if (value < 1 || value > 65535)
        return false;
    endpoint.host = text.substr(0, colon);
    endpoint.port = static_cast<uint16_t>(value);
    return true;
}
