#include "Runtime/network/WebStream.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <list>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/StartThread.h"
#include "Runtime/network/FrameNetwork.h"
#include "Runtime/network/WWW.h"
#include "Runtime/network/WWWAudio.h"
#include "Runtime/network/WebStreamCache.h"

namespace
{
const int kMaximumOutstandingChunks = 9;
const size_t kMaximumPooledChunks = 4;

std::recursive_mutex& ListLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

std::list<WebStream*>& ActiveStreams()
{
    static std::list<WebStream*> s_Streams;
    return s_Streams;
}

std::mutex s_PoolMutex;

// The pooled chunks of every stream; they are freed when the process's statics go.
struct ChunkPool : std::vector<uint8_t*>
{
    ~ChunkPool()
    {
        for (uint8_t* chunk : *this)
            free(chunk);
    }
};
ChunkPool s_ChunkPool;

// Either side waits at most this long before it looks again; a change of the queue ends the wait
// earlier.
const std::chrono::milliseconds kQueueWait(50);

void Unlink(WebStream* stream)
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    ActiveStreams().remove(stream);
}

class WebStreamFrameNetwork : public IFrameNetwork
{
public:
    void PumpWebStreams() override
    {
        ReleaseQueuedWWWRequests();
        UpdateWebStreams();
        UpdateWWWAudioDownloads();
    }
};
} // namespace

WebStream::WebStream(const std::string& cacheUrl, int cacheVersion, uint32_t crc)
    : m_CacheUrl(cacheUrl), m_CacheVersion(cacheVersion), m_ExpectedCRC(crc)
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    ActiveStreams().push_back(this);
    m_Linked = true;
    if (!StartThread(m_Worker, "WebStream", [this] { DecompressionThread(); }))
        SetStreamError("Failed to create the stream's decompression thread");
}

WebStream::~WebStream()
{
    m_QuitRequest = true;
    WakeQueue();
    if (m_Worker.joinable())
        m_Worker.join();
    delete m_FileStream;
    m_FileStream = nullptr;
    for (auto& chunk : m_Queue)
        ReleaseDownloadChunk(chunk.first);
    m_Queue.clear();
    Unlink(this);
}

void WebStream::Retain()
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    ++m_RefCount;
}

void WebStream::Release()
{
    bool destroy;
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        destroy = --m_RefCount <= 0;
        if (destroy)
            ActiveStreams().remove(this);
    }
    if (destroy)
        delete this;
}

std::string WebStream::GetCacheUrl() const
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    return m_CacheUrl;
}

std::string WebStream::GetErrorText()
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    return m_ErrorText;
}

void WebStream::SetStreamError(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        m_ErrorText = error;
    }
    m_Error = true;
    WakeQueue();
}

void WebStream::WakeQueue()
{
    // Under the mutex, so that a side between its check and its wait does not miss it.
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
    }
    m_QueueChanged.notify_all();
}

uint8_t* WebStream::AcquireDownloadChunk()
{
    for (;;)
    {
        if (m_OutstandingChunks.fetch_add(1) + 1 <= kMaximumOutstandingChunks)
            break;
        m_OutstandingChunks.fetch_sub(1);
        if (m_Error || m_QuitRequest)
            return nullptr;
        std::unique_lock<std::mutex> lock(m_QueueMutex);
        m_QueueChanged.wait_for(lock, kQueueWait,
                                [this] {
                                    return m_OutstandingChunks.load() < kMaximumOutstandingChunks ||
                                           m_Error || m_QuitRequest;
                                });
    }
    {
        std::lock_guard<std::mutex> lock(s_PoolMutex);
        if (!s_ChunkPool.empty())
        {
            uint8_t* chunk = s_ChunkPool.back();
            s_ChunkPool.pop_back();
            return chunk;
        }
    }
    return static_cast<uint8_t*>(aligned_alloc(16, kDownloadChunkSize));
}

void WebStream::ReleaseDownloadChunk(uint8_t* chunk)
{
    {
        std::lock_guard<std::mutex> lock(s_PoolMutex);
        if (s_ChunkPool.size() >= kMaximumPooledChunks)
            free(chunk);
        else
            s_ChunkPool.push_back(chunk);
    }
    m_OutstandingChunks.fetch_sub(1);
    WakeQueue();
}

void WebStream::AppendData(const uint8_t* bytes, size_t length, int status)
{
    size_t done = 0;
    while (done < length)
    {
        uint8_t* chunk = nullptr;
        size_t fill = 0;
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().second < kDownloadChunkSize)
            {
                chunk = m_Queue.back().first;
                fill = m_Queue.back().second;
                m_Queue.pop_back();
            }
        }
        if (chunk == nullptr)
        {
            chunk = AcquireDownloadChunk();
            if (chunk == nullptr)
                break;
        }
        const size_t piece = std::min(kDownloadChunkSize - fill, length - done);
        memcpy(chunk + fill, bytes + done, piece);
        done += piece;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Queue.emplace_back(chunk, fill + piece);
        }
        if (fill + piece == kDownloadChunkSize)
            m_QueueChanged.notify_all();
    }
    if (status == 1)
    {
        m_DownloadComplete = true;
        WakeQueue();
    }
}

bool WebStream::IsDone() const
{
    if (m_Error)
        return true;
    if (m_ExpectedCRC == 0 || m_Finished)
        return m_Ready;
    return false;
}

void WebStream::DecompressionThread()
{
    while (!m_QuitRequest)
    {
        const bool complete = m_DownloadComplete;
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            if (m_Queue.empty())
            {
                lock.unlock();
                if (complete)
                {
                    CheckFileLength();
                    if (!m_Error)
                        Finish();
                    return;
                }
                break;
            }
            if (m_Queue.front().second < kDownloadChunkSize && !complete)
                break;
            const std::pair<uint8_t*, size_t> chunk = m_Queue.front();
            m_Queue.pop_front();
            lock.unlock();
            const bool processed = ProcessChunk(chunk.first, chunk.second);
            ReleaseDownloadChunk(chunk.first);
            if (!processed)
                return;
            if (m_QuitRequest)
                break;
        }
        if (m_QuitRequest)
            break;
        std::unique_lock<std::mutex> lock(m_QueueMutex);
        m_QueueChanged.wait_for(lock, kQueueWait,
                                [this, complete]
                                {
                                    return m_QuitRequest || (m_DownloadComplete && !complete) ||
                                           (!m_Queue.empty() && m_Queue.front().second == kDownloadChunkSize);
                                });
    }
    // Stopped before the end: the reader commits nothing (its processed size is short).
    if (m_FileStream != nullptr)
        m_FileStream->Finish();
}

bool WebStream::ProcessChunk(const uint8_t* bytes, size_t length)
{
    if (!m_HeaderRead)
    {
        const int result = ParseWebStreamHeader(bytes, bytes + length, m_Header);
        // A plain stream shorter than its own header cannot hold any data.
        const bool sizeValid = m_Header.compressed || m_Header.completeSize >= m_Header.headerSize;
        if (result != kWebStreamHeaderComplete || !sizeValid)
        {
            SetStreamError("Invalid Velto Web File (Can't parse header).");
            m_QuitRequest = true;
            return false;
        }
        m_HeaderRead = true;
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
    }
    bool createdNow = false;
    if (m_FileStream == nullptr)
    {
        CreateFileStream();
        createdNow = true;
    }
    if (length > 0)
    {
        m_FileStream->FeedDownloadData(bytes, length);
        if (!m_FileStream->GetError().empty())
        {
            const int kind = m_FileStream->GetKind();
            if (createdNow && (kind == kCompressedDiskCache || kind == kUncompressedDiskCache))
            {
                // The download still succeeds from memory; it is only not cached.
                m_FileStream->Finish();
                {
                    std::lock_guard<std::recursive_mutex> lock(ListLock());
                    delete m_FileStream;
                    m_FileStream = nullptr;
                    m_CacheUrl.clear();
                }
                CreateFileStream();
                m_FileStream->FeedDownloadData(bytes, length);
            }
            if (!m_FileStream->GetError().empty())
            {
                SetStreamError(m_FileStream->GetError());
                m_FileStream->Finish();
                return false;
            }
        }
    }
    m_DataBytesFed += int(length);
    PublishCompletedLevels();
    return true;
}

void WebStream::PublishCompletedLevels()
{
    const int published = m_LevelsAvailable.load(std::memory_order_relaxed);
    const int levelCount = int(m_Header.levels.size());
    const uint32_t processed = m_FileStream->GetProcessedSize();
    int completed = published;
    while (completed < levelCount && m_Header.levels[size_t(completed)].dataEnd <= processed)
        ++completed;
    if (completed == published)
        return;
    switch (m_FileStream->GetKind())
    {
    case kCompressedDiskCache:
    case kUncompressedDiskCache:
        // Their levels are in once the files are committed, at the end.
        return;
    case kCompressedMemory:
    case kUncompressedMemory:
    {
        // A directory not wholly in yet is read again with the next data.
        const bool hadError = !m_FileStream->GetError().empty();
        const bool read = m_FileStream->GetKind() == kCompressedMemory
                              ? static_cast<CompressedFileStreamMemory*>(m_FileStream)->RefreshDirectory()
                              : static_cast<UncompressedFileStream*>(m_FileStream)->RefreshDirectory();
        if (!read)
        {
            if (!hadError)
                m_FileStream->SetError("");
            return;
        }
        break;
    }
    default:
        return;
    }
    // The level's bytes and the directory are written before the count that hands them over.
    m_LevelsAvailable.store(completed, std::memory_order_release);
}

void WebStream::CreateFileStream()
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    FileStream* stream;
    if (m_Header.compressed)
    {
        if (!m_CacheUrl.empty())
            stream = new CompressedFileStreamDiskCache(m_CacheUrl, m_CacheVersion);
        else
            stream = new CompressedFileStreamMemory();
    }
    else
    {
        UncompressedFileStream* plain;
        if (!m_CacheUrl.empty())
            plain = new UncompressedFileStreamDiskCache(m_CacheUrl, m_CacheVersion);
        else
            plain = new UncompressedFileStream();
        plain->SetExpectedSize(m_Header.completeSize - m_Header.headerSize);
        stream = plain;
    }
    stream->SetExpectedCRC(m_ExpectedCRC);
    m_FileStream = stream;
}

void WebStream::CheckFileLength()
{
    if (m_Error)
        return;
    if (m_FileStream != nullptr && m_FileStream->GetProcessedSize() == m_FileStream->GetTotalSize())
        return;
    SetStreamError("Bad file length.");
    if (m_FileStream != nullptr)
        m_FileStream->Finish();
    m_Finished.store(true, std::memory_order_release);
}

void WebStream::Finish()
{
    m_FileStream->Finish();
    if (!m_FileStream->GetError().empty())
        SetStreamError(m_FileStream->GetError());
    // The reader is the main thread's from here on.
    m_Finished.store(true, std::memory_order_release);
}

void WebStream::Update()
{
    // Only counts the worker handed over are read here: the reader stays the worker's until the
    // stream is finished.
    const bool finished = m_Finished.load(std::memory_order_acquire);
    if (m_Error || !m_HeaderRead)
        return;
    const int levelCount = int(m_Header.levels.size());
    // Once transfer and reader finished, every level is in, whatever the level ends claim.
    const int completed = finished ? levelCount : m_LevelsAvailable.load(std::memory_order_acquire);
    if (completed == m_LevelsCompleted && !(finished && !m_Ready))
        return;
    m_LevelsCompleted = completed;
    m_Ready = m_LevelsCompleted >= int(m_Header.levelsBeforeStreaming);
    if (completed == levelCount)
        Unlink(this);
}

void WebStream::Complete()
{
    if (m_Worker.joinable())
        m_Worker.join();
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    Update();
}

float GetProgressForLevel(WebStream& stream, int index)
{
    // The header is the worker's until it is marked read.
    if (!stream.m_HeaderRead)
    {
        VELTO_LOG_ERROR("GetProgressForLevel level index is out of range");
        return 0.0F;
    }
    if (index < 0 || index >= int(stream.m_Header.levels.size()))
    {
        VELTO_LOG_ERROR("GetProgressForLevel level index is out of range");
        return 0.0F;
    }
    if (index < stream.m_LevelsCompleted)
        return 1.0F;
    const float received = float(stream.m_DataBytesFed.load());
    const float needed = float(stream.m_Header.levels[size_t(index)].receivedEnd);
    const float progress = needed > 0.0F ? received / needed : 1.0F;
    return progress < 0.0F ? 0.0F : (progress > 1.0F ? 1.0F : progress);
}

float WebStream::GetProgress()
{
    if (!m_HeaderRead)
        return 0.0F;
    return GetProgressForLevel(*this, int(m_Header.levelsBeforeStreaming) - 1);
}

void UpdateWebStreams()
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    std::vector<WebStream*> streams(ActiveStreams().begin(), ActiveStreams().end());
    for (WebStream* stream : streams)
        stream->Update();
}

void InstallWebStreams()
{
    static WebStreamFrameNetwork s_Network;
    SetFrameNetwork(&s_Network);
}
