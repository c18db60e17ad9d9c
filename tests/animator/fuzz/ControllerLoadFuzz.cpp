// Controller bytes as files and bundles hand them over, read through the controller's own
// transfer and load check, then walked in full the way the printer and the runtime walk them.
#include <cstdarg>
#include <cstdio>

#include "Runtime/core/log/Log.h"
#include "Tools/animtool/ControllerPrinter.h"
#include "tests/animator/fuzz/ControllerFuzzSupport.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FILE* s_Sink = []
    {
        SetConsolePrintCallback(&QuietConsole);
        RegisterFuzzControllerClasses();
        return std::fopen("/dev/null", "w");
    }();
    DynamicArray<uint8_t> bytes;
    bytes.Assign(data, data + size);
    AnimatorController* controller = NewFuzzController();
    ReadControllerBytes(*controller, bytes);
    controller->CheckConsistency();
    // What survives the check is safe to walk everywhere.
    if (s_Sink != nullptr)
        PrintController(*controller, s_Sink);
    DynamicArray<uint8_t> written = WriteControllerBytes(*controller);
    DeleteObject(controller);
    return int(written.Size() & 0);
}
