// Clips of damaged sound files: every refusal, and every clip that decodes nothing or fewer frames
// than its header states, logs one warning naming the clip; intact files log none. An audio
// restart brings back a clip made from memory.
#include <limits>

#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/TrackerTestModules.h"

namespace
{
using namespace audio_test;

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

void Set16(std::vector<uint8_t>& bytes, size_t at, uint16_t v)
{
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}

void Set32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    Set16(bytes, at, uint16_t(v));
    Set16(bytes, at + 2, uint16_t(v >> 16));
}

class AudioClipDamageTest : public AudioManagerTest
{
protected:
    // A clip of the bytes under the name; false when the kit refused them.
    bool Load(const std::string& name, const std::vector<uint8_t>& bytes, int stream = 0,
              int type = audiokit::kSoundTypeWAV)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
        m_Objects.push_back(clip->GetInstanceID());
        clip->SetName(name.c_str());
        const std::vector<uint8_t> image = bytes.empty() ? std::vector<uint8_t>(1, 0) : bytes;
        m_Last = clip;
        return clip->InitFromMemory(image.data(), bytes.size(), false, false, stream, false, type, 0);
    }
    AudioClip* m_Last = nullptr;
};

TEST_F(AudioClipDamageTest, EachDamagedFileLogsOneWarningNamingTheClip)
{
    Start();
    // 1000 frames of a 16-bit mono ramp: a 44-byte header and 2000 bytes of samples.
    const std::vector<uint8_t> wav = RampWav(1000, 16);
    struct Case
    {
        std::string name;
        std::vector<uint8_t> bytes;
        bool damaged;
    };
    std::vector<Case> cases;
    cases.push_back({"intact", wav, false});
    cases.push_back({"intact 8-bit", RampWav(1000, 8), false});
    // Cut anywhere up to a few frames into the samples, at a half frame, halfway.
    for (size_t cut = 0; cut <= 50; ++cut)
        cases.push_back(
            {"cut at " + std::to_string(cut), std::vector<uint8_t>(wav.begin(), wav.begin() + cut), true});
    for (size_t cut : {size_t(45), size_t(1044), size_t(2043)})
        cases.push_back(
            {"cut at " + std::to_string(cut), std::vector<uint8_t>(wav.begin(), wav.begin() + cut), true});
    // A data chunk that states more than the file holds; one that states nothing.
    std::vector<uint8_t> bytes = wav;
    Set32(bytes, 40, 4000);
    cases.push_back({"data past the end", bytes, true});
    cases.push_back({"no frames", RampWav(0, 16), true});
    // Format fields no decoder takes, and two it reads whole all the same.
    const struct
    {
        const char* name;
        size_t at;
        int width;
        uint32_t value;
        bool damaged;
    } fields[] = {
        {"format tag 0", 20, 2, 0, true},
        {"format tag 0x1234", 20, 2, 0x1234, true},
        {"0 channels", 22, 2, 0, true},
        {"9 channels", 22, 2, 9, true},
        {"rate 0", 24, 4, 0, true},
        {"0 bits", 34, 2, 0, true},
        {"no fmt chunk", 12, 4, 0x20746D78, true},
        {"no data chunk", 36, 4, 0x61746178, true},
        {"block align 0", 32, 2, 0, false},
        {"7 bits", 34, 2, 7, false},
    };
    for (const auto& field : fields)
    {
        bytes = wav;
        if (field.width == 2)
            Set16(bytes, field.at, uint16_t(field.value));
        else
            Set32(bytes, field.at, field.value);
        cases.push_back({field.name, bytes, field.damaged});
    }
    cases.push_back({"not a sound", std::vector<uint8_t>(200, 0x55), true});

    for (const Case& c : cases)
    {
        s_Log.clear();
        const bool loaded = Load(c.name, c.bytes);
        const size_t warnings = CountOf(s_Log, "The audio clip '" + c.name + "'");
        EXPECT_EQ(warnings, c.damaged ? 1u : 0u) << c.name << ": " << s_Log;
        EXPECT_EQ(CountOf(s_Log, "The audio clip"), warnings) << c.name << ": " << s_Log;
        if (!c.damaged)
        {
            EXPECT_TRUE(loaded) << c.name;
        }
    }
    // What the warnings say.
    s_Log.clear();
    EXPECT_TRUE(Load("half", std::vector<uint8_t>(wav.begin(), wav.begin() + 1044)));
    EXPECT_TRUE(
        Logged("The audio clip 'half' is damaged: 500 of the 1000 frames its header states were decoded"))
        << s_Log;
    // A song of a few bytes that lasts past the half-hour cut, decoded whole: cut at the budget.
    EXPECT_TRUE(Load("half hour", BusyS3M(40, 255, 32), 0, audiokit::kSoundTypeS3M));
    EXPECT_TRUE(Logged("The audio clip 'half hour' is too long to decode whole: 16777216 of its 86400000 "
                       "frames were kept, the most a clip decoded whole may hold; stream it to play it all"))
        << s_Log;
    EXPECT_EQ(CountOf(s_Log, "'half hour' is damaged"), 0u) << s_Log;
    // Set to stream (load type 1 or 2), the same song is streamed whole, up to the half-hour cut.
    for (int stream : {1, 2})
    {
        s_Log.clear();
        EXPECT_TRUE(Load("half hour streamed", BusyS3M(40, 255, 32), stream, audiokit::kSoundTypeS3M));
        EXPECT_EQ(s_Log, "");
        EXPECT_EQ(m_Last->GetSampleCount(), 30u * 60u * 48000u) << stream;
        EXPECT_EQ(m_Last->GetStreamInstanceCount(), 1) << stream;
    }
    // A streamed song the tracker library cannot time: its length is unknown, and no warning.
    std::vector<uint8_t> untimed = BusyMod();
    untimed[1083] = '+';
    s_Log.clear();
    EXPECT_TRUE(Load("untimed", untimed, 1, audiokit::kSoundTypeMOD));
    EXPECT_EQ(s_Log, "");
    EXPECT_EQ(m_Last->GetSampleCount(), audiokit::kLengthUnknown);
    EXPECT_EQ(m_Last->GetLengthSeconds(), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(Load("empty", RampWav(0, 16)));
    EXPECT_TRUE(Logged("The audio clip 'empty' holds no sound: it decoded to no frames")) << s_Log;
    EXPECT_FALSE(Load("garbage", std::vector<uint8_t>(200, 0x55)));
    EXPECT_TRUE(Logged("The audio clip 'garbage' could not be loaded: ")) << s_Log;
}

// A kit whose set-up failed logs that once; the clips made meanwhile are not each refused in the
// log (every one of them would be, for the same reason).
TEST_F(AudioClipDamageTest, ClipsOfAKitThatFailedToSetUpLogNothingMore)
{
    m_Manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
    m_Manager->SetDSPBufferSizeSetting(10);
    SetGameManagerByIndex(kAudioManagerSlot, m_Manager);
    m_Manager->OnLoaded(0);
    EXPECT_EQ(CountOf(s_Log, "FMOD failed to set DSP Buffer size ... "), 1u) << s_Log;
    s_Log.clear();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(Load("clip " + std::to_string(i), RampWav(1000, 16)));
    EXPECT_EQ(s_Log, "");
}

TEST_F(AudioClipDamageTest, AClipMadeFromMemoryPlaysAgainAfterARestart)
{
    AudioManager& manager = Start();
    AudioClip& clip = Clip(ToneWav(4800));
    manager.RestartAudioKit();
    // The null device's clock starts again at its first update.
    Advance(0.0);
    EXPECT_FALSE(Logged("Trying to reload asset")) << s_Log;
    EXPECT_EQ(clip.GetSampleCount(), 4800u);
    AudioSource& source = Source(&clip);
    source.SetLoop(true);
    source.Play(0.0);
    Advance(0.1);
    float wave[256];
    ASSERT_EQ(manager.GetSystem()->GetWaveData(wave, 256, 0), audiokit::kOK);
    float peak = 0.0F;
    for (float v : wave)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5F, 0.05F);
}
} // namespace

// Tracker clips load, whole or streamed, and play; a damaged one, even unnamed, is named in its warning.
TEST_F(AudioClipDamageTest, TrackerClipsLoadAndADamagedOneIsNamedEvenWithoutAName)
{
    Start();
    for (int stream : {0, 1})
    {
        s_Log.clear();
        ASSERT_TRUE(Load("song.mod", SquareModule(), stream, audiokit::kSoundTypeMOD)) << s_Log;
        EXPECT_EQ(m_Last->GetChannelCount(), 2);
        EXPECT_EQ(m_Last->GetFrequency(), 48000);
        EXPECT_NEAR(m_Last->GetLengthSeconds(), 7.68F, 0.02F);
        EXPECT_EQ(CountOf(s_Log, "The audio clip"), 0u) << s_Log;
    }
    std::vector<uint8_t> damaged = SquareModule();
    damaged.resize(100);
    s_Log.clear();
    EXPECT_FALSE(Load("", damaged, 0, audiokit::kSoundTypeXM));
    EXPECT_EQ(CountOf(s_Log, "The audio clip 'unnamed, instance " + std::to_string(m_Last->GetInstanceID()) +
                                 "' could not be loaded: "),
              1u)
        << s_Log;
}
