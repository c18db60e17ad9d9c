#include "Runtime/network/WWW.h"

#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utility/Clock.h"

const char* const kWWWEngineVersion = "4.6.1f1";

namespace
{
WWWFactory s_Factory = nullptr;

// The two signatures a web stream starts with.
const char* const kWebStreamSignatures[] = {"VeltoWeb", "VeltoRaw"};
const size_t kWebStreamSignatureLength = 8;
} // namespace

WWW::WWW(bool cached, int cacheVersion, uint32_t crc)
    : m_Cached(cached), m_CacheVersion(cacheVersion), m_CRC(crc)
{
}

WWW::~WWW() = default;

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

void WWW::ProcessReceivedData(bool /*finished*/)
{
    if (m_HeaderSniffed)
        return;
    LockPartialData();
    const uint8_t* bytes = GetPartialData();
    const size_t size = GetPartialSize();
    bool couldBeStream = false;
    for (const char* signature : kWebStreamSignatures)
    {
        const size_t compared = size < kWebStreamSignatureLength ? size : kWebStreamSignatureLength;
        if (bytes != nullptr && memcmp(bytes, signature, compared) == 0)
            couldBeStream = true;
    }
    UnlockPartialData();
    // Plain data: nothing to decompress. Web streams are not read by this build, so a stream
    // header is delivered as plain data too once it is complete.
    if (!couldBeStream || size >= kWebStreamSignatureLength)
        m_HeaderSniffed = true;
}

int WWW::GetWebStreamExpectedSize()
{
    return 0;
}

void SetWWWFactory(WWWFactory factory)
{
    s_Factory = factory;
}

WWW* CreateWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
               bool /*flags*/, bool cached, int cacheVersion, uint32_t crc)
{
    WWWHeaders copy = headers;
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
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = double(received) / elapsed;
    const double remaining = expected > received ? double(expected - received) : 0.0;
    return remaining / rate;
}
