// Seeds of the particle-record fuzz target, written by the system's own write transfer: a default
// system, one whose modules carry curves, and that one with a key moved out of time order or a
// value made non-finite, one case per file.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "tests/particles/fuzz/ParticleFuzzSupport.h"

namespace
{
void SetCurve(MinMaxCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    std::vector<Keyframe>& stored = curve.GetMaxCurve().GetKeys();
    stored.clear();
    for (const auto& key : keys)
        stored.push_back(Keyframe(key.first, key.second));
    curve.GetMaxCurve().InvalidateCache();
    curve.SetState(kMMCCurve);
}

bool Save(const std::string& path, const DynamicArray<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.Data(), 1, bytes.Size(), file) == bytes.Size();
    return fclose(file) == 0 && written;
}

// The offset of the first float word equal to value at or after from.
size_t FindFloat(const DynamicArray<uint8_t>& bytes, float value, size_t from)
{
    for (size_t at = from; at + 4 <= bytes.Size(); at += 4)
        if (std::memcmp(bytes.Data() + at, &value, 4) == 0)
            return at;
    return bytes.Size();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    ParticleSystem& system = particle_fuzz::FuzzSystem();
    if (!Save(folder + "/default", particle_fuzz::WriteRecord(system)))
        return 1;

    SetCurve(system.GetInitialModule().startSize, {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 0.5f}});
    SetCurve(system.GetInitialModule().startSpeed, {{0.0f, 3.0f}, {0.3f, 1.0f}, {0.6f, 2.0f}, {1.0f, 4.0f}});
    system.GetSizeModule().SetEnabled(true);
    SetCurve(system.GetSizeModule().curve, {{0.0f, 0.0f}, {0.4f, 1.25f}, {1.0f, 0.2f}});
    system.GetVelocityModule().SetEnabled(true);
    SetCurve(system.GetVelocityModule().x, {{0.0f, -1.0f}, {0.7f, 1.5f}, {1.0f, 0.0f}});
    system.GetForceModule().SetEnabled(true);
    SetCurve(system.GetForceModule().y, {{0.0f, 1.0f}, {0.2f, -2.0f}, {1.0f, 1.0f}});
    system.GetRotationModule().SetEnabled(true);
    SetCurve(system.GetRotationModule().curve, {{0.0f, 0.0f}, {0.45f, 3.0f}, {0.9f, 1.0f}});
    const DynamicArray<uint8_t> curved = particle_fuzz::WriteRecord(system);
    if (!Save(folder + "/curves", curved))
        return 1;

    // Key times out of order: an inner key time moved past its neighbours, one case per curve.
    int written = 0;
    const float innerTimes[] = {0.5f, 0.3f, 0.6f, 0.4f, 0.7f, 0.2f, 0.45f, 0.9f};
    const float damages[] = {1.5f, -0.25f};
    for (float time : innerTimes)
    {
        const size_t at = FindFloat(curved, time, 0);
        if (at >= curved.Size())
            continue;
        for (float damage : damages)
        {
            DynamicArray<uint8_t> bytes = curved;
            std::memcpy(bytes.Data() + at, &damage, 4);
            if (!Save(folder + "/key-order-" + std::to_string(written++), bytes))
                return 1;
        }
    }
    // Non-finite values in curve keys and module scalars.
    const float values[] = {1.25f, 1.5f, 3.0f, 25.0f, 5.0f};
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    int nan = 0;
    for (float value : values)
    {
        const size_t at = FindFloat(curved, value, 0);
        if (at >= curved.Size())
            continue;
        for (float damage : nonFinite)
        {
            DynamicArray<uint8_t> bytes = curved;
            std::memcpy(bytes.Data() + at, &damage, 4);
            if (!Save(folder + "/non-finite-" + std::to_string(nan++), bytes))
                return 1;
        }
    }
    return written >= 10 && nan >= 10 ? 0 : 1;
}
