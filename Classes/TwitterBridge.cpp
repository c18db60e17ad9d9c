/*
 * Exports a C interface for Twitter calls and passes them on to an emulated service. Each function
 * first describes its call to social_bridge::Note; when that returns true the service is left out,
 * and functions with a result take it from social_bridge::Answer instead. Otherwise the call goes
 * through Service(), which connects the service's answers to the message channel on first use.
 */
#include "Classes/SocialBridges.h"

#include <stdint.h>

#include <string>

#include "Host/services/SocialEmulation.h"
#include "Runtime/core/log/Log.h"

// C linkage keeps the names unmangled and default visibility keeps them exported even in a build
// that hides symbols, so callers can look them up by name.
#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using social_bridge::Arg;
using social_bridge::Note;

// Reach the service through here and not through Shared(), so that the answer sink is in place
// before a call can produce an answer. The sink is set only once.
TwitterEmulation& Service()
{
    TwitterEmulation& service = TwitterEmulation::Shared();
    static bool s_Connected = false;
    if (!s_Connected)
    {
        service.SetAnswerSink([](const std::string& method, const std::string& text)
                              { social_bridge::Channel().Post("TwitterManager", method, text); });
        s_Connected = true;
    }
    return service;
}
} // namespace

VELTO_EXPORT void _twitterInit(const char* consumerKey, const char* consumerSecret)
{
    // The record shows that credentials came, not what they are.
    if (!Note(std::string("_twitterInit(") + (consumerKey != nullptr ? "key" : "null") + ", " +
              (consumerSecret != nullptr ? "secret" : "null") + ")"))
        Service().Init(consumerKey, consumerSecret);
}

VELTO_EXPORT int32_t _twitterIsLoggedIn()
{
    // Only the exact text "1" counts as yes; an empty answer or "true" gives 0.
    if (Note("_twitterIsLoggedIn()"))
        return social_bridge::Answer("_twitterIsLoggedIn") == "1";
    return Service().IsLoggedIn() ? 1 : 0;
}

VELTO_EXPORT char* _twitterLoggedInUsername()
{
    if (Note("_twitterLoggedInUsername()"))
        return social_bridge::Duplicate(social_bridge::Answer("_twitterLoggedInUsername").c_str());
    // Null means that nobody is logged in.
    return Service().IsLoggedIn() ? social_bridge::Duplicate(Service().GetUsername().c_str()) : nullptr;
}

VELTO_EXPORT void _twitterShowOauthLoginDialog()
{
    if (!Note("_twitterShowOauthLoginDialog()"))
        Service().ShowLoginDialog();
}

VELTO_EXPORT void _twitterLogout()
{
    if (!Note("_twitterLogout()"))
        Service().Logout();
}

VELTO_EXPORT void _twitterPostStatusUpdateWithImage(const char* status, const char* imagePath)
{
    if (Note("_twitterPostStatusUpdateWithImage(" + Arg(status) + ", " + Arg(imagePath) + ")"))
        return;
    // A null path is logged as empty text, since null is not a valid argument for %s.
    if (!Service().PostStatusWithImageFile(status, imagePath))
        ConsolePrintfLog("image file does not exist at path: %s\n", imagePath != nullptr ? imagePath : "");
}

VELTO_EXPORT void _twitterPostStatusUpdateWithRawImage(const char* status, const uint8_t* image,
                                                       int32_t length)
{
    // The image is noted only as "bytes" or "null", followed by its length, so binary data stays
    // out of the record.
    if (!Note("_twitterPostStatusUpdateWithRawImage(" + Arg(status) + ", " +
              (image != nullptr ? "bytes" : "null") + ", " + std::to_string(length) + ")"))
        Service().PostStatusWithImageBytes(status, image, length);
}

VELTO_EXPORT void _twitterPerformRequest(const char* methodType, const char* path, const char* parameters)
{
    if (!Note("_twitterPerformRequest(" + Arg(methodType) + ", " + Arg(path) + ", " + Arg(parameters) + ")"))
        Service().PerformRequest(methodType, path, parameters);
}

VELTO_EXPORT int32_t _twitterIsTweetSheetSupported()
{
    if (Note("_twitterIsTweetSheetSupported()"))
        return social_bridge::Answer("_twitterIsTweetSheetSupported") == "1";
    // A fixed yes that does not ask the service, so it holds whether or not a user is logged in.
    return 1;
}

VELTO_EXPORT int32_t _twitterCanUserTweet()
{
    if (Note("_twitterCanUserTweet()"))
        return social_bridge::Answer("_twitterCanUserTweet") == "1";
    return 1;
}

VELTO_EXPORT void _twitterShowTweetComposer(const char* message, const char* imagePath, const char* link)
{
    if (!Note("_twitterShowTweetComposer(" + Arg(message) + ", " + Arg(imagePath) + ", " + Arg(link) + ")"))
    {
        // The composer has to run first, because the log line below is made from the post it
        // leaves behind.
        Service().ShowComposer(message, imagePath, link);
        social_bridge::LogSharePost("Twitter", Service().GetLastPost());
    }
}
