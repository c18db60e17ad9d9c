#pragma once
// Keeps a flood of one kind of line from a link out of the log: the first line of each kind per
// sender is written, later ones are counted, and each period brings one line per kind counted:
// "also in the last 5 s: 120 refused host rows".
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Host/peerkit/Peer.h"

class LogThrottle
{
public:
    typedef std::function<void(const std::string& line)> Sink;
    explicit LogThrottle(uint64_t periodMs = 5000) : m_PeriodMs(periodMs) {}
    void SetPeriod(uint64_t periodMs) { m_PeriodMs = periodMs; }

    // Writes the line when it is the sender's first of its kind, else counts it under the kind (a
    // plural phrase: "refused host rows"); then reports the counts when a period has passed.
    void Write(const SystemAddress& from, const std::string& kind, const std::string& line, uint64_t now,
               const Sink& sink);
    // Reports the counts when a period has passed since the last report.
    void Flush(uint64_t now, const Sink& sink);
    // The sender's link ended: its next line of a kind is written again.
    void Forget(const SystemAddress& from);

private:
    uint64_t m_PeriodMs;
    uint64_t m_LastReport = 0;
    std::set<std::pair<SystemAddress, std::string>> m_Written;
    std::map<std::string, uint64_t> m_Counts;
};
