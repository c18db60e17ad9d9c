#pragma once
// What the service bridges share: where a bridge's answers go, and the record of its natives'
// calls that tests of the script side read. Main thread only (posting works from any thread).
#include <string>
#include <vector>

// What a bridge posts: (object name, method name, text).
typedef void (*ServiceBridgePoster)(const char* objectName, const char* methodName, const char* message);

class ServiceBridgeChannel
{
public:
    // Null restores ShellSendMessage (tests).
    void SetPoster(ServiceBridgePoster poster) { m_Poster = poster; }
    void Post(const char* receiver, const std::string& method, const std::string& text) const;

    // While on, each native only notes its call with its arguments as text. Switching clears the
    // record.
    void SetRecording(bool on);
    bool Recording() const { return m_Recording; }
    // Notes the call while recording; true when it was noted (then the native does nothing else).
    bool Note(const std::string& call);
    std::vector<std::string> TakeCalls();

private:
    ServiceBridgePoster m_Poster = nullptr;
    bool m_Recording = false;
    std::vector<std::string> m_Calls;
};

// Arguments as a call record shows them.
namespace service_bridge
{
// Quoted, or null for a null pointer.
std::string Arg(const char* text);
// With all its digits.
std::string ArgF(float value);
} // namespace service_bridge
