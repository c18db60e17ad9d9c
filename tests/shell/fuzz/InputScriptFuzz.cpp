// Any bytes as an input script (--input): the reader takes it or refuses it with the line and the
// reason; a taken script plays its first frames into the host's feed, the script clock moving half a
// second a frame for its timed lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Host/input/HostInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HostInput& input = HostInput::Shared();
    input.Reset();
    input.SetTouchReceiver([](const HostTouchEvent&) {});
    std::string error;
    const bool loaded = input.LoadScript(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!loaded && error.empty())
    {
        std::fprintf(stderr, "an input script was refused without a reason\n");
        std::abort();
    }
    for (int frame = 0; loaded && frame < 8; ++frame)
    {
        input.SetScriptClock(frame * 0.5);
        input.BeginFrame();
    }
    input.Reset();
    return 0;
}
