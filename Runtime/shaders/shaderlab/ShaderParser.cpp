/*
 * Wraps one run of the scanner and the grammar: it fills the process-wide parse variables, lets
 * the grammar build the tree through them, then empties them again and hands the tree to the
 * caller or deletes it. Messages raised during the run reach the caller's list through
 * g_ShaderParseErrors. The small functions at the end serve the grammar and the scanner while a
 * parse is under way.
 */
#include "Runtime/shaders/shaderlab/ShaderParser.h"

#include <cstring>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ParseTreeStateStack.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderScanner.h"

ShaderLab::ParserShader* g_ParsedShader = nullptr;
ShaderErrors* g_ShaderParseErrors = nullptr;
int g_ShaderTargetRenderer = 0;

namespace
{
const size_t kTempStringAllocatorSize = 32768;
const int kShaderNameReserve = 99;
bool s_FailTempAllocatorForTests = false;

// Token texts of one parse come from a small stack of their own, not the general heap.
StackAllocator* CreateTempStringAllocator()
{
    if (s_FailTempAllocatorForTests)
        return nullptr;
    void* memory = MallocWithLabel(sizeof(StackAllocator), 16, kMemShader,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) StackAllocator(kTempStringAllocatorSize, "ALLOC_TEMP_STRINGS");
}

void DestroyTempStringAllocator(BaseAllocator* allocator)
{
    if (allocator == nullptr)
        return;
    // The object was built by placement new in labelled memory, so the destructor and the release
    // are two separate steps.
    allocator->~BaseAllocator();
    FreeWithLabel(allocator, kMemShader);
}

bool StartsWithByteOrderMark(const char* text, int length)
{
    return length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
           static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
}
} // namespace

ShaderLab::ParserShader* ParseShaderText(const char* text, int length, int renderer, ShaderErrors& errors)
{
    // A null text gets length 0, which also keeps the byte-order-mark test from reading it.
    if (text == nullptr || length < 0)
        length = 0;
    if (StartsWithByteOrderMark(text, length))
    {
        text += 3;
        length -= 3;
    }
    // Checked before any shared variable is set, so this return has nothing to undo. The message
    // goes straight to errors because g_ShaderParseErrors is not installed yet. A byte-order mark
    // does not count towards the limit.
    if (length > kMaxShaderTextLength)
    {
        errors.AddShaderError(FormatString("Parse error: shader text too long (%d bytes, at most %d)", length,
                                           kMaxShaderTextLength)
                                  .c_str(),
                              0, false);
        return nullptr;
    }

    g_ShaderTargetRenderer = renderer;
    // The state stack is given the address of this local, so EndShaderStateStack has to run before
    // the function returns.
    ShaderLab::ParserShaderState defaultState;
    CurrentShaderName.assign(kShaderNameReserve, ' ');
    CurrentShaderName.clear();
    ShaderLab::BeginShaderStateStack(&defaultState);
    g_ShaderParseErrors = &errors;
    g_ParsedShader = ShaderLab::NewParserRecord<ShaderLab::ParserShader>();
    // Without the stack the texts come from the heap; the parse does not depend on it.
    g_ShaderTempStringAllocator = CreateTempStringAllocator();

    ShaderScannerBegin(text != nullptr ? text : "", length);
    // Without a scan buffer the grammar is not run at all, and the 1 stands for a syntax error.
    const int result = ShaderScannerFailed() ? 1 : ParseShaderTokens();
    // Asked again after the grammar and before the buffer goes: a scanner fault midway looks like
    // the end of the text, so the grammar may have accepted a truncated shader.
    const bool scannerFailed = ShaderScannerFailed();
    ShaderScannerEnd();
    ResetShaderGrammarState();

    DestroyTempStringAllocator(g_ShaderTempStringAllocator);
    g_ShaderTempStringAllocator = nullptr;
    CurrentShaderName.shrink_to_fit();

    ShaderLab::ParserShader* tree = g_ParsedShader;
    g_ParsedShader = nullptr;
    g_ShaderParseErrors = nullptr;
    ShaderLab::EndShaderStateStack();

    // The tree may be only partly filled here. Listed errors alone do not reject it; the caller
    // has to look at the list as well.
    if (result != 0 || scannerFailed)
    {
        ShaderLab::DeleteParserRecord(tree);
        return nullptr;
    }
    return tree;
}

bool ShouldSkipSubProgram(int renderer, const char* platform)
{
    if (platform == nullptr)
        return false;
    // The trailing blanks keep "gles" from matching inside "glesdesktop".
    static const char* const kRendererNames[] = {
        "opengl", "d3d9",  "d3d11",        "ps3",   nullptr, nullptr, "xbox360", nullptr,
        "gles ",  "flash", "glesdesktop ", nullptr, "psp2",  "ps4",   "xboxone",
    };
    const int count = int(sizeof(kRendererNames) / sizeof(kRendererNames[0]));
    if (renderer < 0 || renderer >= count || kRendererNames[renderer] == nullptr)
        return false;
    // A plain substring search: for renderer 8, "d3d11 gles " contains "gles " and is kept, while
    // "glesdesktop " does not and is skipped. The list therefore needs a blank after its last name
    // too.
    return strstr(platform, kRendererNames[renderer]) == nullptr;
}

int ReportShaderParseError(const char* message)
{
    // Between parses no list is installed and the message is dropped.
    if (g_ShaderParseErrors != nullptr)
        g_ShaderParseErrors->AddShaderError(FormatString("Parse error: %s", message).c_str(), ShaderScanLine,
                                            false);
    return 0;
}

void AddShaderParseMessage(const char* message, int line, bool warning)
{
    if (g_ShaderParseErrors != nullptr)
        g_ShaderParseErrors->AddShaderError(message, line, warning);
}

void SetShaderTempAllocatorFailsForTests(bool fails)
{
    s_FailTempAllocatorForTests = fails;
}
