#pragma once
// The device-facing variant of a shader program: the GPU program made from one program text, its
// parameters per fog mode and the vertex channels it reads. The shader programs in
// Runtime/shaders choose among these.
#include <cstddef>

#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/VertexChannelBindings.h"

class GpuProgram;
class GpuProgramParameters;
struct PropertyNamesSet;

namespace ShaderLab
{
enum
{
    kSubProgramFogModeCount = 4,
};

// One compiled variant: the device's GPU program, its parameters per fog mode and the vertex
// channels it reads.
class SubProgram
{
public:
    // Creates the GPU program through the device. When the program reports the properties it
    // reads and there are some, *propertyNames (when given) becomes a copy of them.
    SubProgram(const core::string& programText, PropertyNamesSet* propertyNames);
    // Destroys the GPU program through the device and each distinct parameter block once.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Shader memory; null when it cannot be had.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // The parameters for fog mode 0 to 3; any other mode gives those of mode 0. Null only when the
    // block could not be allocated.
    GpuProgramParameters* GetParams(int fogMode) const
    {
        return m_Params[unsigned(fogMode) < kSubProgramFogModeCount ? fogMode : 0];
    }
    bool HasPerFogModeParams() const { return m_Params[1] != m_Params[0]; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }
    // The device binds the channels of the variants it makes.
    VertexChannelBindings& GetChannels() { return m_Channels; }

private:
    GpuProgramParameters* m_Params[kSubProgramFogModeCount]; // all four the same block unless per fog mode
    VertexChannelBindings m_Channels;
    GpuProgram* m_GpuProgram; // owned
};
} // namespace ShaderLab
