/*
 * Runs a script's audio filter method as a DSP unit inside the kit's mixing. A behaviour gets its
 * filter through GetOrCreateCustomFilter, which stores it on the behaviour; the unit carries a
 * pointer back to the filter, and that is how the static read callback finds the script to call.
 * The registered hooks let the behaviour code delete the filter or switch its bypass without
 * knowing its type. The callback takes its script arrays from buffers held by the audio manager,
 * so both the manager and its system must exist before a filter can do anything.
 */
#include "Runtime/audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include <mono/metadata/appdomain.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/audio/ScriptSampleBuffers.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"

namespace
{
void LogKitError(int code)
{
    if (code != audiokit::kOK)
        VELTO_LOG_ERROR(audiokit::ErrorText(code));
}

void DestroyFilterHook(void* filter)
{
    delete static_cast<AudioCustomFilter*>(filter);
}

void SetBypassHook(void* filter, bool bypass)
{
    if (audiokit::DSP* dsp = static_cast<AudioCustomFilter*>(filter)->GetDSP())
        dsp->SetBypass(bypass);
}
} // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour)
    : m_Domain(nullptr), m_DSP(nullptr), m_Behaviour(behaviour), m_Source(nullptr)
{
    GetOrCreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The source playing through this unit stops first, so no channel outlives it.
    if (m_Source != nullptr)
        m_Source->CustomFilterGoing(*this);
    m_Source = nullptr;
    ReleaseDSP();
}

// Can be called repeatedly: an existing unit is returned as is, and a missing one is tried again,
// so a filter built before the audio system was up can get its unit later. Returns null while
// there is no system or when creation fails.
audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerIfExists();
        if (manager != nullptr && manager->GetSystem() != nullptr)
        {
            audiokit::DSPDescription description = {};
            description.read = &FilterReadCallback;
            // The read callback gets only the unit, so this pointer is its one way back to the
            // filter.
            description.userData = this;
            const int result = manager->GetSystem()->CreateDSP(description, &m_DSP);
            if (result != audiokit::kOK)
            {
                LogKitError(result);
                m_DSP = nullptr;
            }
            else
                m_DSP->SetBypass(true);
        }
    }
    // Taken on the calling thread and refreshed on each call, because the read callback attaches
    // its own thread to this domain before it touches script objects.
    m_Domain = mono_domain_get();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        LogKitError(m_DSP->Release());
    m_DSP = nullptr;
}

audiokit::Result AudioCustomFilter::FilterReadCallback(audiokit::DSP* dsp, float* in, float* out,
                                                       unsigned int length, int inChannels, int)
{
    void* user = nullptr;
    if (dsp == nullptr || dsp->GetUserData(&user) != audiokit::kOK || user == nullptr)
        return audiokit::kOK;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(user);
    MonoBehaviour& behaviour = filter.m_Behaviour;
    if (!behaviour.GetEnabled() || behaviour.IsDestroying())
        return audiokit::kOK;
    ScriptingThreadAttachScope attach(filter.m_Domain);
    if (!attach.IsAttached())
        return audiokit::kOK;
    AudioManager* manager = GetAudioManagerIfExists();
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = behaviour.GetMethod(kScriptSlotAudioFilterRead);
    if (manager == nullptr || instance == nullptr || method == nullptr || inChannels <= 0)
        return audiokit::kOK;
    ScriptSampleBuffers& buffers = manager->GetScriptSampleBuffers();
    // A block larger than the filter array goes to the script in whole-frame pieces.
    const size_t total = size_t(length) * size_t(inChannels);
    // Rounds the array length down to whole frames, so that no frame is split between two script
    // calls. With a filter length of 2048 and 6 channels a piece is 341 * 6 = 2046 floats; a block
    // of 1024 frames (6144 floats) then goes out as three pieces of 2046 and one of 6. The lower
    // bound of one frame keeps the step above zero, without which the loop would not end.
    const size_t piece = std::max<size_t>(size_t(inChannels), size_t(buffers.GetFilterLength()) /
                                                                  size_t(inChannels) * size_t(inChannels));
    for (size_t done = 0; done < total; done += piece)
    {
        const size_t n = std::min(piece, total - done);
        ScriptingArrayPtr array = buffers.GetFilterBuffer(int(n));
        float* data = ScriptSampleBuffers::Data(array);
        if (data == nullptr)
            return audiokit::kOK;
        memcpy(data, in + done, n * sizeof(float));
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.logContext = behaviour.GetInstanceID();
        invocation.arguments.AddArray(array);
        invocation.arguments.AddInt(inChannels);
        MonoException* exception = nullptr;
        invocation.Invoke(&exception);
        // A script that threw leaves the block as the kit had it.
        if (exception == nullptr)
            memcpy(out + done, data, n * sizeof(float));
    }
    return audiokit::kOK;
}

bool HasAudioFilterRead(const MonoBehaviour& behaviour)
{
    return behaviour.GetMethod(kScriptSlotAudioFilterRead) != nullptr;
}

// An existing filter is returned whatever the other conditions; they only decide whether a new one
// is made.
AudioCustomFilter* GetOrCreateCustomFilter(MonoBehaviour& behaviour, bool create)
{
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(behaviour.GetAudioCustomFilter());
    if (filter != nullptr || !create || !HasAudioFilterRead(behaviour))
        return filter;
    Velto::GameObject* gameObject = behaviour.GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return nullptr;
    filter = new AudioCustomFilter(behaviour);
    behaviour.SetAudioCustomFilter(filter);
    // The constructor leaves a new unit bypassed, so it is matched here to the behaviour's enabled
    // state.
    if (filter->GetDSP() != nullptr)
        filter->GetDSP()->SetBypass(!behaviour.GetEnabled());
    return filter;
}

void RegisterAudioCustomFilterHooks()
{
    MonoBehaviourAudioHooks hooks;
    hooks.destroyFilter = &DestroyFilterHook;
    hooks.setFilterBypass = &SetBypassHook;
    SetMonoBehaviourAudioHooks(hooks);
}
