#include "Runtime/network/WWWCached.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Host/peerkit/LogThrottle.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WebStream.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
// Read options of files that belong to an asset bundle (as the bundle file road opens them).
const uint32_t kCachedBundleReadOptions = 256;
const char kCachedDataMessage[] = "WWWCached data can only be accessed using the assetBundle property!";

void Sleep50()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The memory reader's data as a bundle stream; null for a disk-cache reader or without data.
AssetBundleMemoryStream* TakeWebStreamData(WebStream& stream)
{
    FileStream* reader = stream.GetFileStream();
    if (reader == nullptr)
        return nullptr;
    std::vector<uint8_t*> blocks;
    if (reader->GetKind() == kCompressedMemory)
        blocks = static_cast<CompressedFileStreamMemory*>(reader)->TakeBlocks();
    else if (reader->GetKind() == kUncompressedMemory)
        blocks = static_cast<UncompressedFileStream*>(reader)->TakeBlocks();
    if (blocks.empty())
        return nullptr;
    BundleFileEntryList entries;
    for (const WebStreamFile& file : reader->GetFiles())
    {
        BundleFileEntry entry;
        entry.name = file.name.c_str();
        entry.offset = file.start;
        entry.size = file.end - file.start;
        entries.push_back(entry);
    }
    return AssetBundleMemoryStream::CreateFromBlocks(std::move(blocks), reader->GetTotalSize(), entries);
}

AssetBundleMemoryStream* DecodeWithWebStream(const void* bytes, size_t length, core::string& error)
{
    WebStream* stream = new WebStream(std::string(), 0, 0);
    stream->Retain();
    stream->AppendData(static_cast<const uint8_t*>(bytes), length, 1);
    stream->Complete();
    AssetBundleMemoryStream* data = nullptr;
    if (stream->HasError())
        error = stream->GetErrorText().c_str();
    else
        data = TakeWebStreamData(*stream);
    stream->Release();
    return data;
}
} // namespace

void InstallWebStreamBundleDecoder()
{
    SetCompressedBundleDecoder(&DecodeWithWebStream);
}

AssetBundle* ExtractAssetBundleFromWWW(WWW& request)
{
    if (request.GetType() == 2)
        return static_cast<WWWCached&>(request).GetAssetBundle();
    request.BlockUntilDone();
    if (!request.IsDataAvailable() || request.GetError() != nullptr)
        return nullptr;
    WebStream* stream = request.GetWebStream();
    if (stream == nullptr)
        return CreateAssetBundleFromMemoryImmediate(request.GetData(), request.GetSize(), true);
    if (stream->GetAssetBundle() != 0)
        return static_cast<AssetBundle*>(
            ResolveInstanceIDOfClass(stream->GetAssetBundle(), kClassIDAssetBundle));
    AssetBundleMemoryStream* data = TakeWebStreamData(*stream);
    if (data == nullptr)
        return nullptr;
    AssetBundle* bundle = ExtractAssetBundle(data, core::string(request.GetUrl().c_str()), true);
    data->Release();
    if (bundle != nullptr)
        stream->SetAssetBundle(bundle->GetInstanceID());
    return bundle;
}

AsyncCachedVeltoWebStream::AsyncCachedVeltoWebStream(const std::string& url, int version, uint32_t crc)
    : m_Url(url), m_Version(version), m_CRC(crc)
{
}

AsyncCachedVeltoWebStream::~AsyncCachedVeltoWebStream() = default;

AsyncCachedVeltoWebStream* CreateAsyncCachedVeltoWebStream(const std::string& url, int version, uint32_t crc)
{
    AsyncCachedVeltoWebStream* operation = new AsyncCachedVeltoWebStream(url, version, crc);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void AsyncCachedVeltoWebStream::Perform()
{
    LoadFromCache();
    SetProgress(1.0F);
}

void AsyncCachedVeltoWebStream::CloseOpenedFiles()
{
    PersistentManager& manager = GetPersistentManager();
    for (const std::string& name : m_OpenedFiles)
    {
        manager.UnloadStream(core::string(name.c_str()));
        manager.ForgetFileObjects(core::string(name.c_str()));
    }
    m_OpenedFiles.clear();
}

void AsyncCachedVeltoWebStream::LoadFromCache()
{
    DownloadCache& cache = GetDownloadCacheManager().GetCurrentCache();
    const std::string folder = cache.GetEntryPath(GetCachedEntryName(cache, m_Url, m_Version), false);
    std::vector<std::string> names;
    int64_t lastUsed = 0;
    if (folder.empty() || !ReadEntryInfo(folder, &lastUsed, &names) || names.empty())
    {
        m_Error = "Could not read __info file.";
        return;
    }
    const int64_t now = GetCurrentUnixTime();
    WriteEntryInfo(folder, names, now);
    cache.Touch(folder, now);

    if (m_CRC != 0)
    {
        uint32_t crc = 0xFFFFFFFFu;
        std::vector<uint8_t> buffer(65536);
        for (const std::string& name : names)
        {
            const std::string path = folder + "/" + name;
            FILE* file = fopen(path.c_str(), "rb");
            if (file == nullptr && (errno == ENOENT || errno == ENOTDIR))
                continue;
            bool failed = file == nullptr;
            if (file != nullptr)
            {
                size_t got;
                while ((got = fread(buffer.data(), 1, buffer.size(), file)) > 0)
                    crc = CRC32Update(crc, buffer.data(), got);
                failed = ferror(file) != 0;
                const int readErrno = errno;
                fclose(file);
                errno = readErrno;
            }
            if (failed)
            {
                // Not what the bundle holds: the entry is kept for a later load to read.
                m_Error = FormatString("Cannot read cached AssetBundle file \"%s\": %s", path.c_str(),
                                       strerror(errno))
                              .c_str();
                m_Failed = true;
                return;
            }
        }
        crc = ~crc;
        if (crc != m_CRC)
        {
            RemovePath(core::string(folder.c_str()));
            m_Error =
                FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load "
                             "cached AssetBundle",
                             m_CRC, crc)
                    .c_str();
            return;
        }
    }

    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    for (const std::string& name : names)
    {
        const core::string streamName(name.c_str());
        if (manager.IsFileOpen(streamName))
        {
            // The files opened so far go again: left open, every later load of the bundle would
            // find them "already loaded".
            CloseOpenedFiles();
            manager.Unlock();
            m_Error =
                "Cannot load cached AssetBundle. A file of the same name is already loaded from another "
                "AssetBundle.";
            m_Failed = true;
            return;
        }
        if (!manager.LoadStreamFromFile(streamName, core::string((folder + "/" + name).c_str()),
                                        kCachedBundleReadOptions, 0))
        {
            CloseOpenedFiles();
            manager.Unlock();
            m_Error = "Cannot load cached AssetBundle.";
            return;
        }
        m_OpenedFiles.push_back(name);
    }
    manager.Unlock();
}

void AsyncCachedVeltoWebStream::IntegrateMainThread()
{
    if (!m_OpenedFiles.empty())
    {
        // Found in the first file (local id 1 or 2) or made empty; the compatibility check is the
        // request's.
        AssetBundle* bundle = CreateBundleObject(
            core::string(m_Url.c_str()), core::string(m_OpenedFiles[0].c_str()), nullptr, nullptr, false);
        if (bundle != nullptr)
        {
            std::vector<core::string>* names = new std::vector<core::string>();
            for (const std::string& name : m_OpenedFiles)
                names->push_back(core::string(name.c_str()));
            bundle->SetCachedFileNames(names);
            m_Bundle = bundle->GetInstanceID();
        }
        else
            CloseOpenedFiles();
        m_OpenedFiles.clear();
    }
    SetDone();
}

WWWCached::WWWCached(const char* url, int version, uint32_t crc)
    : WWW(false, version, crc), m_Url(url != nullptr ? url : "")
{
    if (GetDownloadCacheManager().IsEnabled())
        m_CacheLoad = CreateAsyncCachedVeltoWebStream(m_Url, version, crc);
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->Release();
    m_CacheLoad = nullptr;
}

void WWWCached::StartDownload(bool cache)
{
    ReleaseDownload();
    ConsolePrintf("starting www download: %s\n", m_Url.c_str());
    m_Download = CreateWWW(m_Url.c_str(), nullptr, -1, WWWHeaders(), false, cache, m_CacheVersion, m_CRC);
    if (m_Download == nullptr)
    {
        m_Error = "No web request implementation is installed.";
        m_Finished = true;
        return;
    }
    m_Download->SetThreadPriority(m_ThreadPriority);
}

const uint8_t* WWWCached::GetData()
{
    VELTO_LOG_ERROR(kCachedDataMessage);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData()
{
    VELTO_LOG_ERROR(kCachedDataMessage);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    VELTO_LOG_ERROR(kCachedDataMessage);
    return 0;
}

size_t WWWCached::GetPartialSize()
{
    VELTO_LOG_ERROR(kCachedDataMessage);
    return 0;
}

double WWWCached::GetETA()
{
    if (m_ReloadedFromCache ||
        (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetBundle() != 0))
        return 0.0;
    return m_Download != nullptr ? m_Download->GetETA() : 0.0;
}

float WWWCached::GetProgress()
{
    if (m_ReloadedFromCache ||
        (m_CacheLoad != nullptr && m_CacheLoad->IsDone() && m_CacheLoad->GetBundle() != 0))
        return 1.0F;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0F;
}

const char* WWWCached::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    return m_Download != nullptr ? m_Download->GetError() : nullptr;
}

bool WWWCached::IsDataAvailable()
{
    if (const char* error = GetError())
    {
        VELTO_LOG_ERROR(
            FormatString("You are trying to load data from a www stream which had the following error "
                         "when downloading.\n%s",
                         PrintableLine(error).c_str())
                .c_str());
        return false;
    }
    return m_Download != nullptr ? m_Download->IsDataAvailable() : true;
}

void WWWCached::SetThreadPriority(int priority)
{
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheLoad != nullptr && !m_BundleHandedOut)
    {
        while (!m_CacheLoad->IsDone())
        {
            GetPreloadManager().UpdatePreloading(false);
            if (!m_CacheLoad->IsDone())
                Sleep50();
        }
        if (AssetBundle* bundle = static_cast<AssetBundle*>(
                ResolveInstanceIDOfClass(m_CacheLoad->GetBundle(), kClassIDAssetBundle)))
            UnloadAssetBundle(bundle, true);
    }
    m_Finished = true;
}

int WWWCached::BlockUntilDone()
{
    while (!IsDownloadFinished())
    {
        if (m_Download != nullptr)
            m_Download->BlockUntilDone();
        if (m_CacheLoad != nullptr)
            GetPreloadManager().UpdatePreloading(false);
        if (!IsDownloadFinished())
            Sleep50();
    }
    return 0;
}

bool WWWCached::IsDone()
{
    if (m_Finished)
        return true;
    if (m_Download == nullptr)
    {
        if (m_CacheLoad == nullptr || !m_CacheLoad->IsDone())
            return false;
        if (m_CacheLoad->GetBundle() != 0)
        {
            AssetBundle* bundle = static_cast<AssetBundle*>(
                ResolveInstanceIDOfClass(m_CacheLoad->GetBundle(), kClassIDAssetBundle));
            if (bundle == nullptr)
                return true;
            core::string error;
            if (!CheckAssetBundleCompatibility(*bundle, core::string(m_Url.c_str()), error))
            {
                // A refused bundle is never handed out: its files close with it.
                UnloadAssetBundle(bundle, true);
                m_Error = error.c_str();
                m_Finished = true;
                return false;
            }
            return true;
        }
        if (m_CacheLoad->HasFailed())
        {
            m_Error = m_CacheLoad->GetError();
            m_Finished = true;
        }
        else if (m_ReloadedFromCache)
            StartDownload(false);
        else
            StartDownload(GetDownloadCacheManager().GetCurrentCache().IsReady());
        ReleaseCacheLoad();
        return false;
    }
    if (m_Download->IsDownloadFinished())
    {
        const char* error = m_Download->GetError();
        if (m_Download->IsCaching())
        {
            if (error == nullptr)
            {
                m_ReloadedFromCache = true;
                ConsolePrintf("loading from cache: %s\n", m_Url.c_str());
                ReleaseCacheLoad();
                m_CacheLoad = CreateAsyncCachedVeltoWebStream(m_Url, m_CacheVersion, m_CRC);
                ReleaseDownload();
                return false;
            }
            WebStream* stream = m_Download->GetWebStream();
            if (stream != nullptr && stream->HasError())
            {
                StartDownload(false);
                return false;
            }
        }
        if (error == nullptr)
            return true;
        m_Error = error;
        m_Finished = true;
        ReleaseDownload();
        return false;
    }
    return false;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr && !m_Download->IsCaching())
        return ExtractAssetBundleFromWWW(*m_Download);
    if (m_CacheLoad != nullptr && m_Error.empty())
    {
        m_BundleHandedOut = true;
        return static_cast<AssetBundle*>(
            ResolveInstanceIDOfClass(m_CacheLoad->GetBundle(), kClassIDAssetBundle));
    }
    return nullptr;
}
