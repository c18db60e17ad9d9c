#pragma once
// One HTTP(S) request on a URL connection: the response status and headers, the body in chunks,
// upload progress, authentication challenges and the end of the transfer are reported to the
// connection's delegate. Redirects are followed. Every delegate call runs inside
// PumpUrlConnections, on the thread that pumps (the main run loop), never on a thread of its own; a
// watcher thread only waits on the sockets between pumps, to wake the pumping thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> UrlHeaderList;

struct UrlRequest
{
    std::string method = "GET";
    std::string url;
    // Sent in this order; a later entry with the same name replaces an earlier one.
    UrlHeaderList headers;
    std::vector<uint8_t> body;
    // When set, a PEM file of the only certificates a server may chain to (the default trust
    // store is not used). Verification itself is never turned off.
    std::string trustedCertificatesFile;
};

struct UrlResponse
{
    // False for responses of other schemes (file URLs): then status 200, no headers, length 0.
    bool isHttp = false;
    int status = 200;
    // The announced content length, -1 when unknown.
    int64_t expectedLength = -1;
    // In the order the server sent them.
    UrlHeaderList headers;
};

class UrlConnection;

// How a delegate answers an authentication challenge.
enum UrlChallengeAnswer
{
    kUrlChallengeCancel = 0,
    kUrlChallengeUseCredential = 1,
};

class UrlConnectionDelegate
{
public:
    virtual ~UrlConnectionDelegate() {}
    virtual void DidReceiveResponse(UrlConnection& connection, const UrlResponse& response) = 0;
    virtual void DidReceiveData(UrlConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidFinishLoading(UrlConnection& connection) = 0;
    virtual void DidFail(UrlConnection& connection, const std::string& description) = 0;
    virtual void DidSendBodyData(UrlConnection&, uint64_t /*totalWritten*/, uint64_t /*totalExpected*/) {}
    // A 401 with a challenge. previousFailures counts the challenges already seen on this connection.
    // On kUrlChallengeUseCredential the request is sent again with user and password; a cancelled
    // challenge ends the connection with DidFail.
    virtual UrlChallengeAnswer DidReceiveAuthenticationChallenge(UrlConnection& connection,
                                                                 int previousFailures, std::string& user,
                                                                 std::string& password) = 0;
};

class UrlConnection
{
public:
    // Starts at once; the delegate must outlive the connection or Cancel it first. Null when the
    // request cannot be set up (no URL).
    static UrlConnection* Start(const UrlRequest& request, UrlConnectionDelegate* delegate);

    // Stops the transfer; no delegate call follows. Then frees the connection (also from inside
    // one of its own delegate calls).
    void CancelAndRelease();

    const std::string& GetURL() const;

    struct Impl;

private:
    explicit UrlConnection(Impl* impl) : m_Impl(impl) {}
    ~UrlConnection() = default;
    Impl* m_Impl;
};

// What one pump hands to delegates, about: past it a transfer that has had a piece this pump stops
// at its next and goes on at the next pump (that piece kept by the library), so a fast download
// takes a bounded share of the turn that pumps it instead of reading the socket until it is empty,
// and each running transfer still moves a piece a pump. A piece of an encoded body counts as what
// it decodes to.
const size_t kUrlReadBytesPerPump = 4u << 20;
// Connections open at once to one host and in all; requests past them wait and start on the
// connection an earlier request leaves, in the order they were made.
const int kUrlConnectionsPerHost = 4;
const int kUrlConnectionsInAll = 32;

// Moves every running transfer on without blocking and delivers their delegate calls, at most about
// kUrlReadBytesPerPump of data. Returns the number of connections still running.
int PumpUrlConnections();
// Called, from any thread, when a pump would find work: a socket ready or a timer due while the
// pumping thread was away, or data left over by a pump that spent its budget. The shell wakes the
// main run loop with it, so that a download moves between frames rather than once a frame.
typedef void (*UrlConnectionWakeHandler)();
void SetUrlConnectionWakeHandler(UrlConnectionWakeHandler handler);
// Another budget for every pump from now on (tests; 0: kUrlReadBytesPerPump again).
void SetUrlReadBudget(size_t bytesPerPump);
// Pumps until no connection runs or timeout seconds passed (tests, shut-down). Returns the running
// count left.
int PumpUrlConnectionsUntilIdle(double timeout);
int GetRunningUrlConnectionCount();
// What the socket watcher has done since start: handovers of the multi handle to it (one per pump
// or start while transfers run, none while nothing runs) and run-loop wakes it caused.
struct UrlWatcherCounts
{
    uint64_t handovers = 0;
    uint64_t wakes = 0;
};
UrlWatcherCounts GetUrlWatcherCounts();

// The parts of an absolute URL; user and password percent-decoded.
struct UrlParts
{
    std::string scheme, user, password, host, port, path, query, fragment;
    bool hasUser = false, hasPort = false, hasQuery = false, hasFragment = false;
};
// False when the text is no absolute URL.
bool SplitUrl(const std::string& url, UrlParts& parts);

// The localized reason text of an HTTP status code ("not found" for 404).
const char* LocalizedStringForStatusCode(int status);
