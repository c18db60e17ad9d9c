/*
 * Holds the part of a web request that does not depend on the platform: reference counting,
 * errors, and spotting a web stream in the arriving bytes. The derived request reports data
 * through ProcessReceivedData, which creates the stream once a full header is there and then
 * passes on new bytes; from then on the stream decides when the download is done. Code that waits
 * for a request polls it through a delayed call that holds a reference. Releases from other
 * threads are queued until ReleaseQueuedWWWRequests runs.
 */
#include "Runtime/network/WWW.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/network/WebStream.h"
#include "Runtime/objects/DelayedCallManager.h"

const char* const kWWWEngineVersion = "4.6.1f1";

namespace
{
WWWFactory s_Factory = nullptr;
// Guards s_QueuedReleases, which other threads append to.
std::mutex s_QueuedReleasesMutex;
std::vector<WWW*> s_QueuedReleases;

// The state of one wait, owned by its delayed call and freed in CleanupDoneWait. It holds a
// reference to the request.
struct DoneWait
{
    WWW* request;
    WWW::DoneCallback* callback;
    void* userData;
    WWW::DoneCleanup* cleanup;
};

void CleanupDoneWait(void* userData)
{
    DoneWait* wait = static_cast<DoneWait*>(userData);
    wait->request->Release();
    // Null when PollWhenDone has taken the cleanup over, so that it does not run twice.
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    delete wait;
}

// Matches by the wait itself, so cancelling one wait leaves the target's others in place.
bool IsThisWait(void* callUserData, void* wait)
{
    return callUserData == wait;
}

void WaitForDownload(void* download, MonoBehaviour& behaviour, Coroutine* coroutine)
{
    // The coroutine is handed back through Coroutine::Release both after it was continued and when
    // the wait is cancelled.
    WWW::CallWhenDone(static_cast<WWW*>(download), &Coroutine::ContinueCoroutine, &behaviour, coroutine,
                      &Coroutine::Release);
}
} // namespace

void WWW::CallWhenDone(WWW* request, DoneCallback* callback, Object* target, void* userData,
                       DoneCleanup* cleanup)
{
    // Taken before the call is scheduled and dropped in CleanupDoneWait, so the request outlives
    // the wait even if its creator lets go.
    request->Retain();
    DoneWait* wait = new DoneWait{request, callback, userData, cleanup};
    ScheduleDelayedCall(&WWW::PollWhenDone, PPtr<Object>(target), 0.0F, wait, -1.0F, &CleanupDoneWait,
                        kRunDynamicFrameRate | kWaitForNextFrame);
}

void WWW::PollWhenDone(Object* target, void* userData)
{
    DoneWait* wait = static_cast<DoneWait*>(userData);
    if (!wait->request->IsDownloadFinished())
        return;
    // The callback may stop coroutines or destroy the target, so the wait is taken off the queue
    // first; its own cleanup then runs after the callback.
    WWW::DoneCallback* callback = wait->callback;
    // Copied out because the cancel below frees the wait through CleanupDoneWait; nothing may
    // touch it after that.
    WWW::DoneCleanup* cleanup = wait->cleanup;
    void* callbackData = wait->userData;
    // With the field cleared, the cancel drops only the request and the wait, leaving what
    // userData points to intact for the callback.
    wait->cleanup = nullptr;
    GetDelayedCallManager().CancelDelayedCalls(PPtr<Object>(target), &WWW::PollWhenDone, &IsThisWait, wait);
    callback(target, callbackData);
    if (cleanup != nullptr)
        cleanup(callbackData);
}

void InstallWWWCoroutineWait()
{
    SetCoroutineDownloadWait(&WaitForDownload, &WWW::PollWhenDone);
}

void ReleaseWWWOnMainThread(WWW* request)
{
    if (CurrentThreadIsMainThread())
    {
        request->Release();
        return;
    }
    // The queue takes over the caller's reference, so the request can't be destroyed before the
    // main thread gets to it.
    std::lock_guard<std::mutex> lock(s_QueuedReleasesMutex);
    s_QueuedReleases.push_back(request);
}

void ReleaseQueuedWWWRequests()
{
    // The list is swapped out so that destructors run without the lock and other threads can go on
    // queueing. What they add meanwhile waits for the next call.
    std::vector<WWW*> queued;
    {
        std::lock_guard<std::mutex> lock(s_QueuedReleasesMutex);
        queued.swap(s_QueuedReleases);
    }
    for (WWW* request : queued)
        request->Release();
}

WWW::WWW(bool cached, int cacheVersion, uint32_t crc)
    : m_Cached(cached), m_CacheVersion(cacheVersion), m_CRC(crc)
{
}

WWW::~WWW()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = nullptr;
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference, and only
    // one thread can see it.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

// Call it as data arrives and once with finished set, or the stream never learns that the data has
// ended.
void WWW::ProcessReceivedData(bool finished)
{
    if (!m_HeaderSniffed)
    {
        LockPartialData();
        const uint8_t* bytes = GetPartialData();
        const size_t size = GetPartialSize();
        WebStreamHeader header;
        // Parsing starts from the first byte each time; an incomplete header leaves
        // m_HeaderSniffed false, and the next call tries again with more data.
        const int result =
            bytes != nullptr ? ParseWebStreamHeader(bytes, bytes + size, header) : kWebStreamHeaderIncomplete;
        UnlockPartialData();
        if (result == kWebStreamHeaderInvalid)
            m_HeaderSniffed = true;
        else if (result == kWebStreamHeaderComplete)
        {
            // An uncached request passes an empty URL and version 0 in place of its own.
            m_WebStream =
                new WebStream(m_Cached ? GetUrl() : std::string(), m_Cached ? m_CacheVersion : 0, m_CRC);
            // A priority set before the stream existed was only stored, so it is handed on now.
            m_WebStream->SetThreadPriority(m_ThreadPriority);
            m_WebStream->Retain();
            m_HeaderSniffed = true;
        }
        else if (finished)
            m_HeaderSniffed = true; // too short to be a stream
    }
    if (m_WebStream != nullptr)
    {
        LockPartialData();
        const uint8_t* bytes = GetPartialData();
        const size_t size = GetPartialSize();
        // m_BytesFed is still 0 when the stream is created, so the first append includes the
        // header. If 300 bytes are there then and 500 at the next call, the second append passes
        // bytes 300 to 499. At the end an empty append still delivers the finish mark.
        if (size > m_BytesFed)
            m_WebStream->AppendData(bytes + m_BytesFed, size - m_BytesFed, finished ? 1 : 0);
        else if (finished)
            m_WebStream->AppendData(nullptr, 0, 1);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

int WWW::GetWebStreamExpectedSize()
{
    if (m_WebStream == nullptr || !m_WebStream->IsHeaderRead())
        return 0;
    return int(m_WebStream->GetHeader().completeSize);
}

bool WWW::IsDownloadFinished()
{
    // The transfer's own IsDone is not asked here, as the stream may still be working on bytes
    // that have all arrived.
    if (m_WebStream != nullptr)
        return m_WebStream->IsDone();
    return IsDone();
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_WebStream != nullptr && m_WebStream->HasError())
    {
        // Kept in m_Error so that the returned pointer stays valid after the call; later calls
        // return this same text until the error is set anew.
        m_Error = m_WebStream->GetErrorText() + " URL: " + GetUrl();
        return m_Error.c_str();
    }
    return nullptr;
}

bool WWW::IsCaching()
{
    if (m_WebStream != nullptr)
        return !m_WebStream->GetCacheUrl().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr)
        m_WebStream->SetThreadPriority(priority);
}

void SetWWWFactory(WWWFactory factory)
{
    s_Factory = factory;
}

WWW* CreateWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
               bool /*flags*/, bool cached, int cacheVersion, uint32_t crc)
{
    WWWHeaders copy = headers;
    // The test covers https too, but it is case-sensitive, so "HTTP" does not match. A caller's
    // own header of this name is replaced, in the copy only.
    if (url != nullptr && strlen(url) >= 4 && strncmp(url, "http", 4) == 0)
        copy["X-Velto-Version"] = kWWWEngineVersion;
    if (s_Factory == nullptr)
    {
        VELTO_LOG_ERROR(
            FormatString("No web request implementation is installed; the request to %s is not sent",
                         url != nullptr ? url : "")
                .c_str());
        return nullptr;
    }
    return s_Factory(url != nullptr ? url : "", postData, postLength, copy, cached, cacheVersion, crc);
}

double EstimateTimeRemaining(size_t received, size_t expected, double startTime)
{
    if (received == 0)
        return 0.0;
    double elapsed = GetTimeSinceStartup() - startTime;
    // The floor avoids a division by zero and a wildly high rate right after the start.
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = double(received) / elapsed;
    // 200 of 1000 bytes after 2 seconds is 100 per second, so 8 seconds remain. An expected size
    // at or below what was received gives 0.
    const double remaining = expected > received ? double(expected - received) : 0.0;
    return remaining / rate;
}
