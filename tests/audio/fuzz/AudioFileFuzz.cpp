// Sound files from outside bytes (a clip's data in a downloaded bundle, a download played as it
// comes) through the audio kit's decoder: opened as a decoded sample, a compressed sample and a
// stream, each played and mixed for a while. What opens must mix to finite samples, and a sample's
// locked bytes must all be there.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Host/audiokit/AudioKit.h"

// Sanitizer builds: libsndfile's Ogg Vorbis reader leaves the codec's state behind when it gives up on
// a damaged stream during the open (nothing the kit holds or could free).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}

namespace
{
double StillClock()
{
    return 0.0;
}

audiokit::System* SetUp()
{
    static audiokit::System* s_System = []
    {
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        audiokit::SetClock(&StillClock);
        audiokit::System* system = nullptr;
        if (audiokit::CreateSystem(&system) != audiokit::kOK ||
            system->SetOutput(audiokit::kOutputNoSound) != 0 ||
            system->Init(100, 0, nullptr) != audiokit::kOK)
        {
            std::fprintf(stderr, "the audio kit did not start\n");
            std::abort();
        }
        return system;
    }();
    return s_System;
}

void Play(audiokit::System* system, audiokit::Sound* sound, bool sample)
{
    unsigned int frames = 0, bytes = 0, stated = 0;
    sound->GetLength(&frames, audiokit::kTimeUnitFrames);
    sound->GetLength(&bytes, audiokit::kTimeUnitRawBytes);
    sound->GetStatedLength(&stated);
    audiokit::SoundFormatInfo format = {};
    sound->GetFormat(&format);
    if (sample && bytes > 0)
    {
        void* first = nullptr;
        void* second = nullptr;
        unsigned int firstLength = 0, secondLength = 0;
        if (sound->Lock(0, bytes, &first, &second, &firstLength, &secondLength) == audiokit::kOK)
        {
            unsigned sum = 0;
            for (unsigned int i = 0; first != nullptr && i < firstLength; ++i)
                sum += static_cast<const uint8_t*>(first)[i];
            for (unsigned int i = 0; second != nullptr && i < secondLength; ++i)
                sum += static_cast<const uint8_t*>(second)[i];
            volatile unsigned sink = sum;
            (void)sink;
            sound->Unlock(first, second, firstLength, secondLength);
        }
    }
    audiokit::Channel channel;
    if (system->PlaySound(-1, sound, false, &channel) != audiokit::kOK)
        return;
    // Faster than recorded, so that a longer file is read further in the same mix.
    float frequency = 0.0F;
    if (channel.GetFrequency(&frequency) == audiokit::kOK && frequency > 0.0F)
        channel.SetFrequency(frequency * 4.0F);
    std::vector<float> out(2 * 2048);
    for (int block = 0; block < 3; ++block)
    {
        system->MixFrames(2048, out.data());
        for (float v : out)
            if (!std::isfinite(v))
            {
                std::fprintf(stderr, "the mix of a sound holds %f\n", double(v));
                std::abort();
            }
    }
    channel.Stop();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    audiokit::System* system = SetUp();
    if (size == 0)
        return 0;
    const uint32_t base =
        audiokit::kModeLoopOff | audiokit::kMode2D | audiokit::kModeSoftware | audiokit::kModeOpenMemory;
    const uint32_t modes[] = {base, base | audiokit::kModeCreateCompressedSample,
                              base | audiokit::kModeCreateStream};
    for (uint32_t mode : modes)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(size);
        audiokit::Sound* sound = nullptr;
        if (system->CreateSound(reinterpret_cast<const char*>(data), mode, &info, &sound) != audiokit::kOK)
            continue;
        Play(system, sound, (mode & audiokit::kModeCreateStream) == 0);
        sound->Release();
    }
    return 0;
}
