#pragma once
// The Facebook and Twitter service bridges that scripts reach by platform invoke ("_facebook..."
// and "_twitter..." natives, exported from the player). On this host they drive the local
// emulations of Host/services/SocialEmulation.h, whose answers are posted to the shell's message
// queue for the "FacebookManager" or "TwitterManager" object on a later run-loop turn, never
// inside the native call. Main thread only.
#include <string>
#include <vector>

#include "Classes/ServiceBridge.h"

struct ShareSheetPost;

// What the bridges post. Null restores ShellSendMessage (tests).
typedef ServiceBridgePoster SocialBridgePoster;
void SetSocialBridgePoster(SocialBridgePoster poster);
// Logs both emulations out and forgets their settings (tests).
void ResetSocialBridges();
// While on, each native only notes its call with its arguments as text, e.g.
// `_twitterPerformRequest("GET", "p", null)`, and answers from SetSocialRecordedAnswer or false/""
// (tests of the script side). Switching clears the record and the answers.
void SetSocialCallRecording(bool on);
std::vector<std::string> TakeSocialCalls();
// The recorded answer of a native that returns a value: "1" for true, or the text.
void SetSocialRecordedAnswer(const std::string& nativeName, const std::string& answer);

// Shared helpers of the two bridge files.
namespace social_bridge
{
using service_bridge::Arg;
// The poster and the call record of both bridges.
ServiceBridgeChannel& Channel();
// Notes a call while recording; true when it was noted (then the native does nothing else).
inline bool Note(const std::string& call)
{
    return Channel().Note(call);
}
std::string Answer(const char* nativeName);
// A malloc'ed copy for the runtime to free; null for null.
char* Duplicate(const char* text);
// The line a composer sheet logs for what it was given: the text, the image with its size, the link.
void LogSharePost(const char* service, const ShareSheetPost& post);
} // namespace social_bridge
