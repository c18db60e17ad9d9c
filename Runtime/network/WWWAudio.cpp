/*
 * Lets audio clips be built from web requests that are still running. The bytes are copied into a
 * download record shared with the clip, and unfinished requests go on a list that
 * UpdateWWWAudioDownloads must work through regularly until they are done. That list has no lock,
 * so the functions using it belong on one thread; the record has its own.
 */
#include "Runtime/network/WWWAudio.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioModule.h"
#include "Runtime/network/WWW.h"

namespace
{
struct Feed
{
    WWW* request; // one reference held
    std::shared_ptr<AudioDownload> download;
};

// The list is never destroyed, so it stays usable while static objects are torn down at exit.
std::vector<Feed>& Feeds()
{
    static std::vector<Feed>* s_Feeds = new std::vector<Feed>();
    return *s_Feeds;
}

// Copies what arrived since the last call; true once the request has finished (then the record
// holds every byte and is marked done).
bool FeedDownload(WWW& request, AudioDownload& download)
{
    // Read first: bytes copied after the request says it is done are all its bytes.
    const bool finished = request.IsDone();
    const float progress = request.GetProgress();
    request.LockPartialData();
    const uint8_t* bytes = request.GetPartialData();
    const size_t size = bytes != nullptr ? request.GetPartialSize() : 0;
    {
        // Bytes, progress and the done mark change under one lock, so a reader holding it sees
        // them together.
        std::lock_guard<std::mutex> guard(download.lock);
        const uint32_t have = download.bytes.Size();
        // Only the new tail is copied: with 4096 bytes held and 10000 arrived, 5904 are added.
        if (size > have && download.bytes.ResizeFill(uint32_t(size), 0, true))
            std::memcpy(download.bytes.Data() + have, bytes + have, size - have);
        download.progress = progress;
        download.done = finished;
    }
    request.UnlockPartialData();
    return finished;
}
} // namespace

AudioClip* CreateAudioClipFromWWW(WWW& request, bool is3D, bool stream, int audioType)
{
    std::shared_ptr<AudioDownload> download = std::make_shared<AudioDownload>();
    download->url = request.GetUrl().c_str();
    // Fed once before the clip is made, so that its creation can already use what has arrived.
    const bool finished = FeedDownload(request, *download);
    AudioClip* clip = CreateClipFromDownload(download, is3D, stream, audioType);
    // A finished request has nothing more to copy and needs no feed. Otherwise the reference taken
    // here keeps it alive until the update drops it.
    if (clip != nullptr && !finished)
    {
        request.Retain();
        Feeds().push_back(Feed{&request, download});
    }
    return clip;
}

AudioClip* CreateAudioClipOGGFromWWW(WWW& request)
{
    if (!request.IsDataAvailable() || request.GetData() == nullptr)
        return nullptr;
    const std::string url = request.GetUrl();
    const size_t slash = url.rfind('/');
    // "music/theme.ogg" gives "theme.ogg"; a URL without a slash is used whole.
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    return CreateClipFromOggBytes(request.GetData(), request.GetSize(), name.c_str());
}

void UpdateWWWAudioDownloads()
{
    std::vector<Feed>& feeds = Feeds();
    for (size_t i = 0; i < feeds.size();)
    {
        if (FeedDownload(*feeds[i].request, *feeds[i].download))
        {
            // The pointer is saved before the entry goes, and the index stays put because the next
            // feed moves into its place.
            WWW* request = feeds[i].request;
            feeds.erase(feeds.begin() + std::ptrdiff_t(i));
            request->Release();
        }
        else
            ++i;
    }
}

int GetFedWWWAudioDownloadCount()
{
    // A request that has just finished still counts until the next update removes it.
    return int(Feeds().size());
}
