// Compressed rotation curve bytes read through the record's transfer and decoded: every count
// the record claims must stay inside the keys and the buffers the decoder fills.
#include <cstdarg>

#include "Runtime/core/log/Log.h"
#include "tests/meshes/fuzz/CurveFuzzSupport.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = []
    {
        SetConsolePrintCallback(&QuietConsole);
        return true;
    }();
    (void)s_Ready;
    DynamicArray<uint8_t> bytes;
    bytes.Assign(data, data + size);
    CompressedAnimationCurve compressed;
    ReadCurveBytes(compressed, bytes);
    QuaternionCurve curve;
    if (DecodeRotationCurve(compressed, curve))
    {
        float sum = 0.0F;
        for (const auto& key : curve.curve.GetKeys())
            sum += key.time + key.value.x + key.inSlope.y + key.outSlope.z;
        (void)sum;
    }
    return 0;
}
