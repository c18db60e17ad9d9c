#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <system_error>
#include <thread>

#include <libopenmpt/libopenmpt.h>

#include "Host/audiokit/AudioKitInternal.h"

namespace audiokit
{
namespace
{
// Frames decoded per step of a stream or per call of a user sound's read callback. The engine's
// reader array holds 4096 floats, so no request asks for more floats than that.
const int kDecodeFloats = 4096;

sf_count_t SourceLength(void* user)
{
    Sound::Data* data = static_cast<Sound::Data*>(user);
    if (data->disk != nullptr)
        return data->rangeLength;
    if (data->info.fileRead != nullptr)
        return data->userFileSize;
    return sf_count_t(data->memory.size());
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    Sound::Data* data = static_cast<Sound::Data*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = data->cursor + offset;
    else if (whence == SEEK_END)
        target = SourceLength(user) + offset;
    if (target < 0)
        return -1;
    if (data->info.fileRead != nullptr)
    {
        if (data->info.fileSeek == nullptr ||
            data->info.fileSeek(data->userHandle, unsigned(target), data->userFileData) != kOK)
            return -1;
    }
    data->cursor = target;
    return target;
}

sf_count_t SourceRead(void* destination, sf_count_t count, void* user)
{
    Sound::Data* data = static_cast<Sound::Data*>(user);
    if (count <= 0)
        return 0;
    sf_count_t done = 0;
    if (data->disk != nullptr)
    {
        const sf_count_t available = std::max<sf_count_t>(0, data->rangeLength - data->cursor);
        const sf_count_t n = std::min(count, available);
        if (n > 0 && fseeko(data->disk, off_t(data->rangeOffset + data->cursor), SEEK_SET) == 0)
            done = sf_count_t(fread(destination, 1, size_t(n), data->disk));
    }
    else if (data->info.fileRead != nullptr)
    {
        unsigned int read = 0;
        const Result result =
            data->info.fileRead(data->userHandle, destination, unsigned(count), &read, data->userFileData);
        if (result == kOK || result == kErrFileEOF)
            done = std::min<sf_count_t>(read, count);
    }
    else
    {
        const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(data->memory.size()) - data->cursor);
        done = std::min(count, available);
        if (done > 0)
            memcpy(destination, data->memory.data() + data->cursor, size_t(done));
    }
    data->cursor += done;
    return done;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SourceTell(void* user)
{
    return static_cast<Sound::Data*>(user)->cursor;
}

int TypeFromFile(int major)
{
    switch (major & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return kSoundTypeWAV;
    case SF_FORMAT_AIFF:
        return kSoundTypeAIFF;
    case SF_FORMAT_FLAC:
        return kSoundTypeFLAC;
    case SF_FORMAT_OGG:
        return kSoundTypeOggVorbis;
    case SF_FORMAT_MPEG:
        return kSoundTypeMPEG;
    case SF_FORMAT_RAW:
        return kSoundTypeRaw;
    default:
        return kSoundTypeUnknown;
    }
}

// Integer formats keep their width; coded formats are decoded to 16 bits.
int FormatFromFile(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return kFormatPCM8;
    case SF_FORMAT_PCM_24:
        return kFormatPCM24;
    case SF_FORMAT_PCM_32:
        return kFormatPCM32;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return kFormatPCMFloat;
    default:
        return kFormatPCM16;
    }
}

int RawFileFormat(int format)
{
    switch (format)
    {
    case kFormatPCM8:
        return SF_FORMAT_RAW | SF_FORMAT_PCM_S8;
    case kFormatPCM24:
        return SF_FORMAT_RAW | SF_FORMAT_PCM_24;
    case kFormatPCM32:
        return SF_FORMAT_RAW | SF_FORMAT_PCM_32;
    case kFormatPCMFloat:
        return SF_FORMAT_RAW | SF_FORMAT_FLOAT;
    default:
        return SF_FORMAT_RAW | SF_FORMAT_PCM_16;
    }
}

void StoreSample(uint8_t* destination, int format, int32_t full, float value)
{
    switch (format)
    {
    case kFormatPCM8:
        *reinterpret_cast<int8_t*>(destination) = int8_t(full >> 24);
        break;
    case kFormatPCM16:
    {
        const int16_t v = int16_t(full >> 16);
        memcpy(destination, &v, 2);
        break;
    }
    case kFormatPCM24:
    {
        const int32_t v = full >> 8;
        destination[0] = uint8_t(v);
        destination[1] = uint8_t(v >> 8);
        destination[2] = uint8_t(v >> 16);
        break;
    }
    case kFormatPCM32:
        memcpy(destination, &full, 4);
        break;
    default:
        memcpy(destination, &value, 4);
        break;
    }
}

// Converts a UTF-16 name (two zero units end it) back to a UTF-8 path.
std::string NarrowName(const char* name)
{
    const uint16_t* units = reinterpret_cast<const uint16_t*>(name);
    std::string path;
    for (size_t i = 0; units[i] != 0; ++i)
    {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80)
            path += char(c);
        else if (c < 0x800)
        {
            path += char(0xC0 | (c >> 6));
            path += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            path += char(0xE0 | (c >> 12));
            path += char(0x80 | ((c >> 6) & 0x3F));
            path += char(0x80 | (c & 0x3F));
        }
        else
        {
            path += char(0xF0 | (c >> 18));
            path += char(0x80 | ((c >> 12) & 0x3F));
            path += char(0x80 | ((c >> 6) & 0x3F));
            path += char(0x80 | (c & 0x3F));
        }
    }
    return path;
}

// Decoded float samples of a damaged file may be NaN or huge: they play as silence or full scale.
float FiniteSample(float v)
{
    return std::isnan(v) ? 0.0F : std::max(-1.0F, std::min(1.0F, v));
}

uint32_t GetU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool WholeFrames(int fileFormat)
{
    const int minor = fileFormat & SF_FORMAT_SUBMASK;
    return minor == SF_FORMAT_PCM_S8 || minor == SF_FORMAT_PCM_U8 || minor == SF_FORMAT_PCM_16 ||
           minor == SF_FORMAT_PCM_24 || minor == SF_FORMAT_PCM_32 || minor == SF_FORMAT_FLOAT ||
           minor == SF_FORMAT_DOUBLE || minor == SF_FORMAT_ULAW || minor == SF_FORMAT_ALAW;
}

// The frames a RIFF WAV's data chunk states, for layouts of whole frames of blockAlign bytes; 0
// when it states none. The decoder stops quietly at the end of the bytes, so this is how a
// cut file shows.
unsigned int StatedWavFrames(const std::vector<uint8_t>& bytes, int fileFormat)
{
    const int major = fileFormat & SF_FORMAT_TYPEMASK;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || !WholeFrames(fileFormat) ||
        bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return 0;
    unsigned int blockAlign = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = GetU32(bytes.data() + at + 4);
        if (memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 14 && at + 8 + 14 <= bytes.size())
            blockAlign = unsigned(bytes[at + 8 + 12]) | unsigned(bytes[at + 8 + 13]) << 8;
        if (memcmp(bytes.data() + at, "data", 4) == 0)
            return blockAlign > 0 && size != 0xFFFFFFFFu ? size / blockAlign : 0;
        // Chunks are padded to even sizes.
        at += 8 + size_t(size) + (size & 1);
    }
    return 0;
}

// Reads frames of a user sound through its read callback, in pieces no larger than the engine's
// reader array. The destination is zeroed first, so a callback that writes nothing plays silence.
void ReadUserFrames(Sound* sound, float* destination, int64_t frames)
{
    Sound::Data* data = sound->m_Data;
    const int channels = std::max(1, data->channels);
    const int64_t step = std::max<int64_t>(1, kDecodeFloats / channels);
    for (int64_t done = 0; done < frames; done += step)
    {
        const int64_t n = std::min(step, frames - done);
        float* target = destination + done * channels;
        memset(target, 0, size_t(n * channels) * sizeof(float));
        if (data->info.pcmReadCallback != nullptr)
            data->info.pcmReadCallback(sound, target, unsigned(n * channels * sizeof(float)));
    }
}
} // namespace

int BytesPerSample(int format)
{
    switch (format)
    {
    case kFormatPCM8:
        return 1;
    case kFormatPCM16:
        return 2;
    case kFormatPCM24:
        return 3;
    case kFormatPCM32:
    case kFormatPCMFloat:
        return 4;
    default:
        return 0;
    }
}

float SampleToFloat(const uint8_t* data, int format)
{
    switch (format)
    {
    case kFormatPCM8:
        return float(*reinterpret_cast<const int8_t*>(data)) * (1.0F / 128.0F);
    case kFormatPCM16:
    {
        int16_t v;
        memcpy(&v, data, 2);
        return float(v) * (1.0F / 32768.0F);
    }
    case kFormatPCM24:
    {
        const int32_t v =
            int32_t(uint32_t(data[0]) << 8 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 24) >> 8;
        return float(v) * (1.0F / 8388608.0F);
    }
    case kFormatPCM32:
    {
        int32_t v;
        memcpy(&v, data, 4);
        return float(double(v) * (1.0 / 2147483648.0));
    }
    case kFormatPCMFloat:
    {
        float v;
        memcpy(&v, data, 4);
        return v;
    }
    default:
        return 0.0F;
    }
}

bool IsTracker(int type)
{
    return type == kSoundTypeIT || type == kSoundTypeMOD || type == kSoundTypeS3M || type == kSoundTypeXM;
}

// Tracker modules render as 16-bit stereo at this rate; the mixer resamples from there.
const int kTrackerRate = 48000;
// A module's song plays once; one whose song never ends (a jump back forever), or that states no
// length, is cut here, streamed or not.
const double kTrackerLongestSeconds = 30.0 * 60.0;
const int64_t kTrackerLongestFrames = int64_t(kTrackerLongestSeconds) * kTrackerRate;
// A sample decoded whole keeps at most this much PCM, or 16 times its file when that is more: a
// few bytes of a file (a tracker's speed, a codec's silent blocks) cannot make it hundreds of
// megabytes. What lies past the budget is cut and the clip is warned about; a stream plays it all.
const size_t kSampleBudgetBytes = size_t(64) * 1024 * 1024;
const size_t kSampleBudgetPerFileByte = 16;
// The modules a tracker stream keeps at the places it played before a seek, and the memory the kept
// modules of all a system's streams may hold: each holds its file's bytes and about a megabyte and
// a quarter of the library's own (channels and mix buffers), so a hundred streams seeked about do
// not hold four modules each. The least recently left go first.
const size_t kTrackerPlaces = 3;
const size_t kTrackerPlacesBytes = size_t(16) * 1024 * 1024;
const size_t kTrackerModuleBytes = size_t(3) * 1024 * 1024 / 2;

size_t TrackerPlaceBytes(const Sound::Data* data)
{
    return data->trackerBytes.size() + kTrackerModuleBytes;
}

// Drops the kept modules of the system's streams that were left longest ago, to its budget.
void TrimTrackerPlaces(System* system)
{
    std::vector<Sound*>& sounds = system->m_Data->sounds;
    for (;;)
    {
        size_t held = 0;
        Sound::Data* oldest = nullptr;
        size_t at = 0;
        for (Sound* sound : sounds)
        {
            Sound::Data* data = sound->m_Data;
            for (size_t i = 0; i < data->trackerPlaces.size(); ++i)
            {
                held += TrackerPlaceBytes(data);
                if (oldest == nullptr || data->trackerPlaces[i].left < oldest->trackerPlaces[at].left)
                {
                    oldest = data;
                    at = i;
                }
            }
        }
        if (held <= kTrackerPlacesBytes || oldest == nullptr)
            return;
        openmpt_module_destroy(oldest->trackerPlaces[at].module);
        oldest->trackerPlaces.erase(oldest->trackerPlaces.begin() + ptrdiff_t(at));
    }
}

size_t SampleBudget(sf_count_t sourceBytes)
{
    return std::max(kSampleBudgetBytes,
                    size_t(std::max<sf_count_t>(0, sourceBytes)) * kSampleBudgetPerFileByte);
}

int64_t RenderTracker(openmpt_module* module, int64_t frames, float* out)
{
    return int64_t(openmpt_module_read_interleaved_float_stereo(module, kTrackerRate, size_t(frames), out));
}

openmpt_module* CreateTracker(const std::vector<uint8_t>& bytes)
{
    int error = OPENMPT_ERROR_OK;
    // A far seek keeps the notes that earlier rows still hold, as playing up to there would.
    const openmpt_module_initial_ctl controls[] = {{"seek.sync_samples", "1"}, {nullptr, nullptr}};
    return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr,
                                              nullptr, nullptr, &error, nullptr, controls);
}

// Renders a module on from where it is to `frame`, discarding what it renders; false when its
// song ends first.
bool RenderTrackerTo(TrackerPlace& place, int64_t frame)
{
    std::vector<float> scratch(static_cast<size_t>(kDecodeFloats));
    while (place.frame < frame)
    {
        const int64_t got = RenderTracker(
            place.module, std::min<int64_t>(frame - place.frame, kDecodeFloats / 2), scratch.data());
        if (got <= 0)
            return false;
        place.frame += got;
    }
    return true;
}

// A seek that would render more than this from the nearest module starts this far before the frame
// at the row the library's own seek finds there (with the notes earlier rows hold): a minute of
// song settles what the rows before left, and no seek renders half an hour.
const int64_t kTrackerSeekRenderFrames = int64_t(60) * kTrackerRate;

// The library's seek lands on the first row at or after the time asked: a row at or before the
// frame is found by stepping back. The module is left where it did not move when none is found.
void LandNear(TrackerPlace& place, int64_t frame)
{
    const double target = double(frame) / kTrackerRate;
    double at = openmpt_module_set_position_seconds(place.module, target);
    for (double back = 0.125; at > target; back *= 2.0)
    {
        const double earlier = std::max(0.0, target - back);
        at = openmpt_module_set_position_seconds(place.module, earlier);
        if (earlier == 0.0)
            break;
    }
    if (std::isfinite(at) && at >= 0.0 && at <= target)
        place.frame = std::llround(at * kTrackerRate);
}

// A stream set to a frame plays on from the module that is nearest before it: the one playing,
// one kept where it stopped at an earlier seek, or the module opened again at its start. The
// library's own seek would restore the held notes but not each channel's effect state (vibrato
// and arpeggio phase, slides, portamento), so the first row would sound wrong. The module left
// behind is kept where it stopped, the kept ones bounded in count and bytes.
bool BeginTrackerSeek(Sound* sound, int64_t frame, TrackerSeek* seek)
{
    Sound::Data* data = sound->m_Data;
    if (!data->stream || data->trackerBytes.empty())
        return false;
    data->bufferStart = frame;
    data->bufferFrames = 0;
    data->decodeFrame = frame;
    data->endReached = false;
    std::vector<TrackerPlace>& places = data->trackerPlaces;
    if (data->tracker != nullptr)
        places.push_back({data->tracker, data->trackerFrame, ++data->system->m_Data->trackerPlacesLeft});
    data->tracker = nullptr;
    size_t best = places.size();
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].frame <= frame && (best == places.size() || places[i].frame > places[best].frame))
            best = i;
    *seek = TrackerSeek();
    if (best < places.size())
    {
        seek->from = places[best];
        places.erase(places.begin() + ptrdiff_t(best));
    }
    // Keep the places that spread widest over the song: drop the one whose neighbours lie closest.
    const size_t keep = std::min(kTrackerPlaces, kTrackerPlacesBytes / TrackerPlaceBytes(data));
    std::sort(places.begin(), places.end(),
              [](const TrackerPlace& a, const TrackerPlace& b) { return a.frame < b.frame; });
    while (places.size() > keep)
    {
        size_t drop = 0;
        int64_t narrowest = INT64_MAX;
        for (size_t i = 0; i < places.size(); ++i)
        {
            const int64_t before = i > 0 ? places[i - 1].frame : 0;
            const int64_t after = i + 1 < places.size() ? places[i + 1].frame : kTrackerLongestFrames;
            if (after - before < narrowest)
            {
                narrowest = after - before;
                drop = i;
            }
        }
        openmpt_module_destroy(places[drop].module);
        places.erase(places.begin() + ptrdiff_t(drop));
    }
    TrimTrackerPlaces(data->system);
    seek->bytes = &data->trackerBytes;
    seek->frame = frame;
    // Counted over every sound, so that a seek of a sound closed since never lands on another.
    static std::atomic<uint64_t> s_Seeks{0};
    seek->id = data->trackerSeeks = ++s_Seeks;
    data->trackerSeeking = true;
    return true;
}

void RunTrackerSeek(TrackerSeek* seek)
{
    if (seek->from.module == nullptr)
        seek->from.module = CreateTracker(*seek->bytes);
    if (seek->from.module == nullptr)
        return;
    if (seek->frame - seek->from.frame > kTrackerSeekRenderFrames)
        LandNear(seek->from, seek->frame - kTrackerSeekRenderFrames);
    seek->landed = RenderTrackerTo(seek->from, seek->frame);
}

void EndTrackerSeek(System* system, Sound* sound, TrackerSeek* seek)
{
    Sound::Data* data = nullptr;
    if (system != nullptr)
    {
        const std::vector<Sound*>& sounds = system->m_Data->sounds;
        data = std::find(sounds.begin(), sounds.end(), sound) != sounds.end() ? sound->m_Data : nullptr;
    }
    if (data == nullptr || !data->trackerSeeking || data->trackerSeeks != seek->id)
    {
        // The sound was closed or set elsewhere since.
        if (seek->from.module != nullptr)
            openmpt_module_destroy(seek->from.module);
        return;
    }
    data->trackerSeeking = false;
    data->tracker = seek->from.module;
    data->trackerFrame = seek->from.frame;
    if (data->tracker == nullptr || !seek->landed)
        data->endReached = true;
}

namespace
{
// A seek set from a script renders on one worker thread, so that the setter returns at once. A seek
// overtaken by a later one of the same sound before it began is dropped unrendered.
struct SeekJob
{
    System* system = nullptr;
    Sound* sound = nullptr;
    TrackerSeek seek;
    std::vector<uint8_t> bytes; // the module's, when it is opened again (the sound may close meanwhile)
};

struct SeekWorker
{
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::unique_ptr<SeekJob>> queue;
    System* running = nullptr; // the system of the seek in hand
    bool held = false;
    bool started = false;
};

// Lives as long as the process: its thread may still wait when the statics are destroyed.
SeekWorker& Worker()
{
    static SeekWorker* worker = new SeekWorker;
    return *worker;
}

void RunSeeks()
{
    SeekWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.lock);
    for (;;)
    {
        worker.wake.wait(lock, [&] { return !worker.queue.empty() && !worker.held; });
        std::unique_ptr<SeekJob> job = std::move(worker.queue.front());
        worker.queue.pop_front();
        const bool overtaken =
            std::any_of(worker.queue.begin(), worker.queue.end(),
                        [&](const std::unique_ptr<SeekJob>& later) { return later->sound == job->sound; });
        worker.running = job->system;
        lock.unlock();
        if (!overtaken)
            RunTrackerSeek(&job->seek);
        {
            // The system stays while a seek of its own is in hand: closing it waits for them.
            Guard guard(job->system->m_Data->lock);
            EndTrackerSeek(job->system, job->sound, &job->seek);
        }
        job.reset();
        lock.lock();
        worker.running = nullptr;
        worker.done.notify_all();
    }
}
} // namespace

void QueueTrackerSeek(System* system, Sound* sound, const TrackerSeek& seek)
{
    std::unique_ptr<SeekJob> job(new SeekJob);
    job->system = system;
    job->sound = sound;
    job->seek = seek;
    if (job->seek.from.module == nullptr)
        job->bytes = *seek.bytes;
    job->seek.bytes = &job->bytes;
    SeekWorker& worker = Worker();
    {
        std::lock_guard<std::mutex> lock(worker.lock);
        if (!worker.started)
        {
            try
            {
                std::thread(&RunSeeks).detach();
                worker.started = true;
            }
            catch (const std::system_error& error)
            {
                // The machine's thread limit: asked for again at the next seek.
                fprintf(stderr, "Tracker seeks: their thread could not start (%s); this one renders here\n",
                        error.what());
            }
        }
        if (worker.started)
        {
            worker.queue.push_back(std::move(job));
            worker.wake.notify_all();
            return;
        }
    }
    RunTrackerSeek(&job->seek);
    Guard guard(system->m_Data->lock);
    EndTrackerSeek(system, sound, &job->seek);
}

void FinishTrackerSeeks(System* system)
{
    SeekWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.lock);
    worker.done.wait(lock,
                     [&]
                     {
                         return worker.running != system &&
                                std::none_of(worker.queue.begin(), worker.queue.end(),
                                             [&](const std::unique_ptr<SeekJob>& job)
                                             { return job->system == system; });
                     });
}

void HoldTrackerSeeks(bool held)
{
    SeekWorker& worker = Worker();
    std::lock_guard<std::mutex> lock(worker.lock);
    worker.held = held;
    worker.wake.notify_all();
}

namespace
{
// The decoder of a sound's byte source, from its start.
SNDFILE* OpenDecoder(Sound::Data* data, SF_INFO* fileInfo)
{
    *fileInfo = SF_INFO();
    if (data->mode & kModeOpenRaw)
    {
        fileInfo->channels = data->info.channelCount;
        fileInfo->samplerate = data->info.defaultFrequency;
        fileInfo->format = RawFileFormat(data->info.format);
    }
    return sf_open_virtual(&data->io, SFM_READ, fileInfo, data);
}
} // namespace

// Reads the whole byte source (modules are small) and opens it with the tracker library.
Result OpenTracker(Sound::Data* data)
{
    const sf_count_t length = SourceLength(data);
    if (length <= 0 || length > sf_count_t(64) * 1024 * 1024)
        return kErrFormat;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (SourceSeek(0, SEEK_SET, data) != 0 || SourceRead(bytes.data(), length, data) != length)
        return kErrFileBad;
    data->tracker = CreateTracker(bytes);
    if (data->tracker == nullptr)
        return kErrFormat;
    data->trackerFrame = 0;
    data->format = kFormatPCM16;
    data->channels = 2;
    data->frequency = float(kTrackerRate);
    // A song the library cannot time (its estimate none, or not a number) has no length until it
    // has played to its end: a stream reports it unknown, a sample renders it to its end.
    const double song = openmpt_module_get_duration_seconds(data->tracker);
    const bool timed = std::isfinite(song) && song * kTrackerRate >= 1.0;
    const double seconds = timed ? std::min(song, kTrackerLongestSeconds) : 0.0;
    data->frames = unsigned(seconds * kTrackerRate);
    data->statedFrames = data->frames;
    if (data->stream)
    {
        data->lengthKnown = timed;
        data->streamLimit = kTrackerLongestFrames;
        data->trackerBytes.swap(bytes);
        return kOK;
    }
    // A sample: the song now, in 16-bit frames rendered straight into the sample, up to the budget.
    const size_t frameBytes = 2 * sizeof(int16_t);
    const int64_t frames = std::min<int64_t>(timed ? int64_t(data->frames) : kTrackerLongestFrames,
                                             int64_t(SampleBudget(length) / frameBytes));
    data->pcm = static_cast<uint8_t*>(
        KitAllocate(std::max<size_t>(1, size_t(frames) * frameBytes), kMemorySampleData));
    if (data->pcm == nullptr)
        return kErrMemory;
    int16_t* pcm = reinterpret_cast<int16_t*>(data->pcm);
    std::vector<float> floats(static_cast<size_t>(kDecodeFloats));
    int64_t done = 0;
    while (done < frames)
    {
        const int64_t got =
            std::min<int64_t>(RenderTracker(data->tracker, kDecodeFloats / 2, floats.data()), frames - done);
        if (got <= 0)
            break;
        for (int64_t i = 0; i < got * 2; ++i)
            pcm[done * 2 + i] = int16_t(std::lround(FiniteSample(floats[size_t(i)]) * 32767.0F));
        done += got;
    }
    // Cut at the budget: the song states more, or (untimed) plays on past it.
    data->cutAtBudget =
        done == frames &&
        (frames < int64_t(data->statedFrames) ||
         (!timed && frames < kTrackerLongestFrames && RenderTracker(data->tracker, 1, floats.data()) > 0));
    openmpt_module_destroy(data->tracker);
    data->tracker = nullptr;
    data->frames = unsigned(done);
    data->pcmBytes = size_t(done) * frameBytes;
    return kOK;
}

// Closes the sound's byte source: a sample decoded whole needs it no more, a closed sound neither.
void ReleaseByteSource(Sound::Data* data)
{
    if (data->disk != nullptr)
    {
        fclose(data->disk);
        data->disk = nullptr;
    }
    if (data->info.fileClose != nullptr && data->userHandle != nullptr)
    {
        data->info.fileClose(data->userHandle, data->userFileData);
        data->userHandle = nullptr;
    }
    std::vector<uint8_t>().swap(data->memory);
}

Result OpenSound(System* system, const char* nameOrData, uint32_t mode, const CreateSoundInfo* info,
                 Sound* sound)
{
    Sound::Data* data = sound->m_Data;
    data->system = system;
    data->mode = mode;
    if (info != nullptr)
    {
        if (info->size != int(sizeof(CreateSoundInfo)))
            return kErrInvalidParam;
        data->info = *info;
    }
    data->userData = data->info.userData;
    data->type = data->info.suggestedSoundType;
    if (data->type == kSoundTypeXMA)
        return kErrFormat;
    data->stream = (mode & kModeCreateStream) != 0;

    // A user sound: frames come from the read callback.
    if (mode & kModeOpenUser)
    {
        if (data->info.channelCount <= 0 || data->info.defaultFrequency <= 0 ||
            BytesPerSample(data->info.format) == 0)
            return kErrInvalidParam;
        data->type = kSoundTypeUser;
        data->format = data->info.format;
        data->channels = data->info.channelCount;
        data->frequency = float(data->info.defaultFrequency);
        const uint64_t frameBytes = uint64_t(data->channels) * uint64_t(BytesPerSample(data->format));
        data->frames = unsigned(data->info.length / frameBytes);
        data->statedFrames = data->frames;
        if (data->stream)
            return kOK;
        // A user sample reads all its frames now, as floats, into the sample's format.
        std::vector<float> floats(size_t(data->frames) * size_t(data->channels));
        ReadUserFrames(sound, floats.data(), data->frames);
        data->pcmBytes = size_t(data->frames) * size_t(frameBytes);
        data->pcm =
            static_cast<uint8_t*>(KitAllocate(std::max<size_t>(1, data->pcmBytes), kMemorySampleData));
        if (data->pcm == nullptr)
            return kErrMemory;
        const int width = BytesPerSample(data->format);
        for (size_t i = 0; i < floats.size(); ++i)
        {
            const float v = std::max(-1.0F, std::min(1.0F, floats[i]));
            const int32_t full =
                int32_t(std::max(-2147483648.0, std::min(2147483647.0, double(v) * 2147483648.0)));
            StoreSample(data->pcm + i * size_t(width), data->format, full, floats[i]);
        }
        return kOK;
    }

    // A byte source for libsndfile.
    if (data->info.fileOpen != nullptr && data->info.fileRead != nullptr)
    {
        const Result opened =
            data->info.fileOpen(nameOrData, (mode & kModeUnicode) ? 1 : 0, &data->userFileSize,
                                &data->userHandle, &data->userFileData);
        if (opened != kOK)
            return opened;
    }
    else if (mode & (kModeOpenMemory | kModeOpenMemoryPoint))
    {
        if (nameOrData == nullptr || data->info.length == 0)
            return kErrInvalidParam;
        data->memory.assign(reinterpret_cast<const uint8_t*>(nameOrData),
                            reinterpret_cast<const uint8_t*>(nameOrData) + data->info.length);
    }
    else
    {
        if (nameOrData == nullptr)
            return kErrInvalidParam;
        const std::string path = (mode & kModeUnicode) ? NarrowName(nameOrData) : std::string(nameOrData);
        data->disk = fopen(path.c_str(), "rb");
        if (data->disk == nullptr)
            return kErrFileNotFound;
        fseeko(data->disk, 0, SEEK_END);
        const sf_count_t size = sf_count_t(ftello(data->disk));
        data->rangeOffset = std::min<sf_count_t>(data->info.fileOffset, size);
        data->rangeLength = size - data->rangeOffset;
        if (data->info.length != 0)
            data->rangeLength = std::min<sf_count_t>(data->rangeLength, data->info.length);
    }

    if (IsTracker(data->type))
    {
        // A stream keeps the module's bytes itself; the source is needed no more.
        const Result opened = OpenTracker(data);
        if (opened == kOK)
            ReleaseByteSource(data);
        return opened;
    }

    data->io = {&SourceLength, &SourceSeek, &SourceRead, &SourceWrite, &SourceTell};
    SF_INFO fileInfo = {};
    if ((mode & kModeOpenRaw) && (data->info.channelCount <= 0 || data->info.defaultFrequency <= 0))
        return kErrInvalidParam;
    data->file = OpenDecoder(data, &fileInfo);
    if (data->file == nullptr)
        return kErrFormat;
    data->type = TypeFromFile(fileInfo.format);
    data->format = FormatFromFile(fileInfo.format);
    data->channels = fileInfo.channels;
    data->frequency = float(fileInfo.samplerate);
    // A file that does not state its length (a FLAC stream's header may leave it out) gets no
    // count from the decoder: a stream of it knows its length once it has played to its end.
    const bool counted = fileInfo.frames >= 0 && fileInfo.frames < int64_t(kLengthUnknown);
    data->frames = counted ? unsigned(fileInfo.frames) : 0;
    if (data->channels <= 0 || data->channels > 8 || data->frequency <= 0.0F)
        return kErrFormat;
    // The decoder's own count is exact for whole frames and for these codecs, an estimate for others.
    const int codec = fileInfo.format & SF_FORMAT_SUBMASK;
    const bool exact = WholeFrames(fileInfo.format) || codec == SF_FORMAT_VORBIS || codec == SF_FORMAT_OPUS ||
                       (fileInfo.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    data->statedFrames = std::max(exact ? data->frames : 0u, StatedWavFrames(data->memory, fileInfo.format));
    if (data->stream)
    {
        data->lengthKnown = counted;
        return kOK;
    }

    // A sample: decode every frame into the sample's format, straight into the sample, which grows
    // as it fills, up to the budget.
    const int width = BytesPerSample(data->format);
    const size_t frameBytes = size_t(width) * size_t(data->channels);
    const size_t budgetFrames = std::max<size_t>(1, SampleBudget(SourceLength(data)) / frameBytes);
    // What the decoder states, no more than the file could hold at the budget's ratio, to start.
    const size_t likely =
        std::max<size_t>(4096, size_t(SourceLength(data)) * kSampleBudgetPerFileByte / frameBytes);
    size_t capacity =
        std::min(budgetFrames, std::min(likely, data->frames > 0 ? size_t(data->frames) : size_t(4096)));
    data->pcm = static_cast<uint8_t*>(KitAllocate(capacity * frameBytes, kMemorySampleData));
    if (data->pcm == nullptr)
        return kErrMemory;
    std::vector<int> ints(static_cast<size_t>(kDecodeFloats));
    std::vector<float> floats(static_cast<size_t>(kDecodeFloats));
    const bool isFloat = data->format == kFormatPCMFloat;
    size_t done = 0;
    bool cut = false;
    for (;;)
    {
        if (done == capacity)
        {
            if (capacity == budgetFrames)
            {
                // Full: cut if the file holds one frame more.
                cut = isFloat ? sf_readf_float(data->file, floats.data(), 1) > 0
                              : sf_readf_int(data->file, ints.data(), 1) > 0;
                break;
            }
            const size_t grown = std::min(budgetFrames, capacity * 2);
            uint8_t* moved = static_cast<uint8_t*>(
                KitReallocate(data->pcm, capacity * frameBytes, grown * frameBytes, kMemorySampleData));
            if (moved == nullptr)
                return kErrMemory;
            data->pcm = moved;
            capacity = grown;
        }
        const sf_count_t step =
            sf_count_t(std::min<size_t>(size_t(kDecodeFloats / data->channels), capacity - done));
        const sf_count_t got = isFloat ? sf_readf_float(data->file, floats.data(), step)
                                       : sf_readf_int(data->file, ints.data(), step);
        if (got <= 0)
            break;
        uint8_t* at = data->pcm + done * frameBytes;
        for (sf_count_t i = 0; i < got * data->channels; ++i)
            StoreSample(at + size_t(i) * size_t(width), data->format, isFloat ? 0 : ints[size_t(i)],
                        isFloat ? FiniteSample(floats[size_t(i)]) : 0.0F);
        done += size_t(got);
    }
    sf_close(data->file);
    data->file = nullptr;
    data->frames = unsigned(done);
    data->pcmBytes = done * frameBytes;
    data->cutAtBudget = cut;
    ReleaseByteSource(data);
    return kOK;
}

void CloseSound(Sound* sound)
{
    Sound::Data* data = sound->m_Data;
    if (data->file != nullptr)
        sf_close(data->file);
    data->file = nullptr;
    if (data->tracker != nullptr)
        openmpt_module_destroy(data->tracker);
    data->tracker = nullptr;
    for (TrackerPlace& place : data->trackerPlaces)
        openmpt_module_destroy(place.module);
    data->trackerPlaces.clear();
    std::vector<uint8_t>().swap(data->trackerBytes);
    ReleaseByteSource(data);
    if (data->pcm != nullptr)
        KitFree(data->pcm, kMemorySampleData);
    data->pcm = nullptr;
}

void RestartStream(Sound* sound, int64_t frame)
{
    Sound::Data* data = sound->m_Data;
    data->bufferStart = frame;
    data->bufferFrames = 0;
    data->decodeFrame = frame;
    data->endReached = false;
    if (data->file != nullptr)
    {
        if (sf_seek(data->file, frame, SEEK_SET) < 0)
        {
            // A seek past the end (of a file that does not state its length) can leave the decoder
            // unable to seek or read again: it is opened again, so that the stream can be set back.
            SF_INFO fileInfo = {};
            SNDFILE* reopened = SourceSeek(0, SEEK_SET, data) == 0 ? OpenDecoder(data, &fileInfo) : nullptr;
            if (reopened != nullptr)
            {
                sf_close(data->file);
                data->file = reopened;
            }
            data->endReached = true;
        }
    }
    else if (!data->trackerBytes.empty())
    {
        TrackerSeek seek;
        BeginTrackerSeek(sound, frame, &seek);
        RunTrackerSeek(&seek);
        EndTrackerSeek(data->system, sound, &seek);
    }
    else if ((data->mode & kModeOpenUser) && data->info.pcmSetPositionCallback != nullptr)
        data->info.pcmSetPositionCallback(sound, 0, unsigned(frame), kTimeUnitFrames);
}

bool ReadSoundFrame(Sound* sound, int64_t frame, float* out)
{
    Sound::Data* data = sound->m_Data;
    const int channels = data->channels;
    if (!data->stream)
    {
        if (frame < 0 || frame >= int64_t(data->frames))
            return false;
        const int width = BytesPerSample(data->format);
        const uint8_t* at = data->pcm + size_t(frame) * size_t(channels) * size_t(width);
        for (int c = 0; c < channels; ++c)
            out[c] = SampleToFloat(at + c * width, data->format);
        return true;
    }
    if ((data->frames != 0 && frame >= int64_t(data->frames)) ||
        (data->streamLimit != 0 && frame >= data->streamLimit))
        return false;
    if (data->trackerSeeking)
    {
        // Silent until the seek lands; it plays on from the frame then reached.
        std::fill(out, out + channels, 0.0F);
        return true;
    }
    if (frame < data->bufferStart)
        RestartStream(sound, frame);
    while (frame >= data->bufferStart + data->bufferFrames)
    {
        if (data->endReached)
            return false;
        // Keep the last frame for interpolation, decode the next block behind it.
        const int64_t keep = data->bufferFrames > 0 ? 1 : 0;
        if (keep)
            std::copy(data->buffer.end() - channels, data->buffer.end(), data->buffer.begin());
        data->bufferStart = data->bufferStart + data->bufferFrames - keep;
        int64_t step = std::max(1, kDecodeFloats / channels);
        if (data->streamLimit != 0)
            step = std::max<int64_t>(0, std::min(step, data->streamLimit - data->decodeFrame));
        data->buffer.resize(size_t((step + keep) * channels));
        float* target = data->buffer.data() + keep * channels;
        int64_t got = 0;
        if (step == 0 || (!data->trackerBytes.empty() && data->tracker == nullptr))
            got = 0;
        else if (data->file != nullptr || data->tracker != nullptr)
        {
            if (data->file != nullptr)
                got = sf_readf_float(data->file, target, step);
            else
            {
                got = RenderTracker(data->tracker, step, target);
                data->trackerFrame += std::max<int64_t>(0, got);
            }
            for (int64_t i = 0; i < got * channels; ++i)
                target[i] = FiniteSample(target[i]);
        }
        else
        {
            got =
                data->frames != 0 ? std::min<int64_t>(step, int64_t(data->frames) - data->decodeFrame) : step;
            if (got > 0)
                ReadUserFrames(sound, target, got);
        }
        if (got <= 0)
        {
            // Played to its end: a stream of unknown length knows it now.
            if (!data->lengthKnown)
            {
                data->frames = unsigned(std::min<int64_t>(data->decodeFrame, int64_t(kLengthUnknown) - 1));
                data->lengthKnown = true;
            }
            data->endReached = true;
            data->bufferFrames = keep;
            data->buffer.resize(size_t(keep * channels));
            return false;
        }
        if (data->bufferStart + keep == 0)
        {
            std::copy(target, target + channels, data->firstFrame);
            data->haveFirstFrame = true;
        }
        data->decodeFrame += got;
        data->bufferFrames = keep + got;
        data->buffer.resize(size_t(data->bufferFrames * channels));
    }
    const float* at = data->buffer.data() + (frame - data->bufferStart) * channels;
    for (int c = 0; c < channels; ++c)
        out[c] = at[c];
    return true;
}

int64_t KnownSoundLength(Sound* sound)
{
    const Sound::Data* data = sound->m_Data;
    if (data->frames != 0)
        return data->frames;
    return data->stream && data->endReached ? data->decodeFrame : 0;
}

bool ReadLoopStartFrame(Sound* sound, float* out)
{
    Sound::Data* data = sound->m_Data;
    if (!data->stream)
        return ReadSoundFrame(sound, 0, out);
    if (!data->haveFirstFrame)
        return false;
    std::copy(data->firstFrame, data->firstFrame + data->channels, out);
    return true;
}
} // namespace audiokit
