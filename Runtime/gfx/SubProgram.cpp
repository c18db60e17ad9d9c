/*
 * Creates a GPU program from text through the device and copies what the device reports into the
 * object's own parameter blocks and channel bindings. The four fog slots either own a block each
 * or share one, and the destructor has to cope with both. Allocation goes through the labelled
 * shader heap.
 */
#include "Runtime/gfx/SubProgram.h"

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/GpuProgramParameters.h"

namespace ShaderLab
{
SubProgram::SubProgram(const core::string& programText, PropertyNamesSet* propertyNames)
    : m_GpuProgram(nullptr)
{
    for (GpuProgramParameters*& params : m_Params)
        params = nullptr;

    CreateGpuProgramOutput output;
    PropertyNamesSet readProperties;
    output.propertyNames = &readProperties;
    if (GfxDeviceExists())
        m_GpuProgram = GetGfxDevice().CreateGpuProgram(programText, output);

    if (output.perFogModeParams)
    {
        for (GpuProgramParameters*& params : m_Params)
            params = new GpuProgramParameters();
    }
    else
    {
        GpuProgramParameters* shared = new GpuProgramParameters();
        for (GpuProgramParameters*& params : m_Params)
            params = shared;
    }

    // A shared block serves all four modes with this one copy; with separate blocks only mode 0
    // receives it here.
    if (output.params != nullptr && m_Params[0] != nullptr)
        *m_Params[0] = *output.params;
    if (output.channelAssigns != nullptr)
        m_Channels = *output.channelAssigns;
    if (propertyNames != nullptr && !readProperties.names.empty())
        *propertyNames = readProperties;
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
    {
        if (GfxDeviceExists())
            GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
        else
            delete m_GpuProgram;
        m_GpuProgram = nullptr;
    }
    for (int i = 0; i < kSubProgramFogModeCount; ++i)
    {
        GpuProgramParameters* params = m_Params[i];
        if (params == nullptr)
            continue;
        // Clears later slots holding the same block before deleting it: with a shared block, i = 0
        // nulls all four and the rest are skipped.
        for (int j = i; j < kSubProgramFogModeCount; ++j)
        {
            if (m_Params[j] == params)
                m_Params[j] = nullptr;
        }
        delete params;
    }
}

void* SubProgram::operator new(size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor.
    return MallocWithLabel(size, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void SubProgram::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemShader);
}
} // namespace ShaderLab
