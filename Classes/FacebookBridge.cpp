#include "Classes/SocialBridges.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Host/app/RunLoop.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/platform/NativeMessageQueue.h"

#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace social_bridge
{
namespace
{
SocialBridgePoster s_Poster = nullptr;
bool s_Recording = false;
std::vector<std::string> s_Calls;
std::map<std::string, std::string> s_Answers;
} // namespace

bool Recording()
{
    return s_Recording;
}

bool Note(const std::string& call)
{
    if (!s_Recording)
        return false;
    s_Calls.push_back(call);
    return true;
}

std::string Answer(const char* nativeName)
{
    const auto found = s_Answers.find(nativeName);
    return found != s_Answers.end() ? found->second : std::string();
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        switch (c)
        {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                {
                    char escaped[8];
                    snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                    out += escaped;
                }
                else
                    out += c;
        }
    }
    return out + "\"";
}

std::string Arg(const char* text)
{
    return text != nullptr ? JsonString(text) : "null";
}

void PostLater(const char* receiver, const char* method, const std::string& text)
{
    const std::string object = receiver;
    const std::string name = method;
    RunLoop::Main().PerformAfterDelay(0.0, [object, name, text] {
        if (s_Poster != nullptr)
            s_Poster(object.c_str(), name.c_str(), text.c_str());
        else
            ShellSendMessage(object.c_str(), name.c_str(), text.c_str());
    });
}

char* Duplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(length));
    if (copy != nullptr)
        memcpy(copy, text, length);
    return copy;
}
} // namespace social_bridge

void SetSocialBridgePoster(SocialBridgePoster poster)
{
    social_bridge::s_Poster = poster;
}

void ResetSocialBridges()
{
    social_bridge::ResetFacebook();
    social_bridge::ResetTwitter();
}

void SetSocialCallRecording(bool on)
{
    social_bridge::s_Recording = on;
    social_bridge::s_Calls.clear();
    social_bridge::s_Answers.clear();
}

std::vector<std::string> TakeSocialCalls()
{
    std::vector<std::string> calls;
    calls.swap(social_bridge::s_Calls);
    return calls;
}

void SetSocialRecordedAnswer(const std::string& nativeName, const std::string& answer)
{
    social_bridge::s_Answers[nativeName] = answer;
}

namespace
{
using social_bridge::Arg;
using social_bridge::JsonString;
using social_bridge::Note;

const char kReceiver[] = "FacebookManager";
const char kErrorDomain[] = "com.velto.emulation.facebook";

struct FacebookState
{
    bool loggedIn = false;
    int sessions = 0;
    std::string token;
    std::set<std::string> permissions;
    int loginBehavior = 0;
    std::string appVersion;
};

FacebookState& State()
{
    static FacebookState s_State;
    return s_State;
}

void Post(const char* method, const std::string& text)
{
    social_bridge::PostLater(kReceiver, method, text);
}

std::string ErrorJson(int code, const char* message)
{
    return "{\"code\":" + std::to_string(code) + ",\"domain\":" + JsonString(kErrorDomain) +
           ",\"message\":" + JsonString(message) + ",\"userInfo\":{}}";
}

void AddPermissions(const char* joined)
{
    const std::string text = joined != nullptr ? joined : "";
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty())
            State().permissions.insert(name);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

std::string PermissionsJson()
{
    std::string json = "[";
    for (const std::string& name : State().permissions)
        json += (json.size() > 1 ? "," : "") + JsonString(name);
    return json + "]";
}

// Text that reads as one JSON object: the bridge drops anything else.
bool LooksLikeObject(const char* json)
{
    if (json == nullptr)
        return false;
    std::string text = json;
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{' && text[last] == '}';
}

void Login(const char* permissions)
{
    FacebookState& state = State();
    AddPermissions(permissions);
    if (!state.loggedIn)
    {
        state.loggedIn = true;
        state.token = "T" + std::to_string(++state.sessions);
        state.permissions.insert("basic_info");
    }
    Post("sessionOpened", state.token);
}

void Reauthorize(const char* permissions)
{
    if (!State().loggedIn)
        return Post("reauthorizationFailed", ErrorJson(2, "The session is not open."));
    AddPermissions(permissions);
    Post("reauthorizationSucceeded", "");
}
} // namespace

void social_bridge::ResetFacebook()
{
    State() = FacebookState();
}

VELTO_EXPORT void _facebookInit()
{
    if (Note("_facebookInit()"))
        return;
    // A session kept from earlier in the run opens quietly again.
    if (State().loggedIn)
        Post("sessionOpened", State().token);
}

VELTO_EXPORT char* _facebookGetAppLaunchUrl()
{
    if (Note("_facebookGetAppLaunchUrl()"))
        return social_bridge::Duplicate(social_bridge::Answer("_facebookGetAppLaunchUrl").c_str());
    return social_bridge::Duplicate("");
}

VELTO_EXPORT void _facebookSetSessionLoginBehavior(int32_t behavior)
{
    if (!Note("_facebookSetSessionLoginBehavior(" + std::to_string(behavior) + ")"))
        State().loginBehavior = behavior;
}

VELTO_EXPORT void _facebookEnableFrictionlessRequests()
{
    if (Note("_facebookEnableFrictionlessRequests()"))
        return;
    if (!State().loggedIn)
        ConsolePrintfWarning("Facebook: frictionless requests need an open session\n");
}

VELTO_EXPORT void _facebookRenewCredentialsForAllFacebookAccounts()
{
    Note("_facebookRenewCredentialsForAllFacebookAccounts()");
}

VELTO_EXPORT int32_t _facebookIsLoggedIn()
{
    if (Note("_facebookIsLoggedIn()"))
        return social_bridge::Answer("_facebookIsLoggedIn") == "1";
    return State().loggedIn ? 1 : 0;
}

VELTO_EXPORT char* _facebookGetFacebookAccessToken()
{
    if (Note("_facebookGetFacebookAccessToken()"))
        return social_bridge::Duplicate(social_bridge::Answer("_facebookGetFacebookAccessToken").c_str());
    return State().loggedIn ? social_bridge::Duplicate(State().token.c_str()) : nullptr;
}

VELTO_EXPORT char* _facebookGetSessionPermissions()
{
    if (Note("_facebookGetSessionPermissions()"))
        return social_bridge::Duplicate(social_bridge::Answer("_facebookGetSessionPermissions").c_str());
    return social_bridge::Duplicate(PermissionsJson().c_str());
}

VELTO_EXPORT void _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(const char* permissions,
                                                                                         const char* urlSchemeSuffix)
{
    if (!Note("_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(" + Arg(permissions) + ", " +
              Arg(urlSchemeSuffix) + ")"))
        Login(permissions);
}

VELTO_EXPORT void _facebookLoginWithRequestedPermissions(const char* permissions, const char* urlSchemeSuffix)
{
    if (!Note("_facebookLoginWithRequestedPermissions(" + Arg(permissions) + ", " + Arg(urlSchemeSuffix) + ")"))
        Login(permissions);
}

VELTO_EXPORT void _facebookReauthorizeWithReadPermissions(const char* permissions)
{
    if (!Note("_facebookReauthorizeWithReadPermissions(" + Arg(permissions) + ")"))
        Reauthorize(permissions);
}

VELTO_EXPORT void _facebookReauthorizeWithPublishPermissions(const char* permissions, int32_t audience)
{
    if (!Note("_facebookReauthorizeWithPublishPermissions(" + Arg(permissions) + ", " + std::to_string(audience) + ")"))
        Reauthorize(permissions);
}

VELTO_EXPORT void _facebookLogout()
{
    if (Note("_facebookLogout()"))
        return;
    FacebookState& state = State();
    state.loggedIn = false;
    state.token.clear();
    state.permissions.clear();
}

VELTO_EXPORT void _facebookShowDialog(const char* dialogType, const char* parameters)
{
    if (Note("_facebookShowDialog(" + Arg(dialogType) + ", " + Arg(parameters) + ")"))
        return;
    if (!State().loggedIn)
        return Post("dialogFailedWithError", ErrorJson(2, "The session is not open."));
    Post("dialogCompletedWithUrl", "fbconnect://success?dialog=" + std::string(dialogType != nullptr ? dialogType : ""));
}

VELTO_EXPORT void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* parameters)
{
    if (Note("_facebookGraphRequest(" + Arg(graphPath) + ", " + Arg(httpMethod) + ", " + Arg(parameters) + ")"))
        return;
    if (!LooksLikeObject(parameters))
    {
        VELTO_LOG_ERROR("Facebook: graph request parameters are not a JSON object; the request is dropped");
        return;
    }
    if (!State().loggedIn)
        return Post("graphRequestFailed", ErrorJson(2, "The session is not open."));
    Post("graphRequestCompleted", "{\"path\":" + social_bridge::Arg(graphPath) + ",\"method\":" +
                                      social_bridge::Arg(httpMethod) + ",\"parameters\":" + parameters + "}");
}

VELTO_EXPORT int32_t _facebookCanUserUseFacebookComposer()
{
    if (Note("_facebookCanUserUseFacebookComposer()"))
        return social_bridge::Answer("_facebookCanUserUseFacebookComposer") == "1";
    return 1;
}

VELTO_EXPORT void _facebookShowFacebookComposer(const char* message, const char* imagePath, const char* link)
{
    if (!Note("_facebookShowFacebookComposer(" + Arg(message) + ", " + Arg(imagePath) + ", " + Arg(link) + ")"))
        Post("facebookComposerCompleted", "1");
}

VELTO_EXPORT void _facebookShowFacebookShareDialog(const char* parameters)
{
    if (Note("_facebookShowFacebookShareDialog(" + Arg(parameters) + ")"))
        return;
    if (!State().loggedIn)
        return Post("shareDialogFailed", ErrorJson(2, "The session is not open."));
    Post("shareDialogSucceeded", "{\"postId\":\"emulated\"}");
}

VELTO_EXPORT void _facebookSetAppVersion(const char* version)
{
    if (!Note("_facebookSetAppVersion(" + Arg(version) + ")"))
        State().appVersion = version != nullptr ? version : "";
}

VELTO_EXPORT void _facebookLogEvent(const char* eventName)
{
    Note("_facebookLogEvent(" + Arg(eventName) + ")");
}

VELTO_EXPORT void _facebookLogEventWithParameters(const char* eventName, const char* parameters)
{
    if (Note("_facebookLogEventWithParameters(" + Arg(eventName) + ", " + Arg(parameters) + ")"))
        return;
    if (!LooksLikeObject(parameters))
        ConsolePrintfWarning("Facebook: app event parameters are not a JSON object; the event is ignored\n");
}

namespace
{
std::string Number(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.17g", value);
    return text;
}
} // namespace

VELTO_EXPORT void _facebookLogEventAndValueToSum(const char* eventName, double value)
{
    Note("_facebookLogEventAndValueToSum(" + Arg(eventName) + ", " + Number(value) + ")");
}

VELTO_EXPORT void _facebookLogEventAndValueToSumWithParameters(const char* eventName, double value,
                                                               const char* parameters)
{
    if (Note("_facebookLogEventAndValueToSumWithParameters(" + Arg(eventName) + ", " + Number(value) + ", " +
             Arg(parameters) + ")"))
        return;
    if (!LooksLikeObject(parameters))
        ConsolePrintfWarning("Facebook: app event parameters are not a JSON object; the event is ignored\n");
}
