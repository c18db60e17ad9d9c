/*
 * Exports C entry points that either record a call as text or play it against the emulated
 * Facebook service. Each entry point first hands Note its name and arguments: a true result ends
 * the call there, with a returned value taken from s_Answers, while false lets it go on to
 * FacebookEmulation or a fixed result. The emulation's own answers travel back through the sink
 * that Service connects, which posts them on the shared Channel. The functions at the top control
 * recording, the prepared answers and the poster.
 */
#include "Classes/SocialBridges.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "Host/services/JsonText.h"
#include "Host/services/SocialEmulation.h"
#include "Runtime/core/log/Log.h"

#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace social_bridge
{
namespace
{
// Prepared return values keyed by the bare function name, such as _facebookIsLoggedIn, without the
// parentheses and arguments that the recorded text carries.
std::map<std::string, std::string> s_Answers;
} // namespace

ServiceBridgeChannel& Channel()
{
    static ServiceBridgeChannel s_Channel;
    return s_Channel;
}

std::string Answer(const char* nativeName)
{
    const auto found = s_Answers.find(nativeName);
    // A name without a prepared answer reads as empty, so the integer getters return 0 and the
    // string getters return an allocated empty string, not null.
    return found != s_Answers.end() ? found->second : std::string();
}

// Returns a malloc block that the receiver owns and must release with free. A null input or a
// failed allocation gives null, while an empty text still gives a one-byte block holding the
// terminator.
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

void LogSharePost(const char* service, const ShareSheetPost& post)
{
    ConsolePrintf("Share sheet: %s post %s with image %s (%dx%d) link %s\n", service,
                  Arg(post.text.c_str()).c_str(), Arg(post.imagePath.c_str()).c_str(), post.imageWidth,
                  post.imageHeight, Arg(post.link.c_str()).c_str());
}
} // namespace social_bridge

void SetSocialBridgePoster(SocialBridgePoster poster)
{
    social_bridge::Channel().SetPoster(poster);
}

void ResetSocialBridges()
{
    FacebookEmulation::Shared().Reset();
    TwitterEmulation::Shared().Reset();
}

void SetSocialCallRecording(bool on)
{
    social_bridge::Channel().SetRecording(on);
    // Switching either way drops the prepared answers, so they have to be set after recording is
    // turned on.
    social_bridge::s_Answers.clear();
}

std::vector<std::string> TakeSocialCalls()
{
    return social_bridge::Channel().TakeCalls();
}

void SetSocialRecordedAnswer(const std::string& nativeName, const std::string& answer)
{
    // A second answer for the same name replaces the first, and Answer does not use one up when
    // reading it.
    social_bridge::s_Answers[nativeName] = answer;
}

namespace
{
using social_bridge::Arg;
using social_bridge::Note;

FacebookEmulation& Service()
{
    FacebookEmulation& service = FacebookEmulation::Shared();
    // The sink is connected once per process, on the first use of the emulation. Entry points
    // reach the emulation through here so that its answers have somewhere to go from the first
    // call on.
    static bool s_Connected = false;
    if (!s_Connected)
    {
        service.SetAnswerSink([](const std::string& method, const std::string& text)
                              { social_bridge::Channel().Post("FacebookManager", method, text); });
        s_Connected = true;
    }
    return service;
}

std::string Number(double value)
{
    char text[32];
    // Seventeen significant digits are enough to read the same double back: 1.5 gives 1.5, but 0.1
    // gives 0.10000000000000001. The longest result, with sign, point and a three-digit exponent,
    // takes 24 characters and fits the buffer.
    snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

void CheckEventParameters(const char* parameters)
{
    // Only warns; the entry point returns normally, as it has no result to report the problem
    // through.
    if (!IsJsonObjectText(parameters))
        ConsolePrintfWarning("Facebook: app event parameters are not a JSON object; the event is ignored\n");
}
} // namespace

VELTO_EXPORT void _facebookInit()
{
    if (!Note("_facebookInit()"))
        Service().Init();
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
        Service().SetLoginBehavior(behavior);
}

VELTO_EXPORT void _facebookEnableFrictionlessRequests()
{
    // The recorded case stops at the first operand, so the session is looked at only when the
    // emulation is in use.
    if (!Note("_facebookEnableFrictionlessRequests()") && !Service().IsLoggedIn())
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
    return Service().IsLoggedIn() ? 1 : 0;
}

VELTO_EXPORT char* _facebookGetFacebookAccessToken()
{
    if (Note("_facebookGetFacebookAccessToken()"))
        return social_bridge::Duplicate(social_bridge::Answer("_facebookGetFacebookAccessToken").c_str());
    // Null tells a closed session apart from a token; the recorded branch above returns an empty
    // string instead when no answer was prepared.
    return Service().IsLoggedIn() ? social_bridge::Duplicate(Service().GetToken().c_str()) : nullptr;
}

VELTO_EXPORT char* _facebookGetSessionPermissions()
{
    if (Note("_facebookGetSessionPermissions()"))
        return social_bridge::Duplicate(social_bridge::Answer("_facebookGetSessionPermissions").c_str());
    return social_bridge::Duplicate(Service().GetPermissionsJson().c_str());
}

VELTO_EXPORT void
_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(const char* permissions,
                                                                       const char* urlSchemeSuffix)
{
    // The suffix appears in the recorded text alone; both login functions start the same emulated
    // login with the permissions.
    if (!Note("_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(" + Arg(permissions) +
              ", " + Arg(urlSchemeSuffix) + ")"))
        Service().Login(permissions);
}

VELTO_EXPORT void _facebookLoginWithRequestedPermissions(const char* permissions, const char* urlSchemeSuffix)
{
    if (!Note("_facebookLoginWithRequestedPermissions(" + Arg(permissions) + ", " + Arg(urlSchemeSuffix) +
              ")"))
        Service().Login(permissions);
}

VELTO_EXPORT void _facebookReauthorizeWithReadPermissions(const char* permissions)
{
    if (!Note("_facebookReauthorizeWithReadPermissions(" + Arg(permissions) + ")"))
        Service().Reauthorize(permissions);
}

VELTO_EXPORT void _facebookReauthorizeWithPublishPermissions(const char* permissions, int32_t audience)
{
    // The audience is recorded but plays no part in the emulation, which takes read and publish
    // permissions through the same Reauthorize call.
    if (!Note("_facebookReauthorizeWithPublishPermissions(" + Arg(permissions) + ", " +
              std::to_string(audience) + ")"))
        Service().Reauthorize(permissions);
}

VELTO_EXPORT void _facebookLogout()
{
    if (!Note("_facebookLogout()"))
        Service().Logout();
}

VELTO_EXPORT void _facebookShowDialog(const char* dialogType, const char* parameters)
{
    if (!Note("_facebookShowDialog(" + Arg(dialogType) + ", " + Arg(parameters) + ")"))
        Service().ShowDialog(dialogType);
}

VELTO_EXPORT void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* parameters)
{
    if (Note("_facebookGraphRequest(" + Arg(graphPath) + ", " + Arg(httpMethod) + ", " + Arg(parameters) +
             ")"))
        return;
    if (!Service().GraphRequest(graphPath, httpMethod, parameters))
        VELTO_LOG_ERROR("Facebook: graph request parameters are not a JSON object; the request is dropped");
}

VELTO_EXPORT int32_t _facebookCanUserUseFacebookComposer()
{
    if (Note("_facebookCanUserUseFacebookComposer()"))
        return social_bridge::Answer("_facebookCanUserUseFacebookComposer") == "1";
    return 1;
}

VELTO_EXPORT void _facebookShowFacebookComposer(const char* message, const char* imagePath, const char* link)
{
    if (!Note("_facebookShowFacebookComposer(" + Arg(message) + ", " + Arg(imagePath) + ", " + Arg(link) +
              ")"))
    {
        Service().ShowComposer(message, imagePath, link);
        // GetLastPost is read after ShowComposer so that the line shows the post just made.
        social_bridge::LogSharePost("Facebook", Service().GetLastPost());
    }
}

VELTO_EXPORT void _facebookShowFacebookShareDialog(const char* parameters)
{
    if (!Note("_facebookShowFacebookShareDialog(" + Arg(parameters) + ")"))
        Service().ShowShareDialog();
}

VELTO_EXPORT void _facebookSetAppVersion(const char* version)
{
    if (!Note("_facebookSetAppVersion(" + Arg(version) + ")"))
        Service().SetAppVersion(version);
}

VELTO_EXPORT void _facebookLogEvent(const char* eventName)
{
    Note("_facebookLogEvent(" + Arg(eventName) + ")");
}

VELTO_EXPORT void _facebookLogEventWithParameters(const char* eventName, const char* parameters)
{
    if (!Note("_facebookLogEventWithParameters(" + Arg(eventName) + ", " + Arg(parameters) + ")"))
        CheckEventParameters(parameters);
}

VELTO_EXPORT void _facebookLogEventAndValueToSum(const char* eventName, double value)
{
    Note("_facebookLogEventAndValueToSum(" + Arg(eventName) + ", " + Number(value) + ")");
}

VELTO_EXPORT void _facebookLogEventAndValueToSumWithParameters(const char* eventName, double value,
                                                               const char* parameters)
{
    if (!Note("_facebookLogEventAndValueToSumWithParameters(" + Arg(eventName) + ", " + Number(value) + ", " +
              Arg(parameters) + ")"))
        CheckEventParameters(parameters);
}
