#pragma once
// Shader (48): the asset that holds one shader's text and the runtime shader built from it. A text
// that cannot be used leaves the shader on the error shader's runtime shader (the default runtime
// shader), which every unusable shader shares; so a shader is supported exactly when its runtime
// shader is its own. Main thread only.
#include <vector>

#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/PPtr.h"

class VertexChannelBindings;

namespace ShaderLab
{
class IntShader;
class Pass;
class PropertySheet;
} // namespace ShaderLab

class Shader : public TextAsset
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    Shader(int memLabel, int creationMode);
    ~Shader() override;

    bool ReleaseMainThreadResources() override;
    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override;
    // The name written in the text, not m_Name.
    const char* GetName() const override { return m_ParsedName.c_str(); }
    // New text: parse, prepare; true when the shader is supported.
    bool SetScriptText(const core::string& text) override;
    const core::string& GetScriptClassText() const override { return m_ParsedName; }

    // The default runtime shader goes, then the shader runtime's global state.
    static void CleanupClass();

    void Parse(const char* text, int length);
    void PrepareRuntimeShader();
    // Parses now when the text waits to be parsed, keeping CurrentShaderName.
    void ParseIfNeeded();
    bool IsSupported() const;
    bool NeedsParse() const { return m_NeedsParse; }
    // Drops an owned runtime shader for the default one (programs that failed at draw time).
    void SwitchToDefaultRuntimeShader();

    // Operations that read the runtime shader parse a waiting text first.
    int GetActiveSubShaderIndex();
    ShaderLab::Pass* GetShadowCasterPass(int subShaderIndex);
    ShaderLab::Pass* GetShadowCollectorPass(int subShaderIndex);
    int FindSubShaderWithTag(int tagID, int valueID);
    // A copy of the defaults; null without a runtime shader.
    ShaderLab::PropertySheet* CreatePropertySheet();
    const VertexChannelBindings* ApplyPass(int subShaderIndex, int passIndex, int stateKey,
                                           const ShaderLab::PropertySheet* sheet);
    Shader* GetDependency(const core::string& name);
    int GetMaximumLOD();
    void SetMaximumLOD(int lod);

    // Null while the shader waits to be parsed.
    ShaderLab::IntShader* GetShaderLabShader() const { return m_Shader; }
    const core::string& GetParsedName() const { return m_ParsedName; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    ShaderLab::Pass* GetCachedShadowCasterPass() const { return m_ShadowCasterPass; }
    ShaderLab::Pass* GetCachedShadowCollectorPass() const { return m_ShadowCollectorPass; }

    // Null when it cannot be loaded; the next call tries again.
    static Shader* GetErrorShader();
    // The error shader's runtime shader; null before it is loaded.
    static ShaderLab::IntShader* GetDefaultRuntimeShader();
    // The first usable pass over all subshaders whose "LIGHTMODE" names the mode (0..9).
    static ShaderLab::Pass* FindPassWithLightMode(ShaderLab::IntShader* shader, int mode);
    // Drops every owned runtime shader; list receives every live shader.
    static void UnloadAllShaders(std::vector<int>& instanceIDs);
    // Every listed shader but the error shader is parsed again.
    static void ReparseAllShaders(const std::vector<int>& instanceIDs);
    static void ReloadAllShaders();
    // Before the device goes: every runtime shader (the default one too) is destroyed with the
    // programs it made on it; list receives the live shaders. After a new device: they parse again.
    static void DropRuntimeShadersForDevice(std::vector<int>& instanceIDs);
    static void ReparseDroppedShaders(std::vector<int>& instanceIDs);
    // A shader whose programs failed at draw time; it switches at ProcessQueuedErrorShaders.
    static void QueueForErrorShader(Shader* shader);
    static void UnloadDefaultShader();
    // Test seam: makes the shader (or none) the error shader, its runtime shader the default one.
    static void SetErrorShaderForTests(Shader* shader);

private:
    bool OwnsRuntimeShader() const;
    void DestroyOwnedRuntimeShader();
    void ClearShadowPasses();

    ShaderLab::IntShader* m_Shader;
    ShaderLab::Pass* m_ShadowCasterPass;
    ShaderLab::Pass* m_ShadowCollectorPass;
    core::string m_ParsedName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParse;
};

// Switches every queued shader to the default runtime shader, then empties the queue; after a
// switch every material recomputes its pass state.
void ProcessQueuedErrorShaders();
int GetGlobalMaximumLOD();
// A new value selects the subshader of every shader with a runtime shader again.
void SetGlobalMaximumLOD(int lod);
// The shader runtime's start: the global sheet, the default texture environments and the global
// maximum LOD. Once; again only after CleanupShaderRuntime.
void InitializeShaderRuntime();
void CleanupShaderRuntime();
