#pragma once
// Reference-counted objects of the host that scripts may hold by handle (errors and notifications
// of the platform services). A new object has one reference; the last Release deletes it.
#include <atomic>
#include <string>

class HostObject
{
public:
    HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    HostObject* Retain()
    {
        m_RetainCount.fetch_add(1);
        return this;
    }
    void Release()
    {
        if (m_RetainCount.fetch_sub(1) == 1)
            delete this;
    }
    int GetRetainCount() const { return m_RetainCount.load(); }

protected:
    virtual ~HostObject() = default;

private:
    std::atomic<int> m_RetainCount{1};
};

class HostError : public HostObject
{
public:
    HostError(int errorCode, std::string errorDescription, std::string failureReason)
        : code(errorCode), localizedDescription(std::move(errorDescription)),
          localizedFailureReason(std::move(failureReason))
    {
    }
    const int code;
    const std::string localizedDescription;
    const std::string localizedFailureReason;
};

class HostNotification : public HostObject
{
public:
    explicit HostNotification(std::string notificationName) : name(std::move(notificationName)) {}
    const std::string name;
};
