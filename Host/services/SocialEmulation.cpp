/*
 * Answers social network calls locally: each request is checked against a login state in memory
 * and turned into a callback name and a text, which Later posts to the main run loop. The Facebook
 * and Twitter classes follow the same pattern: Init may restore a session from a JSON file, a
 * login writes that file and Logout removes it. A sink has to be set before a call is made, or its
 * answer is dropped. Reset raises a generation number that the posted closures compare, so answers
 * queued before it are discarded.
 */
#include "Host/services/SocialEmulation.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "Host/app/AtomicFile.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/services/JsonText.h"
#include "Host/services/iCloudEmulation.h"

namespace
{
const char kFacebookErrorDomain[] = "com.velto.emulation.facebook";
const char kSessionNotOpen[] = "The session is not open.";
const char kNotLoggedIn[] = "User is not logged in";
const char kEmulatedUser[] = "emulated_user";

std::string Text(const char* text)
{
    // A std::string must not be built from a null pointer, so null arguments become empty text
    // here.
    return text != nullptr ? text : "";
}

std::string ErrorJson(int code, const char* message)
{
    // The message and domain go through JsonQuoted, the code is a bare number: code 2 starts the
    // text with {"code":2,"domain":...
    return "{\"code\":" + std::to_string(code) + ",\"domain\":" + JsonQuoted(kFacebookErrorDomain) +
           ",\"message\":" + JsonQuoted(message) + ",\"userInfo\":{}}";
}

// Delivers on a later turn unless the emulation was reset meanwhile.
void Later(const SocialAnswerSink& sink, const uint32_t& generation, const char* method,
           const std::string& text)
{
    // The sink is tested when the answer is issued, not when it is due, so setting one afterwards
    // does not bring the answer back.
    if (!sink)
        return;
    // The closure keeps the number by value and the counter by address. An answer issued at
    // generation 3 is dropped once Reset has made it 4. The counter must therefore outlive the
    // queued work.
    const uint32_t issued = generation;
    const uint32_t* current = &generation;
    // Copied, so an answer already queued still goes to the sink that was set when it was issued.
    const SocialAnswerSink target = sink;
    const std::string name = method;
    RunLoop::Main().PerformAfterDelay(0.0,
                                      [target, issued, current, name, text]
                                      {
                                          if (*current == issued)
                                              target(name, text);
                                      });
}
// Empty without a sandbox: nothing is kept then.
std::string SessionPath(const char* name)
{
    return GetSandboxHome().empty() ? std::string() : GetSandboxHome() + "/Library/" + name;
}

void RemoveSession(const char* name)
{
    const std::string path = SessionPath(name);
    if (!path.empty())
        remove(path.c_str());
}

// The session file's object; false when there is none or it cannot be read (then it is logged).
bool ReadSession(const char* name, CloudValue* session)
{
    const std::string path = SessionPath(name);
    if (path.empty())
        return false;
    std::string bytes;
    std::string error;
    const SavedFileRead read = ReadSavedFile(path, &bytes, size_t(1) << 20, &error);
    // A missing file is the ordinary logged-out state and is not logged.
    if (read == kSavedFileMissing)
        return false;
    if (read != kSavedFileRead)
    {
        fprintf(stderr, "The kept session could not be read (%s); logged out\n", error.c_str());
        return false;
    }
    // Valid JSON with an array or a plain value at the top is refused too, since the callers look
    // up members of an object.
    if (!ParseCloudJson(bytes, session, &error) || session->kind != CloudValue::kObject)
    {
        fprintf(stderr, "The kept session '%s' is unreadable (%s); logged out\n", path.c_str(),
                error.c_str());
        return false;
    }
    return true;
}

// Only the owner may read a session's token.
void WriteSession(const char* name, const std::string& json)
{
    const std::string path = SessionPath(name);
    if (path.empty())
        return;
    AtomicFileWriter writer;
    std::string error;
    bool written = writer.Open(path, &error);
    if (written)
    {
        // The mode is set on the open file before the token is written, so the token is not first
        // put into a file with wider permissions.
        fchmod(fileno(writer.File()), 0600);
        // Commit runs only after every byte was accepted, so a short write does not replace the
        // kept session with a truncated one.
        written = fwrite(json.data(), 1, json.size(), writer.File()) == json.size() && writer.Commit(&error);
    }
    if (!written)
        fprintf(stderr, "The session could not be kept in '%s': %s\n", path.c_str(), error.c_str());
}

std::string MemberText(const CloudValue& object, const char* name)
{
    // A missing member and one that is not a string both give empty text, which the two Init
    // methods take as no session.
    const auto found = object.members.find(name);
    return found != object.members.end() && found->second.kind == CloudValue::kString ? found->second.text
                                                                                      : std::string();
}

const char kFacebookSessionFile[] = "FacebookSession.json";
const char kTwitterSessionFile[] = "TwitterSession.json";
} // namespace

FacebookEmulation& FacebookEmulation::Shared()
{
    // The instance lives until the process ends, so the address of its generation counter stays
    // valid for the closures Later has queued.
    static FacebookEmulation s_Shared;
    return s_Shared;
}

void FacebookEmulation::Reset()
{
    // Raised rather than set to zero, because a counter put back to an earlier value could match
    // answers still queued. The sink and the last post are left alone.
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
    CloudValue session;
    // The file is read only while logged out. Calling Init again on an open session keeps its
    // state and just answers with the token once more.
    if (!m_LoggedIn && ReadSession(kFacebookSessionFile, &session))
    {
        m_Token = MemberText(session, "token");
        // The token alone decides whether a session is open. The count is taken over even without
        // one, so numbering goes on: a file with "sessions":3 makes the next new token "T4".
        m_LoggedIn = !m_Token.empty();
        const auto count = session.members.find("sessions");
        if (count != session.members.end() && count->second.kind == CloudValue::kInteger)
            m_Sessions = int(count->second.integer);
        const auto names = session.members.find("permissions");
        if (m_LoggedIn && names != session.members.end())
            for (const CloudValue& name : names->second.elements)
                if (name.kind == CloudValue::kString)
                    m_Permissions.insert(name.text);
    }
    if (m_LoggedIn)
        Answer("sessionOpened", m_Token);
}

void FacebookEmulation::SaveSession() const
{
    // Init reads these same member names back, so both must change together. A first login without
    // extra permissions gives {"token":"T1","permissions":["basic_info"],"sessions":1}.
    WriteSession(kFacebookSessionFile, "{\"token\":" + JsonQuoted(m_Token) +
                                           ",\"permissions\":" + GetPermissionsJson() +
                                           ",\"sessions\":" + std::to_string(m_Sessions) + "}\n");
}

namespace
{
void AddNames(std::set<std::string>& names, const char* joined)
{
    // Null adds nothing, empty parts are skipped and spaces are kept: "email,,likes" adds "email"
    // and "likes", while "a, b" adds "a" and " b".
    const std::string text = Text(joined);
    size_t start = 0;
    // The start may equal the size after a trailing comma: for "email," it reaches 6, substr gives
    // an empty name and the loop ends.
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
    // Names are added before the login check, so a login on an open session widens its permissions
    // but keeps its token.
    AddNames(m_Permissions, permissions);
    if (!m_LoggedIn)
    {
        m_LoggedIn = true;
        // The count is raised first, so the first token is "T1".
        m_Token = "T" + std::to_string(++m_Sessions);
        m_Permissions.insert("basic_info");
    }
    SaveSession();
    Answer("sessionOpened", m_Token);
}

void FacebookEmulation::Reauthorize(const char* permissions)
{
    if (!m_LoggedIn)
        return Answer("reauthorizationFailed", ErrorJson(2, kSessionNotOpen));
    // Adds to the granted names and withdraws none; the set ignores names it already has.
    AddNames(m_Permissions, permissions);
    SaveSession();
    Answer("reauthorizationSucceeded", "");
}

void FacebookEmulation::Logout()
{
    // The session count stays, so logging in after "T1" was closed gives "T2". No answer is sent,
    // and answers already queued are still delivered because the generation does not change.
    m_LoggedIn = false;
    m_Token.clear();
    m_Permissions.clear();
    RemoveSession(kFacebookSessionFile);
}

std::string FacebookEmulation::GetPermissionsJson() const
{
    std::string json = "[";
    // A size above 1 means a name already follows the opening bracket, so a comma is due. The set
    // supplies the names sorted and without duplicates.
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
    // Checked before anything else because the text is pasted unquoted into the answer below and
    // must be valid JSON by itself.
    if (!IsJsonObjectText(parameters))
        return false;
    if (!m_LoggedIn)
    {
        Answer("graphRequestFailed", ErrorJson(2, kSessionNotOpen));
        // True means that an answer follows, even when that answer is a failure.
        return true;
    }
    Answer("graphRequestCompleted", "{\"path\":" + JsonQuoted(Text(path)) + ",\"method\":" +
                                        JsonQuoted(Text(method)) + ",\"parameters\":" + parameters + "}");
    return true;
}

void FacebookEmulation::ShowShareDialog()
{
    if (!m_LoggedIn)
        return Answer("shareDialogFailed", ErrorJson(2, kSessionNotOpen));
    Answer("shareDialogSucceeded", "{\"postId\":\"emulated\"}");
}

void FacebookEmulation::ShowComposer(const char* message, const char* imagePath, const char* link)
{
    // No login is needed for the composer, and each call replaces the previous post.
    m_LastPost = ReadShareSheetPost(message, imagePath, link);
    Answer("facebookComposerCompleted", "1");
}

TwitterEmulation& TwitterEmulation::Shared()
{
    static TwitterEmulation s_Shared;
    return s_Shared;
}

void TwitterEmulation::Reset()
{
    // Drops queued answers as in the Facebook class; the sink, the last post and the session file
    // stay.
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
    // The credentials are replaced on each call, even when a session is already open.
    m_ConsumerKey = Text(consumerKey);
    m_ConsumerSecret = Text(consumerSecret);
    CloudValue session;
    if (!m_LoggedIn && ReadSession(kTwitterSessionFile, &session))
    {
        m_Username = MemberText(session, "user");
        m_LoggedIn = !m_Username.empty();
    }
}

void TwitterEmulation::ShowLoginDialog()
{
    // An open session is not checked for: a repeated login writes the file and answers again.
    m_LoggedIn = true;
    m_Username = kEmulatedUser;
    WriteSession(kTwitterSessionFile, "{\"user\":" + JsonQuoted(m_Username) + "}\n");
    Answer("loginSucceeded", m_Username);
}

void TwitterEmulation::Logout()
{
    m_LoggedIn = false;
    m_Username.clear();
    RemoveSession(kTwitterSessionFile);
}

void TwitterEmulation::PostStatus(const char* status, const std::string& imageField)
{
    if (!m_LoggedIn)
        return Answer("requestFailed", kNotLoggedIn);
    // The image field is inserted as it is, so it must be empty or start with a comma, such as
    // ,"image_bytes":512.
    Answer("requestSucceeded", "{\"text\":" + JsonQuoted(Text(status)) + imageField +
                                   ",\"user\":{\"screen_name\":" + JsonQuoted(m_Username) + "}}");
}

bool TwitterEmulation::PostStatusWithImageFile(const char* status, const char* imagePath)
{
    // Only looked at: the emulation uploads nothing.
    struct stat info;
    // The file is checked before the login: a missing file returns false without an answer, while
    // an existing one without a login returns true and answers "requestFailed". A folder is
    // refused.
    if (imagePath == nullptr || stat(imagePath, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    PostStatus(status, ",\"image_file\":" + JsonQuoted(imagePath));
    return true;
}

void TwitterEmulation::PostStatusWithImageBytes(const char* status, const uint8_t* bytes, int32_t length)
{
    // The bytes are not read, only counted; a null pointer or a negative length counts as 0.
    PostStatus(status, ",\"image_bytes\":" + std::to_string(bytes != nullptr && length > 0 ? length : 0));
}

void TwitterEmulation::PerformRequest(const char* method, const char* path, const char* parameters)
{
    if (!m_LoggedIn)
        return Answer("requestFailed", kNotLoggedIn);
    // Parameters that are not an object become a JSON null here, whereas GraphRequest refuses the
    // call.
    Answer("requestSucceeded",
           "{\"method\":" + JsonQuoted(Text(method)) + ",\"path\":" + JsonQuoted(Text(path)) +
               ",\"parameters\":" + (IsJsonObjectText(parameters) ? std::string(parameters) : "null") + "}");
}

void TwitterEmulation::ShowComposer(const char* message, const char* imagePath, const char* link)
{
    m_LastPost = ReadShareSheetPost(message, imagePath, link);
    Answer("tweetSheetCompleted", "1");
}

ShareSheetPost ReadShareSheetPost(const char* text, const char* imagePath, const char* link)
{
    ShareSheetPost post;
    post.text = Text(text);
    post.imagePath = Text(imagePath);
    post.link = Text(link);
    // Each early return from here on keeps the text, path and link and leaves the size at 0 x 0.
    if (post.imagePath.empty())
        return post;
    // The signature, then the IHDR chunk: its length, its name, the big-endian width and height.
    unsigned char header[24];
    FILE* file = fopen(post.imagePath.c_str(), "rb");
    if (file == nullptr)
        return post;
    const size_t got = fread(header, 1, sizeof(header), file);
    fclose(file);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is compared first, so a file shorter than 24 bytes is turned away before unset
    // header bytes are looked at. The chunk name sits at 12, after the 8-byte signature and the
    // 4-byte length.
    if (got != sizeof(header) || memcmp(header, kSignature, 8) != 0 || memcmp(header + 12, "IHDR", 4) != 0)
        return post;
    const auto big = [&](int at)
    {
        // The bytes are widened to unsigned before shifting, so a high top byte does not overflow
        // a signed int. 00 00 02 80 gives 640.
        return int(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 |
                   uint32_t(header[at + 2]) << 8 | header[at + 3]);
    };
    post.imageWidth = big(16);
    post.imageHeight = big(20);
    return post;
}
