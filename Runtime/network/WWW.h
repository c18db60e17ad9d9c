#pragma once
// The engine's web request: one HTTP(S) transfer run by the platform's URL connection. The
// platform implementation derives from WWW; CreateWWW makes one through the factory the shell
// installs. Requests are reference counted: the creator holds one reference, Release drops it.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WebStream;

typedef std::map<std::string, std::string> WWWHeaders;

// The engine version sent with every http request.
extern const char* const kWWWEngineVersion; // "4.6.1f1"

class WWW
{
public:
    WWW(bool cached, int cacheVersion, uint32_t crc);
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null when there is no error. The request's own error first; else a failed web stream's
    // text followed by " URL: " and the URL.
    virtual const char* GetError();
    virtual void SetError(const std::string& error) { m_Error = error; }
    virtual std::string GetUrl() = 0;
    virtual std::string GetResponseHeaders() = 0;
    virtual bool IsDataAvailable() = 0;
    virtual int BlockUntilDone() = 0;
    virtual bool HasCrossDomainPermission() { return true; }
    virtual int GetType() = 0;
    virtual WebStream* GetWebStream() { return m_WebStream; }
    // With a web stream: its cache URL is set (it did not fall back to memory); else the cache flag.
    virtual bool IsCaching();
    virtual void SetThreadPriority(int priority);
    virtual ~WWW();
    virtual bool IsDone() = 0;

    void Retain() { m_RefCount.fetch_add(1); }
    // Destroys the request when the last reference goes.
    void Release();

    int GetThreadPriority() const { return m_ThreadPriority; }

    // Feeds what arrived so far to the request's web stream, once its first bytes showed one.
    void ProcessReceivedData(bool finished);
    // The complete size of the web stream's header once read; 0 without one.
    int GetWebStreamExpectedSize();
    // What scripts see as done: the web stream's test when there is one, else IsDone.
    bool IsDownloadFinished();

    typedef void DoneCallback(Object* target, void* userData);
    typedef void DoneCleanup(void* userData);
    // Polls the request once a frame for the target (a delayed call); once it is finished calls
    // the callback once, then the cleanup. The request is retained meanwhile. A wait cancelled
    // first (the target gone, its coroutines stopped) runs only the cleanup.
    static void CallWhenDone(WWW* request, DoneCallback* callback, Object* target, void* userData,
                             DoneCleanup* cleanup);
    // The delayed-call function of those waits, so that they can be found and cancelled.
    static void PollWhenDone(Object* target, void* wait);

protected:
    WebStream* m_WebStream = nullptr;
    bool m_HeaderSniffed = false;
    size_t m_BytesFed = 0;
    std::string m_Error;
    bool m_Cached;
    int m_CacheVersion;
    uint32_t m_CRC;
    int m_ThreadPriority = 2;
    std::atomic<int> m_RefCount{1};
};

// The platform's request: url, post data (null or length < 1: none), headers, cache settings.
typedef WWW* (*WWWFactory)(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                           bool cached, int cacheVersion, uint32_t crc);
void SetWWWFactory(WWWFactory factory);

// A new request that starts at once; the caller holds one reference. http URLs get the
// "X-Velto-Version" header. Null (and an error logged) when no platform request is installed.
WWW* CreateWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool flags,
               bool cached, int cacheVersion, uint32_t crc);

// Lets script coroutines yield on a request (the managed WWW keeps the request in its first field).
void InstallWWWCoroutineWait();

// Seconds left at the current rate: 0 when nothing was received yet (the rate is unknown).
double EstimateTimeRemaining(size_t received, size_t expected, double startTime);

// Drops a reference now on the main thread, else at the main thread's next web-stream step.
void ReleaseWWWOnMainThread(WWW* request);
// The main thread's step: the references queued by other threads.
void ReleaseQueuedWWWRequests();
