#pragma once
// Local stand-ins for the Facebook and Twitter services the game posts to. A login always succeeds
// at once (session tokens "T1", "T2", ... and the user "emulated_user"); requests that need a login
// fail without one, and the others answer with a small JSON echo of what would have been sent.
// Every answer reaches the sink on a later turn of the main run loop, never on the caller's stack.
// An open session is kept in the sandbox (Library/FacebookSession.json, Library/TwitterSession.json,
// readable by the owner only, replaced in one step, removed by logout), so a restart reopens it
// quietly. Nothing leaves the machine, an image path is only looked at and the Twitter consumer
// credentials stay in memory, never logged. Main thread only.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

// (callback method name, text) of one answer.
typedef std::function<void(const std::string& method, const std::string& text)> SocialAnswerSink;

// What a composer sheet was opened with: the text, the image file as it was at that moment (its
// pixel size read from a PNG header; 0 x 0 when the file is missing or not a PNG) and the link.
struct ShareSheetPost
{
    std::string text;
    std::string imagePath;
    int imageWidth = 0;
    int imageHeight = 0;
    std::string link;
};
ShareSheetPost ReadShareSheetPost(const char* text, const char* imagePath, const char* link);

class FacebookEmulation
{
public:
    static FacebookEmulation& Shared();

    void SetAnswerSink(SocialAnswerSink sink) { m_Sink = std::move(sink); }
    // Logs out in memory, forgets the settings and drops the answers not yet delivered (tests); the
    // kept session stays on disk, as across a restart.
    void Reset();

    // A session kept from earlier, in this run or in the sandbox, opens again.
    void Init();
    // Comma-joined permission names; an open session answers at once with its token.
    void Login(const char* permissions);
    void Reauthorize(const char* permissions);
    void Logout();
    bool IsLoggedIn() const { return m_LoggedIn; }
    const std::string& GetToken() const { return m_Token; }
    // The granted permission names as a JSON array, sorted.
    std::string GetPermissionsJson() const;
    void SetLoginBehavior(int behavior) { m_LoginBehavior = behavior; }
    void SetAppVersion(const char* version) { m_AppVersion = version != nullptr ? version : ""; }

    void ShowDialog(const char* dialogType);
    // False (nothing answers) when the parameters are not a JSON object.
    bool GraphRequest(const char* path, const char* method, const char* parameters);
    void ShowShareDialog();
    // The sheet takes the post at once (the image is read before the caller may delete it) and
    // answers that it was sent.
    void ShowComposer(const char* message = nullptr, const char* imagePath = nullptr,
                      const char* link = nullptr);
    const ShareSheetPost& GetLastPost() const { return m_LastPost; }

private:
    void Answer(const char* method, const std::string& text);
    void SaveSession() const;

    SocialAnswerSink m_Sink;
    uint32_t m_Generation = 0;
    bool m_LoggedIn = false;
    int m_Sessions = 0;
    std::string m_Token;
    std::set<std::string> m_Permissions;
    int m_LoginBehavior = 0;
    std::string m_AppVersion;
    ShareSheetPost m_LastPost;
};

class TwitterEmulation
{
public:
    static TwitterEmulation& Shared();

    void SetAnswerSink(SocialAnswerSink sink) { m_Sink = std::move(sink); }
    void Reset();

    // Any credentials are accepted; a kept session opens again without an answer.
    void Init(const char* consumerKey, const char* consumerSecret);
    bool IsLoggedIn() const { return m_LoggedIn; }
    const std::string& GetUsername() const { return m_Username; }
    void ShowLoginDialog();
    void Logout();
    // False (nothing answers) when there is no such file.
    bool PostStatusWithImageFile(const char* status, const char* imagePath);
    void PostStatusWithImageBytes(const char* status, const uint8_t* bytes, int32_t length);
    // The answer echoes the method, the path and the parameters (null unless a JSON object).
    void PerformRequest(const char* method, const char* path, const char* parameters);
    void ShowComposer(const char* message = nullptr, const char* imagePath = nullptr,
                      const char* link = nullptr);
    const ShareSheetPost& GetLastPost() const { return m_LastPost; }

private:
    void Answer(const char* method, const std::string& text);
    void PostStatus(const char* status, const std::string& imageField);

    SocialAnswerSink m_Sink;
    uint32_t m_Generation = 0;
    std::string m_ConsumerKey;
    std::string m_ConsumerSecret;
    bool m_LoggedIn = false;
    std::string m_Username;
    ShareSheetPost m_LastPost;
};
