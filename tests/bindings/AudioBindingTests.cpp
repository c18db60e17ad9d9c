// The audio classes seen from script code over an audio manager on the kit's null device with a
// test clock: settings and restarts, source properties and plays, clip creation and data, the
// readers of script clips called from the kit's side (also off the main thread), the listener's
// mix readers and pause, the effect components, the microphone and the camera device list.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/core/log/Log.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
double s_Seconds = 0.0;
double TestClock()
{
    return s_Seconds;
}

std::string& AudioLog()
{
    static std::string log;
    return log;
}
void RecordAudioLog(int, const char* format, va_list args)
{
    char text[2048];
    vsnprintf(text, sizeof(text), format, args);
    AudioLog() += text;
    AudioLog() += '\n';
}

int s_Granted = 0;

class AudioBindingTest : public bindings_test::BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        static const bool s_Listening = AddLogListener(&RecordAudioLog);
        (void)s_Listening;
        AudioLog().clear();
        s_Seconds = 0.0;
        s_Granted = 0;
        AudioEngineHooks hooks;
        hooks.grantedAuthorizations = [] { return s_Granted; };
        SetAudioEngineHooks(hooks);
        audiokit::SetClock(&TestClock);
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        m_Manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
        SetGameManagerByIndex(kAudioManagerSlot, m_Manager);
        m_Manager->OnLoaded(0);
        m_Manager->Update();
    }
    void TearDown() override
    {
        BindingSceneTest::TearDown();
        SetGameManagerByIndex(kAudioManagerSlot, nullptr);
        DeleteObject(m_Manager);
        audiokit::SetClock(nullptr);
        SetAudioEngineHooks(AudioEngineHooks());
    }

    void Advance(double seconds)
    {
        s_Seconds += seconds;
        m_Manager->Update();
    }
    static std::string Probe(const char* method, const char* argument = nullptr)
    {
        MonoString* text = argument != nullptr ? ScriptingStringNew(argument) : nullptr;
        void* arguments[] = {text};
        return bindings_test::Invoke(bindings_test::ProbeClass("AudioProbes"), nullptr, method,
                                     argument != nullptr ? arguments : nullptr, argument != nullptr ? 1 : 0);
    }
    static bool Logged(const char* text) { return AudioLog().find(text) != std::string::npos; }
    static size_t LoggedTimes(const char* text)
    {
        size_t count = 0;
        for (size_t at = AudioLog().find(text); at != std::string::npos; at = AudioLog().find(text, at + 1))
            ++count;
        return count;
    }

    AudioManager* m_Manager = nullptr;
};

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start))
    {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

TEST_F(AudioBindingTest, DSPBufferSizeIsClampedAndRestartsTheOutput)
{
    EXPECT_EQ(Probe("BufferSizes"), "64x4|64x4|4096x4|48000");
    // A playing source loses its channel when the output restarts; the current rate is no change.
    EXPECT_EQ(Probe("RestartSeenBySource", "buffer"), "True|False|48000");
    EXPECT_EQ(Probe("RestartSeenBySource", "sameRate"), "True|True|48000");
    EXPECT_EQ(Probe("RestartSeenBySource", "otherRate"), "True|False|44100");
    EXPECT_FALSE(Logged("invalid for this platform")) << AudioLog();
    EXPECT_EQ(Probe("RefusedBufferCount"), "64x4|44100");
    EXPECT_TRUE(Logged("DSP ringbuffer of 256 samples (x 1) is invalid for this platform")) << AudioLog();
}

TEST_F(AudioBindingTest, SourcePropertiesClampAndRefuseNonFinitePitch)
{
    EXPECT_EQ(Probe("SourceProperties"), "1|255|2|360|0|1|5|5|0|True|True|Linear|Fixed|True");
    EXPECT_TRUE(Logged("Attempt to set pitch to NaN value from script ignored!")) << AudioLog();
    EXPECT_TRUE(Logged("Attempt to set pitch to infinite value from script ignored!")) << AudioLog();
    EXPECT_TRUE(Logged("minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead."));
    EXPECT_TRUE(
        Logged("rolloffFactor is not supported anymore. Use min-, maxDistance and rolloffMode instead."));
}

TEST_F(AudioBindingTest, PlayWithADelayWarnsAndActsAsPlayDelayed)
{
    const char* kDeprecated =
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    Split(Probe("DelayedPlays", "plain"));
    EXPECT_FALSE(Logged(kDeprecated)) << AudioLog();

    const std::vector<std::string> ids = Split(Probe("DelayedPlays", "delayed"));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(LoggedTimes(kDeprecated), 1u) << AudioLog();
    AudioSource* first = dynamic_cast<AudioSource*>(Object::IDToPointer(std::stoi(ids[0])));
    AudioSource* second = dynamic_cast<AudioSource*>(Object::IDToPointer(std::stoi(ids[1])));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The manager's update turns scheduled starts into channel delays.
    m_Manager->Update();
    // Play(44100) and PlayDelayed(1) start one second of output later, on the same sample.
    audiokit::Channel a = first->GetChannel(), b = second->GetChannel();
    uint64_t delayA = 0, delayB = 0;
    ASSERT_EQ(a.GetDelay(audiokit::kDelayStart, &delayA), audiokit::kOK);
    ASSERT_EQ(b.GetDelay(audiokit::kDelayStart, &delayB), audiokit::kOK);
    EXPECT_EQ(delayA, delayB);
    EXPECT_GE(delayA, 48000u);
    DestroyObjectChecked(first->GetGameObject());
    DestroyObjectChecked(second->GetGameObject());
}

TEST_F(AudioBindingTest, DisabledSourceDoesNotPlayAndDestroyedSourceRaises)
{
    const std::vector<std::string> parts = Split(Probe("DisabledAndOneShot"));
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0] + "|" + parts[1], "False|False");
    EXPECT_EQ(LoggedTimes("Can not play a disabled audio source"), 1u) << AudioLog();
    // A null clip plays nothing; the other one-shot plays beside the idle main channel.
    AudioSource* source = dynamic_cast<AudioSource*>(Object::IDToPointer(std::stoi(parts[2])));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetOneShotCount(), 1);
    DestroyObjectChecked(source->GetGameObject());
    // The retired getter answers without resolving the destroyed source; the rest raise.
    EXPECT_EQ(parts[3] + "|" + parts[4] + "|" + parts[5],
              "0|NullReferenceException:|NullReferenceException:");
    EXPECT_TRUE(Logged("minVolume is not supported anymore."));
}

// The last two: sample data past 2 GiB, which a 32-bit product would wrap into a small clip.
TEST_F(AudioBindingTest, ClipCreateChecksTheNameFirstThenEachSize)
{
    EXPECT_EQ(
        Probe("ClipCreation"),
        "NullReferenceException:Object reference not set to an instance of an object.|ArgumentException|"
        "ArgumentException|ArgumentException|none|ArgumentException|ArgumentException");
}

// GetData reads whole frames and refuses an offset outside the clip; SetData refuses an
// offset at or past the end and empty data.
TEST_F(AudioBindingTest, ClipDataKeepsReadsInsideTheClip)
{
    const std::vector<std::string> parts = Split(Probe("ClipData"));
    ASSERT_EQ(parts.size(), 11u) << Probe("ClipData");
    EXPECT_EQ(parts[0], "0.125,0.25,0.375,0.5,0.625,0.75,-1");
    // A read past the end wraps to the start: it never leaves the clip.
    EXPECT_EQ(parts[1], "0.875,1,0.125,0.25,0.375,0.5,0.625,0.75");
    EXPECT_EQ(parts[2], "ArgumentException:AudioClip.SetData failed; invalid offsetSamples");
    EXPECT_EQ(parts[3], "ArgumentException:AudioClip.SetData failed; invalid offsetSamples");
    EXPECT_EQ(parts[4], "ArgumentException:AudioClip.SetData failed; invalid data");
    EXPECT_EQ(parts[5], "ArgumentException:AudioClip.SetData failed; invalid data");
    EXPECT_EQ(parts[6], "-1");
    EXPECT_EQ(parts[7] + "|" + parts[8] + "|" + parts[9] + "|" + parts[10], "4|2|48000|stereo");
}

// The kit's read of a script clip on a thread of its own, as its stream reader does.
TEST_F(AudioBindingTest, ReadersRunPerHandlerAndAThrowCopiesNothing)
{
    struct Case
    {
        const char* form;
        float expected;
        const char* reads;
    };
    const Case cases[] = {
        {"twice", 2.5F, "2"}, {"removed", 1.5F, "1"}, {"none", 0.5F, "0"}, {"throws", 0.5F, "0"}};
    for (const Case& c : cases)
    {
        AudioLog().clear();
        AudioClip* clip =
            dynamic_cast<AudioClip*>(Object::IDToPointer(std::stoi(Probe("ReaderClip", c.form))));
        ASSERT_NE(clip, nullptr) << c.form;
        ASSERT_NE(clip->GetSound(), nullptr) << c.form;
        std::vector<float> block(256, 0.5F);
        std::thread reader(
            [&] {
                AudioClip::PCMReadCallback(clip->GetSound(), block.data(),
                                           unsigned(block.size() * sizeof(float)));
            });
        reader.join();
        EXPECT_EQ(block[0], c.expected) << c.form;
        EXPECT_EQ(block[255], c.expected) << c.form;
        EXPECT_EQ(Probe("Reads"), c.reads) << c.form;
        if (std::string(c.form) == "throws")
        {
            EXPECT_TRUE(Logged("reader failed")) << AudioLog();
        }
        DestroyObjectByInstanceID(clip->GetInstanceID());
    }
}

TEST_F(AudioBindingTest, StreamedScriptClipIsToldWhereItsReadStarts)
{
    AudioSource* source = dynamic_cast<AudioSource*>(Object::IDToPointer(std::stoi(Probe("PositionClip"))));
    ASSERT_NE(source, nullptr);
    const std::string positions = Probe("Positions");
    EXPECT_NE(positions.find("100;"), std::string::npos) << positions;
    DestroyObjectChecked(source->GetGameObject());
}

TEST_F(AudioBindingTest, ListenerReadersAllocateAndPauseHoldsTheClock)
{
    EXPECT_EQ(Probe("OutputReaders"), "256|False|100|True|256|0.5|NullReferenceException:Object reference "
                                      "not set to an instance of an object");

    Advance(0.5);
    const std::vector<std::string> paused = Split(Probe("Pause", "on"));
    ASSERT_EQ(paused[0], "True");
    const double held = std::stod(paused[1]);
    EXPECT_GT(held, 0.0);
    Advance(1.0);
    const std::vector<std::string> still = Split(Probe("Pause", "on"));
    EXPECT_EQ(std::stod(still[1]), held);
    Split(Probe("Pause", "off"));
    Advance(0.25);
    const double resumed = std::stod(Split(Probe("Pause", "off"))[1]);
    EXPECT_NEAR(resumed, held + 0.25, 0.05);
}

TEST_F(AudioBindingTest, ZoneClampsEchoTruncatesChorusFeedbackReadsZero)
{
    EXPECT_EQ(Probe("EffectComponents"),
              "0|-10000|20|0.2|0.1|10|499|500|0|0|0.25|1234|2|User|-250|True|-321|NullReferenceException:");
}

// One synthetic recording driver; the user's authorisation is bit 2 of the granted modes.
TEST_F(AudioBindingTest, MicrophoneNeedsAuthorisationALengthAndASizeThatFits)
{
    audiokit::DeviceConfig config;
    config.recordDrivers.resize(1);
    config.recordDrivers[0].name = "Mic";
    audiokit::SetDeviceConfig(config);
    m_Manager->RestartAudioKit();

    EXPECT_EQ(Probe("Microphones", "one"), "null|0");
    EXPECT_EQ(Probe("Microphones", "zero"), "null|0");
    EXPECT_FALSE(Logged("Length of the recording must be greater than zero (0)")) << AudioLog();
    s_Granted = 2;
    EXPECT_EQ(Probe("Microphones", "zero"), "null|1");
    EXPECT_TRUE(Logged("Length of the recording must be greater than zero (0)")) << AudioLog();
    // 100000 s at 48 kHz in 16 bits is past what a 32-bit size holds: refused, not wrapped.
    EXPECT_EQ(Probe("Microphones", "huge"), "null|1");
    EXPECT_TRUE(Logged("The recording is too long")) << AudioLog();
    EXPECT_EQ(Probe("Microphones", "one"), "Microphone 48000|1");
    audiokit::SetDeviceConfig(audiokit::DeviceConfig());
}

TEST_F(AudioBindingTest, NoCameraDevicesAndTheFacingBit)
{
    // The capture class is present with no camera: an empty list and no report.
    EXPECT_EQ(Probe("WebCam"), "0|True|False");
    EXPECT_FALSE(
        Logged("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer"));
}
} // namespace
