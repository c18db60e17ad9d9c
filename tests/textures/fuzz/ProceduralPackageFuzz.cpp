// Procedural packages come from asset files and downloads: any bytes must parse or be refused
// without a crash, a parsed package must write back to text that parses the same, and the kit
// must take it as linked data and describe every input and output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Host/procedural/ProceduralKit.h"
#include "Host/procedural/ProceduralPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    procedural::Package package;
    if (!procedural::ParsePackage(data, size, package))
        return 0;
    const std::string written = procedural::WritePackage(package);
    procedural::Package again;
    if (!procedural::ParsePackage(written.data(), written.size(), again) ||
        procedural::WritePackage(again) != written)
        abort();
    SubstanceContext* context = nullptr;
    if (substanceEngineContextCreate(&context, nullptr, 0x10003, 0) != 0)
        abort();
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, context, written.data(), written.size(), 0) != 0)
        abort();
    SubstanceInputDesc input;
    for (unsigned i = 0; substanceHandleDescribeInput(handle, i, &input) == 0; ++i)
    {
    }
    SubstanceOutputDesc output;
    for (unsigned i = 0; substanceHandleDescribeOutput(handle, i, &output) == 0; ++i)
        if (output.width < 1 || output.height < 1 || output.width > procedural::kMaxOutputSize)
            abort();
    substanceHandleDestroy(handle);
    substanceEngineContextDestroy(context);
    return 0;
}
