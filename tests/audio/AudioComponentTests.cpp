// The positional side and the components around the source: rolloff modes, listeners, the
// source's 3D update, the filter components, reverb zones and microphone recording, over the kit
// on the null device with a test clock.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Runtime/audio/AudioFilter.h"
#include "Runtime/audio/AudioListener.h"
#include "Runtime/audio/AudioReverbZone.h"
#include "Runtime/audio/ReverbPresets.h"
#include "Runtime/objects/Transform.h"
#include "tests/audio/AudioTestSupport.h"

namespace
{
using namespace audio_test;

// A component that reports the Rigidbody's class id, which is not built on this branch: the
// update-mode rule works on the class id alone.
class StandInRigidbody : public Velto::Component
{
public:
    StandInRigidbody(int memLabel, int creationMode) : Velto::Component(memLabel, creationMode) {}
    ~StandInRigidbody() override {}
    int GetClassIdSlot() const override { return kClassIDRigidbody; }
};

// The main channel's handle, to query the kit with.
audiokit::Channel Main(const AudioSource& source)
{
    return source.GetChannel();
}

// What the authorization hook answers. The microphone name test drops it to 0, and SetUp puts it
// back to 2 so that the refusal does not carry over into the next test.
int s_Granted = 2;
int Granted()
{
    return s_Granted;
}

// 50 is 1 / 0.02, the inverse of the step the velocity tests pass to Advance. Velocity is the
// position change times this value, so a move of 0.5 reads as 0.5 x 50 = 25. Changing the step in
// those tests without changing this value breaks their expected velocities.
float s_InverseDeltaTime = 50.0F;
float InverseDeltaTime()
{
    return s_InverseDeltaTime;
}

// SetUp leaves this value alone, so a test that checks a body's velocity sets it first.
Vector3f s_BodyVelocity(0.0F, 0.0F, 0.0F);
bool BodyVelocity(Velto::Component&, Vector3f& velocity)
{
    velocity = s_BodyVelocity;
    return true;
}

class AudioComponentTest : public AudioManagerTest
{
protected:
    // The manager is not started here: a test calls Start itself, after the hooks are in and after
    // it has filled in any record drivers in config.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        AudioEngineHooks hooks;
        hooks.inverseDeltaTime = &InverseDeltaTime;
        hooks.grantedAuthorizations = &Granted;
        hooks.rigidbodyVelocity = &BodyVelocity;
        SetAudioEngineHooks(hooks);
        s_Granted = 2;
    }
    void TearDown() override
    {
        AudioManagerTest::TearDown();
        SetAudioEngineHooks(AudioEngineHooks());
        for (auto& saved : m_SavedFactories)
            saved.first->factory = saved.second;
        m_SavedFactories.clear();
    }
    Velto::GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        // A test that destroys an object itself has to take its id out of this list first, as the
        // source destruction test does.
        m_Objects.insert(m_Objects.begin(), gameObject->GetInstanceID());
        gameObject->GetTransform()->SetPosition(position);
        return *gameObject;
    }
    // The cast is unchecked, so T has to fit the class that classID produces. For the lent
    // Rigidbody id T is the plain Component base.
    template <class T> T& Add(Velto::GameObject& gameObject, int classID)
    {
        core::string error;
        T* component = static_cast<T*>(AddComponent(gameObject, classID, nullptr, &error));
        EXPECT_NE(component, nullptr) << error.c_str();
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(static_cast<::Object*>(component)))
            behaviour->SetEnabled(true);
        return *component;
    }
    AudioListener& Listener(const Vector3f& position)
    {
        return Add<AudioListener>(MakeObject("Ears", position), kClassIDAudioListener);
    }
    // A looping 3D source at a position.
    AudioSource& SourceAt(const Vector3f& position, AudioClip& clip)
    {
        // The source is placed and set to loop before the test plays it, so its first 3D update
        // already sees the final position. A test that needs the sound to end turns the loop off
        // again before Play.
        AudioSource& source = Source(&clip);
        source.GetGameObject()->GetTransform()->SetPosition(position);
        source.SetLoop(true);
        return source;
    }
    AudioClip& Clip3D()
    {
        AudioClip& clip = Clip(ToneWav(48000));
        clip.Set3D(true);
        return clip;
    }
    void LendRigidbodyFactory()
    {
        ClassRegistryEntry* entry = const_cast<ClassRegistryEntry*>(Object::FindClassInfo(kClassIDRigidbody));
        ASSERT_NE(entry, nullptr);
        m_SavedFactories.push_back(std::make_pair(entry, entry->factory));
        entry->factory = &ProduceObject<StandInRigidbody>;
    }
    audiokit::Vector3 KitListenerPosition()
    {
        audiokit::Vector3 position = {};
        m_Manager->GetSystem()->Get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
        return position;
    }

    std::vector<std::pair<ClassRegistryEntry*, ObjectFactoryFunction>> m_SavedFactories;
};

TEST_F(AudioComponentTest, RolloffModesFollowTheirFormulas)
{
    AudioManager& manager = Start();
    // The gain is worked out from the source's settings and the manager's rolloff scale, so
    // neither a clip nor a playing channel is needed.
    AudioSource& source = Source(nullptr);
    struct Case
    {
        int mode;
        float minDistance, maxDistance, rolloffScale, distance, gain;
    };
    // Mode 0 fits min / (min + scale x (distance - min)): with min 1 and distance 2, scale 1 gives
    // 1/2 and scale 2 gives 1/3. Mode 1 fits (max - distance) / (max - min): at 6 between 2 and 10
    // that is 4/8 = 0.5, and beyond max it stays at 0. In both, a distance below min gives 1. Mode
    // 7 is no known mode and gives 1 at any distance tried.
    const Case cases[] = {
        {0, 1, 500, 1, 1, 1.0F},     {0, 1, 500, 1, 2, 0.5F},    {0, 1, 500, 2, 2, 1.0F / 3.0F},
        {0, 1, 500, 1, 0.25F, 1.0F}, {0, 1, 500, 2, 0.5F, 1.0F}, {0, 1, 500, 1, 10, 0.1F},
        {1, 2, 10, 1, 2, 1.0F},      {1, 2, 10, 1, 6, 0.5F},     {1, 2, 10, 1, 10, 0.0F},
        {1, 2, 10, 1, 40, 0.0F},     {1, 2, 10, 1, 1, 1.0F},     {7, 1, 500, 1, 300, 1.0F},
    };
    for (const Case& c : cases)
    {
        source.SetRolloffMode(c.mode);
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        manager.SetRolloffScale(c.rolloffScale);
        EXPECT_NEAR(AudioSource::CalculateRolloff(source, c.distance), c.gain, 1e-6F)
            << "mode " << c.mode << " at " << c.distance;
    }
    // Custom: the curve at distance / MaxDistance; a MaxDistance of 0 gives 1.
    source.SetRolloffMode(2);
    // The last case left MinDistance at 1. It goes to 0 before MaxDistance does, and the check on
    // GetMaxDistance below confirms that the 0 was stored, so the final expectation really runs
    // the zero case.
    source.SetMinDistance(0.0F);
    source.SetMaxDistance(100.0F);
    // 50 / 100 reads the curve at 0.5, and the curve a new source starts with is worth about 0.5
    // there.
    EXPECT_NEAR(AudioSource::CalculateRolloff(source, 50.0F), 0.5F, 0.01F);
    source.SetMaxDistance(0.0F);
    EXPECT_EQ(source.GetMaxDistance(), 0.0F);
    EXPECT_EQ(AudioSource::CalculateRolloff(source, 50.0F), 1.0F);
}

TEST_F(AudioComponentTest, RolloffCallbackWithoutASourceGivesSilence)
{
    Start();
    // A default-built channel leads to no source, so there are no distances or curve to work from
    // and the callback answers 0.
    EXPECT_EQ(AudioSource::RolloffCallback(audiokit::Channel(), 3.0F), 0.0F);
}

TEST_F(AudioComponentTest, ListenerHandsTheKitItsPoseAndZeroForDegenerateDirections)
{
    Start();
    AudioListener& listener = Listener(Vector3f(1.0F, 2.0F, 3.0F));
    Transform& transform = *listener.GetGameObject()->GetTransform();
    // A first update is not a jump: the enable took the position.
    Advance(0.02);
    audiokit::Vector3 position = {}, velocity = {}, forward = {}, up = {};
    m_Manager->GetSystem()->Get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_FLOAT_EQ(position.x, 1.0F);
    EXPECT_FLOAT_EQ(velocity.x, 0.0F);
    EXPECT_FLOAT_EQ(up.y, 1.0F);
    EXPECT_FLOAT_EQ(forward.z, 1.0F);
    // Moved 0.5 in one step of 1/50 s: 25 units a second.
    transform.SetPosition(Vector3f(1.5F, 2.0F, 3.0F));
    Advance(0.02);
    m_Manager->GetSystem()->Get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_NEAR(velocity.x, 25.0F, 1e-4F);
    // A rotation record of length sqrt(0.5) about x, stored unnormalised, turns both directions
    // into nothing.
    transform.SetLocalRotationDeferred(Quaternionf(std::sqrt(0.5F), 0.0F, 0.0F, 0.0F));
    Advance(0.02);
    m_Manager->GetSystem()->Get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    // The comparisons are exact on purpose: rounding in 1 - 2 x 0.5 may leave a tiny remainder,
    // and the kit must receive a true zero vector rather than that remainder as a direction.
    EXPECT_EQ(up.x, 0.0F);
    EXPECT_EQ(up.y, 0.0F);
    EXPECT_EQ(up.z, 0.0F);
    EXPECT_EQ(forward.x, 0.0F);
    EXPECT_EQ(forward.y, 0.0F);
    EXPECT_EQ(forward.z, 0.0F);
}

TEST_F(AudioComponentTest, TheKitHearsTheLastListenerAndSourcesMeasureAgainstTheFirst)
{
    AudioManager& manager = Start();
    AudioListener& first = Listener(Vector3f(0.0F, 0.0F, 0.0F));
    AudioListener& second = Listener(Vector3f(100.0F, 0.0F, 0.0F));
    EXPECT_EQ(manager.GetFirstListener(), &first);
    AudioClip& clip = Clip3D();
    AudioSource& source = SourceAt(Vector3f(10.0F, 0.0F, 0.0F), clip);
    // The pan level falls from 1 at the first listener to 0 at MaxDistance.
    source.SetMaxDistance(20.0F);
    // The default keys go first, because keys added beside them would give a curve other than the
    // straight line from 1 to 0 that the expected level is read from.
    source.GetPanLevelCurve().RemoveKeys(0, source.GetPanLevelCurve().GetKeyCount());
    source.GetPanLevelCurve().AddKey(AnimationCurve::Keyframe(0.0F, 1.0F));
    source.GetPanLevelCurve().AddKey(AnimationCurve::Keyframe(1.0F, 0.0F));
    source.Play(0.0);
    Advance(0.02);
    // Both listeners end up in kit listener 0, and the position left there after the update is the
    // second one's.
    EXPECT_FLOAT_EQ(KitListenerPosition().x, 100.0F);
    float level = -1.0F;
    // The curve is read at 10 / 20 = 0.5, which gives a level of 0.5. Measured from the second
    // listener it would be read at 90 / 20 = 4.5, far past its last key at level 0.
    ASSERT_EQ(Main(source).Get3DPanLevel(&level), audiokit::kOK);
    // 10 units from the first listener, 90 from the second.
    EXPECT_NEAR(level, 0.5F, 0.01F);
    (void)second;
}

TEST_F(AudioComponentTest, AutomaticUpdateModeIsTheFixedStepUnderARigidbody)
{
    LendRigidbodyFactory();
    Start();
    Velto::GameObject& body = MakeObject("Body", Vector3f(0.0F, 0.0F, 0.0F));
    Add<Velto::Component>(body, kClassIDRigidbody);
    AudioListener& listener = Listener(Vector3f(0.0F, 0.0F, 0.0F));
    // The listener's own object has no body. Parenting it shows that the rule also looks up the
    // hierarchy.
    listener.GetGameObject()->GetTransform()->SetParent(body.GetTransform());
    AudioListener& free = Listener(Vector3f(0.0F, 0.0F, 0.0F));
    // 0 stands for automatic and lasts until the first update, which stores the mode it settles
    // on: 1 with a Rigidbody on the object or above it, otherwise 2.
    EXPECT_EQ(listener.GetVelocityUpdateMode(), 0);
    Advance(0.02);
    EXPECT_EQ(listener.GetVelocityUpdateMode(), 1);
    EXPECT_EQ(free.GetVelocityUpdateMode(), 2);
    EXPECT_EQ(AudioManager::GetAutomaticUpdateMode(body), 1);
}

TEST_F(AudioComponentTest, SourceUpdatesEveryChannelWithOneVelocityAndDropsFinishedOnes)
{
    LendRigidbodyFactory();
    Start();
    Listener(Vector3f(0.0F, 0.0F, 0.0F));
    AudioClip& clip = Clip3D();
    AudioClip& shortClip = Clip(RampWav(480, 16));
    AudioSource& source = SourceAt(Vector3f(0.0F, 0.0F, 5.0F), clip);
    source.Play(0.0);
    // The looping main channel is not part of the one-shot count, so these two one-shots make the
    // 2 expected below.
    source.PlayOneShot(clip, 1.0F);
    source.PlayOneShot(shortClip, 1.0F);
    Advance(0.02);
    // The 10 ms one-shot ended inside that update and goes at the next.
    EXPECT_EQ(source.GetOneShotCount(), 2);
    source.GetGameObject()->GetTransform()->SetPosition(Vector3f(0.0F, 0.0F, 6.0F));
    Advance(0.02);
    EXPECT_EQ(source.GetOneShotCount(), 1);
    audiokit::Vector3 velocity = {};
    // The source moved from z 5 to z 6 in one step, so its velocity is 1 x 50 = 50.
    Main(source).Get3DAttributes(nullptr, &velocity);
    EXPECT_NEAR(velocity.z, 50.0F, 1e-3F);

    // A body's velocity wins over the transform's motion, on every channel.
    Add<Velto::Component>(*source.GetGameObject(), kClassIDRigidbody);
    s_BodyVelocity = Vector3f(3.0F, 0.0F, 0.0F);
    // The mode is pinned to 2 so that the result does not hang on the automatic rule, which
    // answers 1 for an object that carries a Rigidbody.
    source.SetVelocityUpdateMode(2);
    source.PlayOneShot(clip, 1.0F);
    Advance(0.02);
    Main(source).Get3DAttributes(nullptr, &velocity);
    EXPECT_FLOAT_EQ(velocity.x, 3.0F);
    EXPECT_FLOAT_EQ(velocity.z, 0.0F);
    // The short one-shot is gone. The first long one still plays, and the one started after the
    // body was added joins it.
    EXPECT_EQ(source.GetOneShotCount(), 2);

    // A finished main channel is forgotten; the source stays listed until stopped or played.
    AudioSource& once = SourceAt(Vector3f(0.0F, 0.0F, 1.0F), shortClip);
    // SourceAt set the loop. With it on, the 10 ms clip would not end and the channel would not be
    // dropped.
    once.SetLoop(false);
    once.Play(0.0);
    // The first update runs well past the clip's 10 ms, and the second finds the channel finished
    // and clears the handle.
    Advance(0.05);
    Advance(0.02);
    EXPECT_TRUE(once.GetChannel().IsNull());
    EXPECT_FALSE(once.IsPlaying());
}

TEST_F(AudioComponentTest, WithoutAListenerOnlyPositionAndVelocityAreSet)
{
    Start();
    AudioClip& clip = Clip3D();
    AudioSource& source = SourceAt(Vector3f(0.0F, 0.0F, 3.0F), clip);
    source.GetPanLevelCurve().RemoveKeys(0, source.GetPanLevelCurve().GetKeyCount());
    // A single key makes the curve 0.25 at any distance. Reading 1 from the channel below
    // therefore shows that the curve was not applied at all, and not that it was read at some
    // other distance.
    source.GetPanLevelCurve().AddKey(AnimationCurve::Keyframe(0.0F, 0.25F));
    source.Play(0.0);
    Advance(0.02);
    audiokit::Vector3 position = {};
    Main(source).Get3DAttributes(&position, nullptr);
    EXPECT_FLOAT_EQ(position.z, 3.0F);
    float level = 0.0F;
    Main(source).Get3DPanLevel(&level);
    EXPECT_FLOAT_EQ(level, 1.0F);
}

TEST_F(AudioComponentTest, LowPassCutoffFollowsItsCurveByDistance)
{
    Start();
    Listener(Vector3f(0.0F, 0.0F, 0.0F));
    AudioClip& clip = Clip3D();
    AudioSource& source = SourceAt(Vector3f(0.0F, 0.0F, 50.0F), clip);
    source.SetMaxDistance(100.0F);
    AudioLowPassFilter& lowPass =
        Add<AudioLowPassFilter>(*source.GetGameObject(), kClassIDAudioLowPassFilter);
    // The curve value runs against the frequency: 0 leaves the cutoff at 22000 and 1 brings it
    // down to 10. The distance is first divided by the source's MaxDistance.
    AnimationCurve& curve = lowPass.GetCustomLowpassLevelCurve();
    curve.RemoveKeys(0, curve.GetKeyCount());
    curve.AddKey(AnimationCurve::Keyframe(0.0F, 0.0F));
    curve.AddKey(AnimationCurve::Keyframe(1.0F, 1.0F));
    source.Play(0.0);
    Advance(0.02);
    // Halfway to MaxDistance: 22000 - 21990 x 0.5.
    EXPECT_NEAR(lowPass.GetCutoffFrequency(), 11005.0F, 1.0F);
    // The filter's stored cutoff and parameter 0 of its unit are checked apart, since an update
    // that changed the field without pushing it would leave the sound as it was.
    float pushed = 0.0F;
    ASSERT_NE(lowPass.GetDSP(), nullptr);
    lowPass.GetDSP()->GetParameter(0, &pushed);
    EXPECT_NEAR(pushed, 11005.0F, 1.0F);
}

TEST_F(AudioComponentTest, SourceAtTheListenersRightIsLouderOnTheRightByItsRolloff)
{
    Start();
    Listener(Vector3f(0.0F, 0.0F, 0.0F));
    AudioClip& clip = Clip3D();
    AudioSource& source = SourceAt(Vector3f(10.0F, 0.0F, 0.0F), clip);
    source.Play(0.0);
    Advance(0.02);
    // 4800 frames of two interleaved samples, left at the even indices and right at the odd ones.
    std::vector<float> out(2 * 4800);
    m_Manager->GetSystem()->MixFrames(4800, out.data());
    double left = 0.0, right = 0.0, dry = 0.0;
    for (size_t i = 0; i < 4800; ++i)
    {
        left += double(out[i * 2]) * out[i * 2];
        right += double(out[i * 2 + 1]) * out[i * 2 + 1];
    }
    // The small constant keeps the check from passing on silence, where both sums would be 0.
    EXPECT_GT(right, 10.0 * left + 1e-9);
    // The level against the same source at the listener: the logarithmic rolloff's 1/10.
    source.GetGameObject()->GetTransform()->SetPosition(Vector3f(0.0F, 0.0F, 0.5F));
    // The new position reaches the channel in the source's update, so this has to come before the
    // second mix.
    Advance(0.02);
    m_Manager->GetSystem()->MixFrames(4800, out.data());
    for (size_t i = 0; i < 4800; ++i)
        dry += double(out[i * 2 + 1]) * out[i * 2 + 1];
    // The sums are of squared samples, hence 10 x log10 of their ratio. A gain of 0.1 is an
    // amplitude, hence 20 x log10, which makes -20 dB.
    const double decibels = 10.0 * std::log10(right / dry);
    EXPECT_NEAR(decibels, 20.0 * std::log10(0.1), 1.0);
}

TEST_F(AudioComponentTest, DestroyingASourceStopsItsChannelsBeforeItsRecordsGo)
{
    Start();
    Listener(Vector3f(0.0F, 0.0F, 0.0F));
    AudioClip& clip = Clip3D();
    AudioSource& source = SourceAt(Vector3f(2.0F, 0.0F, 0.0F), clip);
    source.PlayOneShot(clip, 1.0F);
    Advance(0.02);
    int playing = 0;
    m_Manager->GetSystem()->GetChannelsPlaying(&playing);
    EXPECT_EQ(playing, 1);
    // The object's pointer is taken while the source is alive, and its id leaves the list before
    // the object is destroyed so that the fixture no longer holds it. After the destruction the
    // source reference is dead, and from there on the test asks the kit alone.
    Velto::GameObject* gameObject = source.GetGameObject();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject->GetInstanceID()));
    DestroyGameObjectHierarchy(*gameObject);
    m_Manager->GetSystem()->GetChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
    // The kit's update runs the rolloff callback: nothing may reach the discarded record.
    Advance(0.02);
}

TEST_F(AudioComponentTest, FilterParametersAndTheirChecks)
{
    Start();
    // Filters go beside a source or a listener.
    Velto::GameObject& gameObject = *Listener(Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject();
    AudioEchoFilter& echo = Add<AudioEchoFilter>(gameObject, kClassIDAudioEchoFilter);
    // The unit is made first so that the setter below has somewhere to push its value.
    ASSERT_NE(echo.GetOrCreateDSP(), nullptr);
    // The setter drops the fraction but sets no upper limit, so 20000 is stored and pushed as it
    // is. CheckConsistency applies the range, bringing 20000 down to 5000 and, further on, 0 up to
    // 10.
    echo.SetDelay(20000.7F);
    EXPECT_EQ(echo.GetDelayField(), 20000u);
    float pushed = 0.0F;
    echo.GetDSP()->GetParameter(0, &pushed);
    EXPECT_FLOAT_EQ(pushed, 20000.0F);
    echo.CheckConsistency();
    EXPECT_EQ(echo.GetDelayField(), 5000u);
    // A negative or NaN script value is clamped at 0 before it meets the unsigned field.
    echo.SetDelay(-3.0F);
    EXPECT_EQ(echo.GetDelayField(), 0u);
    echo.SetDelay(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(echo.GetDelayField(), 0u);
    echo.CheckConsistency();
    EXPECT_EQ(echo.GetDelayField(), 10u);

    AudioReverbFilter& reverb = Add<AudioReverbFilter>(gameObject, kClassIDAudioReverbFilter);
    // Set before the preset is chosen, to show that preset 1 overwrites room and decay time but
    // leaves the reflections delay at 0.05.
    reverb.SetReflectionsDelay(0.05F);
    reverb.SetReverbPreset(1);
    EXPECT_FLOAT_EQ(reverb.GetRoom(), -1000.0F);
    EXPECT_FLOAT_EQ(reverb.GetDecayTime(), 1.49F);
    EXPECT_FLOAT_EQ(reverb.GetReflectionsDelay(), 0.05F);
    ASSERT_NE(reverb.GetOrCreateDSP(), nullptr);
    int type = 0;
    reverb.GetDSP()->GetType(&type);
    EXPECT_EQ(type, audiokit::kDSPSFXReverb);
    reverb.GetDSP()->GetParameter(1, &pushed);
    EXPECT_FLOAT_EQ(pushed, -1000.0F);
    // The room rolloff's default lies outside its own range.
    reverb.CheckConsistency();
    EXPECT_FLOAT_EQ(reverb.GetRoomRolloff(), 0.0F);

    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(gameObject, kClassIDAudioLowPassFilter);
    AnimationCurve& curve = lowPass.GetCustomLowpassLevelCurve();
    // CheckConsistency must not leave the curve empty: it puts back one key worked out from the
    // cutoff, 1 - 11000 / 22000 = 0.5. Reset does the same from its default cutoff of 5000, giving
    // about 0.773.
    curve.RemoveKeys(0, curve.GetKeyCount());
    lowPass.SetCutoffFrequency(11000.0F);
    lowPass.CheckConsistency();
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0F), 0.5F);
    lowPass.Reset();
    EXPECT_NEAR(curve.Evaluate(0.0F), 1.0F - 5000.0F / 22000.0F, 1e-6F);

    AudioChorusFilter& chorus = Add<AudioChorusFilter>(gameObject, kClassIDAudioChorusFilter);
    chorus.SetFeedback(0.7F);
    EXPECT_EQ(chorus.GetFeedback(), 0.0F);
}

TEST_F(AudioComponentTest, DisabledFilterMakesItsUnitInBypassAndEnablingClearsIt)
{
    Start();
    Velto::GameObject& gameObject = *Listener(Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject();
    AudioDistortionFilter& distortion = Add<AudioDistortionFilter>(gameObject, kClassIDAudioDistortionFilter);
    // Add has already enabled the filter, and a unit may exist by now. Disabling and releasing
    // first makes GetOrCreateDSP build a new unit while the filter is off, which is the case under
    // test.
    distortion.SetEnabled(false);
    distortion.ReleaseDSP();
    // Set while there is no unit, so the value waits in the field. The parameter check at the end
    // shows that it reached the unit made later.
    distortion.SetDistortionLevel(0.9F);
    audiokit::DSP* dsp = distortion.GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    bool bypass = false;
    dsp->GetBypass(&bypass);
    EXPECT_TRUE(bypass);
    // The same dsp pointer is read before and after: enabling has to clear the bypass on the
    // existing unit.
    distortion.SetEnabled(true);
    dsp->GetBypass(&bypass);
    EXPECT_FALSE(bypass);
    float level = 0.0F;
    dsp->GetParameter(0, &level);
    EXPECT_FLOAT_EQ(level, 0.9F);
}

TEST_F(AudioComponentTest, FiltersJoinTheSourceAndListenerChains)
{
    Start();
    AudioListener& listener = Listener(Vector3f(0.0F, 0.0F, 0.0F));
    // Added at run time: "OnDidAddComponent" puts it on the listener's chain at once.
    AudioHighPassFilter& highPass =
        Add<AudioHighPassFilter>(*listener.GetGameObject(), kClassIDAudioHighPassFilter);
    ASSERT_NE(highPass.GetDSP(), nullptr);
    // AddDSP serves as a probe: the kit refuses a unit that is already connected, so this error
    // proves that the filter is in the graph.
    EXPECT_EQ(m_Manager->GetRoutingGroup(false, true)->AddDSP(highPass.GetDSP()),
              audiokit::kErrDSPConnection);
    AudioClip& clip = Clip3D();
    AudioSource& source = SourceAt(Vector3f(0.0F, 0.0F, 1.0F), clip);
    // The source plays before the echo is added, so the new unit has to join a chain that is
    // already running.
    source.Play(0.0);
    AudioEchoFilter& echo = Add<AudioEchoFilter>(*source.GetGameObject(), kClassIDAudioEchoFilter);
    ASSERT_NE(echo.GetDSP(), nullptr);
    // Already connected (to the source's wet group).
    EXPECT_EQ(m_Manager->GetMasterGroup()->AddDSP(echo.GetDSP()), audiokit::kErrDSPConnection);
    source.Stop(true);
    // A stopped source takes its units out of the graph.
    EXPECT_EQ(m_Manager->GetMasterGroup()->AddDSP(echo.GetDSP()), audiokit::kOK);
    // The probe above succeeded and so really connected the echo to the master group. This takes
    // it out again.
    echo.GetDSP()->Remove();
}

TEST_F(AudioComponentTest, ReverbZonePresetsFieldsAndPushes)
{
    Start();
    Velto::GameObject& gameObject = MakeObject("Zone", Vector3f(1.0F, 0.0F, 0.0F));
    AudioReverbZone& zone = Add<AudioReverbZone>(gameObject, kClassIDAudioReverbZone);
    EXPECT_EQ(zone.GetReverbPreset(), 1);
    EXPECT_EQ(zone.GetRoom(), -1000);
    EXPECT_EQ(zone.GetRoomHF(), -100);
    EXPECT_FLOAT_EQ(zone.GetDecayTime(), 1.49F);
    EXPECT_FLOAT_EQ(zone.GetDecayHFRatio(), 0.83F);
    EXPECT_EQ(zone.GetReflections(), -2602);
    EXPECT_FLOAT_EQ(zone.GetReflectionsDelay(), 0.007F);
    EXPECT_EQ(zone.GetReverb(), 200);
    EXPECT_FLOAT_EQ(zone.GetReverbDelay(), 0.011F);
    EXPECT_FLOAT_EQ(zone.GetHFReference(), 5000.0F);
    EXPECT_FLOAT_EQ(zone.GetLFReference(), 250.0F);
    EXPECT_FLOAT_EQ(zone.GetDiffusion(), 100.0F);
    EXPECT_FLOAT_EQ(zone.GetDensity(), 100.0F);
    EXPECT_FLOAT_EQ(zone.GetRoomRolloffFactor(), 0.0F);
    ASSERT_NE(zone.GetKitReverb(), nullptr);

    // The preset changes the fields only; the kit keeps the old record until the next push.
    zone.SetReverbPreset(3);
    EXPECT_EQ(zone.GetRoomHF(), -454);
    audiokit::ReverbProperties kit = {};
    zone.GetKitReverb()->GetProperties(&kit);
    EXPECT_EQ(kit.roomHF, -100);
    // Any pushing setter sends the whole record, so changing the distance also delivers the
    // preset's roomHF, which was waiting in the field.
    zone.SetMinDistance(5.0F);
    zone.GetKitReverb()->GetProperties(&kit);
    EXPECT_EQ(kit.roomHF, -454);

    // A preset row always reaches the kit whole; the user preset sends the fields.
    zone.SetReverbPreset(1);
    // The field takes -3000, but with preset 1 still selected the push sends that preset's row, so
    // the kit stays at -1000.
    zone.SetRoom(-3000);
    EXPECT_EQ(zone.GetRoom(), -3000);
    zone.GetKitReverb()->GetProperties(&kit);
    EXPECT_EQ(kit.room, -1000);
    zone.SetReverbPreset(kReverbPresetUser);
    // Setting the same value again is needed: choosing the user preset does not push, while this
    // setter does, now from the fields.
    zone.SetRoom(-3000);
    zone.GetKitReverb()->GetProperties(&kit);
    EXPECT_EQ(kit.room, -3000);
    EXPECT_EQ(kit.environment, -1);

    zone.SetMinDistance(20.0F);
    // A maximum below the minimum is raised to it, so 10 becomes 20. The HF reference below is
    // held to its lower limit in the same way, 500 becoming 1000.
    zone.SetMaxDistance(10.0F);
    EXPECT_FLOAT_EQ(zone.GetMinDistance(), 20.0F);
    EXPECT_FLOAT_EQ(zone.GetMaxDistance(), 20.0F);
    zone.SetHFReference(500.0F);
    EXPECT_FLOAT_EQ(zone.GetHFReference(), 1000.0F);

    // The per-frame step follows the transform.
    gameObject.GetTransform()->SetPosition(Vector3f(7.0F, 0.0F, 0.0F));
    Advance(0.02);
    bool active = false;
    zone.GetKitReverb()->GetActive(&active);
    EXPECT_TRUE(active);
    // Disabling switches the kit's reverb off at once, with no update in between.
    zone.SetEnabled(false);
    zone.GetKitReverb()->GetActive(&active);
    EXPECT_FALSE(active);
}

TEST_F(AudioComponentTest, ReverbPresetTableHoldsTheKitsRows)
{
    const audiokit::ReverbProperties* off = GetReverbPreset(0);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->environment, -1);
    EXPECT_EQ(off->room, -10000);
    EXPECT_EQ(off->flags, 0x33Fu);
    // Row 0 is the off row with environment -1, so the environments run one behind the index: row
    // 1 holds 0, row 2 holds 1. The user preset has no row, since a zone sends its own fields for
    // it, and its lookup gives null just as an index of -1 does.
    for (int i = 1; i < kReverbPresetCount; ++i)
        EXPECT_EQ(GetReverbPreset(i)->environment, i - 1);
    EXPECT_EQ(GetReverbPreset(kReverbPresetUser), nullptr);
    EXPECT_EQ(GetReverbPreset(-1), nullptr);
}

TEST_F(AudioComponentTest, MicrophoneNamesAreMadeUniqueAndUnknownNamesRecordFromTheFirst)
{
    for (const char* name : {"X", "X", "X", "Other"})
    {
        audiokit::RecordDriverConfig driver;
        driver.name = name;
        config.recordDrivers.push_back(driver);
    }
    AudioManager& manager = Start();
    const std::vector<core::string> names = manager.GetRecordDevices();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "X");
    // The first of several equal names stays plain, and the later ones get a counter. The device
    // id is the driver's place in the list, so "X 2" is 2 and "Other" is 3.
    EXPECT_EQ(names[1], "X 1");
    EXPECT_EQ(names[2], "X 2");
    EXPECT_EQ(manager.GetMicrophoneDeviceID("X 2"), 2);
    EXPECT_EQ(manager.GetMicrophoneDeviceID("Other"), 3);
    // An unknown name gives the same 0 as the first device, so the id alone does not tell a caller
    // that the name was not found.
    EXPECT_EQ(manager.GetMicrophoneDeviceID("Nobody"), 0);

    // Without the permission: no names, and a start gives nothing without a word.
    s_Granted = 0;
    EXPECT_TRUE(manager.GetRecordDevices().empty());
    EXPECT_EQ(manager.StartRecording(0, false, 1, 44100), nullptr);
    EXPECT_TRUE(s_Log.empty()) << s_Log;
}

TEST_F(AudioComponentTest, RecordingMakesAMicrophoneClipOfFrequencyTimesSecondsTimesBytes)
{
    audiokit::RecordDriverConfig driver;
    driver.name = "Mic";
    config.recordDrivers.push_back(driver);
    AudioManager& manager = Start();
    AudioClip* clip = manager.StartRecording(manager.GetMicrophoneDeviceID("Mic"), false, 1, 44100);
    ASSERT_NE(clip, nullptr);
    // The manager made this clip, not a fixture helper, so its id has to be added to the list by
    // hand.
    m_Objects.push_back(clip->GetInstanceID());
    EXPECT_STREQ(clip->GetName(), "Microphone");
    unsigned int bytes = 0;
    clip->GetSound()->GetLength(&bytes, audiokit::kTimeUnitRawBytes);
    // 44100 frames x 1 s x 2 bytes for a 16-bit mono sample = 88200.
    EXPECT_EQ(bytes, 88200u);
    EXPECT_EQ(clip->GetFrequency(), 44100);
    EXPECT_TRUE(manager.IsRecording(0));
    Advance(0.5);
    // Half a second at 44100 Hz is 22050, so the position counts frames and not bytes.
    EXPECT_EQ(manager.GetRecordPosition(0), 22050u);
    EXPECT_TRUE(manager.EndRecording(0));
    EXPECT_FALSE(manager.IsRecording(0));
    int low = -1, high = -1;
    manager.GetRecordDeviceCaps(0, low, high);
    EXPECT_EQ(low, 8000);
    EXPECT_EQ(high, 48000);
}

TEST_F(AudioComponentTest, BadRecordingLengthsAreRefusedWithTheirMessages)
{
    audiokit::RecordDriverConfig driver;
    driver.name = "Mic";
    // Float capture makes each sample 4 bytes instead of 2, which the size sum for the long
    // recording below relies on.
    driver.caps = audiokit::kRecordCapsFloat;
    config.recordDrivers.push_back(driver);
    AudioManager& manager = Start();
    EXPECT_EQ(manager.StartRecording(0, false, 0, 44100), nullptr);
    EXPECT_TRUE(Logged("Length of the recording must be greater than zero (0)"));
    EXPECT_EQ(manager.StartRecording(0, false, 1, 0), nullptr);
    EXPECT_TRUE(Logged("Frequency must be greater than zero (0)"));
    // 20000 s at 48000 Hz in 4-byte floats: 3.84 GB, past any 32-bit length (and an int product
    // would have wrapped to a small, wrong size).
    s_Log.clear();
    EXPECT_EQ(manager.StartRecording(0, false, 20000, 48000), nullptr);
    EXPECT_TRUE(Logged("The recording is too long")) << s_Log;
    // A driver index past the list fails in the kit and says so.
    s_Log.clear();
    // One driver is configured, so 0 is its only valid index. The log was cleared just before, so
    // the message must come from this call.
    EXPECT_EQ(manager.StartRecording(5, false, 1, 8000), nullptr);
    EXPECT_TRUE(Logged("Failed to get record driver caps. result=37")) << s_Log;
}
} // namespace

// With every channel busy, a burst of one-shots ends older one-shots, never a source's main
// channel: a song played once, and a looping one, both play on under 200 one-shots.
TEST_F(AudioComponentTest, ABurstOfOneShotsEndsOneShotsBeforeAnySongOfTheSamePriority)
{
    Start();
    Listener(Vector3f(0.0F, 0.0F, 0.0F));
    // The song lasts 4 s, while the whole test advances 0.02 + 10 x 0.02 + 0.02 = 0.24 s. The
    // unlooped source therefore has no way to end on its own, and if it stops, its channel was
    // taken.
    AudioClip& song = Clip(ToneWav(48000 * 4));
    AudioClip& shot = Clip(ToneWav(48000));
    AudioSource& once = SourceAt(Vector3f(0.0F, 0.0F, 1.0F), song);
    once.SetLoop(false);
    once.Play(0.0);
    AudioSource& looping = SourceAt(Vector3f(0.0F, 0.0F, 2.0F), song);
    looping.Play(0.0);
    Advance(0.02);
    AudioSource& shooter = SourceAt(Vector3f(0.0F, 0.0F, 3.0F), shot);
    for (int i = 0; i < 200; ++i)
    {
        shooter.PlayOneShot(shot, 1.0F);
        // An update every 20 shots, at i = 0, 20 and so on up to 180, lets the sources handle lost
        // channels during the burst and not just after it.
        if (i % 20 == 0)
            Advance(0.02);
    }
    Advance(0.02);
    EXPECT_TRUE(once.IsPlaying());
    EXPECT_TRUE(looping.IsPlaying());
    // The burst must not be held off altogether either: some of the shots, each far longer than
    // the time advanced, still have to be playing.
    EXPECT_GT(shooter.GetOneShotCount(), 0);
}
