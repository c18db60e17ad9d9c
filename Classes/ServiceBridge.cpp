/*
 * Carries a bridge's two directions: answers leave through Post, while natives offer their call
 * text, built with the argument helpers, to Note, which stores it only while recording. Taking the
 * calls empties the record but leaves recording on.
 */
#include "Classes/ServiceBridge.h"

#include <stdio.h>

#include "Host/services/JsonText.h"
#include "Runtime/platform/NativeMessageQueue.h"

void ServiceBridgeChannel::Post(const char* receiver, const std::string& method,
                                const std::string& text) const
{
    if (m_Poster != nullptr)
        m_Poster(receiver, method.c_str(), text.c_str());
    else
        ShellSendMessage(receiver, method.c_str(), text.c_str());
}

void ServiceBridgeChannel::SetRecording(bool on)
{
    m_Recording = on;
    m_Calls.clear();
}

bool ServiceBridgeChannel::Note(const std::string& call)
{
    if (!m_Recording)
        return false;
    m_Calls.push_back(call);
    return true;
}

std::vector<std::string> ServiceBridgeChannel::TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(m_Calls);
    return calls;
}

namespace service_bridge
{
std::string Arg(const char* text)
{
    return text != nullptr ? JsonQuoted(text) : "null";
}

std::string ArgF(float value)
{
    // Nine significant digits tell any two floats apart: 0.1f becomes 0.100000001, well within the
    // buffer.
    char text[32];
    snprintf(text, sizeof(text), "%.9g", value);
    return text;
}
} // namespace service_bridge
