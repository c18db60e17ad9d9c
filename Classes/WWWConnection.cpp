/*
 * Runs the engine's web requests over the host's URL connections. Creating a request picks a
 * delegate class by name, lets a provider turn method, URL and headers into the request to send,
 * and starts the connection. The connection's events come back to the delegate, which gathers
 * headers and body in its own memory and passes each event on to the owning request through an
 * untyped pointer. The request turns these reports into its done flag, error text and progress,
 * and hands incoming data on to stream processing. Events need the connections to be pumped, by
 * the main run loop once the installer has run or by a blocking wait.
 */
#include "Classes/WWWConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

#include <unistd.h>

#include "Host/app/RunLoop.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/network/WWWCached.h"
#include "Runtime/network/WebStream.h"
#include "Classes/ShellStartup.h"

// Looked up again for every new delegate, so a change takes effect with the next request.
const char* g_WWWConnectionDelegateClassName = "VeltoWWWConnectionDelegate";
// Looked up until the first Start has found a provider; the function is then kept and a later
// change of name has no effect.
const char* g_WWWRequestProviderClassName = "VeltoWWWRequestDefaultProvider";

namespace
{
const char kSourceFile[] = "Classes/Velto/WWWConnection";

// The table is a local static, built on first use, so it does not depend on the order in which
// other static objects are initialised.
std::map<std::string, WWWConnectionDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, WWWConnectionDelegateFactory> s_Classes = {
        {"VeltoWWWConnectionDelegate", []() { return new VeltoWWWConnectionDelegate(); }},
        {"VeltoWWWConnectionSelfSignedCertDelegate",
         []() -> VeltoWWWConnectionDelegate* { return new VeltoWWWConnectionSelfSignedCertDelegate(); }},
    };
    return s_Classes;
}

// Body and certificate file are not set here: Start adds the body afterwards and PrepareRequest
// may add the certificates.
UrlRequest DefaultProvider(const std::string& method, const std::string& url, const UrlHeaderList& headers)
{
    UrlRequest request;
    request.method = method;
    request.url = url;
    request.headers = headers;
    return request;
}

std::map<std::string, WWWRequestProvider>& ProviderClasses()
{
    static std::map<std::string, WWWRequestProvider> s_Classes = {
        {"VeltoWWWRequestDefaultProvider", &DefaultProvider},
    };
    return s_Classes;
}

WWWRequestProvider s_Provider = nullptr;
std::string s_TrustedCertificates;

// A failed check of the class settings: reported, and the built-in class used instead.
void AssertionFailure(const char* message, int line)
{
    ShellSystemLog("*** Assertion failure in %s:%d: %s\n", kSourceFile, line, message);
}

// The pointer must have been stored as an iPhoneWWW*, as the request's constructor does with this;
// a pointer to another type would make the cast back from void* invalid.
iPhoneWWW* Owner(void* udata)
{
    return static_cast<iPhoneWWW*>(udata);
}
} // namespace

void SetSelfSignedTrustedCertificates(const std::string& pemFile)
{
    s_TrustedCertificates = pemFile;
}

VeltoWWWConnectionDelegate::VeltoWWWConnectionDelegate() = default;

VeltoWWWConnectionDelegate::~VeltoWWWConnectionDelegate()
{
    Cleanup();
}

// A class name that is null or not in the table is reported and replaced by the built-in class, so
// the factory call below has a valid entry. A null URL is taken as an empty one.
VeltoWWWConnectionDelegate* VeltoWWWConnectionDelegate::NewDelegateWithURL(const char* url, void* udata)
{
    auto found = DelegateClasses().find(
        g_WWWConnectionDelegateClassName != nullptr ? g_WWWConnectionDelegateClassName : "");
    if (found == DelegateClasses().end())
    {
        AssertionFailure("You MUST subclass VeltoWWWConnectionDelegate", 85);
        found = DelegateClasses().find("VeltoWWWConnectionDelegate");
    }
    VeltoWWWConnectionDelegate* delegate = found->second();
    delegate->InitWithURL(url != nullptr ? url : "", udata);
    return delegate;
}

// Moves the credentials out of the URL and keeps them for a later authentication challenge. With
// user me, password pw, host h, port 8080, path /a and query b=1, the URL requested is the scheme
// followed by h:8080/a?b=1. A URL that does not split, or has no user part, is kept as given.
void VeltoWWWConnectionDelegate::InitWithURL(const std::string& requestUrl, void* owner)
{
    m_RetryCount = 0;
    url = requestUrl;
    UrlParts parts;
    if (SplitUrl(requestUrl, parts) && parts.hasUser)
    {
        user = parts.user;
        password = parts.password;
        // Everything but the user part; the query stays, or a different resource would be asked for.
        url = parts.scheme + "://" + parts.host + (parts.hasPort ? ":" + parts.port : std::string()) +
              parts.path + (parts.hasQuery ? "?" + parts.query : std::string()) +
              (parts.hasFragment ? "#" + parts.fragment : std::string());
    }
    udata = owner;
}

// Returns whether a connection was obtained. A null or empty body leaves the provider's request
// body as it was.
bool VeltoWWWConnectionDelegate::Start(const std::string& method, const UrlHeaderList& headers,
                                       const uint8_t* body, size_t length)
{
    if (s_Provider == nullptr)
    {
        auto found = ProviderClasses().find(
            g_WWWRequestProviderClassName != nullptr ? g_WWWRequestProviderClassName : "");
        if (found == ProviderClasses().end())
        {
            AssertionFailure("You MUST implement VeltoWWWRequestProvider protocol", 101);
            found = ProviderClasses().find("VeltoWWWRequestDefaultProvider");
        }
        s_Provider = found->second;
    }
    UrlRequest request = s_Provider(method, url, headers);
    if (body != nullptr && length > 0)
        request.body.assign(body, body + length);
    // The hook comes after provider and body, so a subclass sees the complete request and its
    // changes win; after the next line it would be too late.
    PrepareRequest(request);
    m_Connection = UrlConnection::Start(request, this);
    return m_Connection != nullptr;
}

// Every released field is reset, so a repeated call finds nothing left to release. This matters
// because Cancel, WWWConnectionDestroy and the destructor can each call it for the same delegate.
// The URL is cleared too, so the request's GetUrl gives an empty string afterwards; the
// credentials and the status stay.
void VeltoWWWConnectionDelegate::Cleanup()
{
    if (m_Connection != nullptr)
        m_Connection->CancelAndRelease();
    m_Connection = nullptr;
    url.clear();
    m_ResponseHeader.clear();
    m_HasResponseHeader = false;
    free(m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    m_DataCapacity = 0;
    m_HasData = false;
}

namespace
{
size_t s_DownloadLimit = kMostDownloadBytes;
}

void SetDownloadLimit(size_t bytes)
{
    // The limit stays between 1 and kMostDownloadBytes, which is the largest 32-bit int; the body
    // sizes reported as int rely on this.
    s_DownloadLimit = bytes == 0 || bytes > kMostDownloadBytes ? kMostDownloadBytes : bytes;
}

size_t GetDownloadLimit()
{
    return s_DownloadLimit;
}

// Ends the transfer from this side. The connection is released and forgotten before the owner
// hears of it, so callers must return without touching it again. Bytes already received stay until
// Cleanup.
void VeltoWWWConnectionDelegate::Fail(UrlConnection& connection, const std::string& description)
{
    if (m_Connection != nullptr)
        connection.CancelAndRelease();
    m_Connection = nullptr;
    Owner(udata)->ReportFailure(description.c_str());
}

// On failure the old block, its contents and its capacity are unchanged, so the body so far
// remains readable. A capacity of 0 asks for one byte, because realloc with size 0 may free the
// block.
bool VeltoWWWConnectionDelegate::ResizeData(size_t capacity)
{
    // realloc: a large block grows by remapping its pages, not by a copy next to the old one.
    uint8_t* data = static_cast<uint8_t*>(realloc(m_Data, capacity != 0 ? capacity : 1));
    if (data == nullptr)
        return false;
    m_Data = data;
    m_DataCapacity = capacity;
    return true;
}

void VeltoWWWConnectionDelegate::DidReceiveResponse(UrlConnection& connection, const UrlResponse& response)
{
    // A response that is not HTTP has no status of its own and counts as a success.
    m_Status = 200;
    if (response.isHttp)
    {
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        for (const auto& header : response.headers)
            m_ResponseHeader += header.first + ": " + header.second + "\n";
        m_HasResponseHeader = true;
        m_Status = response.status;
        m_EstimatedLength = 0;
        m_Encoded = false;
        // Header names and the value are compared without regard to case. The flag changes only
        // the wording of the message for a body that passes the limit.
        for (const auto& header : response.headers)
            m_Encoded |= strcasecmp(header.first.c_str(), "Content-Encoding") == 0 &&
                         strcasecmp(header.second.c_str(), "identity") != 0;
        if (m_Status < 200 || m_Status > 299)
        {
            // A status outside 200 to 299 ends the request here, yet control still reaches
            // ReportResponse below, so the headers of an error answer are delivered, with an
            // expected length of 0.
            Owner(udata)->ReportStatusError(m_Status, LocalizedStringForStatusCode(m_Status));
            connection.CancelAndRelease();
            m_Connection = nullptr;
        }
        else if (response.expectedLength > 0 && uint64_t(response.expectedLength) > GetDownloadLimit())
        {
            Fail(connection,
                 FormatString("The body of %lld bytes is larger than %zu bytes, the most a download may "
                              "hold",
                              static_cast<long long>(response.expectedLength), GetDownloadLimit()));
            return;
        }
        else if (response.expectedLength > 0)
            m_EstimatedLength = size_t(response.expectedLength);
    }
    Owner(udata)->ReportResponse(m_Status, int(m_EstimatedLength),
                                 m_HasResponseHeader ? m_ResponseHeader.c_str() : nullptr);
}

void VeltoWWWConnectionDelegate::DidReceiveData(UrlConnection& connection, const uint8_t* bytes,
                                                size_t length)
{
    // Compares against the room left instead of adding, so the sum cannot overflow. The min keeps
    // the subtraction from wrapping when the limit was lowered during the transfer: with 150 bytes
    // held and a limit of 100, the room is 0 and the next non-empty chunk fails.
    if (length > GetDownloadLimit() - std::min(m_DataSize, GetDownloadLimit()))
    {
        Fail(connection, FormatString("The %sbody is larger than %zu bytes, the most a download may hold",
                                      m_Encoded ? "decoded " : "", GetDownloadLimit()));
        return;
    }
    bool held = true;
    if (!m_HasData)
    {
        // Without an announced length, a first chunk of 3000 bytes gets a block of 3000, since
        // that exceeds 1024. A further 500 bytes then find no room, and the block grows to the
        // larger of 3500 and 4500, so 4500. Growth by half stops at the limit, but the chunk at
        // hand fits in either case.
        held = ResizeData(std::max<size_t>(m_EstimatedLength != 0 ? m_EstimatedLength : 1024, length));
        m_HasData = held;
    }
    else if (length > m_DataCapacity - m_DataSize)
        held = ResizeData(
            std::max(m_DataSize + length, std::min(m_DataCapacity + m_DataCapacity / 2, GetDownloadLimit())));
    if (!held)
    {
        Fail(connection,
             FormatString("Out of memory: the body of %zu bytes received so far cannot grow by %zu",
                          m_DataSize, length));
        return;
    }
    memcpy(m_Data + m_DataSize, bytes, length);
    m_DataSize += length;
    Owner(udata)->ReportDataReceived(int(m_DataSize), int(m_EstimatedLength));
    // Checked after the report, since the report may itself lead to an abort. Cancel has by then
    // released the connection through Cleanup, and the null check prevents a second release.
    if (shouldAbort && m_Connection != nullptr)
    {
        connection.CancelAndRelease();
        m_Connection = nullptr;
    }
}

// Trimming comes before the final report because realloc may move the block, which would
// invalidate a pointer taken during that report. If trimming fails, the larger block simply stays
// in use.
void VeltoWWWConnectionDelegate::DidFinishLoading(UrlConnection&)
{
    // A body shorter than announced, or grown past its last step, keeps only its bytes.
    if (m_HasData && m_DataCapacity > m_DataSize && m_DataSize > 0)
        ResizeData(m_DataSize);
    Owner(udata)->ReportFinished();
}

void VeltoWWWConnectionDelegate::DidFail(UrlConnection&, const std::string& description)
{
    Owner(udata)->ReportFailure(description.c_str());
}

void VeltoWWWConnectionDelegate::DidSendBodyData(UrlConnection&, uint64_t written, uint64_t expected)
{
    Owner(udata)->ReportUploadProgress(uint32_t(written), uint32_t(expected));
}

// A subclass's answer returns before the counter is touched, so it does not use up the single try.
// A user without a password is not sent: the challenge is cancelled.
UrlChallengeAnswer
VeltoWWWConnectionDelegate::DidReceiveAuthenticationChallenge(UrlConnection&, int, std::string& challengeUser,
                                                              std::string& challengePassword)
{
    UrlChallengeAnswer answer = kUrlChallengeCancel;
    if (HandleAuthenticationChallenge(answer))
        return answer;
    // One credential answer per connection: a wrong password is tried once.
    const int previous = m_RetryCount++;
    if (previous == 0 && !user.empty() && !password.empty())
    {
        challengeUser = user;
        challengePassword = password;
        return kUrlChallengeUseCredential;
    }
    return kUrlChallengeCancel;
}

// Runs within Start, so a connection uses the file set at that moment; later changes reach later
// connections.
void VeltoWWWConnectionSelfSignedCertDelegate::PrepareRequest(UrlRequest& request)
{
    request.trustedCertificatesFile = s_TrustedCertificates;
}

VeltoWWWConnectionDelegate* WWWConnectionStartGet(void* udata, const UrlHeaderList& headers, const char* url)
{
    VeltoWWWConnectionDelegate* delegate = VeltoWWWConnectionDelegate::NewDelegateWithURL(url, udata);
    delegate->Start("GET", headers, nullptr, 0);
    return delegate;
}

VeltoWWWConnectionDelegate* WWWConnectionStartPost(void* udata, const UrlHeaderList& headers, const char* url,
                                                   const void* data, int length)
{
    VeltoWWWConnectionDelegate* delegate = VeltoWWWConnectionDelegate::NewDelegateWithURL(url, udata);
    UrlHeaderList postHeaders = headers;
    // The body's own length, after every other header: a given one is replaced.
    char lengthText[16];
    // Sixteen bytes suffice: a 32-bit int needs at most 11 characters and the terminator. The
    // length must not be negative, as it is converted to size_t below.
    snprintf(lengthText, sizeof(lengthText), "%d", length);
    postHeaders.emplace_back("Content-Length", lengthText);
    delegate->Start("POST", postHeaders, static_cast<const uint8_t*>(data), size_t(length));
    return delegate;
}

void WWWConnectionDestroy(VeltoWWWConnectionDelegate* connection)
{
    connection->Cleanup();
    delete connection;
}

const void* WWWConnectionDataBytes(VeltoWWWConnectionDelegate* connection)
{
    return connection->GetDataBytes();
}

size_t WWWConnectionDataLength(VeltoWWWConnectionDelegate* connection)
{
    return connection->GetDataLength();
}

std::string WWWConnectionUrl(VeltoWWWConnectionDelegate* connection)
{
    return connection->url;
}

// Just raises a flag; the delegate acts on it after storing and reporting the next chunk.
void WWWConnectionRequestAbort(VeltoWWWConnectionDelegate* connection)
{
    connection->shouldAbort = true;
}

// The start time is taken before the connection starts, as the remaining-time estimate counts from
// it. Post data that is null or shorter than one byte makes the request a GET.
iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cached, int cacheVersion, uint32_t crc)
    : WWW(cached, cacheVersion, crc)
{
    m_StartTime = GetTimeSinceStartup();
    UrlHeaderList list(headers.begin(), headers.end());
    if (postData != nullptr && postLength >= 1)
        m_Delegate = WWWConnectionStartPost(this, list, url, postData, postLength);
    else
        m_Delegate = WWWConnectionStartGet(this, list, url);
}

iPhoneWWW::~iPhoneWWW()
{
    // The connection goes first, so that no report reaches a destroyed request.
    WWWConnectionDestroy(m_Delegate);
    m_Delegate = nullptr;
}

// Null until the first chunk arrives. The pointer holds until the next chunk, the final trim or
// Cleanup, each of which may move or free the block.
const uint8_t* iPhoneWWW::GetData()
{
    return static_cast<const uint8_t*>(WWWConnectionDataBytes(m_Delegate));
}

size_t iPhoneWWW::GetSize()
{
    return WWWConnectionDataLength(m_Delegate);
}

// A request that has already ended keeps its data and error text. Otherwise the received bytes are
// dropped, and the state is set before the last report so that its handlers see an ended request.
void iPhoneWWW::Cancel()
{
    if (m_Done)
        return;
    WWWConnectionRequestAbort(m_Delegate);
    // A script waiting for the request must see it end.
    m_Delegate->Cleanup();
    m_ErrorText = "aborted";
    m_Done = true;
    // The web stream's worker ends only once it has seen the end of the transfer.
    OnDataReceived(true);
}

// With 250 of 1000 bytes the result is 0.25. A body decoded from a content encoding can outgrow
// its announced length, hence the cap at 1. An unknown length gives 0 until the request is done.
float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0F;
    if (m_ExpectedLength == 0)
        return 0.0F;
    const float progress = float(GetSize()) / float(m_ExpectedLength);
    return progress < 1.0F ? progress : 1.0F;
}

std::string iPhoneWWW::GetUrl()
{
    return WWWConnectionUrl(m_Delegate);
}

// Pumps the connections itself, because the main run loop does not turn while this call blocks it.
// The second check skips the one-millisecond sleep when the pump has just ended the request. The
// result is 0 for failures too; GetError tells them apart.
int iPhoneWWW::BlockUntilDone()
{
    while (!m_Done)
    {
        PumpUrlConnections();
        if (!m_Done)
            usleep(1000);
    }
    if (m_WebStream != nullptr)
        m_WebStream->Complete();
    return 0;
}

// The error text starts with the number: status 404 gives "404: " followed by the reason.
void iPhoneWWW::ReportStatusError(int status, const char* reason)
{
    m_Done = true;
    char prefix[16];
    snprintf(prefix, sizeof(prefix), "%d: ", status);
    m_ErrorText = std::string(prefix) + (reason != nullptr ? reason : "");
}

void iPhoneWWW::ReportFailure(const char* description)
{
    m_Done = true;
    m_ErrorText = description != nullptr ? description : "";
    OnDataReceived(true);
}

// The status is ignored here, since a bad one has already arrived through ReportStatusError.
// Setting the response flag makes the upload progress read as 1 from now on.
void iPhoneWWW::ReportResponse(int, int expectedLength, const char* header)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    if (header != nullptr)
        m_ResponseHeader = header;
}

void iPhoneWWW::ReportDataReceived(int received, int expected)
{
    m_EstimatedSecondsRemaining = EstimateTimeRemaining(size_t(received), size_t(expected), m_StartTime);
    OnDataReceived(false);
}

// The done flag is set first, so that handlers of the final report already find the data
// available.
void iPhoneWWW::ReportFinished()
{
    m_Done = true;
    OnDataReceived(true);
}

// An expected size of 0 gives 0 instead of a division by zero; 300 of 1200 bytes give 0.25.
void iPhoneWWW::ReportUploadProgress(uint32_t written, uint32_t expected)
{
    const float fraction = expected != 0 ? float(written) / float(expected) : 0.0F;
    m_UploadProgress = double(fraction);
}

// The caller owns the returned request, whose connection has been started by the constructor.
WWW* CreateShellWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                    bool cached, int cacheVersion, uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
}

void InstallShellWebRequests()
{
    SetWWWFactory(&CreateShellWWW);
    InstallWebStreams();
    InstallWWWCoroutineWait();
    InstallWebStreamBundleDecoder();
    // A socket ready or data left over between turns wakes the loop, which then pumps.
    SetUrlConnectionWakeHandler([] { RunLoop::Main().Wake(); });
    // Repeated installation sets the hooks again but adds the run loop source once; otherwise each
    // call would add another pump per turn.
    static bool s_PumpInstalled = false;
    if (!s_PumpInstalled)
    {
        RunLoop::Main().AddSource([] { PumpUrlConnections(); });
        s_PumpInstalled = true;
    }
}
