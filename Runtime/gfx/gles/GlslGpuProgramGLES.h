#pragma once
// The GPU program of both OpenGL ES devices, built from the body of a "!!GLES" or "!!GLES3" text
// that holds the vertex and fragment code of one pass. It splits and compiles that text, binds the
// engine's vertex attributes to fixed GL locations, finds the program's uniforms, samplers and
// uniform blocks, and keeps up to four linked variants: one without fog and one per fog mode,
// made the first time a draw needs one. Values reach GL through a per-variant uniform cache.
#include <cstdint>

#include "Host/gl/GLDispatch.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GpuProgram.h"

struct DeviceStateGLES;
class VertexChannelBindings;

// The last value sent to each uniform location of one program: four 32-bit words per location,
// every byte 0xFF at first, so that the first upload of any value reaches GL.
struct GlslUniformCache
{
    GlslUniformCache() : slots(nullptr), slotCount(0) {}
    uint32_t* slots;
    int32_t slotCount;

    void Free();
};

// One of the engine's vertex attributes: the GL location every program of the devices binds it
// to, the vertex input slot and the mesh channel name it feeds.
struct GlslVertexAttribute
{
    const char* glslName;
    int location;            // -1: never bound
    int inputSlot;           // VertexComponent
    const char* channelName; // null: no mesh channel
};
// The fixed attribute table in binding order; count receives its length.
const GlslVertexAttribute* GetGlslVertexAttributes(int& count);

// Which kind of GL object an info log belongs to.
enum GLSLErrorKind
{
    kGLSLErrorVertex = 0,
    kGLSLErrorFragment = 1,
    kGLSLErrorProgram = 2,
};

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    // Always makes an object: a failure shows as IsSupported false. An empty body is supported and
    // draws nothing of its own.
    GlslGpuProgramGLES(const core::string& body, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    // The device applies GLSL programs itself (ApplyProgram).
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}

    // The variant to draw with for the fog mode, made on first need (params receives its
    // parameters); 0 when there is no fog variant.
    int GetFogVariant(int fogMode, GpuProgramParameters& params, VertexChannelBindings& channels);
    // Binds the variant of the device's fog mode (variant 0 when that one does not exist), uploads
    // the packed values and binds the textures; returns the variant used.
    int ApplyProgram(const GpuProgramParameters& params, const uint8_t* buffer);

    GlslUniformCache& GetUniformCache(int variant) { return m_UniformCaches[variant]; }
    int GetFogColorLocation(int variant) const { return m_FogColorLocations[variant]; }
    int GetFogParamsLocation(int variant) const { return m_FogParamsLocations[variant]; }
    bool HasFogPatchFailed(int variant) const { return m_FogPatchFailed[variant]; }

    // glUseProgram through the device's record of the program in use (state may be null).
    static void SetProgram(DeviceStateGLES* state, GLuint program);
    // The program's uniforms, samplers and (with GLSL ES 3.00) uniform blocks into params. With
    // assignSamplers each sampler gets the next texture unit (the program must be in use).
    static void QueryProgramUniforms(GLuint program, GpuProgramParameters& params, PropertyNamesSet* names,
                                     bool assignSamplers);
    // Sizes the cache for every vector location of params and the two extra locations (-1: none).
    static void BuildUniformCache(GlslUniformCache& cache, const GpuProgramParameters& params,
                                  int extraLocation0, int extraLocation1);
    // Sends the first N values unless the cache already holds them; int and bool uniforms get
    // them truncated toward zero.
    static void SetUniformN(int n, GlslUniformCache& cache, bool isInt, int location, const float values[4]);
    static void SetUniform4(GlslUniformCache& cache, bool isInt, int location, const float values[4]);
    // For the device's per-renderer values: count 1 to 4 (others do nothing).
    static void SetUniformVector(GlslUniformCache& cache, int location, bool isInt, const float* values,
                                 int count);
    // For the device's per-renderer matrices: not transposed, not cached.
    static void SetUniformMatrix4(int location, const float values[16]);
    // For the device's per-renderer textures: binds through the device on the fragment stage,
    // keeping the texture's own mip bias.
    static void SetProgramTexture(int unit, int textureID, int dimension, int sampler);

    // Compiles one shader object; on failure reports it (with the source) and returns false.
    static bool CompileGLSLShader(GLuint shader, const core::string& text, GLSLErrorKind kind);
    // Prints the object's info log (nothing when it is empty).
    static void ReportGLSLError(GLSLErrorKind kind, GLuint object, const core::string& source);

private:
    bool CompileAndLinkVariant(int variant, const core::string& vertexText, const core::string& fragmentText,
                               VertexChannelBindings& channels);
    bool BindVertexAttributes(GLuint program, const core::string& vertexText,
                              VertexChannelBindings& channels);
    void CopyAttributeLocations(GLuint program);
    void SetupParameters(GLuint program, GpuProgramParameters& params, PropertyNamesSet* names);
    void UploadParameters(GlslUniformCache& cache, const GpuProgramParameters& params,
                          const uint8_t*& buffer);
    void DeleteVariant(int variant);

    GlslUniformCache m_UniformCaches[kGpuProgramFogVariantCount];
    core::string m_VertexText; // the fragment text lives in the base's sourceText
    uint32_t m_VertexShaders[kGpuProgramFogVariantCount];
    uint32_t m_FragmentShaders[kGpuProgramFogVariantCount];
    int32_t m_FogColorLocations[kGpuProgramFogVariantCount];
    int32_t m_FogParamsLocations[kGpuProgramFogVariantCount];
    bool m_FogPatchFailed[kGpuProgramFogVariantCount];
};

// The program as a GLSL program of these devices, or null for any other kind (or null).
GlslGpuProgramGLES* AsGlslGpuProgramGLES(GpuProgram* program);
