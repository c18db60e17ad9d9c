#include "Host/net/UrlConnection.h"

#include "Host/net/CurlLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <system_error>
#include <thread>
#include <zlib.h>

struct UrlConnection::Impl
{
    UrlConnection* owner = nullptr;
    UrlConnectionDelegate* delegate = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    UrlRequest request;
    char errorText[CURL_ERROR_SIZE] = {};

    // The response being read; delivered at the end of its header block.
    UrlResponse response;
    bool responseDelivered = false;
    std::string challengeScheme;
    bool inChallenge = false;
    // 401s of this attempt that curl answers by itself (its probe for non-basic schemes).
    int probeChallengesLeft = 0;
    int challengeCount = 0;
    uint64_t lastUploadReported = 0;

    bool running = false;
    bool cancelled = false;
    bool releaseRequested = false;
    // Held back by the pump's read budget: the last piece waits inside the library.
    bool paused = false;
    // The pump that last handed this transfer's data over.
    uint64_t pumpServed = 0;

    // A gzip or deflate body, decoded here a read piece at a time: the library would decode a whole
    // read into its pause buffer while the transfer is held back, and fail past that buffer's size.
    struct Layer
    {
        z_stream stream{};
        // "deflate" may come without its zlib wrapping: then raw deflate is tried at the start.
        bool rawDeflateLeft = false;
        bool gzip = false;
        // The input so far ended a stream, its trailer checked; and whether any input came.
        bool ended = false;
        bool fed = false;
    };
    std::vector<Layer> layers;
    bool decoding = false;
    bool decodeFailed = false;
    // A coding that is neither decoded here nor in the request's Accept-Encoding: the body is refused.
    std::string refusedCoding;
    // Codings the request accepts (its Accept-Encoding), lower case; "*" for any.
    std::vector<std::string> acceptedCodings;
};

namespace
{
const int kCurlTooLarge = 100;
const long kReadBufferBytes = 512L << 10;
CURLM* s_Multi = nullptr;
std::vector<UrlConnection::Impl*> s_Connections;
bool s_Pumping = false;
size_t s_ReadBudget = kUrlReadBytesPerPump;
// What the current pump may still hand to delegates.
size_t s_BudgetLeft = 0;
uint64_t s_PumpNumber = 0;
const size_t kDecodeChunkBytes = 64u << 10;
// As many codings of one body as the library took.
const size_t kMostCodings = 5;
std::atomic<UrlConnectionWakeHandler> s_WakeHandler{nullptr};

void CallWakeHandler()
{
    if (UrlConnectionWakeHandler handler = s_WakeHandler.load())
        handler();
}

// Polls the transfers' sockets while the main thread is away, and wakes its run loop when one is
// ready or a timer of the library is due, so that data is taken between frames as it arrives. The
// multi handle is the watcher's only while it is armed; every use on the main thread takes it back
// first (TakeMulti) and hands it over again when done (GiveMulti).
struct Watcher
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool polling = false;
    bool quit = false;
    bool started = false;
    bool failed = false;
    std::thread thread;
    // Times the handle was handed over, and the run loop woken by the watcher.
    uint64_t handovers = 0;
    uint64_t wakes = 0;
};

Watcher& GetWatcher()
{
    // Never destroyed: the thread is joined by an exit handler, before the library's own clean-up.
    static Watcher* s_Watcher = new Watcher();
    return *s_Watcher;
}

// Only once a connection has been set up, which opened the library.
const CurlLibrary& Curl()
{
    return *GetCurlLibrary();
}

CURLM* Multi()
{
    if (s_Multi == nullptr)
    {
        s_Multi = Curl().multi_init();
        // Requests past these wait in the library and start as earlier ones end, on their kept-alive
        // connections, instead of each opening one: a server that serves a few connections at a
        // time is not held by idle ones while the rest wait in its backlog, and the descriptors stay
        // bounded however many requests a script opens.
        Curl().multi_setopt(s_Multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(kUrlConnectionsPerHost));
        Curl().multi_setopt(s_Multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(kUrlConnectionsInAll));
        Curl().multi_setopt(s_Multi, CURLMOPT_MAXCONNECTS, long(kUrlConnectionsInAll));
    }
    return s_Multi;
}

void WatchLoop()
{
    Watcher& watcher = GetWatcher();
    std::unique_lock<std::mutex> lock(watcher.mutex);
    for (;;)
    {
        watcher.changed.wait(lock, [&watcher] { return watcher.armed || watcher.quit; });
        if (watcher.quit)
            return;
        watcher.polling = true;
        lock.unlock();
        // The library shortens the wait to its own next timer.
        Curl().multi_poll(s_Multi, nullptr, 0, 1000, nullptr);
        lock.lock();
        watcher.polling = false;
        // Still armed: the sockets or a timer woke it, not the main thread taking the handle back.
        const bool wake = watcher.armed && !watcher.quit;
        watcher.armed = false;
        watcher.changed.notify_all();
        if (wake)
        {
            ++watcher.wakes;
            lock.unlock();
            CallWakeHandler();
            lock.lock();
        }
    }
}

void StopWatcher()
{
    Watcher& watcher = GetWatcher();
    {
        std::lock_guard<std::mutex> lock(watcher.mutex);
        watcher.quit = true;
        if (watcher.polling)
            Curl().multi_wakeup(s_Multi);
    }
    watcher.changed.notify_all();
    if (watcher.thread.joinable())
        watcher.thread.join();
}

// The main thread's use of the multi handle begins: the watcher leaves its poll first.
void TakeMulti()
{
    Watcher& watcher = GetWatcher();
    std::unique_lock<std::mutex> lock(watcher.mutex);
    watcher.armed = false;
    if (watcher.polling)
    {
        Curl().multi_wakeup(s_Multi);
        watcher.changed.wait(lock, [&watcher] { return !watcher.polling; });
    }
}

bool AnyTransferRuns()
{
    for (const UrlConnection::Impl* impl : s_Connections)
        if (impl->running)
            return true;
    return false;
}

// Hands the multi handle to the watcher while transfers run; not while a pump is still using it,
// nor while connections are kept with nothing to move (the watcher would wake for nothing).
void GiveMulti()
{
    if (s_Pumping || s_Multi == nullptr || !AnyTransferRuns())
        return;
    Watcher& watcher = GetWatcher();
    std::lock_guard<std::mutex> lock(watcher.mutex);
    if (!watcher.started && !watcher.failed)
    {
        try
        {
            watcher.thread = std::thread(&WatchLoop);
            watcher.started = true;
            // After the library's initialisation registered its own, so this one runs first.
            atexit(&StopWatcher);
        }
        catch (const std::system_error& error)
        {
            // Transfers still move on every pump; data waiting between turns waits for the next.
            watcher.failed = true;
            fprintf(stderr, "URL connections: no socket watcher thread (%s); transfers move once a turn\n",
                    error.what());
        }
    }
    if (!watcher.started)
        return;
    ++watcher.handovers;
    watcher.armed = true;
    watcher.changed.notify_all();
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

const std::string* FindHeader(const UrlHeaderList& headers, const char* name)
{
    for (const auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name) == 0)
            return &header.second;
    }
    return nullptr;
}

void DeliverResponse(UrlConnection::Impl& impl)
{
    impl.responseDelivered = true;
    impl.delegate->DidReceiveResponse(*impl.owner, impl.response);
}

void StopDecoding(UrlConnection::Impl& impl)
{
    for (UrlConnection::Impl::Layer& layer : impl.layers)
        inflateEnd(&layer.stream);
    impl.layers.clear();
    impl.decoding = false;
}

// The comma-separated tokens of a header value, trimmed, without parameters (";q=0.5"), lower case.
std::vector<std::string> CodingTokens(const std::string& value)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at <= value.size())
    {
        size_t end = value.find(',', at);
        if (end == std::string::npos)
            end = value.size();
        std::string token = value.substr(at, end - at);
        at = end + 1;
        token = token.substr(0, token.find(';'));
        token.erase(0, token.find_first_not_of(" \t"));
        token.erase(token.find_last_not_of(" \t") + 1);
        for (char& c : token)
            c = char(tolower(static_cast<unsigned char>(c)));
        if (!token.empty())
            tokens.push_back(token);
    }
    return tokens;
}

bool Accepted(const UrlConnection::Impl& impl, const std::string& coding)
{
    for (const std::string& accepted : impl.acceptedCodings)
        if (accepted == coding || accepted == "*")
            return true;
    return false;
}

// Decodes a body whose every coding is gzip, deflate or identity, at most kMostCodings of them. A
// body in another coding the request asked for is passed on as sent; one it did not ask for is
// refused (refusedCoding).
void StartDecoding(UrlConnection::Impl& impl)
{
    StopDecoding(impl);
    impl.refusedCoding.clear();
    std::vector<bool> gzipLayers;
    for (const auto& header : impl.response.headers)
    {
        if (strcasecmp(header.first.c_str(), "Content-Encoding") != 0)
            continue;
        size_t at = 0;
        while (at <= header.second.size())
        {
            size_t end = header.second.find(',', at);
            if (end == std::string::npos)
                end = header.second.size();
            std::string coding = header.second.substr(at, end - at);
            coding.erase(0, coding.find_first_not_of(" \t"));
            coding.erase(coding.find_last_not_of(" \t") + 1);
            at = end + 1;
            if (coding.empty() || strcasecmp(coding.c_str(), "identity") == 0)
                continue;
            const bool gzip =
                strcasecmp(coding.c_str(), "gzip") == 0 || strcasecmp(coding.c_str(), "x-gzip") == 0;
            if (!gzip && strcasecmp(coding.c_str(), "deflate") != 0)
            {
                std::string lower = coding;
                for (char& c : lower)
                    c = char(tolower(static_cast<unsigned char>(c)));
                if (!Accepted(impl, lower))
                    impl.refusedCoding = coding;
                return;
            }
            gzipLayers.push_back(gzip);
        }
    }
    if (gzipLayers.empty())
        return;
    impl.decoding = true;
    if (gzipLayers.size() > kMostCodings)
    {
        impl.decodeFailed = true;
        return;
    }
    // The coding applied last is undone first.
    impl.layers.resize(gzipLayers.size());
    for (size_t i = 0; i < gzipLayers.size(); ++i)
    {
        UrlConnection::Impl::Layer& layer = impl.layers[i];
        const bool gzip = gzipLayers[gzipLayers.size() - 1 - i];
        layer.rawDeflateLeft = !gzip;
        layer.gzip = gzip;
        if (inflateInit2(&layer.stream, gzip ? 15 + 16 : 15) != Z_OK)
        {
            impl.layers.resize(i);
            impl.decodeFailed = true;
            return;
        }
    }
}

// Decodes a piece through the layers from the given one, handing the result over in chunks; false
// when the body cannot be decoded.
bool DeliverDecoded(UrlConnection::Impl& impl, size_t index, const uint8_t* data, size_t length)
{
    if (index == impl.layers.size())
    {
        s_BudgetLeft -= std::min(s_BudgetLeft, length);
        impl.delegate->DidReceiveData(*impl.owner, data, length);
        return true;
    }
    UrlConnection::Impl::Layer& layer = impl.layers[index];
    std::vector<uint8_t> out(kDecodeChunkBytes);
    z_stream& stream = layer.stream;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(length);
    if (length > 0)
        layer.fed = true;
    // Until the input is used up and the output no longer fills the chunk (zlib may hold more).
    while ((stream.avail_in > 0 || stream.avail_out == 0) && !impl.cancelled)
    {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        const uInt before = stream.avail_in;
        const int result = inflate(&stream, Z_NO_FLUSH);
        layer.ended = result == Z_STREAM_END;
        if (result == Z_DATA_ERROR && layer.rawDeflateLeft && stream.total_out == 0)
        {
            // "deflate" without its zlib wrapping.
            layer.rawDeflateLeft = false;
            inflateEnd(&stream);
            stream = z_stream();
            if (inflateInit2(&stream, -15) != Z_OK)
            {
                impl.layers.erase(impl.layers.begin() + std::ptrdiff_t(index), impl.layers.end());
                return false;
            }
            stream.next_in = const_cast<Bytef*>(data);
            stream.avail_in = uInt(length);
            continue;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        const size_t produced = out.size() - stream.avail_out;
        if (produced > 0)
        {
            layer.rawDeflateLeft = false;
            if (!DeliverDecoded(impl, index + 1, out.data(), produced))
                return false;
        }
        // Another gzip member may follow the one that ended.
        if (result == Z_STREAM_END && stream.avail_in > 0)
        {
            inflateReset(&stream);
            layer.ended = false;
        }
        else if (result == Z_STREAM_END || (produced == 0 && stream.avail_in == before))
            break;
    }
    return true;
}

// The first coding whose stream the body did not end (or whose trailer did not match); null for an
// empty body or one whose every coding ended.
const char* UnendedCoding(const UrlConnection::Impl& impl)
{
    if (impl.layers.empty() || !impl.layers.front().fed)
        return nullptr;
    for (const UrlConnection::Impl::Layer& layer : impl.layers)
        if (!layer.ended)
            return layer.gzip ? "gzip" : "deflate";
    return nullptr;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    UrlConnection::Impl& impl = *static_cast<UrlConnection::Impl*>(user);
    const size_t length = size * count;
    if (impl.cancelled)
        return 0;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (StartsWithNoCase(line, "HTTP/"))
    {
        impl.response = UrlResponse();
        impl.response.isHttp = true;
        return length;
    }
    if (!line.empty())
    {
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
                ++valueStart;
            impl.response.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        return length;
    }

    // The end of one header block.
    long status = 0;
    Curl().easy_getinfo(impl.easy, CURLINFO_RESPONSE_CODE, &status);
    impl.response.status = int(status);
    if (status >= 100 && status < 200)
        return length;
    if (status >= 300 && status < 400 && FindHeader(impl.response.headers, "Location") != nullptr)
        return length;
    const std::string* challenge = FindHeader(impl.response.headers, "WWW-Authenticate");
    if (status == 401 && challenge != nullptr)
    {
        if (impl.probeChallengesLeft > 0)
        {
            --impl.probeChallengesLeft;
            return length;
        }
        impl.inChallenge = true;
        impl.challengeScheme = challenge->substr(0, challenge->find(' '));
        return length;
    }
    StartDecoding(impl);
    curl_off_t expected = -1;
    Curl().easy_getinfo(impl.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    impl.response.expectedLength = expected;
    DeliverResponse(impl);
    return impl.cancelled ? 0 : length;
}

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    UrlConnection::Impl& impl = *static_cast<UrlConnection::Impl*>(user);
    const size_t length = size * count;
    if (impl.cancelled)
        return 0;
    if (impl.inChallenge)
        return length;
    if (!impl.responseDelivered)
    {
        // No header block: a response of another scheme.
        impl.response = UrlResponse();
        DeliverResponse(impl);
        if (impl.cancelled)
            return 0;
    }
    // Past the budget a transfer that has had its piece this pump stops; one that has not gets it,
    // so that transfers earlier in the list cannot take every pump from those after them.
    if (s_Pumping && s_BudgetLeft == 0 && impl.pumpServed == s_PumpNumber)
    {
        // The library keeps this piece and hands it over again once resumed, at the next pump.
        impl.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    impl.pumpServed = s_PumpNumber;
    if (!impl.refusedCoding.empty())
        return 0;
    if (impl.decoding)
    {
        if (impl.decodeFailed || !DeliverDecoded(impl, 0, reinterpret_cast<const uint8_t*>(data), length))
        {
            impl.decodeFailed = true;
            return 0;
        }
    }
    else
    {
        s_BudgetLeft -= std::min(s_BudgetLeft, length);
        impl.delegate->DidReceiveData(*impl.owner, reinterpret_cast<const uint8_t*>(data), length);
    }
    return impl.cancelled ? 0 : length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    UrlConnection::Impl& impl = *static_cast<UrlConnection::Impl*>(user);
    if (impl.cancelled)
        return 1;
    if (uploadTotal > 0 && uint64_t(uploaded) > impl.lastUploadReported)
    {
        impl.lastUploadReported = uint64_t(uploaded);
        impl.delegate->DidSendBodyData(*impl.owner, uint64_t(uploaded), uint64_t(uploadTotal));
    }
    return impl.cancelled ? 1 : 0;
}

void ApplyHeaders(UrlConnection::Impl& impl)
{
    if (impl.headerList != nullptr)
        Curl().slist_free_all(impl.headerList);
    impl.headerList = nullptr;
    // A later entry of the same name wins.
    UrlHeaderList merged;
    for (const auto& header : impl.request.headers)
    {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const std::pair<std::string, std::string>& entry)
                                 { return strcasecmp(entry.first.c_str(), header.first.c_str()) == 0; });
        if (same != merged.end())
            same->second = header.second;
        else
            merged.push_back(header);
    }
    for (const auto& header : merged)
        impl.headerList = Curl().slist_append(impl.headerList, (header.first + ": " + header.second).c_str());
    const std::string* accept = FindHeader(merged, "Accept-Encoding");
    if (accept == nullptr)
        impl.headerList = Curl().slist_append(impl.headerList, "Accept-Encoding: gzip, deflate");
    impl.acceptedCodings = CodingTokens(accept != nullptr ? *accept : "gzip, deflate");
    // No waiting for "100 Continue" before a body.
    impl.headerList = Curl().slist_append(impl.headerList, "Expect:");
    Curl().easy_setopt(impl.easy, CURLOPT_HTTPHEADER, impl.headerList);
}

bool SetUp(UrlConnection::Impl& impl)
{
    if (GetCurlLibrary() == nullptr)
        return false;
    impl.easy = Curl().easy_init();
    if (impl.easy == nullptr)
        return false;
    CURL* easy = impl.easy;
    Curl().easy_setopt(easy, CURLOPT_URL, impl.request.url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PRIVATE, &impl);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, impl.errorText);
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L);
    // Encoded bodies reach the delegate decoded, as the device's connection hands them over; the
    // decoding is done here (StartDecoding), not by the library, which is told to pass them on.
    Curl().easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (!impl.request.trustedCertificatesFile.empty())
    {
        Curl().easy_setopt(easy, CURLOPT_CAINFO, impl.request.trustedCertificatesFile.c_str());
        Curl().easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    // A transfer that stalls for a minute fails, as an idle connection times out.
    Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    // Reads of this size take what a pump finds waiting in fewer calls.
    Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, kReadBufferBytes);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, &impl);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnData);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &impl);
    Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &impl);
    Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (impl.request.method == "POST")
    {
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(impl.request.body.size()));
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, impl.request.body.data());
    }
    else if (impl.request.method == "HEAD")
        Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (impl.request.method != "GET")
        Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, impl.request.method.c_str());
    ApplyHeaders(impl);
    return true;
}

void Launch(UrlConnection::Impl& impl)
{
    impl.response = UrlResponse();
    impl.responseDelivered = false;
    impl.inChallenge = false;
    impl.paused = false;
    TakeMulti();
    impl.running = Curl().multi_add_handle(Multi(), impl.easy) == CURLM_OK;
    GiveMulti();
}

// Leaves the multi handle taken: the caller hands it back once done with the transfer.
void Stop(UrlConnection::Impl& impl)
{
    if (impl.running)
    {
        TakeMulti();
        Curl().multi_remove_handle(Multi(), impl.easy);
    }
    impl.running = false;
    impl.paused = false;
}

// A transfer that has ended gives back its handle, its read buffer and its hold on a connection at
// once, not when its owner lets the connection go.
void ReleaseTransfer(UrlConnection::Impl& impl)
{
    Stop(impl);
    StopDecoding(impl);
    if (impl.easy != nullptr)
        Curl().easy_cleanup(impl.easy);
    impl.easy = nullptr;
    if (impl.headerList != nullptr)
        Curl().slist_free_all(impl.headerList);
    impl.headerList = nullptr;
}

void Free(UrlConnection::Impl* impl)
{
    ReleaseTransfer(*impl);
    s_Connections.erase(std::remove(s_Connections.begin(), s_Connections.end(), impl), s_Connections.end());
    UrlConnection* owner = impl->owner;
    delete impl;
    ::operator delete(static_cast<void*>(owner));
    GiveMulti();
}

void Finish(UrlConnection::Impl& impl, CURLcode result)
{
    Stop(impl);
    const char* unended = UnendedCoding(impl);
    if (impl.cancelled)
        return;
    if (result == CURLE_OK && impl.inChallenge)
    {
        const int previous = impl.challengeCount++;
        std::string user, password;
        const UrlChallengeAnswer answer =
            impl.delegate->DidReceiveAuthenticationChallenge(*impl.owner, previous, user, password);
        if (impl.cancelled)
            return;
        if (answer == kUrlChallengeUseCredential)
        {
            const bool basic = strcasecmp(impl.challengeScheme.c_str(), "Basic") == 0;
            Curl().easy_setopt(impl.easy, CURLOPT_HTTPAUTH, basic ? CURLAUTH_BASIC : CURLAUTH_ANY);
            Curl().easy_setopt(impl.easy, CURLOPT_USERNAME, user.c_str());
            Curl().easy_setopt(impl.easy, CURLOPT_PASSWORD, password.c_str());
            impl.probeChallengesLeft = basic ? 0 : 1;
            Launch(impl);
            return;
        }
        ReleaseTransfer(impl);
        impl.delegate->DidFail(*impl.owner, "The authentication challenge was cancelled");
        return;
    }
    ReleaseTransfer(impl);
    // The library reports a header line past its limit as out of memory (later ones as too large).
    if ((result == CURLE_OUT_OF_MEMORY || int(result) == kCurlTooLarge) && !impl.responseDelivered)
    {
        impl.delegate->DidFail(*impl.owner, "The response header is too large");
        return;
    }
    if (!impl.refusedCoding.empty() && result == CURLE_WRITE_ERROR)
    {
        impl.delegate->DidFail(*impl.owner, "The response body is in the coding \"" + impl.refusedCoding +
                                                "\", which the request did not ask for");
        return;
    }
    if (impl.decodeFailed)
    {
        impl.delegate->DidFail(*impl.owner, "The response body could not be decoded");
        return;
    }
    if (result == CURLE_OK && unended != nullptr)
    {
        impl.delegate->DidFail(*impl.owner, std::string("The response body was cut short: its ") + unended +
                                                " stream did not end or its trailer is missing");
        return;
    }
    if (result != CURLE_OK)
    {
        const std::string description =
            impl.errorText[0] != '\0' ? impl.errorText : Curl().easy_strerror(result);
        impl.delegate->DidFail(*impl.owner, description);
        return;
    }
    if (!impl.responseDelivered)
    {
        impl.response = UrlResponse();
        DeliverResponse(impl);
        if (impl.cancelled)
            return;
    }
    impl.delegate->DidFinishLoading(*impl.owner);
}

void FreeReleased()
{
    std::vector<UrlConnection::Impl*> released;
    for (UrlConnection::Impl* impl : s_Connections)
    {
        if (impl->releaseRequested)
            released.push_back(impl);
    }
    for (UrlConnection::Impl* impl : released)
        Free(impl);
}
} // namespace

UrlConnection* UrlConnection::Start(const UrlRequest& request, UrlConnectionDelegate* delegate)
{
    if (request.url.empty() || delegate == nullptr)
        return nullptr;
    Impl* impl = new Impl();
    impl->request = request;
    impl->delegate = delegate;
    if (!SetUp(*impl))
    {
        delete impl;
        return nullptr;
    }
    impl->owner = new (::operator new(sizeof(UrlConnection))) UrlConnection(impl);
    s_Connections.push_back(impl);
    Launch(*impl);
    return impl->owner;
}

void UrlConnection::CancelAndRelease()
{
    m_Impl->cancelled = true;
    m_Impl->releaseRequested = true;
    if (!s_Pumping)
        Free(m_Impl);
}

const std::string& UrlConnection::GetURL() const
{
    return m_Impl->request.url;
}

int PumpUrlConnections()
{
    // Ended transfers whose connections are still held leave the handle with the watcher untouched.
    if (!AnyTransferRuns())
        return 0;
    TakeMulti();
    s_Pumping = true;
    s_BudgetLeft = s_ReadBudget;
    ++s_PumpNumber;
    // Transfers held back by the last pump first, each with the piece it was stopped at; then what
    // the sockets hold, until the budget is spent.
    const std::vector<UrlConnection::Impl*> connections = s_Connections;
    for (UrlConnection::Impl* impl : connections)
    {
        if (impl->paused && impl->running && !impl->cancelled)
        {
            impl->paused = false;
            Curl().easy_pause(impl->easy, CURLPAUSE_CONT);
        }
    }
    int stillRunning = 0;
    Curl().multi_perform(Multi(), &stillRunning);
    int queued = 0;
    bool ended = false;
    while (CURLMsg* message = Curl().multi_info_read(Multi(), &queued))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        UrlConnection::Impl* impl = nullptr;
        Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &impl);
        if (impl != nullptr && impl->running)
        {
            Finish(*impl, message->data.result);
            ended = true;
        }
    }
    s_Pumping = false;
    FreeReleased();
    bool heldBack = false;
    for (const UrlConnection::Impl* impl : s_Connections)
        heldBack |= impl->paused && impl->running;
    GiveMulti();
    // Data is waiting that this turn did not take, or a transfer ended and its owner may look at the
    // end after the pump: the next turn comes at once. Once, not every turn the watcher has nothing.
    if (heldBack || ended)
        CallWakeHandler();
    return GetRunningUrlConnectionCount();
}

int PumpUrlConnectionsUntilIdle(double timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    int running = PumpUrlConnections();
    for (;;)
    {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (running == 0 || left <= std::chrono::steady_clock::duration::zero())
            break;
        // A short pump polls for what is left of its time, rounded up to the poll's milliseconds.
        const int64_t leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   left + std::chrono::milliseconds(1) - std::chrono::nanoseconds(1))
                                   .count();
        TakeMulti();
        Curl().multi_poll(Multi(), nullptr, 0, int(std::min<int64_t>(leftMs, 10)), nullptr);
        running = PumpUrlConnections();
    }
    return running;
}

void SetUrlConnectionWakeHandler(UrlConnectionWakeHandler handler)
{
    s_WakeHandler.store(handler);
}

void SetUrlReadBudget(size_t bytesPerPump)
{
    s_ReadBudget = bytesPerPump != 0 ? bytesPerPump : kUrlReadBytesPerPump;
}

UrlWatcherCounts GetUrlWatcherCounts()
{
    Watcher& watcher = GetWatcher();
    std::lock_guard<std::mutex> lock(watcher.mutex);
    UrlWatcherCounts counts;
    counts.handovers = watcher.handovers;
    counts.wakes = watcher.wakes;
    return counts;
}

int GetRunningUrlConnectionCount()
{
    int count = 0;
    for (const UrlConnection::Impl* impl : s_Connections)
        count += impl->running ? 1 : 0;
    return count;
}

const char* LocalizedStringForStatusCode(int status)
{
    switch (status)
    {
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 402:
        return "payment required";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 406:
        return "unacceptable";
    case 407:
        return "proxy authentication required";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 411:
        return "length required";
    case 412:
        return "precondition failed";
    case 413:
        return "request too large";
    case 414:
        return "requested URL too long";
    case 415:
        return "unsupported media type";
    case 416:
        return "requested range not satisfiable";
    case 417:
        return "expectation failed";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    case 505:
        return "unsupported version";
    default:
        break;
    }
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    if (status >= 500 && status < 600)
        return "server error";
    return "no error";
}

bool SplitUrl(const std::string& url, UrlParts& parts)
{
    if (GetCurlLibrary() == nullptr)
        return false;
    CURLU* handle = Curl().url();
    if (handle == nullptr)
        return false;
    parts = UrlParts();
    bool ok = Curl().url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    auto get = [&](CURLUPart part, std::string& out, unsigned flags) -> bool
    {
        char* text = nullptr;
        if (Curl().url_get(handle, part, &text, flags) != CURLUE_OK || text == nullptr)
            return false;
        out = text;
        Curl().free(text);
        return true;
    };
    if (ok)
    {
        ok = get(CURLUPART_SCHEME, parts.scheme, 0);
        get(CURLUPART_HOST, parts.host, 0);
        get(CURLUPART_PATH, parts.path, 0);
        parts.hasUser = get(CURLUPART_USER, parts.user, CURLU_URLDECODE);
        get(CURLUPART_PASSWORD, parts.password, CURLU_URLDECODE);
        parts.hasPort = get(CURLUPART_PORT, parts.port, 0);
        parts.hasQuery = get(CURLUPART_QUERY, parts.query, 0);
        parts.hasFragment = get(CURLUPART_FRAGMENT, parts.fragment, 0);
    }
    Curl().url_cleanup(handle);
    return ok;
}
