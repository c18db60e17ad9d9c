#pragma once
// Material (21): a shader paired with the values one look of it uses. It keeps the saved values
// (as the user gave them: colours in gamma space), the keyword names and a custom render queue,
// and builds the runtime property sheet that the passes read from the shader's defaults overridden
// by the saved values. Main thread only.
//
// Textures are seen through the property sheets' texture hooks (the texture code sits above the
// shaders), so texture arguments are plain objects here.
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"

class VertexChannelBindings;
class Texture;

namespace Velto
{
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef ShaderLab::FastPropertyName PropertyName;

    Material(int memLabel, int creationMode);
    ~Material() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    // ---- Shader and sheet.
    // The shader, else the error shader.
    Shader* GetShader() const;
    int GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // Null keeps the sheet as it is.
    void SetShader(Shader* shader);
    void BuildPropertySheet();
    void UpdatePassState();
    void UpdatePassStateForProperty(PropertyName id);
    // Null until built and while the shader has no runtime shader.
    ShaderLab::PropertySheet* GetPropertySheet() const { return m_Properties; }
    // Builds the sheet when there is none; null while there is nothing to build it from.
    ShaderLab::PropertySheet* GetWritableProperties();
    int GetRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // 0 while the shader has no runtime shader.
    int GetPassCount() const;
    core::string GetTag(const core::string& tag, bool activeSubShaderOnly,
                        const core::string& defaultValue) const;

    // ---- Drawing: the material's keywords are on for the call.
    const VertexChannelBindings* SetPass(int passIndex, int subShaderIndex = 0);
    const VertexChannelBindings* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const VertexChannelBindings* SetShadowCasterPass(int subShaderIndex);
    const VertexChannelBindings* SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex);
    const VertexChannelBindings* SetShadowCollectorPass(int subShaderIndex);
    const VertexChannelBindings* SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex);

    // ---- Properties. Setters update a saved entry only when one exists.
    void SetFloat(PropertyName id, float value);
    float GetFloat(PropertyName id);
    void SetColor(PropertyName id, const ColorRGBAf& color);
    ColorRGBAf GetColor(PropertyName id);
    void SetColorIndexed(PropertyName id, int component, float value);
    void SetMatrix(PropertyName id, const Matrix4x4f& matrix);
    Matrix4x4f GetMatrix(PropertyName id);
    // A texture object (or null); the sheet sees it through the texture hooks.
    void SetTexture(PropertyName id, Object* texture);
    Texture* GetTexture(PropertyName id);
    // The saved slot's texture instance id; 0 without one.
    int GetTextureInstanceID(PropertyName id) const;
    void SetTextureOffset(PropertyName id, const Vector2f& offset);
    Vector2f GetTextureOffset(PropertyName id);
    void SetTextureScale(PropertyName id, const Vector2f& scale);
    Vector2f GetTextureScale(PropertyName id);
    // component: 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTexturePlacementComponent(PropertyName id, int component, float value);
    void SetComputeBuffer(PropertyName id, uint32_t bufferHandle);
    bool HasProperty(PropertyName id);

    // ---- Keywords.
    void UpdateKeywordSet();
    void SetShaderKeywords(const std::vector<core::string>& keywords);
    const std::vector<core::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void EnableKeyword(const core::string& keyword);
    void DisableKeyword(const core::string& keyword);
    const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }

    // ---- Pass-state hashes read by the render loops.
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetStatePropertiesHash() const { return m_StatePropertiesHash; }

    ShaderLab::VeltoPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const ShaderLab::VeltoPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    int GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    // ---- Creation and instances.
    static Material* CreateEmpty(int memLabel, int loadMode);
    static Material* CreateMaterial(Shader& shader, int hideFlags);
    static Material* CreateMaterialFromMaterial(const Material& source, int hideFlags);
    static Material* CreateMaterialWithShaderText(const core::string& text, int hideFlags);
    // The owner's instance of the material (the default material for null); the same material
    // when it already is that owner's instance.
    static Material* GetInstantiatedMaterial(Material* material, const Object* owner, bool allowInEditMode);
    // Makes the still empty instance of a material whose class keeps state of its own (procedural
    // materials); null lets a plain material stand in. The material part is filled afterwards.
    typedef Material* (*InstanceFactory)(const Material& source);
    static void SetInstanceFactory(InstanceFactory factory);
    static Material* GetDefaultMaterial();
    static Material* GetEmptyMaterial();
    void CopyPropertiesFromMaterial(Material& source);

private:
    // The shader m_Shader resolves to, without the error shader.
    Shader* GetOwnShader() const;
    ShaderLab::IntShader* GetOwnRuntimeShader() const;
    void EnsurePropertySheet();
    void ReleasePropertySheet();
    template <class Apply> const VertexChannelBindings* WithKeywords(Apply apply);

    PPtr<Shader> m_Shader;
    ShaderLab::PropertySheet* m_Properties;
    int m_CustomRenderQueue;
    int m_OwnerInstanceID;
    ShaderLab::VeltoPropertySheet m_SavedProperties;
    std::vector<core::string> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCollectorHash;
    uint32_t m_ShadowCasterHash;
    uint32_t m_StatePropertiesHash;
};
} // namespace Velto

// Every live material recomputes its pass state (after the shaders were parsed again).
void UpdateAllMaterialsPassState();
// The default material is made again on the next request; the empty one is forgotten (tests and
// shut-down, after the objects went away).
void ForgetDefaultMaterials();
