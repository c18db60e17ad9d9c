#pragma once
// Asset bundles from downloads: the bundle of a finished web stream, the decoder of compressed
// bundles held in memory, and WWWCached, the request that loads a bundle from the download cache
// or downloads it into the cache first. Loading an entry from the cache runs on the loading thread
// as AsyncCachedVeltoWebStream.
#include <string>
#include <vector>

#include "Runtime/network/WWW.h"
#include "Runtime/serialize/PreloadManager.h"

class AssetBundle;
class AssetBundleMemoryStream;

class AsyncCachedVeltoWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedVeltoWebStream(const std::string& url, int version, uint32_t crc);
    ~AsyncCachedVeltoWebStream() override;

    void Perform() override;
    bool HasIntegrateMainThread() override { return true; }
    void IntegrateMainThread() override;

    int GetBundle() const { return m_Bundle; }
    bool HasFailed() const { return m_Failed; }
    const std::string& GetError() const { return m_Error; }

private:
    void LoadFromCache();
    // Closes the files this operation opened.
    void CloseOpenedFiles();

    int m_Bundle = 0;
    std::string m_Url;
    std::string m_Error;
    int m_Version;
    uint32_t m_CRC;
    bool m_Failed = false;
    std::vector<std::string> m_OpenedFiles;
};

// Queued on the loading thread, with one reference for the caller.
AsyncCachedVeltoWebStream* CreateAsyncCachedVeltoWebStream(const std::string& url, int version, uint32_t crc);

class WWWCached : public WWW
{
public:
    WWWCached(const char* url, int version, uint32_t crc);
    ~WWWCached() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0F; }
    const char* GetError() override;
    std::string GetUrl() override { return m_Url; }
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    bool IsDataAvailable() override;
    int BlockUntilDone() override;
    int GetType() override { return 2; }
    void SetThreadPriority(int priority) override;
    bool IsDone() override;

    AssetBundle* GetAssetBundle();

private:
    void StartDownload(bool cache);
    void ReleaseDownload();
    void ReleaseCacheLoad();

    std::string m_Url;
    std::string m_ResponseHeaders;
    bool m_ReloadedFromCache = false;
    bool m_Finished = false;
    WWW* m_Download = nullptr;
    AsyncCachedVeltoWebStream* m_CacheLoad = nullptr;
    bool m_BundleHandedOut = false;
};

// The bundle of a request: its web stream's files (a cached request: the cache's bundle). Null
// while no data is available.
AssetBundle* ExtractAssetBundleFromWWW(WWW& request);

// Installs the web-stream decoder for compressed bundles held in memory.
void InstallWebStreamBundleDecoder();
