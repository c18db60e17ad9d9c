/*
 * Connects the engine's pause, update and video calls to the audio subsystem and hooks that
 * subsystem's classes into the object system. RegisterAudioModule attaches the class descriptions,
 * installs the engine hooks and offers the one module object as the process's IAudio. Calls
 * through that interface then go on to the audio manager, if there is one, or to the installed
 * video texture walks. The clip factories create an object by class ID, reset it and initialise
 * it, and delete it again on failure, so the caller gets an initialised clip or null.
 */
#include "Runtime/audio/AudioModule.h"

#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioCustomFilter.h"
#include "Runtime/audio/AudioFilter.h"
#include "Runtime/audio/AudioListener.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioReverbZone.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace
{
// Borrowed, not copied: the table given to SetVideoTextureWalks must stay alive for as long as it
// is installed here.
const VideoTextureWalks* s_VideoWalks = nullptr;

class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override
    {
        // The manager is looked up on each call instead of being cached, so a call made while no
        // manager exists does nothing.
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->SetApplicationPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->Update();
    }
    void StopVideoTextures() override
    {
        if (s_VideoWalks != nullptr && s_VideoWalks->stop != nullptr)
            s_VideoWalks->stop();
    }
    void UpdateVideoTextures() override
    {
        if (s_VideoWalks != nullptr && s_VideoWalks->update != nullptr)
            s_VideoWalks->update();
    }
    void LevelLoadVideoTextures() override
    {
        if (s_VideoWalks != nullptr && s_VideoWalks->pause != nullptr)
            s_VideoWalks->pause();
    }
};
} // namespace

void SetVideoTextureWalks(const VideoTextureWalks* walks)
{
    s_VideoWalks = walks;
}

IAudio& GetAudioModule()
{
    // Built on the first call, so callers do not depend on the order in which static objects are
    // initialised.
    static AudioModule s_Module;
    return s_Module;
}

void RegisterAudioModule(const AudioHost& host)
{
    AttachBuiltClass(kClassIDAudioManager, &DescribeBuiltClass<AudioManager>);
    AttachBuiltClass(kClassIDAudioListener, &DescribeBuiltClass<AudioListener>);
    AttachBuiltClass(kClassIDAudioSource, &DescribeBuiltClass<AudioSource>);
    AttachBuiltClass(kClassIDAudioClip, &DescribeBuiltClass<AudioClip>);
    AttachBuiltClass(kClassIDAudioBehaviour, &DescribeBuiltClass<AudioBehaviour>);
    AttachBuiltClass(kClassIDAudioReverbFilter, &DescribeBuiltClass<AudioReverbFilter>);
    AttachBuiltClass(kClassIDAudioHighPassFilter, &DescribeBuiltClass<AudioHighPassFilter>);
    AttachBuiltClass(kClassIDAudioChorusFilter, &DescribeBuiltClass<AudioChorusFilter>);
    AttachBuiltClass(kClassIDAudioReverbZone, &DescribeBuiltClass<AudioReverbZone>);
    AttachBuiltClass(kClassIDAudioEchoFilter, &DescribeBuiltClass<AudioEchoFilter>);
    AttachBuiltClass(kClassIDAudioLowPassFilter, &DescribeBuiltClass<AudioLowPassFilter>);
    AttachBuiltClass(kClassIDAudioDistortionFilter, &DescribeBuiltClass<AudioDistortionFilter>);
    AttachBuiltClass(kClassIDAudioFilter, &DescribeBuiltClass<AudioFilter>);
    RegisterAudioCustomFilterHooks();
    SetAudioEngineHooks(host.engine);
    // A missing getter counts as an empty slot: the module is then registered without checking for
    // an earlier interface.
    if (host.setInterface != nullptr && (host.getInterface == nullptr || host.getInterface() == nullptr))
        host.setInterface(&GetAudioModule());
}

AudioClip* CreateClipFromDownload(AudioDownload& download, bool is3D, bool realtime, int type)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->Set3D(is3D);
    if (!clip->InitFromDownload(&download, realtime, type))
    {
        // Nobody else has been given the new object yet, so it has to be deleted here or it would
        // linger without a user.
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}

AudioClip* CreateClipFromDownload(const std::shared_ptr<AudioDownload>& download, bool is3D, bool realtime,
                                  int type)
{
    // The shared pointer must not be null, as it is dereferenced at once. The clip takes its share
    // only after success, because a failed clip is already deleted.
    AudioClip* clip = CreateClipFromDownload(*download, is3D, realtime, type);
    if (clip != nullptr)
        clip->HoldDownload(download);
    return clip;
}

AudioClip* CreateClipFromOggBytes(const uint8_t* bytes, size_t count, const char* name)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->SetName(name);
    if (!clip->InitFromMemory(bytes, count, false, false, 1, false, audiokit::kSoundTypeOggVorbis,
                              audiokit::kFormatPCM16))
    {
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}
