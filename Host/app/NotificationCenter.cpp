/*
 * Keeps the observers in one list, in the order they were added, and calls the matching ones
 * synchronously inside Post. A delivery first collects the ids of the matches, then looks each id
 * up again just before its call, so the list may change under a running observer. AddObserver
 * hands out these ids and RemoveObserver takes them back.
 */
#include "Host/app/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter s_Default;
    return s_Default;
}

NotificationCenter::ObserverID NotificationCenter::AddObserver(const std::string& name, const void* object,
                                                               Observer observer)
{
    const ObserverID id = m_NextID++;
    // Zero is skipped when the 32-bit counter wraps, so that no observer gets 0 as its id.
    if (m_NextID == 0)
        m_NextID = 1;
    m_Entries.push_back(Entry{id, name, object, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void NotificationCenter::RemoveObserver(ObserverID observer)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [observer](const Entry& entry) { return entry.id == observer; }),
                    m_Entries.end());
}

void NotificationCenter::Post(const Notification& notification)
{
    // Observers may add or remove observers while they run: deliver to those present now that are
    // still registered when their turn comes.
    std::vector<ObserverID> targets;
    for (const Entry& entry : m_Entries)
    {
        if (entry.name == notification.name &&
            (entry.object == nullptr || entry.object == notification.object))
            targets.push_back(entry.id);
    }
    for (ObserverID id : targets)
    {
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                               [id](const Entry& entry) { return entry.id == id; });
        if (it == m_Entries.end())
            continue;
        // This copy keeps the callable alive while it runs: an observer that removes itself erases
        // its entry, and one that adds another may move the entries.
        std::shared_ptr<Observer> observer = it->observer;
        (*observer)(notification);
    }
}

void NotificationCenter::Post(const std::string& name, const void* object)
{
    Notification notification;
    notification.name = name;
    notification.object = object;
    Post(notification);
}

void NotificationCenter::RemoveAllObservers()
{
    m_Entries.clear();
}
