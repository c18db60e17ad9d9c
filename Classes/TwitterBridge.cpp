#include "Classes/SocialBridges.h"

#include <stdint.h>
#include <sys/stat.h>

#include <string>

#include "Runtime/core/log/Log.h"

#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using social_bridge::Arg;
using social_bridge::JsonString;
using social_bridge::Note;

const char kReceiver[] = "TwitterManager";
const char kNotLoggedIn[] = "User is not logged in";
const char kEmulatedUser[] = "emulated_user";

// The consumer credentials stay in memory and are never logged; any values are accepted.
struct TwitterState
{
    std::string consumerKey;
    std::string consumerSecret;
    bool loggedIn = false;
    std::string username;
};

TwitterState& State()
{
    static TwitterState s_State;
    return s_State;
}

void Post(const char* method, const std::string& text)
{
    social_bridge::PostLater(kReceiver, method, text);
}

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

// A posted status: the request needs a login; the answer echoes what would have been sent.
void PostStatus(const char* status, const std::string& imageField)
{
    if (!State().loggedIn)
        return Post("requestFailed", kNotLoggedIn);
    Post("requestSucceeded", "{\"text\":" + JsonString(Text(status)) + imageField + ",\"user\":{\"screen_name\":" +
                                 JsonString(State().username) + "}}");
}
} // namespace

void social_bridge::ResetTwitter()
{
    State() = TwitterState();
}

VELTO_EXPORT void _twitterInit(const char* consumerKey, const char* consumerSecret)
{
    // The record shows that credentials came, not what they are.
    if (Note(std::string("_twitterInit(") + (consumerKey != nullptr ? "key" : "null") + ", " +
             (consumerSecret != nullptr ? "secret" : "null") + ")"))
        return;
    State().consumerKey = Text(consumerKey);
    State().consumerSecret = Text(consumerSecret);
}

VELTO_EXPORT int32_t _twitterIsLoggedIn()
{
    if (Note("_twitterIsLoggedIn()"))
        return social_bridge::Answer("_twitterIsLoggedIn") == "1";
    return State().loggedIn ? 1 : 0;
}

VELTO_EXPORT char* _twitterLoggedInUsername()
{
    if (Note("_twitterLoggedInUsername()"))
        return social_bridge::Duplicate(social_bridge::Answer("_twitterLoggedInUsername").c_str());
    return State().loggedIn ? social_bridge::Duplicate(State().username.c_str()) : nullptr;
}

VELTO_EXPORT void _twitterShowOauthLoginDialog()
{
    if (Note("_twitterShowOauthLoginDialog()"))
        return;
    State().loggedIn = true;
    State().username = kEmulatedUser;
    Post("loginSucceeded", State().username);
}

VELTO_EXPORT void _twitterLogout()
{
    if (Note("_twitterLogout()"))
        return;
    State().loggedIn = false;
    State().username.clear();
}

VELTO_EXPORT void _twitterPostStatusUpdateWithImage(const char* status, const char* imagePath)
{
    if (Note("_twitterPostStatusUpdateWithImage(" + Arg(status) + ", " + Arg(imagePath) + ")"))
        return;
    // Only whether the file exists is looked at; the emulation uploads nothing.
    struct stat info;
    if (imagePath == nullptr || stat(imagePath, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ConsolePrintfLog("image file does not exist at path: %s\n", Text(imagePath).c_str());
        return;
    }
    PostStatus(status, ",\"image_file\":" + JsonString(imagePath));
}

VELTO_EXPORT void _twitterPostStatusUpdateWithRawImage(const char* status, const uint8_t* image, int32_t length)
{
    if (Note("_twitterPostStatusUpdateWithRawImage(" + Arg(status) + ", " + (image != nullptr ? "bytes" : "null") +
             ", " + std::to_string(length) + ")"))
        return;
    PostStatus(status, ",\"image_bytes\":" + std::to_string(image != nullptr && length > 0 ? length : 0));
}

VELTO_EXPORT void _twitterPerformRequest(const char* methodType, const char* path, const char* parameters)
{
    if (Note("_twitterPerformRequest(" + Arg(methodType) + ", " + Arg(path) + ", " + Arg(parameters) + ")"))
        return;
    if (!State().loggedIn)
        return Post("requestFailed", kNotLoggedIn);
    Post("requestSucceeded", "{\"method\":" + Arg(methodType) + ",\"path\":" + Arg(path) + "}");
}

VELTO_EXPORT int32_t _twitterIsTweetSheetSupported()
{
    if (Note("_twitterIsTweetSheetSupported()"))
        return social_bridge::Answer("_twitterIsTweetSheetSupported") == "1";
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
        Post("tweetSheetCompleted", "1");
}
