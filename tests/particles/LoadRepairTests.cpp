// Damaged particle-system records: every float-sized word of a written record replaced by a NaN,
// an infinity or a time that breaks key order, read back, repaired with one error that names the
// system, and played without a non-finite particle.
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// Occurrences() looks for this exact text, so the name in it must stay the one that
// MakeCurvedSystem() gives its system.
const char kRepairMessage[] = "Particle system 'Damaged' was loaded with invalid values";

// Replaces the keys of the max curve in place and leaves the min curve alone. The state is set
// last, after the keys are there, so that the curve is read as a curve and not as a scalar.
void SetCurve(MinMaxCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    std::vector<Keyframe>& stored = curve.GetMaxCurve().GetKeys();
    stored.clear();
    for (const auto& key : keys)
        stored.push_back(Keyframe(key.first, key.second));
    // The keys were changed through a plain reference, which the curve cannot notice, so its cache
    // has to be dropped by hand.
    curve.GetMaxCurve().InvalidateCache();
    curve.SetState(kMMCCurve);
}

// Each search resumes one character after the last match, so overlapping matches count too: "aa"
// is found twice in "aaa".
size_t Occurrences(const std::string& text, const char* needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

class ParticleLoadRepair : public ParticleTest
{
protected:
    // A system whose modules carry curves of three and four keys.
    ParticleSystem& MakeCurvedSystem()
    {
        // The inner keys are what the time damages act on. In startSpeed, 0.95 in place of 0.3
        // lands behind the key at 0.6; in startSize, 0.95 in place of 0.5 still lies before 1.0,
        // and only -0.5 breaks the order.
        ParticleSystem& system = MakeSystem("Damaged");
        SetCurve(system.GetInitialModule().startSize, {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 0.5f}});
        SetCurve(system.GetInitialModule().startSpeed,
                 {{0.0f, 3.0f}, {0.3f, 1.0f}, {0.6f, 2.0f}, {1.0f, 4.0f}});
        system.GetEmissionModule().data.rate.SetScalar(200.0f);
        system.GetSizeModule().SetEnabled(true);
        SetCurve(system.GetSizeModule().curve, {{0.0f, 0.0f}, {0.4f, 1.0f}, {1.0f, 0.2f}});
        system.GetVelocityModule().SetEnabled(true);
        SetCurve(system.GetVelocityModule().x, {{0.0f, -1.0f}, {0.7f, 1.0f}, {1.0f, 0.0f}});
        system.GetForceModule().SetEnabled(true);
        SetCurve(system.GetForceModule().y, {{0.0f, 1.0f}, {0.2f, -2.0f}, {1.0f, 1.0f}});
        return system;
    }

    // Serializes the system into a byte array. The writer fills data through a pointer, so
    // CompleteWriting() has to come before the array is returned.
    static DynamicArray<uint8_t> Write(ParticleSystem& system)
    {
        DynamicArray<uint8_t> data;
        MemoryCacheWriter out(data);
        BinaryWriteTransfer write;
        write.GetCachedWriter().Init(&out);
        system.TransferEntry(write);
        write.GetCachedWriter().CompleteWriting();
        return data;
    }

    // Loads the record over an existing system through the same TransferEntry() that wrote it, so
    // one system can take many records in turn.
    static void Read(ParticleSystem& system, const DynamicArray<uint8_t>& data)
    {
        MemoryCacheReader in(data);
        BinaryReadTransfer read;
        read.GetCachedReader().Init(&in, 0, data.Size());
        system.TransferEntry(read);
    }
};

TEST_F(ParticleLoadRepair, EveryDamagedValueIsRepairedWithOneErrorAndPlaysFinite)
{
    ParticleSystem& system = MakeCurvedSystem();
    const DynamicArray<uint8_t> original = Write(system);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 0.95 and -0.5 put a key's time after the next one or before the previous one.
    const float damages[] = {nan, inf, -inf, 0.95f, -0.5f};
    int repaired = 0;
    // Floats are looked for at offsets divisible by four; a tail shorter than four bytes is not
    // touched.
    for (size_t at = 0; at + 4 <= original.Size(); at += 4)
    {
        float word;
        // An integer 1 read as a float is about 1.4e-45 and fails the lower bound. A stored 0.0f
        // fails it too, so keys at time 0 keep their time.
        std::memcpy(&word, original.Data() + at, 4);
        // Only words that hold plain floats (counts, flags and references read differently).
        if (!(std::fabs(word) > 1e-6f && std::fabs(word) < 1e6f))
            continue;
        for (float damage : damages)
        {
            // Every damage starts from a fresh copy, so just one word is wrong at a time.
            DynamicArray<uint8_t> data = original;
            std::memcpy(data.Data() + at, &damage, 4);
            LogText().clear();
            Read(system, data);
            const size_t errors = Occurrences(LogText(), kRepairMessage);
            // A finite damage may be a valid value where it lands, such as a size of 0.95, so zero
            // errors are accepted here. NaN and the infinities must give exactly one.
            ASSERT_LE(errors, 1u) << "word " << at << ": " << LogText();
            repaired += int(errors);
            if (!std::isfinite(damage))
            {
                EXPECT_EQ(1u, errors) << "word " << at << " = " << damage << ": " << LogText();
            }

            // Nothing left to repair, and a played second stays finite.
            LogText().clear();
            system.RepairLoadedValues();
            ASSERT_EQ(0u, Occurrences(LogText(), kRepairMessage)) << "word " << at << ": " << LogText();
            system.Play(false);
            for (int frame = 0; frame < 3; ++frame)
                Frame(0.1f);
            ParticleSystemParticles& particles = system.GetMainStore();
            for (int i = 0; i < system.GetParticleCount(); ++i)
            {
                const Vector3f p = particles.position[size_t(i)];
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    << "word " << at << " = " << damage << ", particle " << i;
            }
            // Stop() alone lets living particles play on; Clear() removes them, so none is carried
            // into the next damage.
            system.Stop();
            system.Clear();
        }
    }
    // Guards against a sweep that passes because it skipped everything. Each word tested adds at
    // least three repairs, one for NaN and one for each infinity, so 34 words are enough.
    EXPECT_GT(repaired, 100) << "the sweep reached the curves and module values";

    // The undamaged record loads without a message.
    LogText().clear();
    Read(system, original);
    EXPECT_EQ(0u, Occurrences(LogText(), kRepairMessage)) << LogText();
}

TEST_F(ParticleLoadRepair, KeysOutOfOrderAreSortedAndSteppedSlopesKept)
{
    ParticleSystem& system = MakeCurvedSystem();
    std::vector<Keyframe>& keys = system.GetInitialModule().startSize.GetMaxCurve().GetKeys();
    // The written order is 0.8, 0.5, 1.0 and must load as 0.5, 0.8, 1.0. The infinite slope
    // belongs to the key at 0.5 and has to move with it to index 0.
    keys[0].time = 0.8f; // after the key at 0.5
    keys[1].outSlope = std::numeric_limits<float>::infinity();
    const DynamicArray<uint8_t> data = Write(system);
    ParticleSystem& loaded = MakeSystem("Damaged");
    LogText().clear();
    Read(loaded, data);
    EXPECT_EQ(1u, Occurrences(LogText(), kRepairMessage)) << LogText();
    EXPECT_TRUE(Logged("InitialModule.startSize.maxCurve has keys out of time order")) << LogText();
    const std::vector<Keyframe>& read = loaded.GetInitialModule().startSize.GetMaxCurve().GetKeys();
    ASSERT_EQ(3u, read.size());
    EXPECT_EQ(0.5f, read[0].time);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), read[0].outSlope) << "a stepped key stays stepped";
    EXPECT_EQ(0.8f, read[1].time);
    EXPECT_EQ(1.0f, read[2].time);
}
TEST_F(ParticleLoadRepair, AHugeLoadedSpeedIsCappedSoAFrameEnds)
{
    ParticleSystem& system = MakeCurvedSystem();
    // This speed is finite, so a check for NaN and infinity alone would let it through; an upper
    // limit has to catch it.
    system.GetSettings().speed = 1.3e36f;
    const DynamicArray<uint8_t> data = Write(system);
    ParticleSystem& loaded = MakeSystem("Fast");
    Read(loaded, data);
    EXPECT_EQ(kMaximumLoadedSpeed, loaded.GetSettings().speed);
    loaded.Play(false);
    Frame(0.05f);
    EXPECT_GT(loaded.GetParticleCount(), 0);
}
} // namespace
