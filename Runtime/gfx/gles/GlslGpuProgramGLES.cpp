/*
 * Turns a shader's combined GLSL text into linked GL programs, one per fog mode, and feeds them
 * their uniforms when they are applied. The constructor splits the text, builds variant 0 and
 * lists its uniforms as parameters; GetFogVariant later patches fog code into the same text and
 * builds the other variants on demand. ApplyProgram makes the program of the current fog mode
 * current, then reads a packed value buffer in the order of the parameter lists. Each variant has
 * its own cache of sent vector values, and the device state's record of the bound program spares
 * repeated binds, so both must stay true to GL.
 */
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/GlslPatch.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/ProgramBinaryCache.h"
#include "Runtime/gfx/ShaderErrors.h"

namespace
{
const size_t npos = core::string::npos;

// Both names must be spelt exactly as the patched shader declares them. QueryProgramUniforms
// leaves them out of the parameters, and GetFogVariant looks up their locations instead.
const char* const kFogColorName = "_velto_FogColor";
const char* const kFogParamsName = "_velto_FogParams";

// Uniform and block names are read up to this many characters, attribute names up to 256.
const int kMaxUniformNameLength = 1024;
const int kMaxAttributeNameLength = 256;
const int kInfoLogSize = 4096;
// A longer array keeps elements 0 to 98; the rest get no parameter.
const int kMaxArraySize = 99;

// Each row gives the GLSL name, the GL attribute location, the vertex input slot and the channel
// name. Texture coordinate N sits at location 3 + N, and the tangent placement in
// BindVertexAttributes counts on that spacing.
const GlslVertexAttribute kVertexAttributes[] = {
    {"_glesVertex", 0, kVertexCompVertex, "Vertex"},
    {"_glesColor", 1, kVertexCompColor, "Color"},
    {"_glesNormal", 2, kVertexCompNormal, "Normal"},
    {"_gles_unused__", -1, kVertexCompTexCoord, nullptr},
    {"_glesMultiTexCoord0", 3, kVertexCompTexCoord0, "TexCoord"},
    {"_glesMultiTexCoord1", 4, kVertexCompTexCoord0 + 1, "TexCoord1"},
    {"_glesMultiTexCoord2", 5, kVertexCompTexCoord0 + 2, "TexCoord2"},
    {"_glesMultiTexCoord3", 6, kVertexCompTexCoord0 + 3, "TexCoord3"},
    {"_glesMultiTexCoord4", 7, kVertexCompTexCoord0 + 4, "TexCoord4"},
    {"_glesMultiTexCoord5", 8, kVertexCompTexCoord0 + 5, "TexCoord5"},
    {"_glesMultiTexCoord6", 9, kVertexCompTexCoord0 + 6, "TexCoord6"},
    {"_glesMultiTexCoord7", 10, kVertexCompTexCoord0 + 7, "TexCoord7"},
};
// Kept out of the table because its location depends on which texture coordinates the shader
// leaves free.
const char* const kTangentAttribute = "_glesTANGENT";

// The light uniforms of the fixed-function texts go by the device's built-in names.
struct BuiltinUniformName
{
    const char* glslName;
    const char* propertyName;
};
const BuiltinUniformName kBuiltinUniformNames[] = {
    {"_glesLightSource[0].diffuse", "glstate_light0_diffuse"},
    {"_glesLightSource[1].diffuse", "glstate_light1_diffuse"},
    {"_glesLightSource[2].diffuse", "glstate_light2_diffuse"},
    {"_glesLightSource[3].diffuse", "glstate_light3_diffuse"},
    {"_glesLightSource[0].position", "glstate_light0_position"},
    {"_glesLightSource[1].position", "glstate_light1_position"},
    {"_glesLightSource[2].position", "glstate_light2_position"},
    {"_glesLightSource[3].position", "glstate_light3_position"},
    {"_glesLightSource[0].spotDirection", "glstate_light0_spotDirection"},
    {"_glesLightSource[1].spotDirection", "glstate_light1_spotDirection"},
    {"_glesLightSource[2].spotDirection", "glstate_light2_spotDirection"},
    {"_glesLightSource[3].spotDirection", "glstate_light3_spotDirection"},
    {"_glesLightSource[0].atten", "glstate_light0_attenuation"},
    {"_glesLightSource[1].atten", "glstate_light1_attenuation"},
    {"_glesLightSource[2].atten", "glstate_light2_attenuation"},
    {"_glesLightSource[3].atten", "glstate_light3_attenuation"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

void LogError(const char* message, int line)
{
    LogMessage(message, 0, "", line, 1);
}

void LogErrorText(const std::string& message, int line)
{
    LogError(message.c_str(), line);
}

// Counts matches that do not overlap. The searched word must not be empty, since a zero length
// would find the same position again and never end.
int CountOccurrences(const core::string& text, const char* what)
{
    const size_t length = std::strlen(what);
    int count = 0;
    for (size_t at = text.find(what); at != npos; at = text.find(what, at + length))
        ++count;
    return count;
}

bool EndsWith(const core::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    // The size test comes first so that the unsigned subtraction cannot wrap when the text is
    // shorter than the suffix.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

const char* TranslateBuiltinUniformName(const char* name)
{
    // Only a whole name matches. Any other name comes back as the caller's own pointer, so the
    // result may live no longer than the buffer passed in.
    for (const BuiltinUniformName& entry : kBuiltinUniformNames)
    {
        if (std::strcmp(entry.glslName, name) == 0)
            return entry.propertyName;
    }
    return name;
}

// Gives a value that ApplyProgram can use directly as an index into the per-variant arrays.
// Without a device, fog counts as disabled.
int GetFogMode()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return kFogDisabled;
    const int mode = device->GetFogParams().mode;
    // Below 0 is the not-set value after state invalidation.
    return (mode < 0 || mode >= kFogModeCount) ? kFogDisabled : mode;
}

// The file name of a variant's binary: everything that makes the linked program differ.
core::string ProgramBinaryKey(int variant, const core::string& vertexText, const core::string& fragmentText)
{
    // The attribute limit belongs in the key because BindVertexAttributes stops at it, so the same
    // text can link with other locations under another limit.
    core::string key =
        FormatString("glsl variant %d attribs %d\n", variant, gGraphicsCaps.maxAttributes).c_str();
    key += vertexText;
    // The zero byte marks where one text ends. Without it, \"ab\" with \"c\" and \"a\" with \"bc\"
    // would give the same key.
    key.push_back('\0');
    key += fragmentText;
    return GetProgramBinaryFileName(key);
}

// Size in the packed values of one value parameter: 16 for a vector, the count word and its floats
// for a matrix.
const uint8_t* SkipValue(const GpuProgramParameters::ValueParameter& param, const uint8_t* buffer)
{
    // This must pick the same layout as the test in UploadParameters, or every later value is read
    // from the wrong place. A matrix of 16 floats takes 4 + 16 * 4 = 68 bytes.
    if (param.rowCount > 1 || param.arraySize > 1)
    {
        int32_t count = 0;
        std::memcpy(&count, buffer, sizeof(count));
        // UploadParameters treats a count out of range as 0 too, so reading and skipping agree on
        // the length.
        if (count < 0 || count > GpuProgramParameters::kMaxMatrixFloats)
            count = 0;
        return buffer + sizeof(int32_t) + size_t(count) * sizeof(float);
    }
    return buffer + GpuProgramParameters::kVectorValueSize;
}

// The program's uniform blocks as its constant buffers, each bound to the binding of its index.
void QueryUniformBlocks(GLuint program, GpuProgramParameters& params)
{
    GLDispatch& gl = GetGLDispatch();
    GpuProgramParameters::ConstantBufferList& buffers = params.GetConstantBuffers();
    // The list has to start empty and take one entry per block, in order: QueryProgramUniforms
    // uses GL's block index as the position in this list.
    buffers.clear();
    GLint blockCount = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    for (GLint i = 0; i < blockCount; ++i)
    {
        char name[kMaxUniformNameLength];
        GLsizei length = 0;
        name[0] = '\0';
        gl.GetActiveUniformBlockName(program, GLuint(i), kMaxUniformNameLength, &length, name);
        name[kMaxUniformNameLength - 1] = '\0';
        GLint size = 0;
        gl.GetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        GpuProgramParameters::ConstantBuffer cb;
        cb.nameID = ShaderLab::FastPropertyName(name).index;
        cb.size = size;
        cb.bindIndex = i;
        buffers.push_back(cb);
        // Blocks start out at binding 0 in GL, so without this call all of them would read the
        // same buffer. The binding equals bindIndex above.
        gl.UniformBlockBinding(program, GLuint(i), GLuint(i));
    }
}

// The parameter kind of a uniform's type: a vector of components values, a matrix or a sampler.
struct UniformKind
{
    // After a successful ClassifyUniform just one kind is set: valueType with components,
    // matrixSize, or textureDimension. Callers tell them apart by testing the last two against 0.
    int valueType = -1;
    int components = 0;
    int matrixSize = 0;
    int textureDimension = 0;
};

// False for a type the parameters do not take.
bool ClassifyUniform(GLenum type, UniformKind& kind)
{
    // Types not listed, such as GL_FLOAT_MAT2 or the unsigned integers, end in the default case,
    // and QueryProgramUniforms then passes over the uniform without a message.
    switch (type)
    {
    case GL_FLOAT:
        kind.valueType = GpuProgramParameters::kValueFloat;
        kind.components = 1;
        break;
    case GL_FLOAT_VEC2:
        kind.valueType = GpuProgramParameters::kValueFloat;
        kind.components = 2;
        break;
    case GL_FLOAT_VEC3:
        kind.valueType = GpuProgramParameters::kValueFloat;
        kind.components = 3;
        break;
    case GL_FLOAT_VEC4:
        kind.valueType = GpuProgramParameters::kValueFloat;
        kind.components = 4;
        break;
    case GL_INT:
        kind.valueType = GpuProgramParameters::kValueInt;
        kind.components = 1;
        break;
    case GL_INT_VEC2:
        kind.valueType = GpuProgramParameters::kValueInt;
        kind.components = 2;
        break;
    case GL_INT_VEC3:
        kind.valueType = GpuProgramParameters::kValueInt;
        kind.components = 3;
        break;
    case GL_INT_VEC4:
        kind.valueType = GpuProgramParameters::kValueInt;
        kind.components = 4;
        break;
    case GL_BOOL:
        kind.valueType = GpuProgramParameters::kValueBool;
        kind.components = 1;
        break;
    case GL_BOOL_VEC2:
        kind.valueType = GpuProgramParameters::kValueBool;
        kind.components = 2;
        break;
    case GL_BOOL_VEC3:
        kind.valueType = GpuProgramParameters::kValueBool;
        kind.components = 3;
        break;
    case GL_BOOL_VEC4:
        kind.valueType = GpuProgramParameters::kValueBool;
        kind.components = 4;
        break;
    case GL_FLOAT_MAT3:
        kind.matrixSize = 3;
        break;
    case GL_FLOAT_MAT4:
        kind.matrixSize = 4;
        break;
    // A shadow sampler differs only in how the shader compares depth; the texture bound to it has
    // the same dimension as for the plain sampler.
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
        kind.textureDimension = kTexDim2D;
        break;
    case GL_SAMPLER_3D:
        kind.textureDimension = kTexDim3D;
        break;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
        kind.textureDimension = kTexDimCUBE;
        break;
    default:
        return false;
    }
    return true;
}
} // namespace

const GlslVertexAttribute* GetGlslVertexAttributes(int& count)
{
    // The count takes in the unused row as well, so a caller walking the table must be ready for
    // location -1 and a null channel name.
    count = int(sizeof(kVertexAttributes) / sizeof(kVertexAttributes[0]));
    return kVertexAttributes;
}

void GlslUniformCache::Free()
{
    // Resetting both fields lets this run again without harm, and makes SetUniformN send every
    // value, as it does for a cache that was never built.
    if (slots != nullptr)
        FreeWithLabel(slots, kMemShader);
    slots = nullptr;
    slotCount = 0;
}

// Sets every variant slot to \"none\" before anything can fail, so the destructor and ApplyProgram
// can test the names against 0. An empty body stops after the program type is set, with no GL
// program and no channel or parameter output.
GlslGpuProgramGLES::GlslGpuProgramGLES(const core::string& body, CreateGpuProgramOutput& output)
{
    for (int i = 0; i < kGpuProgramFogVariantCount; ++i)
    {
        m_VertexShaders[i] = 0;
        m_FragmentShaders[i] = 0;
        m_FogColorLocations[i] = -1;
        m_FogParamsLocations[i] = -1;
        m_FogPatchFailed[i] = false;
    }
    output.perFogModeParams = true;
    m_ProgramType = kGpuProgramTypeGLSLES;
    if (body.empty())
        return;

    // Holds until the program has linked and its samplers fit the texture units; every way out
    // before that leaves the shader marked unsupported.
    m_NotSupported = true;
    VertexChannelBindings& channels = output.CreateChannelAssigns();
    GLDispatch& gl = GetGLDispatch();
    m_GLPrograms[0] = gl.CreateProgram();
    core::string vertexText, fragmentText;
    SplitGLSLText(body, vertexText, fragmentText);
    // Both texts are kept because GetFogVariant patches copies of them long after the constructor
    // has returned.
    m_VertexText = vertexText;
    m_SourceText = fragmentText;

    if (m_GLPrograms[0] != 0 && CompileAndLinkVariant(0, m_VertexText, m_SourceText, channels))
    {
        GpuProgramParameters& params = output.CreateParams();
        SetupParameters(m_GLPrograms[0], params, output.propertyNames);
        // The two -1 values say that variant 0 has no fog uniforms to cover.
        BuildUniformCache(m_UniformCaches[0], params, -1, -1);
        if (params.GetTextureParamCount() <= gGraphicsCaps.maxTexUnits)
            m_NotSupported = false;
        else
            ConsolePrintf(
                "Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.",
                CurrentShaderName.c_str());
    }
    else
    {
        // The link log was printed where the link failed.
        ConsolePrintf("Warning: Creation of shader '%s' failed.", CurrentShaderName.c_str());
    }
}

GlslGpuProgramGLES* AsGlslGpuProgramGLES(GpuProgram* program)
{
    // Gives null for a null pointer and for a program of another class.
    return dynamic_cast<GlslGpuProgramGLES*>(program);
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // A draw after this must not reach the program through the device's record of it.
    if (DeviceStateGLES* state = GetCurrentDeviceStateGLES())
    {
        if (state->activeProgram == this)
        {
            // The recorded parameters and packed values belong to this program, so they are
            // dropped together with the pointer.
            state->activeProgram = nullptr;
            state->activeProgramParams = nullptr;
            state->programParamBuffer.Clear();
        }
    }
    for (int i = 0; i < kGpuProgramFogVariantCount; ++i)
    {
        DeleteVariant(i);
        m_UniformCaches[i].Free();
    }
}

// Frees one variant's GL objects and sets their names to 0, which ApplyProgram and GetFogVariant
// read as \"not built\". It works on a half-built variant too, and it leaves the uniform cache to
// the caller.
void GlslGpuProgramGLES::DeleteVariant(int variant)
{
    GLDispatch& gl = GetGLDispatch();
    if (m_VertexShaders[variant] != 0)
        gl.DeleteShader(m_VertexShaders[variant]);
    if (m_FragmentShaders[variant] != 0)
        gl.DeleteShader(m_FragmentShaders[variant]);
    if (m_GLPrograms[variant] != 0)
    {
        DeviceStateGLES* state = GetCurrentDeviceStateGLES();
        // GL may hand the same number to the next program it creates. With the old record still in
        // place, SetProgram would take that new program for the bound one and skip glUseProgram.
        if (state != nullptr && state->boundProgramName == int32_t(m_GLPrograms[variant]))
            state->boundProgramName = -1;
        gl.DeleteProgram(m_GLPrograms[variant]);
    }
    m_VertexShaders[variant] = 0;
    m_FragmentShaders[variant] = 0;
    m_GLPrograms[variant] = 0;
}

// Assigns fixed locations to the attributes the shader names and records which channel feeds which
// input slot. It has to run before the link, because glBindAttribLocation only takes effect when a
// program is linked next.
bool GlslGpuProgramGLES::BindVertexAttributes(GLuint program, const core::string& vertexText,
                                              VertexChannelBindings& channels)
{
    GLDispatch& gl = GetGLDispatch();
    for (const GlslVertexAttribute& row : kVertexAttributes)
    {
        // There is no linked program to ask at this point, so an attribute counts as used when its
        // name occurs in the text.
        if (vertexText.find(row.glslName) == npos)
            continue;
        if (row.location < 0)
            continue;
        if (row.location >= gGraphicsCaps.maxAttributes)
        {
            // GL places the remaining attributes itself; a cached binary is not trusted then.
            LogError("Shader uses too many vertex attributes for this platform", __LINE__);
            return false;
        }
        gl.BindAttribLocation(program, GLuint(row.location), row.glslName);
        if (row.channelName != nullptr)
        {
            const int channel = ParseVertexChannelName(row.channelName);
            if (channel >= 0)
                channels.Bind(channel, row.inputSlot);
        }
    }

    // The tangent takes the first texture-coordinate input no channel uses and shares the GL
    // location of the texture coordinate it displaces.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        // Only the slots of texture coordinates 2 to 6 are tried. For example, if the shader uses
        // TexCoord2 but not TexCoord3, the tangent goes to the slot of TexCoord3. When all five
        // are taken, the tangent is left unbound.
        for (int slot = kVertexCompTexCoord0 + 2; slot <= kVertexCompTexCoord0 + 6; ++slot)
        {
            if (channels.GetTargetMask() & (1u << slot))
                continue;
            // This gives the table's location for the same texture coordinate, 5 for TexCoord2,
            // only while kVertexCompTexCoord0 equals 5. Renumbering the slots or the table means
            // changing this line.
            const int location = slot - 2;
            if (location < gGraphicsCaps.maxAttributes)
            {
                gl.BindAttribLocation(program, GLuint(location), kTangentAttribute);
                channels.Bind(kShaderChannelTangent, slot);
            }
            break;
        }
    }
    return true;
}

// Gives a fog variant the attribute locations of variant 0, so that the channels recorded for
// variant 0 fit it as well. Variant 0 must be linked already, and the new program must not be,
// since the bindings count at its link.
void GlslGpuProgramGLES::CopyAttributeLocations(GLuint program)
{
    GLDispatch& gl = GetGLDispatch();
    const GLuint source = m_GLPrograms[0];
    if (source == 0)
        return;
    GLint count = 0;
    gl.GetProgramiv(source, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[kMaxAttributeNameLength];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        gl.GetActiveAttrib(source, GLuint(i), kMaxAttributeNameLength, &length, &size, &type, name);
        name[kMaxAttributeNameLength - 1] = '\0';
        const GLint location = gl.GetAttribLocation(source, name);
        // Built-in inputs such as gl_VertexID are listed as active but have location -1, and they
        // cannot be bound.
        if (location >= 0)
            gl.BindAttribLocation(program, GLuint(location), name);
    }
}

// Fills the program object already created in m_GLPrograms[variant], from a stored binary if
// possible and otherwise by compiling. On failure the objects stay in the member arrays for
// DeleteVariant to free. The channels change only for variant 0.
bool GlslGpuProgramGLES::CompileAndLinkVariant(int variant, const core::string& vertexText,
                                               const core::string& fragmentText,
                                               VertexChannelBindings& channels)
{
    GLDispatch& gl = GetGLDispatch();
    const GLuint program = m_GLPrograms[variant];
    // Done before the key is made, so a change of the precision setting leads to a different
    // binary.
    const core::string fragmentWithPrecision =
        AddDefaultPrecision(fragmentText, gGraphicsCaps.useHighpFragmentPrecision);

    // 1. A stored binary of this variant, when the driver takes it.
    core::string binaryName;
    if (gGraphicsCaps.hasBinaryShaders)
    {
        binaryName = ProgramBinaryKey(variant, vertexText, fragmentWithPrecision);
        ProgramBinaryData data;
        if (ReadProgramBinaryFile(binaryName, data))
        {
            bool attributesBound = true;
            // LoadProgramBinary is not given the channels, so variant 0 has to fill them here even
            // though nothing is compiled.
            if (variant == 0)
                attributesBound = BindVertexAttributes(program, vertexText, channels);
            else
                CopyAttributeLocations(program);
            // A binary that does not load falls through to compiling into the same program object.
            // After a successful load both shader names stay 0.
            if (attributesBound && LoadProgramBinary(program, data))
                return true;
        }
    }

    // 2. Vertex textures where the GPU has none.
    if (gGraphicsCaps.maxVertexTextureUnits == 0 &&
        (vertexText.find("texture2D") != npos || vertexText.find("tex2D") != npos))
    {
        LogErrorText(FormatString("GLES20: %s:\n", CurrentShaderName.c_str()), __LINE__);
        LogError("GLES20: vprog textures are used, but not supported.\n", __LINE__);
        return false;
    }

    // 3. and 4. Both stages.
    const GLuint vertexShader = gl.CreateShader(GL_VERTEX_SHADER);
    // Stored at once, so the shader is freed with the variant whichever step fails later.
    m_VertexShaders[variant] = vertexShader;
    if (variant == 0)
        BindVertexAttributes(program, vertexText, channels);
    else
        CopyAttributeLocations(program);
    const bool vertexCompiled = CompileGLSLShader(vertexShader, vertexText, kGLSLErrorVertex);

    const GLuint fragmentShader = gl.CreateShader(GL_FRAGMENT_SHADER);
    m_FragmentShaders[variant] = fragmentShader;
    // The fragment stage is compiled even if the vertex stage failed, so one run reports the
    // errors of both.
    const bool fragmentCompiled =
        CompileGLSLShader(fragmentShader, fragmentWithPrecision, kGLSLErrorFragment);
    if (!vertexCompiled || !fragmentCompiled)
        return false;

    // 5. Link, and keep the binary for the next run.
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fragmentShader);
    gl.LinkProgram(program);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ReportGLSLError(kGLSLErrorProgram, program, core::string());
        return false;
    }
    // binaryName was filled under this same flag, so it is set whenever this branch runs.
    if (gGraphicsCaps.hasBinaryShaders)
        StoreProgramBinary(program, binaryName);
    return true;
}

bool GlslGpuProgramGLES::CompileGLSLShader(GLuint shader, const core::string& text, GLSLErrorKind kind)
{
    GLDispatch& gl = GetGLDispatch();
    const GLchar* source = text.c_str();
    const GLint length = GLint(text.size());
    gl.ShaderSource(shader, 1, &source, &length);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    ReportGLSLError(kind, shader, text);
    return false;
}

void GlslGpuProgramGLES::ReportGLSLError(GLSLErrorKind kind, GLuint object, const core::string& source)
{
    GLDispatch& gl = GetGLDispatch();
    char log[kInfoLogSize];
    GLsizei length = 0;
    log[0] = '\0';
    if (kind == kGLSLErrorProgram)
        gl.GetProgramInfoLog(object, kInfoLogSize, &length, log);
    else
        gl.GetShaderInfoLog(object, kInfoLogSize, &length, log);
    log[kInfoLogSize - 1] = '\0';
    // A driver may fail without giving any log; in that case nothing is printed here, not even the
    // shader's name.
    if (length <= 0 || log[0] == '\0')
        return;
    if (kind != kGLSLErrorProgram)
    {
        LogErrorText(FormatString("-------- %s\n", CurrentShaderName.c_str()), __LINE__);
        LogErrorText(FormatString("-------- failed compiling %s:\n",
                                  kind == kGLSLErrorVertex ? "vertex program" : "fragment shader"),
                     __LINE__);
        // The source goes out with a compile error only. A link error concerns both stages, and
        // its caller passes an empty string.
        PrintLongText(source.c_str());
    }
    LogErrorText(FormatString("-------- GLSL error: %s\n\n", log), __LINE__);
}

// All program binds here go through this method so that boundProgramName stays true. With no
// device state there is no record to trust, and GL is called each time.
void GlslGpuProgramGLES::SetProgram(DeviceStateGLES* state, GLuint program)
{
    if (state != nullptr && state->boundProgramName == int32_t(program))
        return;
    GetGLDispatch().UseProgram(program);
    if (state != nullptr)
        state->boundProgramName = int32_t(program);
}

void GlslGpuProgramGLES::SetupParameters(GLuint program, GpuProgramParameters& params,
                                         PropertyNamesSet* names)
{
    // The program must be current before the query, because the query sets sampler units with
    // glUniform1i, which writes to the current program.
    SetProgram(GetCurrentDeviceStateGLES(), program);
    QueryProgramUniforms(program, params, names, true);
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    // Runs after the query, which fills the buffer list. Without a device the parameters are still
    // complete, but no buffers are created.
    for (const GpuProgramParameters::ConstantBuffer& cb : params.GetConstantBuffers())
        device->CreateConstantBuffer(cb.nameID, cb.size);
}

// Lists the active uniforms of a linked program as parameters whose index is a uniform location,
// or a byte offset for a member of a uniform block. names may be null, as it is for fog variants.
// With assignSamplers the program must be current.
void GlslGpuProgramGLES::QueryProgramUniforms(GLuint program, GpuProgramParameters& params,
                                              PropertyNamesSet* names, bool assignSamplers)
{
    GLDispatch& gl = GetGLDispatch();
    const bool uniformBlocks = gGraphicsCaps.useGLSL300;

    // 1. The program's uniform blocks replace the constant buffers.
    if (uniformBlocks)
        QueryUniformBlocks(program, params);

    // 2. The uniforms.
    GLint uniformCount = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint i = 0; i < uniformCount; ++i)
    {
        char glName[kMaxUniformNameLength];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glName[0] = '\0';
        gl.GetActiveUniform(program, GLuint(i), kMaxUniformNameLength, &length, &size, &type, glName);
        glName[kMaxUniformNameLength - 1] = '\0';
        // The fog uniforms are set by ApplyProgram from the device's fog state, so they must not
        // also take up room in the packed values.
        if (std::strcmp(glName, kFogParamsName) == 0 || std::strcmp(glName, kFogColorName) == 0)
            continue;
        const char* translated = TranslateBuiltinUniformName(glName);
        if (std::strncmp(translated, "gl_", 3) == 0)
            continue;

        // GL only knows the name from the shader text, so the lookup uses glName; the translated
        // name serves the parameter alone.
        int location = gl.GetUniformLocation(program, glName);
        int constantBuffer = -1;
        GLint arrayStride = 0;
        if (location == -1)
        {
            // A member of a uniform block: its place is the byte offset inside the block.
            if (!uniformBlocks)
                continue;
            const GLuint index = GLuint(i);
            GLint blockIndex = -1;
            GLint offset = -1;
            gl.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            gl.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            gl.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &arrayStride);
            // The index is checked against the list filled by QueryUniformBlocks, since it is
            // stored as the parameter's constant buffer.
            if (blockIndex < 0 || offset < 0 || blockIndex >= GLint(params.GetConstantBuffers().size()))
                continue;
            location = offset;
            constantBuffer = blockIndex;
        }

        // 3. Arrays: split into one parameter per element.
        const core::string glNameText(glName);
        // GL reports an array as \"name[0]\", and the length of 4 leaves at least one character
        // before the bracket.
        const bool bracketed = glNameText.size() >= 4 && EndsWith(glNameText, "[0]");
        int arraySize = size;
        if (arraySize > kMaxArraySize)
        {
            LogError("GLSL: array sizes larger than 99 not supported", __LINE__);
            arraySize = kMaxArraySize;
        }
        core::string propertyName(translated);
        core::string glBase = glNameText;
        if (bracketed)
        {
            // The bracket was found on the GL name but is cut from the translated one as well.
            // This holds because no entry of the built-in table ends in \"[0]\"; a new entry that
            // does would lose part of its property name.
            propertyName.resize(propertyName.size() - 3);
            glBase.resize(glBase.size() - 3);
        }

        // 4. The kind of parameter.
        UniformKind kind;
        if (!ClassifyUniform(type, kind))
            continue;

        if (kind.textureDimension != 0)
        {
            // 6. Samplers take the next texture unit.
            if (!assignSamplers)
                continue;
            const core::string samplerName = bracketed ? propertyName + "0" : propertyName;
            // Units are handed out from 0 without gaps, so the count after the query is the number
            // of units needed, which the constructor compares with the limit.
            const int unit = params.GetTextureParamCount();
            // The unit is stored in the program itself, so it is set once here and not again at
            // each draw.
            gl.Uniform1i(location, unit);
            params.AddTextureParam(unit, -1, samplerName.c_str(), kind.textureDimension, names);
            continue;
        }

        // 5. One parameter, or one per element of an array.
        const auto addParam = [&](int elementLocation, const char* name)
        {
            if (kind.matrixSize != 0)
                params.AddMatrixParam(elementLocation, name, kind.matrixSize, kind.matrixSize, constantBuffer,
                                      names);
            else
                params.AddVectorParam(elementLocation, kind.valueType, kind.components, name, constantBuffer,
                                      names);
        };
        if (arraySize > 1)
        {
            for (int element = 0; element < arraySize; ++element)
            {
                int elementLocation;
                if (constantBuffer >= 0)
                {
                    // With offset 32 and stride 16, elements 0, 1 and 2 lie at bytes 32, 48 and
                    // 64.
                    elementLocation = location + element * arrayStride;
                }
                else
                {
                    const core::string elementGLName = glBase + "[" + IntToString(element).c_str() + "]";
                    // Each element is looked up by its own name. For \"_Weights[0]\" of size 3 the
                    // lookups are \"_Weights[0]\" to \"_Weights[2]\", and the parameters are named
                    // \"_Weights0\" to \"_Weights2\".
                    elementLocation = gl.GetUniformLocation(program, elementGLName.c_str());
                }
                const core::string elementName = propertyName + IntToString(element).c_str();
                addParam(elementLocation, elementName.c_str());
            }
        }
        else
        {
            // An array of one element still gets the \"0\" suffix, so its name follows the same
            // pattern as in a longer array.
            const core::string name = bracketed ? propertyName + "0" : propertyName;
            addParam(location, name.c_str());
        }
    }
}

// Makes room for one four-word slot per location, up to the largest one a vector uses. The extra
// locations are the fog uniforms, which the parameters do not list. If the memory cannot be had,
// the cache stays empty and values are simply sent each time.
void GlslGpuProgramGLES::BuildUniformCache(GlslUniformCache& cache, const GpuProgramParameters& params,
                                           int extraLocation0, int extraLocation1)
{
    cache.Free();
    int largest = -1;
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        // Matrices are sent without the cache, so they do not widen it.
        if (param.rowCount == 1 && param.arraySize == 1 && param.index > largest)
            largest = param.index;
    }
    const int builtinVector = params.GetBuiltinParams().vec[0].gpuIndex;
    if (builtinVector > largest)
        largest = builtinVector;
    if (extraLocation0 > largest)
        largest = extraLocation0;
    if (extraLocation1 > largest)
        largest = extraLocation1;
    // The slots are indexed directly by location: locations 0, 3 and 7 need 8 slots, or 128 bytes,
    // and with no location at all the count is 0 and nothing is allocated.
    const int count = largest + 1;
    if (count <= 0)
        return;
    const size_t bytes = size_t(count) * 4 * sizeof(uint32_t);
    cache.slots = static_cast<uint32_t*>(MallocWithLabel(bytes, 16, kMemShader, 0, __FILE__, __LINE__));
    if (cache.slots == nullptr)
        return;
    // All bits set is a NaN pattern that ordinary values do not match, so the first value for each
    // location is sent. A zero fill would wrongly hold back a first value of 0.
    std::memset(cache.slots, 0xFF, bytes);
    cache.slotCount = count;
}

// Sends n components to the current program unless the cache says it already has them. The cache
// must belong to that same program, and vector uniforms must not be set around this method, or a
// needed value may be taken as already sent.
void GlslGpuProgramGLES::SetUniformN(int n, GlslUniformCache& cache, bool isInt, int location,
                                     const float values[4])
{
    if (location < 0 || n < 1 || n > 4)
        return;
    if (location < cache.slotCount && cache.slots != nullptr)
    {
        uint32_t* slot = cache.slots + size_t(location) * 4;
        // Compares the bits of the floats before any conversion to int. An int uniform given 1.2
        // and then 1.7 is sent twice, although both arrive as 1.
        if (std::memcmp(slot, values, size_t(n) * sizeof(float)) == 0)
            return;
        std::memcpy(slot, values, size_t(n) * sizeof(float));
    }
    // A location the cache does not cover is sent every time.
    GLDispatch& gl = GetGLDispatch();
    if (isInt)
    {
        GLint ints[4] = {0, 0, 0, 0};
        for (int i = 0; i < n; ++i)
        {
            // Truncation toward zero; values outside the int range saturate.
            const float v = values[i];
            // Only a NaN differs from itself. It is caught first because converting a NaN or an
            // out-of-range float to int is undefined in C++.
            if (!(v == v))
                ints[i] = 0;
            else if (v >= 2147483647.0f)
                ints[i] = std::numeric_limits<GLint>::max();
            else if (v <= -2147483648.0f)
                ints[i] = std::numeric_limits<GLint>::min();
            else
                ints[i] = GLint(v);
        }
        switch (n)
        {
        case 1:
            gl.Uniform1iv(location, 1, ints);
            break;
        case 2:
            gl.Uniform2iv(location, 1, ints);
            break;
        case 3:
            gl.Uniform3iv(location, 1, ints);
            break;
        default:
            gl.Uniform4iv(location, 1, ints);
            break;
        }
        return;
    }
    switch (n)
    {
    case 1:
        gl.Uniform1fv(location, 1, values);
        break;
    case 2:
        gl.Uniform2fv(location, 1, values);
        break;
    case 3:
        gl.Uniform3fv(location, 1, values);
        break;
    default:
        gl.Uniform4fv(location, 1, values);
        break;
    }
}

void GlslGpuProgramGLES::SetUniform4(GlslUniformCache& cache, bool isInt, int location, const float values[4])
{
    SetUniformN(4, cache, isInt, location, values);
}

void GlslGpuProgramGLES::SetUniformVector(GlslUniformCache& cache, int location, bool isInt,
                                          const float* values, int count)
{
    if (count < 1 || count > 4 || values == nullptr)
        return;
    float padded[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Copies only count floats, since the caller's array may hold no more, while SetUniformN takes
    // an array of four.
    std::memcpy(padded, values, size_t(count) * sizeof(float));
    SetUniformN(count, cache, isInt, location, padded);
}

void GlslGpuProgramGLES::SetUniformMatrix4(int location, const float values[16])
{
    // Takes the 16 floats column by column, without a transpose, and writes to the current
    // program. The value is sent on every call.
    GetGLDispatch().UniformMatrix4fv(location, 1, GL_FALSE, values);
}

void GlslGpuProgramGLES::SetProgramTexture(int unit, int textureID, int dimension, int sampler)
{
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->SetTexture(kShaderFragment, unit, sampler, textureID, dimension,
                           std::numeric_limits<float>::infinity());
}

// Sends the plain uniforms and moves the caller's pointer past all the values, so that
// ApplyProgram finds the texture bindings right behind them. The packed order must be that of the
// parameter lists.
void GlslGpuProgramGLES::UploadParameters(GlslUniformCache& cache, const GpuProgramParameters& params,
                                          const uint8_t*& buffer)
{
    GLDispatch& gl = GetGLDispatch();
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        if (param.rowCount == 1 && param.arraySize == 1)
        {
            float values[4];
            // A vector takes up four floats whatever its component count. The copy also avoids
            // relying on the alignment of the packed bytes.
            std::memcpy(values, buffer, sizeof(values));
            // Bool parameters take the integer path together with the ints; GL accepts the integer
            // calls for bool uniforms.
            SetUniformN(param.colCount, cache, param.type != GpuProgramParameters::kValueFloat, param.index,
                        values);
        }
        else
        {
            int32_t count = 0;
            std::memcpy(&count, buffer, sizeof(count));
            if (count < 0 || count > GpuProgramParameters::kMaxMatrixFloats)
                count = 0;
            float matrix[16] = {};
            std::memcpy(matrix, buffer + sizeof(int32_t), size_t(count) * sizeof(float));
            if (param.rowCount == 3)
            {
                // The values are laid out with four floats per column, so a 3x3 matrix leaves out
                // elements 3, 7 and 11 and the whole last column.
                const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                            matrix[6], matrix[8], matrix[9], matrix[10]};
                gl.UniformMatrix3fv(param.index, 1, GL_FALSE, upperLeft);
            }
            else
            {
                gl.UniformMatrix4fv(param.index, 1, GL_FALSE, matrix);
            }
        }
        buffer = SkipValue(param, buffer);
    }
    // The constant buffers' values follow; the data-buffer code uploads those.
    for (const GpuProgramParameters::ConstantBuffer& cb : params.GetConstantBuffers())
    {
        // These values are not sent from here, but they have to be stepped over, or the texture
        // bindings would be read from the middle of them.
        for (const GpuProgramParameters::ValueParameter& param : cb.valueParams)
            buffer = SkipValue(param, buffer);
    }
}

// Returns the variant that was made current, or 0 when there is no program. The locations in
// params belong to one linked program, so params must be the set filled for the variant chosen
// here. A null buffer still binds the program and sets its fog.
int GlslGpuProgramGLES::ApplyProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    if (m_GLPrograms[0] == 0)
        return 0;
    int mode = GetFogMode();
    // A fog variant that could not be made has no program and no cache: draw with variant 0.
    if (m_GLPrograms[mode] == 0)
        mode = 0;
    SetProgram(GetCurrentDeviceStateGLES(), m_GLPrograms[mode]);
    GlslUniformCache& cache = m_UniformCaches[mode];

    if (buffer != nullptr)
    {
        const uint8_t* position = buffer;
        UploadParameters(cache, params, position);
        for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
        {
            TextureBinding binding;
            std::memcpy(&binding, position, sizeof(binding));
            // One binding is stored per texture parameter, in list order, straight after the last
            // constant-buffer value.
            position += sizeof(binding);
            ApplyTextureBinding(texture.unit, texture.samplerIndex, binding);
        }
    }

    if (mode > 0)
    {
        GfxDevice* device = GetGfxDeviceUnchecked();
        const GfxFogParams fog = device != nullptr ? device->GetFogParams() : GfxFogParams();
        // A location is -1 when the linked program has no such active uniform, for example because
        // the compiler dropped it.
        if (m_FogColorLocations[mode] != -1)
            SetUniformN(4, cache, false, m_FogColorLocations[mode], fog.color);
        if (m_FogParamsLocations[mode] != -1)
        {
            // exp2 in the patched code: x = density / sqrt(ln 2), y = density / ln 2.
            float values[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
            if (mode == kFogLinear)
            {
                const float range = fog.end - fog.start;
                // Start and end that nearly meet would divide by about zero, so z and w stay 0 in
                // that case.
                if (std::fabs(range) > 0.0001f)
                {
                    values[2] = -1.0f / range;
                    // With these two, distance * z + w equals (end - distance) / range. For start
                    // 10 and end 30, z is -0.05 and w is 1.5, which gives 0.5 at distance 20 and 0
                    // at distance 30.
                    values[3] = fog.end / range;
                }
            }
            SetUniformN(4, cache, false, m_FogParamsLocations[mode], values);
        }
    }
    return mode;
}

// Builds the variant of a fog mode on first use and returns its index, or 0 to draw without
// patched fog. params is filled only by the call that builds; a later call returns early and
// leaves it untouched, so the caller has to keep one set per mode.
int GlslGpuProgramGLES::GetFogVariant(int fogMode, GpuProgramParameters& params,
                                      VertexChannelBindings& channels)
{
    if (fogMode <= kFogDisabled || fogMode >= kFogModeCount || m_FogPatchFailed[fogMode] ||
        m_SourceText.empty())
        return 0;
    // Variant 0 is what fog variants copy their attribute locations from.
    if (m_GLPrograms[0] == 0 || m_NotSupported)
        return 0;
    if (m_GLPrograms[fogMode] != 0)
        return fogMode;

    // The patch changes the texts in place, so it works on copies and the stored ones stay clean
    // for the other fog modes.
    core::string vertexText = m_VertexText;
    core::string fragmentText = m_SourceText;
    // Per-vertex fog needs two varyings to spare. With a limit of 8, a shader with 6 declared
    // varyings passes, and one with 7 gets the other form.
    const bool perVertexFog = gGraphicsCaps.maxVaryings >= 2 + CountOccurrences(vertexText, "varying ");
    if (!PatchFogIntoGLSL(vertexText, fragmentText, fogMode, perVertexFog))
    {
        ConsolePrintf("failed to patch fog code into shader");
        // Remembered so that a shader that cannot be patched or built is not tried again on every
        // request.
        m_FogPatchFailed[fogMode] = true;
        return 0;
    }

    GLDispatch& gl = GetGLDispatch();
    m_GLPrograms[fogMode] = gl.CreateProgram();
    if (m_GLPrograms[fogMode] == 0 || !CompileAndLinkVariant(fogMode, vertexText, fragmentText, channels))
    {
        // Sets the program name back to 0, which is what makes ApplyProgram fall back to variant 0
        // for this mode.
        DeleteVariant(fogMode);
        m_FogPatchFailed[fogMode] = true;
        return 0;
    }
    const GLuint program = m_GLPrograms[fogMode];
    // This also leaves the new program current, but SetProgram records it, so the next
    // ApplyProgram switches back if it needs to.
    SetupParameters(program, params, nullptr);
    m_FogColorLocations[fogMode] = gl.GetUniformLocation(program, kFogColorName);
    m_FogParamsLocations[fogMode] = gl.GetUniformLocation(program, kFogParamsName);
    params.MakeReady();
    // Comes after the two lookups because the cache has to reach the fog locations, which may lie
    // above all the others.
    BuildUniformCache(m_UniformCaches[fogMode], params, m_FogColorLocations[fogMode],
                      m_FogParamsLocations[fogMode]);
    return fogMode;
}
