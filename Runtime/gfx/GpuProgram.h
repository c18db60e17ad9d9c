#pragma once
// GPU programs as the device builds them from a pass's program text, and what a created program
// hands back to the shader code. The text's first characters pick the program kind; on these
// devices only the OpenGL ES kinds make a program (GlslGpuProgramGLES), every other kind is
// recognised and refused.
#include <cstdint>
#include <set>

#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/gfx/GpuProgramParameters.h"

class ShaderErrors;
class VertexChannelBindings;

// Values of GpuProgramGL::programType.
enum GpuProgramType
{
    kGpuProgramTypeUnknown = -1,
    kGpuProgramTypeGLSLES = 6,
};

// Fog variants of a program: index = fog mode (0 none, 1 linear, 2 exponential, 3 squared).
enum
{
    kGpuProgramFogVariantCount = 4,
};

// The abstract root; nothing beyond the virtual table.
class GpuProgram
{
public:
    GpuProgram() {}
    virtual ~GpuProgram() {}
    // Whether this device can draw with the program; only the GL kinds can say no.
    virtual bool IsSupported() const { return true; }
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
};

class GpuProgramGL : public GpuProgram
{
public:
    GpuProgramGL();
    ~GpuProgramGL() override {}

    // The GLSL programs are applied by the device itself; their override does nothing.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;
    bool IsSupported() const override { return !m_NotSupported; }
    // The shader code refuses programs that need more texture units than the device has.
    void SetNotSupported() { m_NotSupported = true; }

    int GetProgramType() const { return m_ProgramType; }
    uint32_t GetGLProgram(int variant) const { return m_GLPrograms[variant]; }

protected:
    int32_t m_ProgramType; // GpuProgramType; -1 until a subclass sets it
    bool m_NotSupported;
    bool m_ReservedFlag;
    int32_t m_Reserved;
    core::string m_SourceText;                         // the GLSL program keeps its fragment text here
    uint32_t m_GLPrograms[kGpuProgramFogVariantCount]; // linked programs per fog variant; 0 absent
};

// What a program's creation fills for the shader code that asked for it (owned by that caller).
// Members are created on first use and freed with the output unless taken over.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    GpuProgramParameters& CreateParams();
    ShaderErrors& CreateShaderErrors();
    VertexChannelBindings& CreateChannelAssigns();

    bool perFogModeParams; // parameters differ per fog variant (GLSL programs)
    GpuProgramParameters* params;
    ShaderErrors* shaderErrors;
    VertexChannelBindings* channelAssigns;
    PropertyNamesSet* propertyNames; // the caller's; not owned
};

// False for the kinds this platform cannot run; on the renderer that accepts every program (4)
// always true. Unrecognised texts answer true: their creation reports them.
bool IsGpuProgramTextSupported(const char* text);
bool IsGpuProgramTextSupported(const core::string& text);

// The program for a text by its prefix, or null when this device cannot run it (with a message in
// output.shaderErrors for an empty or unrecognised text).
GpuProgram* CreateGpuProgramFromText(const core::string& source, CreateGpuProgramOutput& output);
