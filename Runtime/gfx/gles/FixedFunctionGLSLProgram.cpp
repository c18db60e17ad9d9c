/*
 * Links a generated vertex and fragment shader into one GL program and feeds its uniforms from the
 * device's built-in values. The constructor does the one-time work: attribute locations, link,
 * uniform reflection into m_Params, sampler units, constant buffers and the uniform cache. Apply
 * then walks the reflected parameters and sends the values they name. A failed link leaves
 * m_Program at 0, which turns Apply into a no-op.
 */
#include "Runtime/gfx/gles/FixedFunctionGLSLProgram.h"

#include <cstdio>

#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/FastPropertyName.h"

namespace
{
// Covers u_sampler0 to u_sampler7, the same number as kFixedFunctionMaxTexUnits.
const int kSamplerCount = 8;
} // namespace

FixedFunctionProgramGLES::FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader)
    : m_Program(0), m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    GLDispatch& gl = GetGLDispatch();
    m_Program = gl.CreateProgram();
    // The generated texts use only the engine's fixed attributes, at the locations every GLSL
    // program of the device gives them.
    int attributeCount = 0;
    const GlslVertexAttribute* attributes = GetGlslVertexAttributes(attributeCount);
    // GL reads these bindings at link time, so they have to be made before LinkProgram. Attributes
    // with a negative location, or one at or past the context's limit, are left out.
    for (int i = 0; i < attributeCount; ++i)
    {
        const int location = attributes[i].location;
        if (location >= 0 && location < gGraphicsCaps.maxAttributes)
            gl.BindAttribLocation(m_Program, GLuint(location), attributes[i].glslName);
    }
    gl.AttachShader(m_Program, vertexShader);
    gl.AttachShader(m_Program, fragmentShader);
    gl.LinkProgram(m_Program);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    // The early return leaves m_Params and the uniform cache unfilled; the zero name keeps Apply
    // and the destructor from using the deleted program.
    if (linked != GL_TRUE)
    {
        GlslGpuProgramGLES::ReportGLSLError(kGLSLErrorProgram, m_Program, core::string());
        gl.DeleteProgram(m_Program);
        m_Program = 0;
        return;
    }

    // Uniform1i writes to the current program, so the program is made current before the sampler
    // loop.
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), m_Program);
    GlslGpuProgramGLES::QueryProgramUniforms(m_Program, m_Params, nullptr, false);
    for (int unit = 0; unit < kSamplerCount; ++unit)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "u_sampler%d", unit);
        const GLint location = gl.GetUniformLocation(m_Program, name);
        // GL reports -1 for a sampler the linked program does not use. The others get their unit
        // once, as uniform values stay with the program: u_sampler3 reads unit 3.
        if (location != -1)
            gl.Uniform1i(location, unit);
    }
    if (GfxDevice* device = GetGfxDeviceUnchecked())
    {
        for (const GpuProgramParameters::ConstantBuffer& buffer : m_Params.GetConstantBuffers())
            device->CreateConstantBuffer(buffer.nameID, buffer.size);
    }
    GlslGpuProgramGLES::BuildUniformCache(m_UniformCache, m_Params, -1, -1);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program != 0)
        GetGLDispatch().DeleteProgram(m_Program);
    m_UniformCache.Free();
}

void FixedFunctionProgramGLES::Apply(const BuiltinShaderParamValues& values)
{
    if (m_Program == 0)
        return;
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), m_Program);
    GLDispatch& gl = GetGLDispatch();
    for (const GpuProgramParameters::ValueParameter& param : m_Params.GetValueParams())
    {
        ShaderLab::FastPropertyName name;
        name.index = param.nameID;
        const int index = name.BuiltinIndex();
        // Parameters that are neither built-in vectors nor built-in matrices, or whose index lies
        // past the value arrays, are skipped.
        if (name.IsBuiltinVector() && index < ShaderLab::kShaderVecCount)
        {
            const Vector4f& value = values.GetVectorParam(index);
            GlslGpuProgramGLES::SetUniformN(param.colCount, m_UniformCache,
                                            param.type != GpuProgramParameters::kValueFloat, param.index,
                                            value.GetPtr());
        }
        else if (name.IsBuiltinMatrix() && index < ShaderLab::kShaderMatCount)
        {
            const float* matrix = values.GetMatrixParam(index).GetPtr();
            // Matrices bypass the uniform cache and are sent at every Apply.
            if (param.rowCount == 4)
                gl.UniformMatrix4fv(param.index, 1, GL_FALSE, matrix);
            else if (param.rowCount == 3)
            {
                // Takes the upper 3x3 of a column-major 4x4: elements 3, 7 and 11 (the fourth row)
                // and 12 to 15 (the fourth column) drop out.
                const float upper[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                        matrix[6], matrix[8], matrix[9], matrix[10]};
                gl.UniformMatrix3fv(param.index, 1, GL_FALSE, upper);
            }
        }
    }
}
