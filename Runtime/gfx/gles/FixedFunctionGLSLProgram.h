#pragma once
// A linked program from a generated fixed-function vertex and fragment shader. Its uniforms are
// all device built-ins, so applying it needs no property sheet: the values come straight from the
// device's built-in value arrays.
#include <cstdint>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/BuiltinShaderParams.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"

class FixedFunctionProgramGLES
{
public:
    // Links the two shaders (owned by the device's shader caches) at the engine's fixed attribute
    // locations. A failed link prints the program log and leaves GetGLProgram() 0.
    FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader);
    // Deletes the program, not the shaders.
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    // Makes the program current and sends the built-in values its uniforms name; unchanged values
    // cost no GL call. The per-draw matrices are the draw preparation's, and with GLSL ES 3.00 the
    // caller forgets the uniform-buffer bind points it recorded, as for any program change.
    void Apply(const BuiltinShaderParamValues& values);

    GLuint GetGLProgram() const { return m_Program; }
    GpuProgramParameters& GetParams() { return m_Params; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    GlslUniformCache& GetUniformCache() { return m_UniformCache; }

private:
    GlslUniformCache m_UniformCache;
    GLuint m_Program; // 0 when linking failed
    GLuint m_VertexShader;
    GLuint m_FragmentShader;
    GpuProgramParameters m_Params;
};
