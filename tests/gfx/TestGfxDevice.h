/*
 * Lets tests run the real logic of the device base class and look at the result. That logic ends
 * in the overrides of TestGfxDevice, which append short texts to calls and keep arguments in
 * public members. ScopedGfxDevice makes such a device the current one for code that looks it up
 * globally, and LogRecorder catches the messages logged on the way. A test creates the device
 * first and the scope second, runs the code, and then reads the recorded members.
 */
#pragma once
// A device without GL: every operation the back-ends provide is a stub, and the ones that the
// base class calls are recorded so that tests can check what the base did.
#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/SubProgram.h"
#include "Runtime/gfx/VBO.h"

// A dynamic buffer in CPU memory that records what its users did.
class TestDynamicVBO : public DynamicVBO
{
public:
    // Hands out zero-filled memory from the two vectors below. The next call resizes them, so
    // pointers from an earlier chunk must not be used after it.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, uint16_t** outIndices) override
    {
        ++chunks;
        lastMode = renderMode;
        lastMaxVertices = maxVertices;
        lastMaxIndices = maxIndices;
        m_LastChunkChannels = channelMask;
        // The stride follows from the channels asked for and has to be known before the vertex
        // memory is sized.
        m_LastChunkStride = GetDefaultChannelStride(channelMask);
        // A request for 0 vertices still gets room for one, so that the caller receives a pointer
        // to real storage. With a stride of 12, 10 vertices take 120 bytes and 0 vertices take 12.
        vertices.assign(size_t(m_LastChunkStride) * (maxVertices ? maxVertices : 1), 0);
        indices.assign(maxIndices ? maxIndices : 1, 0);
        *outVertices = vertices.data();
        // Callers that draw without indices may pass null here, whereas outVertices must point to
        // something.
        if (outIndices)
            *outIndices = indices.data();
        m_LendingChunk = true;
        // With refuse set the caller sees a failure, yet the request has been counted and its
        // arguments kept, so a test can still check what was asked for.
        return !refuse;
    }
    // Ends the loan that GetChunk began and keeps the counts really used, which may be smaller
    // than the maximum asked for.
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override
    {
        m_LendingChunk = false;
        m_LastVertexCount = vertexCount;
        m_LastIndexCount = indexCount;
    }
    void DrawChunk(const VertexChannelBindings&) override { ++draws; }

    bool refuse = false;
    int chunks = 0;
    int draws = 0;
    // Stays at -1 until the first chunk is requested, which tells "not asked" apart from mode 0.
    int lastMode = -1;
    uint32_t lastMaxVertices = 0;
    uint32_t lastMaxIndices = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

// Recorded arguments stay until the next call of the same kind overwrites them, while the call
// list, the vertex and normal lists and the texture counters grow until a test resets them.
// Overrides with an empty body or a fixed result are there because the base needs them, and they
// leave no trace in calls.
class TestGfxDevice : public GfxThreadableDevice
{
public:
    TestDynamicVBO dynamicVBO;

    struct ImmediateVertexRecord
    {
        float x, y, z;
    };

    // Sets the base's fields directly, as there is no real back-end to detect anything. Passing
    // false for threadable sends shader setup down the main thread path.
    explicit TestGfxDevice(bool threadable = true, bool openGLTextureCoords = true)
    {
        m_IsThreadable = threadable;
        m_UsesOpenGLTextureCoords = openGLTextureCoords;
        m_Renderer = kGfxRendererOpenGLES30;
    }

    void SetRecording(bool recording) { m_IsRecording = recording; }
    // Changes the fog mode in the base's state without going through SetFog, which would add an
    // entry to calls and replace the other fog values.
    void SetFogMode(int mode) { m_FogParams.mode = mode; }

    // Calls the base made, in order, as short texts.
    std::vector<std::string> calls;
    float worldMatrix[16] = {};
    // The -1 here, in renderTargetCount and in immediatePrimitive means that the matching call has
    // not been made; 0 could be a real argument.
    int windingScaleType = -1;
    bool windingOddNegative = false;
    float lastAlphaRef = 0.0f;
    const DeviceBlendState* lastBlendState = nullptr;
    // The first index picks the colour in the order ambient, diffuse, specular, emissive, and the
    // second picks its component.
    float materialValues[4][4] = {};
    float lastShininess = 0.0f;
    float lastColor[4] = {};
    GfxFogParams lastFog = {};
    int renderTargetCount = -1;
    int immediatePrimitive = -1;
    std::vector<ImmediateVertexRecord> immediateVertices;
    std::vector<ImmediateVertexRecord> immediateNormals;
    int textureCalls = 0;
    int textureTransformCalls = 0;
    TextureBinding lastTextureSet = {};

    void InvalidateState() override { calls.push_back("InvalidateState"); }
    void Clear(uint32_t flags, const float*, float, int) override
    {
        // Just the flags go into the text, so the colour, depth and stencil values of a clear
        // cannot be checked here.
        calls.push_back("Clear " + std::to_string(flags));
    }
    // The state objects are null on this device. A test that has to recognise a state passes a
    // pointer of its own to SetBlendState.
    const DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
    const DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        calls.push_back("SetBlendState");
        lastBlendState = state;
        lastAlphaRef = alphaRef;
    }
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetUserBackfaceMode(bool) override {}
    // Copies the sixteen values, so the record does not change when the caller reuses its array.
    void SetWorldMatrix(const float matrix[16]) override
    {
        calls.push_back("SetWorldMatrix");
        for (int i = 0; i < 16; ++i)
            worldMatrix[i] = matrix[i];
    }
    void SetViewMatrix(const float*) override {}
    void SetProjectionMatrix(const float*) override {}
    void GetWorldViewMatrix(float*) const override {}
    const float* GetWorldMatrix() const override { return worldMatrix; }
    // View and projection matrices are not kept. These getters return the world matrix, so that
    // callers get sixteen readable floats and not null; a test cannot tell the matrices apart by
    // their values.
    const float* GetViewMatrix() const override { return worldMatrix; }
    const float* GetProjectionMatrix() const override { return worldMatrix; }
    const float* GetDeviceProjectionMatrix() const override { return worldMatrix; }
    void SetWindingFromType(int scaleType, bool oddNegativeScale) override
    {
        calls.push_back("SetWindingFromType");
        windingScaleType = scaleType;
        windingOddNegative = oddNegativeScale;
    }
    void SetLightingMode(bool, bool, int) override {}
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override
    {
        calls.push_back("SetMaterial");
        // The order of this table fixes the row order of materialValues.
        const float* sources[4] = {ambient, diffuse, specular, emissive};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 4; ++i)
                materialValues[c][i] = sources[c][i];
        lastShininess = shininess;
    }
    void SetColor(const float color[4]) override
    {
        calls.push_back("SetColor");
        for (int i = 0; i < 4; ++i)
            lastColor[i] = color[i];
    }
    void SetViewport(int, int, int, int) override {}
    void GetViewport(int*) const override {}
    void SetScissorRect(int, int, int, int) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int*) const override {}
    TextureCombiners* CreateTextureCombiners(int, const ShaderLab::TextureStage*,
                                             const ShaderLab::PropertySheet*, bool, bool) override
    {
        return nullptr;
    }
    // The pointer comes in by reference and is cleared, so the caller does not keep a handle to
    // something it has given up.
    void DeleteTextureCombiners(TextureCombiners*& combiners) override { combiners = nullptr; }
    void SetTextureCombiners(TextureCombiners*, const ShaderLab::PropertySheet*) override {}
    void SetTexture(int shaderStage, int unit, int samplerUnit, int textureID, int dimension,
                    float mipBias) override
    {
        ++textureCalls;
        // Stage, unit, sampler unit, texture and dimension, in that order: stage 1, unit 0,
        // sampler 0, texture 7 and dimension 2 give "SetTexture 1 0 0 7 2".
        calls.push_back("SetTexture " + std::to_string(shaderStage) + " " + std::to_string(unit) + " " +
                        std::to_string(samplerUnit) + " " + std::to_string(textureID) + " " +
                        std::to_string(dimension));
        // The bias is left out of the text and kept here; the other fields of lastTextureSet are
        // not filled.
        lastTextureSet.mipBias = mipBias;
    }
    void SetTextureParams(int, int, int, int, int, bool) override {}
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity, const float*) override
    {
        ++textureTransformCalls;
        // The last number is the identity flag as 1 or 0. The matrix itself is not recorded.
        calls.push_back("SetTextureTransform " + std::to_string(unit) + " " + std::to_string(dimension) +
                        " " + std::to_string(texGenMode) + " " + std::to_string(identity ? 1 : 0));
    }
    bool IsShaderActive(int) const override { return false; }
    // Deletes the object, so the caller must not use its pointer afterwards.
    void DestroySubProgram(ShaderLab::SubProgram* subProgram) override { delete subProgram; }
    void DisableLights(int) override {}
    void SetLight(int light, const GfxVertexLight& data) override
    {
        // Passes the light on to the shared setup with this device as the target, where a stub
        // would hide what that setup does.
        SetupVertexLightParams(*this, light, data);
    }
    void SetAmbient(const float*) override {}
    void SetFog(const GfxFogParams& fog) override
    {
        calls.push_back("SetFog");
        lastFog = fog;
        // Both copies are needed: lastFog is what tests read, and m_FogParams is the base's state,
        // whose mode decides which fog variant of a program is used.
        m_FogParams = fog;
    }
    void DisableFog() override {}
    VBO* CreateVBO() override { return nullptr; }
    void DeleteVBO(VBO*) override {}
    // Returns the same buffer each time, so a test can read dynamicVBO after the code under test
    // has drawn through it.
    DynamicVBO& GetDynamicVBO() override { return dynamicVBO; }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const float (*)[16]) override {}
    RenderSurfaceHandle CreateRenderColorSurface(int, int, int, int, int, int, int, uint32_t) override
    {
        return nullptr;
    }
    RenderSurfaceHandle CreateRenderDepthSurface(int, int, int, int, int, int, uint32_t) override
    {
        return nullptr;
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override { surface = nullptr; }
    // Keeps the number of targets and ignores the surfaces, which are null anyway when they were
    // created by this device.
    void SetRenderTargets(int count, RenderSurfaceHandle*, RenderSurfaceHandle, int, int) override
    {
        calls.push_back("SetRenderTargets");
        renderTargetCount = count;
    }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return nullptr; }
    void UploadTexture2D(int, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override
    {
    }
    void UploadTextureSubData2D(int, const uint8_t*, int, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(int, const uint8_t*, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(int, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(int) override {}
    // Keeps the base's frame flag up to date in step with EndFrame. Neither call is listed, unlike
    // PresentFrame.
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override { calls.push_back("PresentFrame"); }
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ImmediateVertex(float x, float y, float z) override { immediateVertices.push_back({x, y, z}); }
    // Normals have a list of their own and are not tied to vertices, so a test can count how many
    // were sent for a whole shape.
    void ImmediateNormal(float x, float y, float z) override { immediateNormals.push_back({x, y, z}); }
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(int primitive) override
    {
        calls.push_back("ImmediateBegin");
        immediatePrimitive = primitive;
    }
    void ImmediateEnd() override { calls.push_back("ImmediateEnd"); }
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageRef&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void PrepareDraw(bool) override {}
    bool TexGenUsesPosition(int) const override { return false; }
    bool TexGenUsesNormal(int) const override { return false; }
    bool AnyTexGenUsesPosition() const override { return false; }
    bool AnyTexGenUsesNormal() const override { return false; }
    void ReloadGraphicsResources() override {}

    void ReservedG() override {}
    bool ReservedH() override { return true; }
    void ApplyTextureCombiners(TextureCombiners*, const TextureBinding*, const Vector4f*) override {}
    // Records how many stages have a program: a vertex program alone gives "SetShadersThreadable
    // 1". Parameters and value buffers are ignored, so a test that needs them has to override this
    // method.
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* [kShaderTypeCount],
                              const uint8_t* [kShaderTypeCount]) override
    {
        int present = 0;
        for (int i = 0; i < kShaderTypeCount; ++i)
            present += programs[i] != nullptr;
        calls.push_back("SetShadersThreadable " + std::to_string(present));
    }
    void PrepareProgramParameters(ShaderLab::SubProgram*, int) override {}
    bool ReservedI() override { return false; }
};

// A device whose SetShadersMainThread is its own, as on a back-end that is not threadable.
class TestMainThreadGfxDevice : public TestGfxDevice
{
public:
    // Clearing the threadable flag is what makes GraphicsHelper::SetShaders call the override
    // below.
    TestMainThreadGfxDevice() : TestGfxDevice(false) {}
    void SetShadersMainThread(ShaderLab::SubProgram**, const ShaderLab::PropertySheet*) override
    {
        calls.push_back("SetShadersMainThread");
    }
};

// Collects the messages of the central log while it lives.
class LogRecorder
{
public:
    // Holds the message as a string of its own, so it can be read after the logging call has
    // returned and its buffer is gone.
    struct Entry
    {
        std::string message;
        int logType;
    };

    // Use one recorder at a time. A second one would take over the callback, and its destructor
    // clears the callback without giving it back to the first.
    LogRecorder()
    {
        // Set before the callback is installed, so that the first message already finds its
        // recorder. The destructor goes the opposite way and removes the callback first.
        s_Current = this;
        SetManagedLogCallback(&Record, true);
    }
    ~LogRecorder()
    {
        SetManagedLogCallback(nullptr, true);
        s_Current = nullptr;
    }

    std::vector<Entry> entries;

private:
    // Static because the log takes a plain function pointer with no room for an object; the
    // recorder is found through s_Current. The second text argument is dropped.
    static void Record(const char* message, const char*, int logType)
    {
        if (s_Current != nullptr)
            s_Current->entries.push_back({message, logType});
    }
    // Being inline, it can be defined in this header and is still one variable for all the test
    // files that include it.
    static inline LogRecorder* s_Current = nullptr;
};

// Makes a test device current for the scope and restores the previous device afterwards.
class ScopedGfxDevice
{
public:
    // The previous device is read in the initializer list, before the body replaces it. It may be
    // null, as there need not be a current device when a test starts.
    explicit ScopedGfxDevice(GfxDevice& device) : m_Previous(GetGfxDeviceUnchecked())
    {
        SetGfxDevice(&device);
    }
    // Scopes may be nested, as each puts back the device it found, including none.
    ~ScopedGfxDevice() { SetGfxDevice(m_Previous); }

private:
    // Not owned. The device that was current before has to live at least as long as this scope.
    GfxDevice* m_Previous;
};
