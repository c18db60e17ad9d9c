#pragma once
// One web-stream download: the bytes are queued in 128 KiB chunks as they arrive and decoded on a
// worker thread through a FileStream reader; the main thread's frame step counts completed levels.
// With a cache URL the reader writes the files into a temporary folder and commits the folder into
// the download cache at the end.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Runtime/network/WebStreamFile.h"

const size_t kDownloadChunkSize = 131072;

class WebStream
{
public:
    WebStream(const std::string& cacheUrl, int cacheVersion, uint32_t crc);
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void Retain();
    void Release();

    // Status 1 marks the last piece.
    void AppendData(const uint8_t* bytes, size_t length, int status);
    bool IsDone() const;
    // Main thread, once per frame.
    void Update();
    // Joins the worker (the download must have completed) and steps once.
    void Complete();

    bool HasError() const { return m_Error.load(); }
    std::string GetErrorText();
    bool IsFinished() const { return m_Finished.load(); }
    bool IsHeaderRead() const { return m_HeaderRead.load(); }
    bool IsReady() const { return m_Ready.load(); }
    const WebStreamHeader& GetHeader() const { return m_Header; }
    // Empty once a disk-cache reader was replaced by a memory one.
    std::string GetCacheUrl() const;
    int GetLevelsCompleted() const { return m_LevelsCompleted.load(); }
    // Null until the header was read; the worker's until the stream is finished.
    FileStream* GetFileStream() { return m_FileStream; }
    float GetProgress();
    void SetThreadPriority(int) {}

    int GetAssetBundle() const { return m_AssetBundle; }
    void SetAssetBundle(int instanceID) { m_AssetBundle = instanceID; }

private:
    ~WebStream();
    void DecompressionThread();
    bool ProcessChunk(const uint8_t* bytes, size_t length);
    // Worker: hands the levels whose bytes (and, in memory, the directory) are in to the frame step.
    void PublishCompletedLevels();
    void CreateFileStream();
    void CheckFileLength();
    void Finish();
    uint8_t* AcquireDownloadChunk();
    void ReleaseDownloadChunk(uint8_t* chunk);
    void SetStreamError(const std::string& error);
    // Wakes whichever side waits on the queue: the worker for a full chunk or the end, the
    // appending side for a returned chunk.
    void WakeQueue();

    friend float GetProgressForLevel(WebStream& stream, int index);

    std::atomic<int> m_OutstandingChunks{0};
    std::string m_CacheUrl;
    int m_CacheVersion;
    std::atomic<int> m_LevelsCompleted{0};
    // Written by the worker with release order, read by the frame step with acquire order.
    std::atomic<int> m_LevelsAvailable{0};
    std::atomic<int> m_DataBytesFed{0};
    int m_AssetBundle = 0;
    uint32_t m_ExpectedCRC;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderRead{false};
    std::atomic<bool> m_QuitRequest{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Error{false};
    std::mutex m_ErrorMutex;
    std::string m_ErrorText;
    WebStreamHeader m_Header;
    std::thread m_Worker;
    FileStream* m_FileStream = nullptr;
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    std::deque<std::pair<uint8_t*, size_t>> m_Queue;
    int m_RefCount = 0;
    bool m_Linked = false;
};

float GetProgressForLevel(WebStream& stream, int index);

// Every active stream takes its frame step (the player loop, after the time update).
void UpdateWebStreams();
// Installs UpdateWebStreams as the player loop's web-stream step.
void InstallWebStreams();
