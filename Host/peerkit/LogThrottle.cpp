/*
 * Decides for each log line whether it goes to the sink or is only counted, and reports the counts
 * per kind once a period has passed. Write updates the budget and the memory of senders, then ends
 * in Flush, which callers can also run on its own so that counts come out when no new line
 * arrives.
 */
#include "Host/peerkit/LogThrottle.h"

#include <cstdio>

std::string PrintableLine(const std::string& text)
{
    const size_t end = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    std::string printable;
    printable.reserve(text.size());
    for (size_t i = 0; i < end; ++i)
    {
        // Unsigned, so bytes from 0x80 up do not compare as negative and get escaped.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
        {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            printable += escaped;
        }
        else
            printable += text[i];
    }
    if (end < text.size())
        printable += '\n';
    return printable;
}

void LogThrottle::Write(const SystemAddress& from, const std::string& kind, const std::string& line,
                        uint64_t now, const Sink& sink)
{
    // Rounds down to the period's start: 12345 with a period of 5000 gives 10000.
    const uint64_t period = m_PeriodMs > 0 ? now - now % m_PeriodMs : now;
    if (m_Budget > 0 && period != m_BudgetStart)
    {
        m_BudgetStart = period;
        m_Spent = 0;
    }
    if (m_Written.size() >= kMaxRemembered && period != m_WrittenSince)
        m_Written.clear();
    if (m_Written.empty())
        m_WrittenSince = period;
    // A sender is remembered once its line is written: one past the budget is written in a later period.
    const bool room = (m_Budget == 0 || m_Spent < m_Budget) && m_Written.size() < kMaxRemembered;
    // The room test must come first: insert would otherwise remember a sender whose line was never
    // written.
    if (room && m_Written.insert(std::make_pair(from, kind)).second)
    {
        ++m_Spent;
        if (sink)
            sink(PrintableLine(line));
    }
    else
    {
        if (m_Counts.empty())
            m_LastReport = now;
        ++m_Counts[kind];
    }
    Flush(now, sink);
}

void LogThrottle::Flush(uint64_t now, const Sink& sink)
{
    if (m_Counts.empty() || now - m_LastReport < m_PeriodMs)
        return;
    const std::string period =
        "also in the last " + std::to_string((now - m_LastReport + 500) / 1000) + " s: ";
    const std::map<std::string, uint64_t> counts = std::move(m_Counts);
    // Emptied before the sink runs, so a sink that calls Write again cannot disturb the map being
    // walked.
    m_Counts.clear();
    m_LastReport = now;
    for (const auto& count : counts)
        if (sink)
            sink(period + std::to_string(count.second) + " " + count.first);
}

size_t LogThrottle::BytesPerEntry()
{
    // The sender and kind, a tree node with the allocator's, and the kind's text (about 60 bytes).
    return sizeof(std::pair<SystemAddress, std::string>) + 32 + 16 + 80;
}

void LogThrottle::Forget(const SystemAddress& from)
{
    // The set sorts by sender before kind, so one sender's entries lie side by side.
    auto it = m_Written.lower_bound(std::make_pair(from, std::string()));
    while (it != m_Written.end() && it->first == from)
        it = m_Written.erase(it);
}
