// Shader text from any source through the scanner, the grammar and the tree's destruction.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"

namespace
{
// The name, tag and keyword registries only grow; emptying them now and then keeps a long run
// within its memory limit.
const int kRunsBetweenRegistryCleanups = 4096;
int s_Runs = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return 0;
    ShaderErrors errors;
    // Renderer 8 (GL ES 2) skips the sub-programs of other renderers, so both body paths run.
    ShaderLab::ParserShader* shader =
        ParseShaderText(reinterpret_cast<const char*>(data), int(size), 8, errors);
    ShaderLab::DeleteParserRecord(shader);
    if (++s_Runs % kRunsBetweenRegistryCleanups == 0)
        CleanupShaderParserRegistries();
    return 0;
}
