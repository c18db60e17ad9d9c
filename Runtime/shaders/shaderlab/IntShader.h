#pragma once
// The runtime shader: subshaders of passes with their tags, queues, light modes and level of
// detail, the default property sheet, the fallback and the dependencies; which subshader is active
// for the device and the maximum LOD; the support checks that drop what the device cannot run.
// Main thread only; pass reference counts are plain integers.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/gfx/gles/TexEnvGLES.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/shaderlab/ShaderState.h"

class Shader;
class Texture;

namespace ShaderLab
{
class PropertySheet;

typedef std::map<int, int> ShaderTagMap; // tag-name id -> tag-value id
typedef std::vector<PPtr<Shader>> ShaderDependencyList;

enum ShaderLightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrePassBase,
    kLightModePrePassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount,
};
// "ALWAYS" .. "SHADOWCOLLECTOR"; null outside 0..9.
const char* GetLightModeName(int mode);

enum ShaderPassKind
{
    kPassNormal = 0,
    kPassNeverSupported = 1,
    kPassGrab = 2,
};

enum
{
    kRenderPathCount = 4,
    kDefaultRenderQueue = 2000,
};

// "BACKGROUND" 1000 .. "OVERLAY" 4000, optionally followed by a signed offset; upper-cased first.
bool ParseRenderQueue(const core::string& text, int& queue);

// The global maximum LOD (the largest int until set).
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);

class Pass
{
public:
    explicit Pass(int kind);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    void Retain() { ++m_RefCount; }
    // Destroys the pass at zero.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // The mode of the "LIGHTMODE" tag (VERTEX without it when lighting is on, else ALWAYS); an
    // unknown text reports "Invalid lightMode: " and counts as ALWAYS. Resolved at the first call
    // and again after the tags were handed out for writing or the lighting switch changed.
    int GetLightMode();
    bool IsSupported(const PropertySheet* sheet);
    uint32_t ComputeChannels(const PropertySheet* sheet);
    // The channel bindings to draw with; null for passes that draw nothing themselves.
    const VertexChannelBindings* Apply(int stateKey, const PropertySheet* sheet, Shader* owner);
    void ReleaseGfxResources();

    // MurmurHash2A of the ids' float values; 0 for none.
    static uint32_t ComputeFloatsHash(const DynamicArray<int32_t>& ids, const PropertySheet* sheet);
    // The pass, two caller words and the parameter values of the chosen variants.
    uint32_t ComputeStateHash(uint32_t wordA, uint32_t wordB, const PropertySheet* sheet);

    int GetKind() const { return m_Kind; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name) { m_Name = name; }
    ShaderTagMap& GetTags()
    {
        m_LightMode = kLightModeUnresolved;
        return m_Tags;
    }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // The tag's value text, or null when the pass has no such tag.
    bool GetTagText(int tagID, core::string& text) const;
    void AddProgramChannels(uint32_t channels) { m_ProgramChannels |= channels; }
    std::vector<TextureStage>& GetTextureStages() { return m_TextureStages; }
    void SetGrabTextureName(int id) { m_GrabTextureName = id; }
    PropertyNamesSet& GetStatePropertySet() { return m_StateProperties; }
    const PropertyNamesSet& GetStatePropertySet() const { return m_StateProperties; }
    int32_t GetLightModeWord() const { return m_LightModeWord; }

private:
    enum
    {
        kLightModeUnresolved = -1
    };
    bool HasVertexColorOrLighting() const;
    int ResolveLightMode();

    ShaderState m_State;
    VertexChannelBindings m_Channels;
    uint32_t m_ProgramChannels;
    core::string m_Name;
    int32_t m_Kind;
    std::vector<TextureStage> m_TextureStages;
    TextureCombiners* m_TextureCombiners;
    int32_t m_RefCount;
    int32_t m_LightModeWord;
    int32_t m_LightMode;
    int32_t m_LightModeLighting; // the lighting switch m_LightMode was resolved with
    ShaderTagMap m_Tags;
    int32_t m_GrabTextureName; // -1: "_GrabTexture"
    PropertyNamesSet m_StateProperties;
};

class SubShader
{
public:
    SubShader();
    // Passes are shared; the derived flags start cleared and the queue at -1.
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    // Takes over the caller's reference.
    void AddPass(Pass* pass);
    // Appends and retains every pass of that name.
    void FindPassesByName(const core::string& name, std::vector<Pass*>& out) const;
    void InsertPassAtFront(Pass* pass);
    // Render path flags, forward-add state, shadow pass indices, casts-shadows and queue.
    void ComputeFlags();
    // Drops the passes the device cannot run; false when the subshader cannot be used.
    bool CheckSupport(const PropertySheet* sheet);
    void UpdateChannelMask(const PropertySheet* sheet);
    void ReleaseGfxResources();

    int GetPassCount() const { return int(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[size_t(index)]; }
    int GetUsablePassCount() const { return m_UsablePassCount; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // Value id or -1.
    int GetTag(int tagID) const;
    DynamicArray<int32_t>& GetStatePropertyIDs() { return m_StatePropertyIDs; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    int GetRenderPathFlags() const { return m_RenderPathFlags; }
    bool ForwardAddSupportsShadows() const { return m_ForwardAddSupportsShadows != 0; }
    bool HasOnlyShadowPassesLeft() const { return m_OnlyShadowPassesLeft != 0; }
    bool CastsShadows() const { return m_CastsShadows != 0; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetShadowCollectorPassIndex() const { return m_ShadowCollectorPass; }
    int GetQueue() const { return m_Queue; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }

private:
    void RemovePass(size_t index);

    std::vector<Pass*> m_Passes;
    int32_t m_UsablePassCount;
    ShaderTagMap m_Tags;
    uint32_t m_ChannelMask;
    DynamicArray<int32_t> m_StatePropertyIDs;
    int32_t m_LOD;
    int32_t m_RenderPathFlags;
    uint8_t m_HasForwardAddPass;
    uint8_t m_ForwardAddSupportsShadows;
    uint8_t m_OnlyShadowPassesLeft;
    uint8_t m_CastsShadows;
    int32_t m_ShadowCasterPass;
    int32_t m_ShadowCollectorPass;
    int32_t m_Queue;
};

class IntShader
{
public:
    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    void SelectSubShader();
    // Stores the LOD and selects again when it changed; -1 follows the global maximum.
    void SetMaximumLOD(int lod);
    int GetMaximumLOD() const { return m_MaximumLOD; }
    // Value id or -1; in the active subshader only, or the first subshader that has the tag.
    int GetTag(int tagID, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;
    // The shader name of a dependency line, or false.
    bool FindDependency(const core::string& name, core::string& shaderName) const;
    // A copy of the default sheet for a material.
    PropertySheet* CreatePropertySheet() const;
    void ResolveFallback(ShaderDependencyList& shaders, bool searchListOnly);
    void ResolveDependencies(ShaderDependencyList& shaders, bool searchListOnly);
    void ReleaseGfxResources();
    // Every pass's state objects for the key, resolved against the sheet.
    void ApplyStateProperties(int stateKey, const PropertySheet* sheet);

    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[size_t(index)]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[size_t(m_ActiveSubShader)]; }
    int GetRenderPathSubShader(int path) const { return m_RenderPathSubShaders[path]; }
    int GetQueue() const { return m_Queue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector != 0; }
    DynamicArray<int32_t>& GetStatePropertyIDs() { return m_StatePropertyIDs; }
    PropertySheet* GetDefaultSheet() const { return m_DefaultSheet; }
    // Takes over the caller's reference.
    void SetDefaultSheet(PropertySheet* sheet);
    void SetCustomEditorName(const core::string& name) { m_CustomEditorName = name; }
    const core::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const core::string& name) { m_FallbackName = name; }
    std::vector<std::pair<core::string, core::string>>& GetDependencies() { return m_Dependencies; }

private:
    std::vector<SubShader*> m_SubShaders;
    int32_t m_RenderPathSubShaders[kRenderPathCount];
    int32_t m_ActiveSubShader;
    int32_t m_Queue;
    int32_t m_MaximumLOD;
    uint8_t m_IgnoreProjector;
    DynamicArray<int32_t> m_StatePropertyIDs;
    PropertySheet* m_DefaultSheet;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    std::vector<std::pair<core::string, core::string>> m_Dependencies; // (name, shader name)
};

// The shader of that name for fallbacks, dependencies and UsePass: with searchListOnly only the
// list (old names translated), otherwise the script mapper, and a found shader joins the list.
// Shaders waiting to be parsed are parsed first; CurrentShaderName is kept.
Shader* FindShaderForShaderLab(const core::string& name, ShaderDependencyList& shaders, bool searchListOnly);

// Grab textures of the frame: released at the end of each camera's rendering, forgotten at
// shut-down.
void ReleaseGrabTextures();
void ResetGrabTextures();

// The camera layer owns the grab textures (they come from its render-texture pool and copy the
// current camera's target) and installs these; without them a grab pass applies nothing.
struct GrabPassHooks
{
    // The bilinear texture that holds the current camera's target for that grab name (-1 the
    // unnamed grab), with that camera's projection; null when no camera is rendering.
    Texture* (*grab)(int nameID, Matrix4x4f& projection);
    // Back to the pool, or forgotten without releasing.
    void (*release)();
    void (*reset)();
};
void SetGrabPassHooks(const GrabPassHooks* hooks);
} // namespace ShaderLab
