#pragma once
// AudioClip: the audio asset. It holds one sound (an encoded or raw file image, a resource-file
// range, a web download or samples made by script callbacks) and turns it into a kit sound. A
// sample-type clip serves every source from one kit sound; a streamed clip opens one kit stream
// per concurrent play (stream instances).
#include <cstdint>
#include <memory>
#include <mutex>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/NamedObject.h"

// The bytes of a web download as the clip reads them; the network layer fills one. Every access
// to the bytes and size holds the lock.
struct AudioDownload
{
    std::mutex lock;
    core::string url;
    DynamicArray<uint8_t> bytes;
    float progress = 0.0F;
    bool done = false;
};

// Sound type from the extension of a URL; 0 when unknown.
int AudioTypeFromExtension(const char* url);

class AudioManager;

class AudioClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioClip(int memLabel, int creationMode);
    ~AudioClip() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;

    bool InitFromMemory(const uint8_t* bytes, size_t count, bool is3D, bool hardware, int stream,
                        bool fromDownload, int type, int format);
    bool InitFromDownload(AudioDownload* download, bool realtime, int type);
    // Keeps the download alive as long as the clip (its sound reads from it).
    void HoldDownload(std::shared_ptr<AudioDownload> download) { m_DownloadHolder = std::move(download); }
    static bool IsStreamableAudioURL(const char* url);
    bool InitScriptClip(const char* name, int frames, int channels, int frequency, bool is3D, bool stream);

    bool LoadSound();
    void ReleaseSoundInstances();
    // Copies a script sample clip's samples out of its sound before the kit closes; the reload after
    // the restart writes them into the new sound.
    void KeepSamplesForRestart();
    void ReloadAfterAudioRestart();
    bool ReadyToPlay();
    audiokit::Channel CreateChannel();
    void Set3D(bool is3D);
    bool Is3D() const { return m_3D; }

    void SetData(const float* samples, int frames, int offset);
    void GetData(float* destination, int frames, int offset);

    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBits() const { return m_Bits; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    // The length in frames and in seconds; a stream whose length is not known yet gives
    // audiokit::kLengthUnknown frames and an infinite length.
    unsigned int GetSampleCount() const;
    float GetLengthSeconds() const;
    uint32_t ComputeSoundMode() const;
    audiokit::Sound* GetSound() const { return m_Sound; }
    // Adopts a sound made elsewhere (a recording), releasing the clip's own, and takes its format.
    void SetSound(audiokit::Sound* sound);
    int GetStreamInstanceCount() const { return int(m_Instances.Size()); }

    // The kit's callbacks for script clips and downloads; run on the kit's threads.
    static audiokit::Result PCMReadCallback(audiokit::Sound* sound, void* data, unsigned int bytes);
    static audiokit::Result PCMSetPositionCallback(audiokit::Sound* sound, int subSound,
                                                   unsigned int position, unsigned int unit);
    static audiokit::Result DownloadOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                         void** userData);
    static audiokit::Result DownloadClose(void* handle, void* userData);
    static audiokit::Result DownloadRead(void* handle, void* buffer, unsigned int bytes,
                                         unsigned int* bytesRead, void* userData);
    static audiokit::Result DownloadSeek(void* handle, unsigned int position, void* userData);

    // What the script reader of a script clip is: fills `count` floats. Null reads silence.
    typedef void (*ScriptReader)(AudioClip& clip, float* data, int count);
    void SetScriptReader(ScriptReader reader) { m_ScriptReader = reader; }
    // Told where the next read of a script clip starts, in frames. Null: nobody is told.
    typedef void (*ScriptSetPosition)(AudioClip& clip, int position);
    void SetScriptSetPosition(ScriptSetPosition handler) { m_ScriptSetPosition = handler; }

private:
    audiokit::Sound* CreateKitSound();
    void FillCreateInfo(audiokit::CreateSoundInfo& info) const;
    void ReadFormatFromSound();
    // One warning naming the clip: the kit refused its sound, or it decoded nothing or less than
    // its header states, or it was cut at the kit's sample budget.
    void LogRefusal(const AudioManager& manager);
    // The clip as its messages name it: its name, else its download's address, else its instance.
    core::string MessageName() const;
    void CheckDecodedLength();
    audiokit::Channel AcquireStreamInstance();

    struct StreamInstance
    {
        audiokit::Sound* sound;
        audiokit::Channel channel;
    };

    int m_Frequency;
    int m_Type;
    int m_Format;
    int m_Channels;
    bool m_3D;
    bool m_UseHardware;
    int m_Bits;
    DynamicArray<uint8_t> m_AudioData;
    int m_Stream;
    bool m_ScriptClip;
    int m_ScriptLength;
    bool m_ScriptStream;
    AudioDownload* m_Download;
    bool m_FromDownload;
    bool m_Realtime;
    audiokit::Sound* m_Sound;
    int m_LoadState;
    DynamicArray<StreamInstance> m_Instances;
    ScriptReader m_ScriptReader;
    ScriptSetPosition m_ScriptSetPosition;
    bool m_RefusalLogged;
    DynamicArray<uint8_t> m_KeptSamples;
    // Declared last: released after the clip's sounds that read from it.
    std::shared_ptr<AudioDownload> m_DownloadHolder;
};
