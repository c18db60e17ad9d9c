// AnimationClip: range, curves set from scripts, events, consistency and the serialized form.
#include "tests/animation/AnimationTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/animation/ClipMuscleConstant.h"

using namespace animation_test;

namespace
{
// Serializes one value into a bare byte buffer, so tests can check sizes and offsets. The name
// passed to Transfer adds no bytes. CompleteWriting has to come before the return so that the
// cached output has reached `data`.
template <class T> DynamicArray<uint8_t> WriteValue(T& value)
{
    DynamicArray<uint8_t> data;
    MemoryCacheWriter out(data);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Init(&out);
    write.Transfer(value, "value");
    write.GetCachedWriter().CompleteWriting();
    return data;
}

// Like WriteValue, but through the clip's own TransferEntry, so the buffer starts with the clip's
// name.
DynamicArray<uint8_t> WriteClip(AnimationClip& clip)
{
    DynamicArray<uint8_t> data;
    MemoryCacheWriter out(data);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Init(&out);
    clip.TransferEntry(write);
    write.GetCachedWriter().CompleteWriting();
    return data;
}

// Reads over whatever the clip already holds. The reader covers the whole buffer, from 0 to its
// size.
void ReadClip(AnimationClip& clip, DynamicArray<uint8_t>& data)
{
    MemoryCacheReader in(data);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(&in, 0, data.Size());
    clip.TransferEntry(read);
}

// Copies the bytes, so the offset need not be aligned for an int. There is no range check: offset
// + 4 must lie within the data.
int32_t WordAt(const DynamicArray<uint8_t>& data, size_t offset)
{
    int32_t word = 0;
    std::memcpy(&word, data.begin() + offset, 4);
    return word;
}

AnimationCurve TwoKeys(float v0, float v1)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0F, v0));
    curve.AddKey(Keyframe(1.0F, v1));
    return curve;
}

// Each key is the identity rotation, so curves built here differ only in their times.
QuaternionCurve RotationWithTimes(const std::vector<float>& times)
{
    QuaternionCurve record;
    record.path = "Bone";
    for (float t : times)
        record.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
    return record;
}
} // namespace

TEST_F(AnimationTest, ClipRangeFollowsCurvesEventsAndTheCache)
{
    AnimationClip& empty = MakeClip("Empty");
    // A clip without curves or events reports one second rather than a length of zero.
    EXPECT_EQ(std::make_pair(0.0F, 1.0F), empty.GetRange());
    EXPECT_EQ(1.0F, empty.GetLength());
    EXPECT_EQ(60.0F, empty.GetSampleRate());

    AnimationClip& reference = MakeClip("Reference");
    reference.SetSampleRate(30.0F);
    PPtrCurve pptr;
    pptr.curve.push_back(PPtrKeyframe());
    pptr.curve.back().time = 2.0F;
    reference.GetPPtrCurves().push_back(pptr);
    reference.ClipWasModified(true);
    // An object reference key lasts for one sample: a single key at 2 seconds with 30 samples per
    // second ends the range at 2 + 1/30.
    EXPECT_EQ(std::make_pair(2.0F, 2.0F + 1.0F / 30.0F), reference.GetRange());
    // The rate is plain data: the cached range stays until the next change.
    reference.SetSampleRate(10.0F);
    EXPECT_EQ(std::make_pair(2.0F, 2.0F + 1.0F / 30.0F), reference.GetRange());
    reference.ClipWasModified(false);
    // The recomputed range uses the new rate: 2 + 1/10 = 2.1.
    EXPECT_FLOAT_EQ(2.1F, reference.GetRange().second);

    // A new event at an existing time goes before the ones there.
    AnimationEvent first, second;
    first.time = second.time = 0.5F;
    first.functionName = "First";
    second.functionName = "Second";
    empty.AddEvent(first);
    empty.AddEvent(second);
    ASSERT_EQ(2u, empty.GetEvents().size());
    EXPECT_EQ("Second", std::string(empty.GetEvents()[0].functionName.c_str()));
    // Events count towards the range. Both are at 0.5, so the default of 0 to 1 shrinks to a
    // single point, and AddEvent refreshed the cache without a separate call.
    EXPECT_EQ(std::make_pair(0.5F, 0.5F), empty.GetRange());
}

TEST_F(AnimationTest, SetCurveChecksTheClipTypeAndTheTransformChannels)
{
    AnimationClip& clip = MakeClip("Curves");
    const AnimationCurve curve = TwoKeys(0.0F, 1.0F);
    // Rotation components share one quaternion curve per path. Both calls have keys at 0 and 1, so
    // the result is one curve with two keys, not four.
    clip.SetCurve("", kClassIDTransform, 0, "m_LocalRotation.x", &curve);
    clip.SetCurve("", kClassIDTransform, 0, "m_LocalRotation.w", &curve);
    ASSERT_EQ(1u, clip.GetRotationCurves().size());
    EXPECT_EQ(2, clip.GetRotationCurves()[0].curve.GetKeyCount());

    // A null curve means removal. One rotation component cannot be removed by itself, so this only
    // logs and the curve stays; the name without a component removes the whole curve.
    clip.SetCurve("", kClassIDTransform, 0, "m_LocalRotation.x", nullptr);
    EXPECT_NE(std::string::npos,
              LogText().find(
                  "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the "
                  "entire animation curve with m_LocalRotation."));
    EXPECT_EQ(1u, clip.GetRotationCurves().size());
    clip.SetCurve("", kClassIDTransform, 0, "m_LocalRotation", nullptr);
    EXPECT_TRUE(clip.GetRotationCurves().empty());

    // "localScale" and "m_LocalScale" address one curve; 224 positions are float curves.
    clip.SetCurve("A", kClassIDTransform, 0, "localScale.x", &curve);
    clip.SetCurve("A", kClassIDTransform, 0, "m_LocalScale.y", &curve);
    EXPECT_EQ(1u, clip.GetScaleCurves().size());
    // The property name is the same as for a plain Transform, but the RectTransform class sends
    // the curve to the float list, where its class id is kept.
    clip.SetCurve("", kClassIDRectTransform, 0, "m_LocalPosition.x", &curve);
    EXPECT_TRUE(clip.GetPositionCurves().empty());
    ASSERT_EQ(1u, clip.GetFloatCurves().size());
    EXPECT_EQ(kClassIDRectTransform, clip.GetFloatCurves()[0].classID);

    // Cleared so that the search below cannot match a message from the earlier calls.
    LogText().clear();
    clip.SetCurve("", -1, 0, "m_Foo", &curve);
    EXPECT_NE(std::string::npos,
              LogText().find("Can't assign curve because the type does not inherit from Component."));
    // From here on the clip is no longer legacy, so even a valid Transform curve is turned away
    // with a message and nothing is added.
    clip.SetAnimationType(AnimationClip::kGeneric);
    clip.SetCurve("", kClassIDTransform, 0, "m_LocalPosition.x", &curve);
    EXPECT_NE(std::string::npos,
              LogText().find("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    EXPECT_TRUE(clip.GetPositionCurves().empty());
}

TEST_F(AnimationTest, FireAnimationEventsCoversWrapsAndTheEventAtZero)
{
    AnimationClip& clip = MakeClip("Events");
    for (float t : {0.05F, 0.5F, 0.95F})
    {
        AnimationEvent event;
        event.time = t;
        clip.AddEvent(event);
    }
    Velto::GameObject& gameObject = MakeObject("Target");
    // The start lies after the end, so the span wraps: it covers 0.9 to the clip's end, then the
    // beginning up to 0.1. The events at 0.95 and 0.05 fire in that order, and 0.5 falls outside
    // both parts.
    clip.FireAnimationEvents(0.9F, 0.1F, *gameObject.GetTransform());
    ASSERT_EQ(2u, Fired().size());
    EXPECT_EQ(0.95F, Fired()[0].time);
    EXPECT_EQ(0.05F, Fired()[1].time);

    AnimationClip& atZero = MakeClip("AtZero");
    AnimationEvent zero;
    atZero.AddEvent(zero);
    Fired().clear();
    // The event sits exactly on the start of the span, and it still has to fire when playback
    // begins at 0.
    atZero.FireAnimationEvents(0.0F, 0.5F, *gameObject.GetTransform());
    EXPECT_EQ(1u, Fired().size());
}

TEST_F(AnimationTest, UnknownAnimationTypeLoadsAsLegacyWithoutCompiledData)
{
    AnimationClip& clip = MakeClip("Odd");
    // MakeClip has already run its load step, so the unknown type and the two bindings are put in
    // afterwards and CheckConsistency is called directly.
    clip.SetAnimationType(7);
    clip.GetBindingConstant().genericBindings.resize(2);
    clip.CheckConsistency();
    EXPECT_TRUE(clip.IsLegacy());
    // A legacy clip plays from its curves, so the compiled bindings are dropped together with the
    // odd type.
    EXPECT_TRUE(clip.GetBindingConstant().genericBindings.empty());
}

TEST_F(AnimationTest, SerializedRecordsHaveTheirFileSizes)
{
    core::string path = "Cube1";
    const DynamicArray<uint8_t> pathBytes = WriteValue(path);
    // Four bytes of length, five characters and three bytes of padding up to the next multiple of
    // four make 12.
    ASSERT_EQ(12u, pathBytes.Size());
    EXPECT_EQ(5, WordAt(pathBytes, 0));
    // The three padding bytes are joined with OR, so a single nonzero one fails the check.
    EXPECT_EQ(0, pathBytes[9] | pathBytes[10] | pathBytes[11]);

    std::vector<ClipGenericBinding> bindings(2);
    // Four bytes of count plus two records of 20 bytes each.
    EXPECT_EQ(44u, WriteValue(bindings).Size());

    // Plain clip: an empty compressed list after the rotation curves; compressed: the reverse.
    AnimationClip& clip = MakeClip("");
    clip.GetRotationCurves().push_back(RotationWithTimes({0.0F, 1.0F}));
    DynamicArray<uint8_t> plain = WriteClip(clip);
    // name (4, empty), type (4), two bools and padding (4), then the rotation list.
    EXPECT_EQ(1, WordAt(plain, 12));
    clip.SetCompressed(true);
    DynamicArray<uint8_t> compressed = WriteClip(clip);
    EXPECT_EQ(0, WordAt(compressed, 12));
    EXPECT_EQ(1, WordAt(compressed, 16));

    AnimationClip& back = MakeClip("Back");
    // The compressed form exists only in the file: reading unpacks it into the ordinary rotation
    // curves.
    ReadClip(back, compressed);
    ASSERT_EQ(1u, back.GetRotationCurves().size());
    EXPECT_EQ(2, back.GetRotationCurves()[0].curve.GetKeyCount());
    EXPECT_EQ("Bone", std::string(back.GetRotationCurves()[0].path.c_str()));
}

TEST_F(AnimationTest, CompressedTimesAreHundredthsFromTheEarliestKey)
{
    struct Case
    {
        std::vector<float> times;
        std::vector<float> expected;
        int notices;
    };
    // Times are stored as whole hundredths, so 1.234 becomes 123 and reads back as 1.23. In the
    // second case the earliest key, -0.5, becomes 0 and the others move with it, so 1.0 reads back
    // as 1.5.
    const Case cases[] = {
        {{0.0F, 0.5F, 1.234F}, {0.0F, 0.5F, 1.23F}, 0},
        {{-0.5F, 0.0F, 1.0F}, {0.0F, 0.5F, 1.5F}, 1},
    };
    for (const Case& c : cases)
    {
        LogText().clear();
        AnimationClip& clip = MakeClip("Squeezed");
        clip.SetCompressed(true);
        clip.GetRotationCurves().push_back(RotationWithTimes(c.times));
        // A second curve with the same times shows that the notice about negative keys appears
        // once per clip, not once per curve.
        clip.GetRotationCurves().push_back(RotationWithTimes(c.times));
        DynamicArray<uint8_t> data = WriteClip(clip);
        AnimationClip& back = MakeClip("Back");
        ReadClip(back, data);
        ASSERT_EQ(2u, back.GetRotationCurves().size());
        const auto& keys = back.GetRotationCurves()[0].curve.GetKeys();
        ASSERT_EQ(c.expected.size(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_NEAR(c.expected[i], keys[i].time, 1e-6F);
        EXPECT_EQ(c.notices,
                  CountOf(LogText(), "Animation Clip Squeezed contains negative time keys. This may cause "
                                     "your animation to look wrong, as negative time keys are not "
                                     "supported in compressed animation clips!"));
    }
}

TEST_F(AnimationTest, DamagedCompressedRotationsReadAsEmptyCurvesWithAnError)
{
    QuaternionCurve source = RotationWithTimes({0.0F, 1.0F});
    CompressedAnimationCurve compressed;
    // Encoded once; each entry below changes its own copy, so one kind of damage never adds to
    // another.
    EncodeRotationCurve(compressed, source);
    struct Damage
    {
        const char* what;
        std::function<void(CompressedAnimationCurve&)> apply;
    };
    // Each entry breaks a different size that the decoder relies on: the bits per item, the item
    // count against the time data, the length of the rotation data, and the number of slopes.
    const Damage damages[] = {
        {"bit size above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
        {"short time data", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 1000; }},
        {"short rotation data", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.ResizeFill(4, 0); }},
        {"too few slopes", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 4; }},
    };
    for (const Damage& damage : damages)
    {
        CompressedAnimationCurve copy = compressed;
        damage.apply(copy);
        // The output starts with one key, so a count of 0 afterwards shows that the decoder
        // emptied it and did not merely leave it alone.
        QuaternionCurve out = RotationWithTimes({0.0F});
        LogText().clear();
        EXPECT_FALSE(DecodeRotationCurve(copy, out)) << damage.what;
        EXPECT_EQ(0, out.curve.GetKeyCount()) << damage.what;
        EXPECT_NE(std::string::npos, LogText().find("is damaged")) << damage.what;
    }
    // A code whose three small components exceed 1 restores a finite rotation.
    CompressedAnimationCurve wild = compressed;
    for (uint8_t& byte : wild.m_Values.m_Data)
        byte = 0xFF;
    QuaternionCurve out;
    // Only the contents are odd here while the sizes still agree, so decoding succeeds and each
    // key is checked for finite values instead.
    EXPECT_TRUE(DecodeRotationCurve(wild, out));
    for (const auto& key : out.curve.GetKeys())
        EXPECT_TRUE(std::isfinite(key.value.x) && std::isfinite(key.value.w));
}

namespace
{
// A capped array followed by a plain int. If the reader stopped in the wrong place after the
// array, `after` would pick up one of the array's leftover items.
struct ExcessProbe
{
    muscle::StaticVector<int, 3> values;
    int after = 0;
    static const char* GetTypeString() { return "ExcessProbe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "values");
        transfer.Transfer(after, "after");
    }
};
} // namespace

TEST_F(AnimationTest, MuscleClipsCarryTheirFixedCountsAndReadThroughExcessItems)
{
    ClipMuscleConstant constant;
    DynamicArray<uint8_t> bytes = WriteValue(constant);
    // The fixed-capacity arrays carry their capacities: goals 4, two hands' 20, the body's 52.
    // The goal count sits after 12 + 4 + 4 floats of the pose.
    EXPECT_EQ(4, WordAt(bytes, 20 * 4));
    // In bytes: 80 for the pose, 4 for the count, 4 goals of 14 words each (224) and 12 more words
    // (48), which puts the first hand at 356.
    const size_t firstHand = 20 * 4 + 4 + 4 * 14 * 4 + 12 * 4;
    EXPECT_EQ(20, WordAt(bytes, firstHand));
    // Each hand is a count, 20 values and 4 further words; with the 12 words that follow, the
    // second hand starts at 356 + 4 + 80 + 16 + 48 = 504. The body's count comes right after the
    // second hand, at 604.
    const size_t secondHand = firstHand + 4 + 20 * 4 + 4 * 4 + 12 * 4;
    EXPECT_EQ(20, WordAt(bytes, secondHand));
    EXPECT_EQ(52, WordAt(bytes, secondHand + 4 + 20 * 4 + 4 * 4));

    ClipMuscleConstant back;
    // Filled beforehand, so the null checked below proves that reading an empty array replaces the
    // old contents.
    back.m_ValueArrayDelta.resize(2);
    MemoryCacheReader in(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(&in, 0, bytes.Size());
    read.Transfer(back, "value");
    EXPECT_EQ(nullptr, back.GetValueArrayDelta());
    // The index array is written at its full size of 134, and its last entry still holds -1 after
    // the round trip.
    EXPECT_EQ(134, back.m_IndexArray.size);
    EXPECT_EQ(-1, back.m_IndexArray.data[133]);
    EXPECT_TRUE(back.m_KeepOriginalPositionY);

    // A count above the capacity: the excess is consumed and dropped, the next field still reads.
    DynamicArray<uint8_t> excess;
    {
        MemoryCacheWriter out(excess);
        BinaryWriteTransfer write;
        write.GetCachedWriter().Init(&out);
        // A vector writes a count followed by its items, the same layout that the capped array
        // reads, so this passes five items to an array with room for three.
        std::vector<int> five = {1, 2, 3, 4, 5};
        int after = 77;
        write.Transfer(five, "values");
        write.Transfer(after, "after");
        write.GetCachedWriter().CompleteWriting();
    }
    ExcessProbe probe;
    MemoryCacheReader excessIn(excess);
    BinaryReadTransfer excessRead;
    excessRead.GetCachedReader().Init(&excessIn, 0, excess.Size());
    excessRead.Transfer(probe, "value");
    EXPECT_EQ(3, probe.values.size);
    EXPECT_EQ(3, probe.values.data[2]);
    // Items 4 and 5 were read and thrown away. Without that step `after` would be 4, the next word
    // in the data.
    EXPECT_EQ(77, probe.after);

    // A written animator clip keeps its compiled clip: length 1 by default.
    AnimationClip& clip = MakeClip("Animator");
    clip.SetAnimationType(AnimationClip::kGeneric);
    DynamicArray<uint8_t> data = WriteClip(clip);
    // Writing gives the source clip compiled storage, yet GetMuscleClip still returns null for it.
    // The clip loaded from those bytes then takes its length of 1 from the compiled data.
    EXPECT_EQ(nullptr, clip.GetMuscleClip());
    ASSERT_NE(nullptr, clip.GetMuscleClipStorage());
    AnimationClip& loaded = MakeClip("Loaded");
    ReadClip(loaded, data);
    EXPECT_EQ(AnimationClip::kGeneric, loaded.GetAnimationType());
    EXPECT_EQ(1.0F, loaded.GetLength());
}

TEST_F(AnimationTest, NonFiniteValuesInALoadedClipAreRepairedWithOneErrorNamingIt)
{
    // The numbers used here are exact in binary and stand out from one another, so each target can
    // later be found in the file by comparing floats for equality.
    AnimationClip& source = MakeMoveClip("Damaged", 2.0F, 0.25F, 1.5F);
    source.GetRotationCurves().push_back(RotationWithTimes({0.0F, 0.75F, 1.25F}));
    FloatCurve value;
    value.attribute = "m_Intensity";
    value.path = "Light";
    value.curve = TwoKeys(0.5F, 3.5F);
    source.GetFloatCurves().push_back(value);
    AnimationEvent event;
    event.time = 0.6875F;
    event.floatParameter = 2.25F;
    source.AddEvent(event);
    source.SetSampleRate(30.0F);
    const DynamicArray<uint8_t> original = WriteClip(source);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Words that the fields above put there: a key time, key values, the rate, an event's
    // time and parameter.
    const float targets[] = {0.75F, 1.25F, 0.25F, 1.5F, 3.5F, 30.0F, 0.6875F, 2.25F};
    for (float target : targets)
    {
        size_t at = 0;
        // Steps through the file in whole words and stops at the first match, which works because
        // the float fields lie on four-byte boundaries.
        while (at + 4 <= original.Size())
        {
            float word;
            std::memcpy(&word, original.begin() + at, 4);
            if (word == target)
                break;
            at += 4;
        }
        // When nothing matches, the search ends past the last whole word. The assertion then stops
        // the test before anything is overwritten.
        ASSERT_LT(at + 4, original.Size()) << target;
        for (float damage : {nan, inf, -inf})
        {
            // A new copy of the intact bytes for each of the 24 combinations, so exactly one word
            // is damaged per load.
            DynamicArray<uint8_t> data = original;
            std::memcpy(data.begin() + at, &damage, 4);
            AnimationClip& clip = MakeClip("Damaged");
            LogText().clear();
            ReadClip(clip, data);
            // One message for the whole clip, whichever field was hit. It carries the clip's name,
            // so a user can tell which asset is affected.
            EXPECT_EQ(1, CountOf(LogText(), "Animation clip 'Damaged' was loaded with invalid values"))
                << target << " -> " << damage << ": " << LogText();
            EXPECT_TRUE(std::isfinite(clip.GetSampleRate()));
            // The range is built from key and event times, so a bad time that survived the load
            // would show up here as well.
            const std::pair<float, float> range = clip.GetRange();
            EXPECT_TRUE(std::isfinite(range.first) && std::isfinite(range.second)) << target;
            for (const Vector3Curve& curve : clip.GetPositionCurves())
                for (const auto& key : curve.curve.GetKeys())
                    EXPECT_TRUE(std::isfinite(key.time) && std::isfinite(key.value.x)) << target;
            for (const AnimationEvent& read : clip.GetEvents())
                EXPECT_TRUE(std::isfinite(read.time) && std::isfinite(read.floatParameter)) << target;
        }
    }
    // The control case: the same bytes without damage load silently, so the single message counted
    // above comes from the overwritten word and not from the clip itself.
    AnimationClip& clean = MakeClip("Damaged");
    DynamicArray<uint8_t> data = original;
    LogText().clear();
    ReadClip(clean, data);
    EXPECT_EQ(0, CountOf(LogText(), "was loaded with invalid values")) << LogText();
}
