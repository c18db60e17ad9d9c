#pragma once
// Keeps a flood of one kind of line from a link out of the log: the first line of each kind per
// sender is written, later ones are counted, and each period brings one line per kind counted:
// "also in the last 5 s: 120 refused host rows". With a budget, no more than that many lines are
// written per period (periods of the clock: from each multiple of the period) whatever the number
// of senders; the rest are counted too. A sender is remembered whether or not its links stay, so
// one that comes again and again brings no new lines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Host/peerkit/Peer.h"

// The text with its control bytes written as \xHH (a trailing newline kept), so that what a remote
// party sent (a game type, an RPC's name, a close reason) cannot start lines of its own in a log.
std::string PrintableLine(const std::string& text);

class LogThrottle
{
public:
    typedef std::function<void(const std::string& line)> Sink;
    explicit LogThrottle(uint64_t periodMs = 5000) : m_PeriodMs(periodMs) {}
    void SetPeriod(uint64_t periodMs) { m_PeriodMs = periodMs; }
    // Lines written per period in all (0: no limit beyond one per sender and kind).
    void SetBudget(size_t lines) { m_Budget = lines; }

    // Writes the line (PrintableLine) when it is the sender's first of its kind, else counts it under the
    // kind (a plural phrase: "refused host rows"); then reports the counts when a period has passed.
    void Write(const SystemAddress& from, const std::string& kind, const std::string& line, uint64_t now,
               const Sink& sink);
    // Reports the counts when a period has passed since the last report.
    void Flush(uint64_t now, const Sink& sink);
    // The sender's link ended: its next line of a kind is written again.
    void Forget(const SystemAddress& from);

    // Senders and kinds remembered at most: past it, senders not remembered are counted until the
    // period ends, when the memory starts over, so that strangers from ever new addresses and ports
    // cannot grow it and no sender's line of a kind comes twice in a period.
    static const size_t kMaxRemembered = 4096;
    // The memory one remembered sender and kind holds, for the docs' bound.
    static size_t BytesPerEntry();

private:
    uint64_t m_PeriodMs;
    uint64_t m_LastReport = 0;
    size_t m_Budget = 0;
    size_t m_Spent = 0;
    uint64_t m_BudgetStart = 0;
    uint64_t m_WrittenSince = 0;
    std::set<std::pair<SystemAddress, std::string>> m_Written;
    std::map<std::string, uint64_t> m_Counts;
};
