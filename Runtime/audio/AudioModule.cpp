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
class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->SetPause(pause);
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
    // No video textures on this host yet.
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void LevelLoadVideoTextures() override {}
};
} // namespace

IAudio& GetAudioModule()
{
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
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}
