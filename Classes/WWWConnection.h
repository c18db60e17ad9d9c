#pragma once
// The shell's web requests: iPhoneWWW runs one engine request (WWW) on a URL connection of the
// host, through a connection delegate that collects the status, headers and body, answers
// authentication challenges with the credentials of the URL and reports each event back into its
// request. Everything runs on the main thread: the connections are pumped by the main run loop.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/net/UrlConnection.h"
#include "Runtime/network/WWW.h"

class iPhoneWWW;

// The most bytes a download's body may reach once decoded: what a script's byte array can hold.
const size_t kMostDownloadBytes = 0x7FFFFFFF;
// A lower limit for every download from now on (0: kMostDownloadBytes again); a body past it fails.
void SetDownloadLimit(size_t bytes);
size_t GetDownloadLimit();

class VeltoWWWConnectionDelegate : public UrlConnectionDelegate
{
public:
    VeltoWWWConnectionDelegate();
    ~VeltoWWWConnectionDelegate() override;

    // A delegate of the class the delegate-class setting names, for the URL; the URL's user and
    // password are taken out of it. Null for a URL that does not parse.
    static VeltoWWWConnectionDelegate* NewDelegateWithURL(const char* url, void* udata);

    // Sets the credentials and the URL to request: with a user part, scheme, host, port, path,
    // query and fragment without the user part; otherwise the URL as it is.
    void InitWithURL(const std::string& url, void* udata);
    bool Start(const std::string& method, const UrlHeaderList& headers, const uint8_t* body, size_t length);
    // Stops and releases the connection and drops the received data.
    void Cleanup();

    void* udata = nullptr;
    std::string url;
    std::string user;
    std::string password;
    bool shouldAbort = false;

    const uint8_t* GetDataBytes() const { return m_HasData ? m_Data : nullptr; }
    size_t GetDataLength() const { return m_DataSize; }
    size_t GetDataCapacity() const { return m_DataCapacity; }
    int GetStatus() const { return m_Status; }

    // Subclasses may take a challenge first: true when they handled it (answer set).
    virtual bool HandleAuthenticationChallenge(UrlChallengeAnswer& /*answer*/) { return false; }
    // Subclasses may restrict the certificates a server may chain to.
    virtual void PrepareRequest(UrlRequest& /*request*/) {}

    // UrlConnectionDelegate
    void DidReceiveResponse(UrlConnection& connection, const UrlResponse& response) override;
    void DidReceiveData(UrlConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidFinishLoading(UrlConnection& connection) override;
    void DidFail(UrlConnection& connection, const std::string& description) override;
    void DidSendBodyData(UrlConnection& connection, uint64_t written, uint64_t expected) override;
    UrlChallengeAnswer DidReceiveAuthenticationChallenge(UrlConnection& connection, int previousFailures,
                                                         std::string& challengeUser,
                                                         std::string& challengePassword) override;

private:
    UrlConnection* m_Connection = nullptr;
    std::string m_ResponseHeader;
    bool m_HasResponseHeader = false;
    int m_Status = 200;
    size_t m_EstimatedLength = 0;
    bool m_Encoded = false; // the body arrives decoded from a content encoding
    int m_RetryCount = 0;
    // The body, held once: sized by the announced length, else grown by half its size in place
    // where the allocator can, and cut to its size once the transfer ends.
    uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
    size_t m_DataCapacity = 0;
    bool m_HasData = false;

    bool ResizeData(size_t capacity);
    void Fail(UrlConnection& connection, const std::string& description);
};

// Accepts only the servers whose certificates chain to the PEM file of the
// "trusted-certificates" setting (SetSelfSignedTrustedCertificates).
class VeltoWWWConnectionSelfSignedCertDelegate : public VeltoWWWConnectionDelegate
{
public:
    void PrepareRequest(UrlRequest& request) override;
};

// The class-name settings a plug-in may change before the first request.
typedef VeltoWWWConnectionDelegate* (*WWWConnectionDelegateFactory)();
extern const char* g_WWWConnectionDelegateClassName; // "VeltoWWWConnectionDelegate"
// Request providers turn (method, URL, headers) into the request to send.
typedef UrlRequest (*WWWRequestProvider)(const std::string& method, const std::string& url,
                                         const UrlHeaderList& headers);
extern const char* g_WWWRequestProviderClassName; // "VeltoWWWRequestDefaultProvider"
void SetSelfSignedTrustedCertificates(const std::string& pemFile);

// The connection functions of iPhoneWWW.
VeltoWWWConnectionDelegate* WWWConnectionStartGet(void* udata, const UrlHeaderList& headers, const char* url);
VeltoWWWConnectionDelegate* WWWConnectionStartPost(void* udata, const UrlHeaderList& headers, const char* url,
                                                   const void* data, int length);
void WWWConnectionDestroy(VeltoWWWConnectionDelegate* connection);
const void* WWWConnectionDataBytes(VeltoWWWConnectionDelegate* connection);
size_t WWWConnectionDataLength(VeltoWWWConnectionDelegate* connection);
std::string WWWConnectionUrl(VeltoWWWConnectionDelegate* connection);
void WWWConnectionRequestAbort(VeltoWWWConnectionDelegate* connection);

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
              int cacheVersion, uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override;
    size_t GetPartialSize() override { return GetSize(); }
    double GetETA() override { return m_Done ? 0.0 : m_EstimatedSecondsRemaining; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return m_ResponseReceived ? 1.0F : float(m_UploadProgress); }
    // The platform's failure wins over a web stream's.
    const char* GetError() override { return m_ErrorText.empty() ? WWW::GetError() : m_ErrorText.c_str(); }
    std::string GetUrl() override;
    std::string GetResponseHeaders() override { return m_ResponseHeader; }
    bool IsDataAvailable() override { return m_Done; }
    int BlockUntilDone() override;
    int GetType() override { return 1; }
    bool IsDone() override { return m_Done; }

    virtual void OnDataReceived(bool finished) { ProcessReceivedData(finished); }
    virtual int GetExpectedSize()
    {
        return m_ExpectedLength != 0 ? m_ExpectedLength : GetWebStreamExpectedSize();
    }

    VeltoWWWConnectionDelegate* GetConnection() const { return m_Delegate; }

    // The delegate's reports.
    void ReportStatusError(int status, const char* reason);
    void ReportFailure(const char* description);
    void ReportResponse(int status, int expectedLength, const char* header);
    void ReportDataReceived(int received, int expected);
    void ReportFinished();
    void ReportUploadProgress(uint32_t written, uint32_t expected);

private:
    VeltoWWWConnectionDelegate* m_Delegate = nullptr;
    std::string m_ResponseHeader;
    std::string m_ErrorText;
    double m_StartTime = 0.0;
    double m_EstimatedSecondsRemaining = 0.0;
    double m_UploadProgress = 0.0;
    int m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
};

// The shell's platform request for CreateWWW.
WWW* CreateShellWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                    bool cached, int cacheVersion, uint32_t crc);
// Installs CreateShellWWW and pumps the URL connections on every turn of the main run loop.
void InstallShellWebRequests();
