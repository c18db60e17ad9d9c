#pragma once
// The audio tests' shared fixture: the engine's classes registered once, the kit on the null
// device with a test clock, and helpers that make clips, sources and game objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioModule.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace audio_test
{
inline double s_Seconds = 0.0;
inline double TestClock()
{
    return s_Seconds;
}

inline std::string s_Log;
inline void RecordLog(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    s_Log += text;
}

inline void Put(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A mono integer PCM WAV (8, 16, 24 or 32 bits) of a ramp, so that every frame differs.
inline std::vector<uint8_t> RampWav(int frames, int bits)
{
    const int width = bits / 8;
    std::vector<uint8_t> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    Put(out, 36 + uint32_t(frames * width), 4);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, 48000, 4);
    Put(out, uint32_t(48000 * width), 4);
    Put(out, uint32_t(width), 2);
    Put(out, uint32_t(bits), 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    Put(out, uint32_t(frames * width), 4);
    for (int i = 0; i < frames; ++i)
    {
        const double v = -0.5 + double(i) / frames;
        if (bits == 8)
            out.push_back(uint8_t(128 + std::lround(v * 127.0)));
        else
            Put(out, uint32_t(int32_t(std::lround(v * double((1u << (bits - 1)) - 1)))), width);
    }
    return out;
}

// A mono 16-bit WAV of a 480 Hz sine at half scale: 100 frames a period, so any whole number of
// periods has the same level wherever it starts.
inline std::vector<uint8_t> ToneWav(int frames)
{
    std::vector<uint8_t> out = RampWav(frames, 16);
    const size_t data = out.size() - size_t(frames) * 2;
    for (int i = 0; i < frames; ++i)
    {
        const int16_t v = int16_t(std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * double(i) / 100.0)));
        out[data + size_t(i) * 2] = uint8_t(uint16_t(v));
        out[data + size_t(i) * 2 + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return out;
}

// A four-channel tracker module ("M.K."): one looping square-wave instrument, one pattern of 64 rows
// at the default speed (6 ticks of 20 ms a row: 7.68 s) whose first row plays C on channel 1.
inline std::vector<uint8_t> SquareModule()
{
    std::vector<uint8_t> out(20, 0);
    const char title[] = "square";
    std::copy(title, title + 6, out.begin());
    const int sampleWords = 32;
    for (int i = 0; i < 31; ++i)
    {
        std::vector<uint8_t> header(30, 0);
        if (i == 0)
        {
            header[22] = uint8_t(sampleWords >> 8);
            header[23] = uint8_t(sampleWords);
            header[25] = 64; // volume
            header[28] = uint8_t(sampleWords >> 8);
            header[29] = uint8_t(sampleWords); // loops over the whole sample
        }
        else
            header[29] = 1;
        out.insert(out.end(), header.begin(), header.end());
    }
    out.push_back(1);   // one order
    out.push_back(127); // restart
    std::vector<uint8_t> orders(128, 0);
    out.insert(out.end(), orders.begin(), orders.end());
    const char tag[] = "M.K.";
    out.insert(out.end(), tag, tag + 4);
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const int period = 428;
    pattern[0] = uint8_t(period >> 8); // sample 1: high nibble 0
    pattern[1] = uint8_t(period);
    pattern[2] = 0x10; // sample 1: low nibble
    out.insert(out.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < sampleWords * 2; ++i)
        out.push_back(uint8_t(i < sampleWords ? 100 : -100));
    return out;
}

inline void EnsureAudioEngine()
{
    static const bool s_Ready = []
    {
        const AudioHost host = {nullptr, nullptr, AudioEngineHooks()};
        RegisterAudioModule(host);
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        GetManagerTable().InitializeClassIDs();
        Object::InitializeAllClasses();
        Velto::GameObject::InitializeMessageHandlers();
        AddLogListener(&RecordLog);
        return true;
    }();
    (void)s_Ready;
}

class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureAudioEngine();
        s_Seconds = 0.0;
        audiokit::SetClock(&TestClock);
        audiokit::SetDeviceConfig(config);
        s_Log.clear();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            // A game object goes with its components.
            if (Velto::GameObject* gameObject =
                    DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(*it)))
                DestroyGameObjectHierarchy(*gameObject);
            else
                DestroyObjectByInstanceID(*it);
        }
        m_Objects.clear();
        if (m_Manager != nullptr)
        {
            SetGameManagerByIndex(kAudioManagerSlot, nullptr);
            DeleteObject(m_Manager);
        }
        audiokit::SetClock(nullptr);
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
    }
    // The manager as the player makes it: created, installed in its slot, loaded.
    AudioManager& Start(int speakerMode = audiokit::kSpeakerModeStereo)
    {
        audiokit::SetDeviceConfig(config);
        m_Manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
        m_Manager->SetSpeakerMode(speakerMode);
        SetGameManagerByIndex(kAudioManagerSlot, m_Manager);
        m_Manager->OnLoaded(0);
        // The null device's clock starts at its first update.
        m_Manager->Update();
        return *m_Manager;
    }
    void Advance(double seconds)
    {
        s_Seconds += seconds;
        m_Manager->Update();
    }
    AudioClip& Clip(const std::vector<uint8_t>& wav, int stream = 0)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
        m_Objects.push_back(clip->GetInstanceID());
        clip->SetName("clip");
        EXPECT_TRUE(clip->InitFromMemory(wav.data(), wav.size(), false, false, stream, false,
                                         audiokit::kSoundTypeWAV, 0));
        return *clip;
    }
    AudioClip& ScriptClip(int frames, int channels, bool stream)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
        m_Objects.push_back(clip->GetInstanceID());
        EXPECT_TRUE(clip->InitScriptClip("script", frames, channels, 48000, false, stream));
        return *clip;
    }
    AudioSource& Source(AudioClip* clip)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Speaker", "Transform", nullptr);
        m_Objects.insert(m_Objects.begin(), gameObject->GetInstanceID());
        core::string error;
        AudioSource* source =
            static_cast<AudioSource*>(AddComponent(*gameObject, kClassIDAudioSource, nullptr, &error));
        EXPECT_NE(source, nullptr) << error.c_str();
        source->SetPlayOnAwake(false);
        source->SetEnabled(true);
        source->SetClip(clip);
        return *source;
    }
    bool Logged(const char* text) const { return s_Log.find(text) != std::string::npos; }

    audiokit::DeviceConfig config;
    AudioManager* m_Manager = nullptr;
    std::vector<int> m_Objects;
};
} // namespace audio_test
