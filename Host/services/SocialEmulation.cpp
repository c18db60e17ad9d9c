#include "Host/services/SocialEmulation.h"

#include <stdio.h>
#include <sys/stat.h>

#include "Host/app/RunLoop.h"
#include "Host/services/JsonText.h"

namespace
{
const char kFacebookErrorDomain[] = "com.velto.emulation.facebook";
const char kSessionNotOpen[] = "The session is not open.";
const char kNotLoggedIn[] = "User is not logged in";
const char kEmulatedUser[] = "emulated_user";

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

std::string ErrorJson(int code, const char* message)
{
    return "{\"code\":" + std::to_string(code) + ",\"domain\":" + JsonQuoted(kFacebookErrorDomain) +
           ",\"message\":" + JsonQuoted(message) + ",\"userInfo\":{}}";
}

// Delivers on a later turn unless the emulation was reset meanwhile.
void Later(const SocialAnswerSink& sink, const uint32_t& generation, const char* method,
           const std::string& text)
{
    if (!sink)
        return;
    const uint32_t issued = generation;
    const uint32_t* current = &generation;
    const SocialAnswerSink target = sink;
    const std::string name = method;
    RunLoop::Main().PerformAfterDelay(0.0,
                                      [target, issued, current, name, text]
                                      {
                                          if (*current == issued)
                                              target(name, text);
                                      });
}
} // namespace

bool IsSocialJsonObject(const char* json)
{
    const std::string text = Text(json);
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{' && text[last] == '}';
}

FacebookEmulation& FacebookEmulation::Shared()
{
    static FacebookEmulation s_Shared;
    return s_Shared;
}

void FacebookEmulation::Reset()
{
    ++m_Generation;
    m_LoggedIn = false;
    m_Sessions = 0;
    m_Token.clear();
    m_Permissions.clear();
    m_LoginBehavior = 0;
    m_AppVersion.clear();
}

void FacebookEmulation::Answer(const char* method, const std::string& text)
{
    Later(m_Sink, m_Generation, method, text);
}

void FacebookEmulation::Init()
{
    if (m_LoggedIn)
        Answer("sessionOpened", m_Token);
}

namespace
{
void AddNames(std::set<std::string>& names, const char* joined)
{
    const std::string text = Text(joined);
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty())
            names.insert(name);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}
} // namespace

void FacebookEmulation::Login(const char* permissions)
{
    AddNames(m_Permissions, permissions);
    if (!m_LoggedIn)
    {
        m_LoggedIn = true;
        m_Token = "T" + std::to_string(++m_Sessions);
        m_Permissions.insert("basic_info");
    }
    Answer("sessionOpened", m_Token);
}

void FacebookEmulation::Reauthorize(const char* permissions)
{
    if (!m_LoggedIn)
        return Answer("reauthorizationFailed", ErrorJson(2, kSessionNotOpen));
    AddNames(m_Permissions, permissions);
    Answer("reauthorizationSucceeded", "");
}

void FacebookEmulation::Logout()
{
    m_LoggedIn = false;
    m_Token.clear();
    m_Permissions.clear();
}

std::string FacebookEmulation::GetPermissionsJson() const
{
    std::string json = "[";
    for (const std::string& name : m_Permissions)
        json += (json.size() > 1 ? "," : "") + JsonQuoted(name);
    return json + "]";
}

void FacebookEmulation::ShowDialog(const char* dialogType)
{
    if (!m_LoggedIn)
        return Answer("dialogFailedWithError", ErrorJson(2, kSessionNotOpen));
    Answer("dialogCompletedWithUrl", "fbconnect://success?dialog=" + Text(dialogType));
}

bool FacebookEmulation::GraphRequest(const char* path, const char* method, const char* parameters)
{
    if (!IsSocialJsonObject(parameters))
        return false;
    if (!m_LoggedIn)
    {
        Answer("graphRequestFailed", ErrorJson(2, kSessionNotOpen));
        return true;
    }
    Answer("graphRequestCompleted", "{\"path\":" + JsonQuoted(Text(path)) +
                                        ",\"method\":" + JsonQuoted(Text(method)) +
                                        ",\"parameters\":" + parameters + "}");
    return true;
}

void FacebookEmulation::ShowShareDialog()
{
    if (!m_LoggedIn)
        return Answer("shareDialogFailed", ErrorJson(2, kSessionNotOpen));
    Answer("shareDialogSucceeded", "{\"postId\":\"emulated\"}");
}

void FacebookEmulation::ShowComposer()
{
    Answer("facebookComposerCompleted", "1");
}

TwitterEmulation& TwitterEmulation::Shared()
{
    static TwitterEmulation s_Shared;
    return s_Shared;
}

void TwitterEmulation::Reset()
{
    ++m_Generation;
    m_ConsumerKey.clear();
    m_ConsumerSecret.clear();
    m_LoggedIn = false;
    m_Username.clear();
}

void TwitterEmulation::Answer(const char* method, const std::string& text)
{
    Later(m_Sink, m_Generation, method, text);
}

void TwitterEmulation::Init(const char* consumerKey, const char* consumerSecret)
{
    m_ConsumerKey = Text(consumerKey);
    m_ConsumerSecret = Text(consumerSecret);
}

void TwitterEmulation::ShowLoginDialog()
{
    m_LoggedIn = true;
    m_Username = kEmulatedUser;
    Answer("loginSucceeded", m_Username);
}

void TwitterEmulation::Logout()
{
    m_LoggedIn = false;
    m_Username.clear();
}

void TwitterEmulation::PostStatus(const char* status, const std::string& imageField)
{
    if (!m_LoggedIn)
        return Answer("requestFailed", kNotLoggedIn);
    Answer("requestSucceeded", "{\"text\":" + JsonQuoted(Text(status)) + imageField +
                                   ",\"user\":{\"screen_name\":" + JsonQuoted(m_Username) + "}}");
}

bool TwitterEmulation::PostStatusWithImageFile(const char* status, const char* imagePath)
{
    // Only looked at: the emulation uploads nothing.
    struct stat info;
    if (imagePath == nullptr || stat(imagePath, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    PostStatus(status, ",\"image_file\":" + JsonQuoted(imagePath));
    return true;
}

void TwitterEmulation::PostStatusWithImageBytes(const char* status, const uint8_t* bytes, int32_t length)
{
    PostStatus(status, ",\"image_bytes\":" + std::to_string(bytes != nullptr && length > 0 ? length : 0));
}

void TwitterEmulation::PerformRequest(const char* method, const char* path, const char* parameters)
{
    if (!m_LoggedIn)
        return Answer("requestFailed", kNotLoggedIn);
    Answer("requestSucceeded", "{\"method\":" + JsonQuoted(Text(method)) +
                                   ",\"path\":" + JsonQuoted(Text(path)) + ",\"parameters\":" +
                                   (IsSocialJsonObject(parameters) ? std::string(parameters) : "null") + "}");
}

void TwitterEmulation::ShowComposer()
{
    Answer("tweetSheetCompleted", "1");
}
