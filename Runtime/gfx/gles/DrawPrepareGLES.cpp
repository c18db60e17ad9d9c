// Draw preparation of the OpenGL ES devices: the GLSL program set last, or the fixed-function
// program of the current state (found by key in three caches, generated on a miss), then the
// per-draw matrices and the renderer's property values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/gles/DrawPrepareGLES.h"
#include "Runtime/gfx/gles/FixedFunctionGLSL.h"
#include "Runtime/gfx/gles/FixedFunctionGLSLProgram.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
// Each cache compares the fields its stage reads; the others are overwritten with one fixed value
// in a copy so that a plain byte comparison does the rest.
FixedFunctionStateGLES VertexPart(const FixedFunctionStateGLES& key)
{
    // Keys that differ only in their combiners or alpha function come out equal here and share one
    // vertex shader. The text is generated from the full key, so a field wiped here must not
    // influence the vertex generator; otherwise the first shader compiled would be reused for keys
    // that need another.
    FixedFunctionStateGLES part = key;
    std::memset(part.colorCombiner, 0xFF, sizeof(part.colorCombiner));
    std::memset(part.alphaCombiner, 0xFF, sizeof(part.alphaCombiner));
    part.alphaFunc = -1;
    return part;
}

FixedFunctionStateGLES FragmentPart(const FixedFunctionStateGLES& key)
{
    // For the fragment stage the lights, the texture matrix flags and the general flags are wiped,
    // while combiners, cube mask, texgen modes, unit count, fog and alpha function still tell keys
    // apart. If the fragment generator comes to depend on a wiped field, its wipe has to go.
    FixedFunctionStateGLES part = key;
    part.lightKinds = 0xFFFFFFFFu;
    part.texMatrixFlags = 0xFFFFFFFFu;
    part.lightCount = 0xFF;
    part.flags = 0xFF;
    return part;
}

// Orders keys by their raw bytes, padding included, so a key must start from a full memset as in
// BuildFixedFunctionKey. The order has no numeric meaning; the maps just need a consistent one.
struct KeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const
    {
        return std::memcmp(&a, &b, sizeof(FixedFunctionStateGLES)) < 0;
    }
};

// The program map owns its objects, while the two shader maps hold GL names that several programs
// may share. DeleteFixedFunctionPrograms frees both kinds.
struct FixedFunctionCaches
{
    std::map<FixedFunctionStateGLES, FixedFunctionProgramGLES*, KeyLess> programs;
    std::map<FixedFunctionStateGLES, GLuint, KeyLess> vertexShaders;
    std::map<FixedFunctionStateGLES, GLuint, KeyLess> fragmentShaders;
};

// One set per device kind; they live as long as the process (or until a context change).
FixedFunctionCaches& GetCaches(int apiLevel)
{
    // Level 3 uses slot 1 and other levels slot 0, so a shader written for one GLSL version is not
    // found by the other device kind. A set is created on first use, without locking, and is later
    // emptied rather than deleted, so the returned reference stays valid.
    static FixedFunctionCaches* caches[2] = {nullptr, nullptr};
    FixedFunctionCaches*& slot = caches[apiLevel == 3 ? 1 : 0];
    if (slot == nullptr)
        slot = new FixedFunctionCaches();
    return *slot;
}

// The text is used on a miss only, but the caller builds it as an argument, so it is generated on
// a hit too. The key must already be reduced to the part its stage reads.
GLuint CompileCached(std::map<FixedFunctionStateGLES, GLuint, KeyLess>& cache,
                     const FixedFunctionStateGLES& part, GLenum kind, const core::string& text)
{
    auto found = cache.find(part);
    if (found != cache.end())
        return found->second;
    const GLuint shader = GetGLDispatch().CreateShader(kind);
    // A failure is reported by the compiler code; the name is kept so it is not compiled again.
    GlslGpuProgramGLES::CompileGLSLShader(shader, text,
                                          kind == GL_VERTEX_SHADER ? kGLSLErrorVertex : kGLSLErrorFragment);
    cache.emplace(part, shader);
    return shader;
}

// Computes a * b. The product is complete before out is written, so out may be the same array as a
// or b.
void MultiplyMatrices(const float* a, const float* b, float* out)
{
    Matrix4x4f result(a);
    result *= Matrix4x4f(b);
    std::memcpy(out, result.m_Data, 16 * sizeof(float));
}

// Scales the three axis columns of a column-major matrix; the translation in elements 12 to 14
// stays as it is.
void ScaleUpper3x3(float* m, float s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] *= s;
}

void InvertAffine(const float* in, float* out)
{
    Matrix4x4f inverse;
    InvertMatrix3x4(Matrix4x4f(in), inverse);
    std::memcpy(out, inverse.m_Data, 16 * sizeof(float));
}

// The two arrays must be different, since an in-place run would read elements it has already
// overwritten. Element 12 goes to element 3, so a translation ends up in the last row.
void Transpose(const float* in, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[r * 4 + c] = in[c * 4 + r];
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

FixedFunctionStateGLES BuildFixedFunctionKey(const DeviceStateGLES& state, int fogMode)
{
    FixedFunctionStateGLES key;
    // Everything starts as 0xFF so that padding and the entries of unused lights and units are the
    // same in two keys of the same state; without this KeyLess would compare leftovers. Fields
    // that gather bits with |= need a zero start and are cleared next.
    std::memset(&key, 0xFF, sizeof(key));
    std::memset(key.texGenMode, 0, sizeof(key.texGenMode));
    key.texMatrixFlags = 0;
    key.cubeMask = 0;
    key.flags = 0;

    if (state.lighting)
        key.flags |= kFFLighting;
    // With lighting off the count is 0, and light kinds, specular and color material stay out of
    // the key, so changing them while unlit creates no new program.
    key.lightCount = uint8_t(state.lighting ? std::max(0, std::min<int>(state.lightCount, 255)) : 0);
    if (state.lighting)
    {
        bool allDirectional = true;
        const int lights = std::min<int>(state.lightCount, kMaxLightsGLES);
        for (int i = 0; i < lights; ++i)
        {
            const uint32_t kind = uint32_t(state.lightKinds[i]) & 0xF;
            // Each light takes four bits. With light 0 of kind 1 the word is 0xFFFFFFF1, and light
            // 1 of kind 2 makes it 0xFFFFFF21. A 32-bit word holds eight such entries, so
            // kMaxLightsGLES can't exceed 8.
            key.lightKinds = (key.lightKinds & ~(0xFu << (4 * i))) | (kind << (4 * i));
            if (state.lightKinds[i] != kLightDirectional)
                allDirectional = false;
        }
        // The flag is also set when lighting is on with no lights, because the loop then finds
        // nothing to clear it.
        if (allDirectional)
            key.flags |= kFFAllLightsDirectional;
        if (state.separateSpecular)
            key.flags |= kFFSeparateSpecular;
        // An unsupported mode is logged and sets neither flag, so it shares the key of mode 0.
        switch (state.colorMaterialMode)
        {
        case 0:
            break;
        case 1:
            key.flags |= kFFColorMaterialEmission;
            break;
        case 2:
            key.flags |= kFFColorMaterialAmbientDiffuse;
            break;
        default:
            LogMessage("Unsupported color material mode", 0, __FILE__, __LINE__, 1);
            break;
        }
    }
    // Read from the geometry about to be drawn: the dynamic buffers set vertexColorsPresent and
    // drawTopology before they call PrepareDraw, and a late change would select the program of the
    // draw before.
    if (!state.vertexColorsPresent)
        key.flags |= kFFNoVertexColors;

    const int units = std::max(0, std::min<int>(state.textureUnitsInUse, kFixedFunctionMaxTexUnits));
    key.texUnitCount = uint8_t(units);
    for (int i = 0; i < units; ++i)
    {
        const TextureUnitStateGLES& unit = state.textures[i];
        if (unit.dimension == kTexDimCUBE)
            key.cubeMask |= uint8_t(1u << i);
        key.colorCombiner[i] = uint32_t(unit.colorCombiner);
        key.alphaCombiner[i] = uint32_t(unit.alphaCombiner);
        key.texGenMode[i] = unit.texGen;
        // Two bits per unit: the even one asks for a texture matrix, the odd one for projection.
        // Unit 2 with both sets 0x10 and 0x20. Generated coordinates need the matrix even when the
        // unit's own is identity, because TextureMatrixValue may put the world-view transform in
        // it.
        if (!unit.identity || unit.texGen > 0)
            key.texMatrixFlags |= 1u << (2 * i);
        if (unit.projected)
            key.texMatrixFlags |= 1u << (2 * i + 1);
    }
    // A fog mode of -1 (not set) is folded into 0, so both share one program.
    key.fogMode = int8_t(fogMode == -1 ? 0 : (fogMode & 0xFF));
    const int alpha = state.alphaFunc;
    // Functions 0, 8 and 255 become 0, and with hasAlphaTestQCOM every function does, so the alpha
    // function then makes no extra programs. Otherwise the value is kept, for instance 5 stays 5.
    key.alphaFunc =
        (gGraphicsCaps.hasAlphaTestQCOM || alpha == 0 || alpha == 8 || alpha == 255) ? 0 : int8_t(alpha);
    if (state.drawTopology == kPrimitivePoints)
        key.flags |= kFFPoints;
    return key;
}

// Asking for a size creates the empty set if the device kind has none yet.
int GetFixedFunctionCacheSizes(int apiLevel, int which)
{
    FixedFunctionCaches& caches = GetCaches(apiLevel);
    switch (which)
    {
    case 0:
        return int(caches.programs.size());
    case 1:
        return int(caches.vertexShaders.size());
    default:
        return int(caches.fragmentShaders.size());
    }
}

// Empties the set of this device's API level only. Pointers returned earlier by
// GetFixedFunctionProgram are dead afterwards.
void GfxDeviceGLES::DeleteFixedFunctionPrograms()
{
    FixedFunctionCaches& caches = GetCaches(GetAPILevelGLES());
    GLDispatch& gl = GetGLDispatch();
    for (auto& entry : caches.programs)
        delete entry.second;
    for (auto& entry : caches.vertexShaders)
        gl.DeleteShader(entry.second);
    for (auto& entry : caches.fragmentShaders)
        gl.DeleteShader(entry.second);
    caches.programs.clear();
    caches.vertexShaders.clear();
    caches.fragmentShaders.clear();
    // GL may hand out a deleted program name again, so the remembered binding is dropped; a new
    // program could otherwise look like the one already bound.
    m_State.boundProgramName = -1;
}

// The returned program stays owned by the cache, so the caller must not delete it. A program is
// stored whether or not it linked, which means a failing key is not rebuilt at each draw;
// PrepareDraw checks the GL name instead.
FixedFunctionProgramGLES* GfxDeviceGLES::GetFixedFunctionProgram(const FixedFunctionStateGLES& key)
{
    FixedFunctionCaches& caches = GetCaches(GetAPILevelGLES());
    auto found = caches.programs.find(key);
    if (found != caches.programs.end())
        return found->second;
    const int version = GetAPILevelGLES() == 3 ? 300 : 200;
    const GLuint vertex = CompileCached(caches.vertexShaders, VertexPart(key), GL_VERTEX_SHADER,
                                        GenerateFixedFunctionVertexShader(key, version));
    const GLuint fragment = CompileCached(caches.fragmentShaders, FragmentPart(key), GL_FRAGMENT_SHADER,
                                          GenerateFixedFunctionFragmentShader(key, version));
    FixedFunctionProgramGLES* program = new FixedFunctionProgramGLES(vertex, fragment);
    caches.programs.emplace(key, program);
    return program;
}

void GfxDeviceGLES::SendPerDrawMatrix(const BuiltinShaderParamIndices::MatrixParamData& slot,
                                      const GpuProgramParameters* params, const float* value)
{
    // Without a constant buffer the slot is a plain uniform of the program in use, so the program
    // must have been applied before. A mat3 gets the upper 3x3 part, which leaves out every fourth
    // element and the translation.
    if (slot.cbID == -1)
    {
        if (slot.rows == 3 || slot.cols == 3)
        {
            const float upper[9] = {value[0], value[1], value[2], value[4], value[5],
                                    value[6], value[8], value[9], value[10]};
            GetGLDispatch().UniformMatrix3fv(slot.gpuIndex, 1, GL_FALSE, upper);
        }
        else
            GlslGpuProgramGLES::SetUniformMatrix4(slot.gpuIndex, value);
        return;
    }
    // Constant buffers need level 3 and the program's parameter list, which links the name in the
    // slot to a binding and size. If either is absent the value is dropped.
    if (GetAPILevelGLES() != 3 || params == nullptr)
        return;
    for (const GpuProgramParameters::ConstantBuffer& buffer : params->GetConstantBuffers())
    {
        if (buffer.nameID != slot.cbID)
            continue;
        ConstantBufferCacheGLES30& cache = static_cast<GfxDeviceGLES30*>(this)->GetConstantBufferCache();
        const int position = cache.Find(buffer.nameID, buffer.bindIndex, buffer.size);
        if (position < 0)
            return;
        if (slot.rows == 3 || slot.cols == 3)
        {
            // A mat3 in a std140 block takes three vec4 columns.
            float columns[12] = {value[0], value[1], value[2], 0,        value[4],  value[5],
                                 value[6], 0,        value[8], value[9], value[10], 0};
            cache.SetData(position, slot.gpuIndex, columns, 36);
        }
        else
            cache.SetData(position, slot.gpuIndex, value, 64);
        return;
    }
}

// Chooses the program first and then sends values, because plain uniforms go to the program in
// use. Both branches leave the same three results: parameter indices, parameter list and uniform
// cache. The bool argument is not used.
void GfxDeviceGLES::PrepareDraw(bool)
{
    if (GetAPILevelGLES() == 2)
        static_cast<GfxDeviceGLES20*>(this)->CommitRenderTargetsGLES20();
    PrepareFixedFunctionValuesGLES();

    const BuiltinShaderParamIndices* indices = nullptr;
    const GpuProgramParameters* params = nullptr;
    GlslUniformCache* uniformCache = nullptr;
    if (m_State.activeProgram != nullptr && m_State.activeProgramParams != nullptr)
    {
        const uint8_t* values =
            m_State.programParamBuffer.Empty() ? nullptr : m_State.programParamBuffer.Data();
        // ApplyProgram picks a variant and returns its number. The uniform cache must be the one
        // of that variant, since cached values describe a single GL program.
        const int variant = m_State.activeProgram->ApplyProgram(*m_State.activeProgramParams, values);
        params = m_State.activeProgramParams;
        indices = &params->GetBuiltinParams();
        uniformCache = &m_State.activeProgram->GetUniformCache(variant);
    }
    else
    {
        // Colors travel as values and are not part of the key, so a new color reuses the same
        // program. They must be stored before Apply, which is handed these values. The unit colors
        // rely on consecutive enum entries after kShaderVecFFTextureEnvColor0.
        BuiltinShaderParamValues& builtins = m_BuiltinParamValues;
        builtins.SetVectorParam(ShaderLab::kShaderVecFFColor,
                                Vector4f(m_State.currentColor[0], m_State.currentColor[1],
                                         m_State.currentColor[2], m_State.currentColor[3]));
        const int units = std::min<int>(m_State.textureUnitsInUse, kFixedFunctionMaxTexUnits);
        for (int i = 0; i < units; ++i)
        {
            const float* c = m_State.textures[i].constantColor;
            builtins.SetVectorParam(ShaderLab::kShaderVecFFTextureEnvColor0 + i,
                                    Vector4f(c[0], c[1], c[2], c[3]));
        }
        const FixedFunctionStateGLES key = BuildFixedFunctionKey(m_State, m_FogParams.mode);
        FixedFunctionProgramGLES* program = GetFixedFunctionProgram(key);
        if (gGraphicsCaps.useGLSL300 && GetAPILevelGLES() == 3)
            static_cast<GfxDeviceGLES30*>(this)->GetConstantBufferCache().ResetBindings();
        program->Apply(builtins);
        // A GL name of 0 means there is no usable program; the three results then stay null and
        // the default indices are used below.
        if (program->GetGLProgram() != 0)
        {
            params = &program->GetParams();
            indices = &params->GetBuiltinParams();
            uniformCache = &program->GetUniformCache();
        }
    }
    if (indices == nullptr)
        indices = &m_DefaultParamIndices;
    // All shader types share one index set, because a linked GLSL program has one set of uniforms
    // for all its stages.
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_BuiltinParamIndices[i] = indices;

    SendPerDrawValues(*indices, params, uniformCache);
    ApplyPropertyBlockGLES(params, uniformCache);

    // Commit comes last because SendPerDrawMatrix only writes block members into this cache;
    // values written after the commit would miss the draw.
    if (GetAPILevelGLES() == 3)
        static_cast<GfxDeviceGLES30*>(this)->GetConstantBufferCache().Commit();
}

// Walks the matrix slots and computes only those the program has, so an index of -1 costs no
// matrix work.
void GfxDeviceGLES::SendPerDrawValues(const BuiltinShaderParamIndices& indices,
                                      const GpuProgramParameters* params, GlslUniformCache* uniformCache)
{
    float worldView[16];
    GetWorldViewMatrix(worldView);
    const float* world = m_Transforms.worldMatrix;
    // A uniform world scale is taken out of the inverse and normal matrices by the object scale.
    const bool uniformScale = (m_Transforms.worldScaleKind & kTransformScaleMask) == 1;
    const float objectScale = m_ObjectScale.w;
    float scaledWorldView[16];
    float scaledWorld[16];
    std::memcpy(scaledWorldView, worldView, sizeof(worldView));
    std::memcpy(scaledWorld, world, sizeof(scaledWorld));
    // M and MV go out with their scale, but the inverse is taken without it. Take a scale of 2, a
    // translation of 10 and an object scale w of 0.5: world position 14 gives 14 - 10 = 4, and the
    // shader gets the object position 2 by multiplying with w. The scale vector is sent at the end
    // for this.
    if (uniformScale)
    {
        ScaleUpper3x3(scaledWorldView, objectScale);
        ScaleUpper3x3(scaledWorld, objectScale);
    }

    float value[16];
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        const BuiltinShaderParamIndices::MatrixParamData& slot = indices.mat[i];
        if (slot.gpuIndex == -1)
            continue;
        switch (i)
        {
        case ShaderLab::kShaderInstanceMatMVP:
            MultiplyMatrices(m_BuiltinParamValues.GetMatrixParam(ShaderLab::kShaderMatProj).m_Data, worldView,
                             value);
            break;
        case ShaderLab::kShaderInstanceMatMV:
            std::memcpy(value, worldView, sizeof(value));
            break;
        case ShaderLab::kShaderInstanceMatTransMV:
            Transpose(worldView, value);
            break;
        case ShaderLab::kShaderInstanceMatInvTransMV:
        {
            // For a uniform scale the matrix is already reduced to rotation and translation, and
            // the inverse transpose of a rotation is the rotation itself. For other scales the
            // inversion does real work and keeps normals perpendicular.
            float inverse[16];
            InvertAffine(scaledWorldView, inverse);
            Transpose(inverse, value);
            break;
        }
        case ShaderLab::kShaderInstanceMatM:
            std::memcpy(value, world, sizeof(value));
            break;
        case ShaderLab::kShaderInstanceMatInvM:
            InvertAffine(scaledWorld, value);
            break;
        case ShaderLab::kShaderInstanceMatNormalMatrix:
            std::memcpy(value, scaledWorldView, sizeof(value));
            break;
        // What is left are the texture matrices, which must follow kShaderInstanceMatTexture0 in
        // the enum without gaps. A new matrix entry needs its own case, or it is taken for a
        // texture unit.
        default:
            TextureMatrixValue(i - ShaderLab::kShaderInstanceMatTexture0, worldView, value);
            break;
        }
        SendPerDrawMatrix(slot, params, value);
    }

    const BuiltinShaderParamIndices::VectorParamData& scale = indices.vec[ShaderLab::kShaderScalarScale];
    // The cache is null when no program could be used, and a dimension outside 1 to 4 is skipped.
    if (scale.gpuIndex != -1 && scale.dim >= 1 && scale.dim <= 4 && uniformCache != nullptr)
        GlslGpuProgramGLES::SetUniformVector(*uniformCache, scale.gpuIndex, false, m_ObjectScale.GetPtr(),
                                             scale.dim);
}

void GfxDeviceGLES::TextureMatrixValue(int unit, const float* worldView, float* value) const
{
    // The program may have matrix slots for more units than the state uses; those get identity
    // rather than whatever their record holds.
    if (unit >= m_State.textureUnitsInUse)
    {
        std::memcpy(value, kIdentity, sizeof(kIdentity));
        return;
    }
    const TextureUnitStateGLES& record = m_State.textures[unit];
    switch (record.texGen)
    {
    // Eye-linear coordinates start from the object position, so the vertex goes to eye space first
    // and then through the unit's matrix.
    case kTexGenEyeLinear:
        MultiplyMatrices(record.textureMatrix, worldView, value);
        break;
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
    {
        // Cube lookups need a direction, so scale and translation are removed. The length of the
        // world x axis serves for all three axes, which is exact for a uniform scale: an axis of
        // length 2 is divided back to 1. A zero length skips the division, which would fill the
        // matrix with NaN or infinity. The unit's own matrix is not used here.
        const float* w = m_Transforms.worldMatrix;
        const float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        std::memcpy(value, worldView, 16 * sizeof(float));
        if (length > 0.0f)
        {
            for (int i = 0; i < 12; ++i)
                value[i] /= length;
        }
        value[12] = value[13] = value[14] = 0.0f;
        break;
    }
    case kTexGenNone:
    case kTexGenSphereMap:
    case kTexGenObject:
        std::memcpy(value, record.identity ? kIdentity : record.textureMatrix, 16 * sizeof(float));
        break;
    default:
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Unknown TexGen mode %d", record.texGen);
        LogMessage(message, 0, __FILE__, __LINE__, 1);
        // The unit's own matrix: what it would use without generation.
        std::memcpy(value, record.identity ? kIdentity : record.textureMatrix, 16 * sizeof(float));
        break;
    }
    }
}

void GfxDeviceGLES::ApplyPropertyBlockGLES(const GpuProgramParameters* params, GlslUniformCache* uniformCache)
{
    // Only GLSL programs read a renderer's values; fixed function drops them.
    if (m_State.activeProgram != nullptr && params != nullptr && uniformCache != nullptr)
    {
        GpuProgramParameters& lookup = const_cast<GpuProgramParameters&>(*params);
        // Names and entries are parallel arrays, and the smaller size keeps the index inside both.
        const uint32_t count = std::min(m_MaterialPropertyNames.Size(), m_MaterialPropertyEntries.Size());
        for (uint32_t i = 0; i < count; ++i)
        {
            const GfxPropertyEntry& entry = m_MaterialPropertyEntries[i];
            if (entry.textureDimension != 0)
            {
                const GpuProgramParameters::TextureParameter* texture =
                    lookup.FindTextureParam(m_MaterialPropertyNames[i], entry.textureDimension);
                // A texture the program doesn't have is skipped silently, since one set of
                // renderer values may serve different shaders.
                if (texture != nullptr)
                    SetTexture(kShaderFragment, texture->unit, texture->samplerIndex, entry.textureID,
                               entry.textureDimension, std::numeric_limits<float>::infinity());
                continue;
            }
            const uint32_t vectors = entry.kind == 4 ? 4u : 1u;
            // A matrix takes four vectors in a row: index 6 of 8 values is skipped because 6 + 4 >
            // 8. The test for negatives must come first, as -1 cast to unsigned plus 1 wraps to 0
            // and would pass the range test.
            if (entry.valueIndex < 0 ||
                uint32_t(entry.valueIndex) + vectors > m_MaterialPropertyValues.Size())
                continue;
            int list = -1;
            const GpuProgramParameters::ValueParameter* param =
                lookup.FindParam(m_MaterialPropertyNames[i], &list);
            // Goes on only for a parameter found outside the lists (list is -1) whose row count
            // equals the entry's kind, so a vector is not written over a matrix or the other way
            // round.
            if (param == nullptr || list != -1 || param->rowCount != entry.kind)
                continue;
            const float* value = m_MaterialPropertyValues[uint32_t(entry.valueIndex)].GetPtr();
            if (entry.kind == 4)
                GlslGpuProgramGLES::SetUniformMatrix4(param->index, value);
            else
                GlslGpuProgramGLES::SetUniformVector(*uniformCache, param->index,
                                                     param->type != GpuProgramParameters::kValueFloat, value,
                                                     param->colCount);
        }
    }
    // Runs on each path, fixed function included: the values belong to one draw, and the next one
    // would otherwise inherit them.
    ClearMaterialProperties();
}
