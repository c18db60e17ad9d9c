#pragma once
// The default notification centre: named notifications with a sender and user info, delivered at
// once to every observer of that name (and of that sender, when an observer names one), in the
// order the observers were added. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Notification
{
    std::string name;
    const void* object = nullptr;
    // Plain values of the user info (keys such as "url", "sourceApplication", "annotation").
    std::map<std::string, std::string> userInfo;
    // A structured user-info object (a notification, payload, token or error record), not owned.
    const void* userObject = nullptr;
};

class NotificationCenter
{
public:
    typedef uint32_t ObserverID;
    typedef std::function<void(const Notification&)> Observer;

    static NotificationCenter& Default();

    // A null object observes the name from every sender. Returns the observer's id (never 0).
    ObserverID AddObserver(const std::string& name, const void* object, Observer observer);
    // Safe during a delivery: the removed observer is not called again.
    void RemoveObserver(ObserverID observer);
    void Post(const Notification& notification);
    void Post(const std::string& name, const void* object);
    // Drops every observer (tests).
    void RemoveAllObservers();

private:
    struct Entry
    {
        ObserverID id;
        std::string name;
        const void* object;
        std::shared_ptr<Observer> observer;
    };
    std::vector<Entry> m_Entries;
    ObserverID m_NextID = 1;
};
