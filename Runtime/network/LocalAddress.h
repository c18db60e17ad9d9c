#pragma once
// Local address discovery, the public-address test and the ICMP echo measured on a worker.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

const int kMaxInterfaceAddresses = 10;
const int kInterfaceAddressSize = 16;

// The address whose route names the local address (a datagram connect sends nothing). The default
// is a documentation address, so nothing is reached unless a caller sets one.
void SetLocalAddressProbe(const std::string& dottedAddress);

std::string GetLocalIP();
// Up to 10 up, non-loopback IPv4 addresses as NUL-ended dotted texts; the count.
int GetInterfaceAddresses(char buffer[kMaxInterfaceAddresses][kInterfaceAddressSize]);
// address in network byte order.
bool IsPublicAddress(uint32_t address);
bool HavePublicAddress();

// The one's-complement sum of 16-bit words (bytes in memory order), folded and complemented.
uint16_t InternetChecksum(const void* bytes, size_t length);

class PingTime
{
public:
    explicit PingTime(const std::string& ip);
    void Retain();
    // The last release deletes the record.
    void Release();
    int GetTime();
    bool GetIsDone();
    std::string GetIP();

private:
    friend void PingWorker(PingTime* record);
    ~PingTime() = default;
    std::mutex m_Mutex;
    int m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    int m_References = 1;
};

// Runs one echo for a record retained for it; releases it at the end.
void PingWorker(PingTime* record);
