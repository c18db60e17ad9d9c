// Particle-system records as files hand them over, read through the system's own transfer, then
// played for a few frames and drawn into vertices the way a frame uses them.
#include <algorithm>
#include <cstdarg>

#include "Runtime/core/log/Log.h"
#include "tests/particles/fuzz/ParticleFuzzSupport.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Quiet = []
    {
        SetConsolePrintCallback(&QuietConsole);
        return true;
    }();
    (void)s_Quiet;
    ParticleSystem& system = particle_fuzz::FuzzSystem();
    DynamicArray<uint8_t> bytes;
    bytes.Assign(data, data + size);
    particle_fuzz::ReadRecord(system, bytes);
    // Any particle count is valid content; a large one only costs time, which is not what this
    // target looks for.
    int32_t& capacity = system.GetInitialModule().maxNumParticles;
    capacity = std::min(capacity, 20000);
    system.Play(false);
    for (int frame = 0; frame < 4; ++frame)
        system.SimulateStep(0.05f, false, frame % 2 == 0, 4);
    system.Stop();
    system.Clear();
    return 0;
}
