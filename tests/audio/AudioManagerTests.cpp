// The audio manager over the kit on the null device with a test clock: set-up and its fallbacks,
// the paused-corrected DSP clock and scheduled starts, clip samples, stream instances, source
// messages and the clip-from-download operation.
#include "tests/audio/AudioTestSupport.h"

namespace
{
using namespace audio_test;

// Drives the audio manager, clips and sources through the fixture and checks what they report and
// log. A test that needs a particular device fills in config first, because Start hands it to the
// kit before it creates and loads the manager. Time moves only when Advance adds to the test clock
// and runs one manager update, so positions and DSP times can be worked out exactly. Messages
// gather in s_Log, which is cleared wherever an earlier message could satisfy a later check.
TEST_F(AudioManagerTest, WithoutDriversTheKitRunsOnNoSoundAndTheClockRuns)
{
    AudioManager& manager = Start();
    ASSERT_NE(manager.GetSystem(), nullptr);
    int output = -1;
    manager.GetSystem()->GetOutput(&output);
    EXPECT_EQ(output, audiokit::kOutputNoSound);
    // 48000 frames at 48 kHz last one second, so the source is still half a second from its end
    // when checked.
    AudioClip& clip = Clip(RampWav(48000, 16));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    Advance(0.5);
    EXPECT_NEAR(manager.GetDSPTime(), 0.5, 1e-9);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.GetTime(), 0.5F, 0.01F);
}

TEST_F(AudioManagerTest, SpeakerModeFallsBackToTheDrivers)
{
    struct Case
    {
        int driverMode;
        // A bit mask indexed by speaker mode: bit n set makes the device refuse mode n, as the
        // last row does for quad.
        uint32_t refused;
        int requested;
        int expected;
        // Whether the fallback must be logged. Lowering 5.1 to a stereo driver's own mode is
        // silent; only the refused mode in the last row gives the message.
        bool message;
    } cases[] = {
        {audiokit::kSpeakerModeStereo, 0, audiokit::kSpeakerMode5Point1, audiokit::kSpeakerModeStereo, false},
        {audiokit::kSpeakerMode7Point1, 0, audiokit::kSpeakerMode5Point1, audiokit::kSpeakerMode5Point1,
         false},
        // Prologic is always asked for, whatever the driver.
        {audiokit::kSpeakerModeStereo, 0, audiokit::kSpeakerModePrologic, audiokit::kSpeakerModePrologic,
         false},
        {audiokit::kSpeakerModeQuad, 1u << audiokit::kSpeakerModeQuad, audiokit::kSpeakerModeQuad,
         audiokit::kSpeakerModeStereo, true},
    };
    for (const Case& c : cases)
    {
        // These must be set before Start, which passes config to the kit.
        config.driverCount = 1;
        config.driverSpeakerMode = c.driverMode;
        config.refusedSpeakerModes = c.refused;
        s_Log.clear();
        AudioManager& manager = Start(c.requested);
        ASSERT_NE(manager.GetSystem(), nullptr);
        int mode = -1;
        manager.GetSystem()->GetSpeakerMode(&mode);
        EXPECT_EQ(mode, c.expected) << c.requested;
        EXPECT_EQ(Logged("FMOD could not set speaker mode to the one specified in the project settings. "
                         "Falling back to stereo."),
                  c.message)
            << s_Log;
        // Start overwrites m_Manager and TearDown deletes only the last one, so each pass removes
        // its own manager. The slot is emptied first so that it never points at a deleted object,
        // and the pointer is nulled so that TearDown does not delete it again.
        SetGameManagerByIndex(kAudioManagerSlot, nullptr);
        DeleteObject(m_Manager);
        m_Manager = nullptr;
    }
}

TEST_F(AudioManagerTest, RefusedRateIsLoggedAndTheKitStillRestarts)
{
    config.maxRate = 96000;
    AudioManager& manager = Start();
    // Above the device's 96000 limit. The manager must come back with a working master group at
    // 48000 Hz, and the later change to 44100 shows that the refusal does not block further
    // changes.
    manager.SetOutputSampleRate(200000);
    EXPECT_TRUE(Logged("200000Hz is an invalid output samplerate for this platform")) << s_Log;
    ASSERT_NE(manager.GetMasterGroup(), nullptr);
    EXPECT_EQ(manager.GetOutputRate(), 48000);
    manager.SetOutputSampleRate(44100);
    EXPECT_EQ(manager.GetOutputRate(), 44100);
}

TEST_F(AudioManagerTest, DSPTimeStandsStillWhilePausedWithoutJumps)
{
    AudioManager& manager = Start();
    Advance(1.0);
    EXPECT_NEAR(manager.GetDSPTime(), 1.0, 1e-9);
    manager.SetPause(true);
    // Checked with no update in between, so a jump made by the pause call itself would show; the
    // check straight after resuming does the same for the other edge.
    EXPECT_NEAR(manager.GetDSPTime(), 1.0, 1e-9);
    Advance(2.0);
    EXPECT_NEAR(manager.GetDSPTime(), 1.0, 1e-9);
    manager.SetPause(false);
    EXPECT_NEAR(manager.GetDSPTime(), 1.0, 1e-9);
    // The test clock now reads 3.5 s, but the two paused seconds don't count, which leaves a DSP
    // time of 1.5.
    Advance(0.5);
    EXPECT_NEAR(manager.GetDSPTime(), 1.5, 1e-9);
}

TEST_F(AudioManagerTest, ScheduledStartKeepsItsDSPTimeAcrossAPause)
{
    AudioManager& manager = Start();
    AudioClip& clip = Clip(RampWav(96000, 16));
    AudioSource& source = Source(&clip);
    Advance(1.0);
    source.Play(2.0); // on the DSP-time clock
    Advance(0.5);
    manager.SetPause(true);
    // The test clock goes from 1.5 to 4.5 while DSP time stays at 1.5. A start tied to the raw
    // clock would already be long past its 2.0 s mark on resuming.
    Advance(3.0);
    manager.SetPause(false);
    // Starts at a non-zero value so that the zero expected below must have been written by
    // GetPosition.
    unsigned int position = 1;
    Advance(0.4); // DSP time 1.9
    audiokit::Channel(source.GetChannel()).GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 0u);
    Advance(0.2); // DSP time 2.1
    audiokit::Channel(source.GetChannel()).GetPosition(&position, audiokit::kTimeUnitFrames);
    // DSP time 2.1 is 0.1 s past the scheduled start, so about 4800 frames have played; two frames
    // are allowed for rounding.
    EXPECT_NEAR(double(position), 0.1 * 48000, 2.0);
}

TEST_F(AudioManagerTest, PlayDelayedStartsThatLongAfterTheNextUpdate)
{
    AudioManager& manager = Start();
    AudioClip& clip = Clip(RampWav(96000, 16));
    AudioSource& source = Source(&clip);
    Advance(1.0);
    // A negative argument is a delay, not a DSP time: -0.5 asks for a start half a second on.
    source.Play(-0.5);
    // Runs an update without moving the clock, and the delay counts from here. At 0.45 s nothing
    // has played yet; at 0.60 s the clip is 0.1 s in, or about 4800 frames.
    Advance(0.0);
    EXPECT_TRUE(source.IsPlaying());
    unsigned int position = 1;
    Advance(0.45);
    audiokit::Channel(source.GetChannel()).GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 0u);
    Advance(0.15);
    audiokit::Channel(source.GetChannel()).GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_NEAR(double(position), 0.1 * 48000, 2.0);
    (void)manager;
}

TEST_F(AudioManagerTest, SetDataReportsDiscardedFramesAndRefusesStreams)
{
    Start();
    AudioClip& clip = Clip(RampWav(25, 16));
    ASSERT_EQ(clip.GetSampleCount(), 25u);
    std::vector<float> data(20, 0.25F);
    // Only 15 of the 20 frames fit between offset 10 and the end at 25, so 5 are reported as
    // discarded.
    clip.SetData(data.data(), 20, 10);
    EXPECT_TRUE(Logged("Data too long to fit the audioclip: clip. 5 sample(s) discarded")) << s_Log;
    std::vector<float> back(25, 9.0F);
    clip.GetData(back.data(), 25, 0);
    // The frame just before the offset must keep its ramp value, -0.5 + 9/25 = -0.14.
    EXPECT_NEAR(back[9], -0.5F + 9.0F / 25.0F, 1e-3F);
    for (int i = 10; i < 25; ++i)
        EXPECT_NEAR(back[i], 0.25F, 1e-4F) << i;

    s_Log.clear();
    AudioClip& streamed = ScriptClip(100, 1, true);
    streamed.SetData(data.data(), 20, 0);
    EXPECT_TRUE(Logged("Cannot set data on streamed sample")) << s_Log;
}

TEST_F(AudioManagerTest, GetDataPastTheEndWrapsAndRefusesOffsetsOutside)
{
    Start();
    AudioClip& clip = Clip(RampWav(25, 16));
    std::vector<float> all(25);
    clip.GetData(all.data(), 25, 0);
    std::vector<float> wrapped(10, 9.0F);
    // Reads frames 20 to 24, then carries on at frames 0 to 4.
    clip.GetData(wrapped.data(), 10, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(wrapped[i], all[(20 + i) % 25]) << i;

    // 25 equals the clip's length, so it is the first offset past the end.
    for (int offset : {-1, 25, 1000000})
    {
        s_Log.clear();
        // 9.0 lies outside the sample range, so finding it afterwards proves that the refused call
        // wrote nothing.
        std::vector<float> untouched(4, 9.0F);
        clip.GetData(untouched.data(), 4, offset);
        EXPECT_TRUE(Logged("AudioClip.GetData failed; invalid offsetSamples")) << offset;
        EXPECT_EQ(untouched[0], 9.0F);
    }
}

TEST_F(AudioManagerTest, SetDataSaturatesEveryFormatAndRoundTrips)
{
    Start();
    // Out of range and NaN values clamp; +1 and -1 never wrap to the other end.
    const float in[] = {1.0F, -1.0F, 2.0F, -7.0F, 0.5F, -0.25F, NAN, 0.0F};
    const float expected[] = {1.0F, -1.0F, 1.0F, -1.0F, 0.5F, -0.25F, 0.0F, 0.0F};
    for (int bits : {8, 16, 24, 32})
    {
        AudioClip& clip = Clip(RampWav(8, bits));
        ASSERT_EQ(clip.GetBits(), bits);
        clip.SetData(in, 8, 0);
        float out[8] = {};
        clip.GetData(out, 8, 0);
        // One quantisation step of the format, for example 1/128 at 8 bits. The tolerance of one
        // and a half steps allows for rounding and for full scale lying a step short of 1.0, yet a
        // wrap to the opposite sign would still fail.
        const float step = 1.0F / float(1u << (bits - 1));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(out[i], expected[i], 1.5F * step) << bits << " bits, sample " << i;
    }
    // The 32-bit path holds values exactly enough to come back bit for bit as floats near zero.
    AudioClip& wide = Clip(RampWav(4, 32));
    const float small[] = {0.123456F, -0.654321F, 1e-6F, -1.0F};
    wide.SetData(small, 4, 0);
    float back[4] = {};
    wide.GetData(back, 4, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], small[i], 1e-7F) << i;
}

// Kept at namespace scope because the reader is a plain function with no state of its own; the
// test that uses them resets them first.
int s_LargestRequest = 0;
int s_Requests = 0;
void HalfReader(AudioClip&, float* data, int count)
{
    ++s_Requests;
    s_LargestRequest = std::max(s_LargestRequest, count);
    // Writes only the first half: the kit zeroed the rest.
    for (int i = 0; i < count / 2; ++i)
        data[i] = 0.5F;
}

TEST_F(AudioManagerTest, ReaderRequestsAreBoundedAndWhatItLeavesIsSilence)
{
    Start();
    s_LargestRequest = s_Requests = 0;
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
    m_Objects.push_back(clip->GetInstanceID());
    // The reader has to be in place before InitScriptClip, which already calls it, so the clip is
    // built by hand here instead of through ScriptClip.
    clip->SetScriptReader(&HalfReader);
    ASSERT_TRUE(clip->InitScriptClip("script", 10000, 2, 48000, false, false));
    EXPECT_LE(s_LargestRequest, 4096);
    // 10000 stereo frames are 20000 floats, and at no more than 4096 a request that takes at least
    // five requests.
    EXPECT_GE(s_Requests, 5);
    std::vector<float> out(2 * 10000, 9.0F);
    clip->GetData(out.data(), 10000, 0);
    EXPECT_EQ(out[0], 0.5F);
    EXPECT_EQ(out[4095], 0.0F);
    EXPECT_EQ(out.back(), 0.0F);
}

// Two sources playing one streamed clip need separate sounds, since each has its own read
// position. The first play uses the clip's own sound and the second opens another; once both have
// stopped, a new play takes the first again and the count stays at 2.
TEST_F(AudioManagerTest, StreamedClipOpensAnInstancePerPlayAndReusesTheFirst)
{
    Start();
    AudioClip& clip = ScriptClip(48000, 1, true);
    AudioSource& a = Source(&clip);
    AudioSource& b = Source(&clip);
    a.Play(0.0);
    b.Play(0.0);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2);
    audiokit::Sound* first = nullptr;
    audiokit::Sound* second = nullptr;
    audiokit::Channel(a.GetChannel()).GetCurrentSound(&first);
    audiokit::Channel(b.GetChannel()).GetCurrentSound(&second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, clip.GetSound());
    a.Stop(true);
    b.Stop(true);
    a.Play(0.0);
    audiokit::Sound* again = nullptr;
    audiokit::Channel(a.GetChannel()).GetCurrentSound(&again);
    EXPECT_EQ(again, first);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2);
}

TEST_F(AudioManagerTest, SourceMessagesAndPlayResumesOrRestarts)
{
    Start();
    AudioClip& clip = Clip(RampWav(96000, 16));
    AudioSource& source = Source(&clip);

    source.SetPitch(NAN);
    EXPECT_TRUE(Logged("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!")) << s_Log;
    EXPECT_EQ(source.GetPitch(), 1.0F);

    source.Play(0.0);
    Advance(0.5);
    source.Pause();
    Advance(0.5);
    source.Play(0.0); // resumes where it stood
    Advance(0.0);
    unsigned int position = 0;
    audiokit::Channel(source.GetChannel()).GetPosition(&position, audiokit::kTimeUnitFrames);
    // 0.5 s at 48 kHz is 24000 frames; the half second spent paused adds nothing.
    EXPECT_EQ(position, 24000u);
    source.Play(0.0); // playing: starts again
    Advance(0.0);
    audiokit::Channel(source.GetChannel()).GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 0u);

    s_Log.clear();
    source.SetEnabled(false);
    source.Play(0.0);
    EXPECT_TRUE(Logged("Can not play a disabled audio source")) << s_Log;
    source.SetEnabled(true);

    s_Log.clear();
    AudioSource& empty = Source(nullptr);
    empty.Play(0.0);
    EXPECT_TRUE(Logged("Only custom filters can be played. Please add a custom filter or an audioclip to "
                       "the audiosource (Speaker)."))
        << s_Log;
}

// Counts the live clip objects, so that a clip left behind by a failed creation shows even though
// the caller only got null.
int CountClips()
{
    DynamicArray<Object*> clips(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDAudioClip, clips, false);
    return int(clips.Size());
}

TEST_F(AudioManagerTest, DownloadClipsThatCannotBeMadeAreLoggedAndDeleted)
{
    Start();
    // In the first row the dot belongs to a directory, not to the file name, and in the second the
    // query string follows the extension; neither yields a type. The last two have a recognised
    // type but fail on how they would be played.
    struct Case
    {
        const char* url;
        bool realtime;
        const char* message;
    } cases[] = {
        {"http://x/a.b/file", false,
         "Unable to determine the audio type from the URL (http://x/a.b/file) . Please specify the type."},
        {"http://x/song.mp3?x=1", false,
         "Unable to determine the audio type from the URL (http://x/song.mp3?x=1) . Please specify the "
         "type."},
        {"http://x/a.ogg", false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://x/b.xm", true,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before "
         "they can play."},
    };
    for (const Case& c : cases)
    {
        AudioDownload download;
        download.url = c.url;
        s_Log.clear();
        // Taken afresh for each case, so the comparison covers only the clip this call may have
        // created.
        const int before = CountClips();
        EXPECT_EQ(CreateClipFromDownload(download, false, c.realtime, 0), nullptr) << c.url;
        EXPECT_TRUE(Logged(c.message)) << c.url << ": " << s_Log;
        EXPECT_EQ(CountClips(), before) << c.url;
    }
}
} // namespace
