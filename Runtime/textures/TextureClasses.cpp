// Start-up of the texture classes: their rows of the class table, the property sheets' view of
// textures and the reload after a device reset.
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceArchive.h"

namespace
{
void GetTextureShaderInfo(const Texture& texture, ShaderLab::TextureShaderInfo& info)
{
    info.textureID = int(texture.GetTextureID());
    info.dimension = texture.GetDimension();
    info.texelWidth = texture.GetTexelSizeX();
    info.texelHeight = texture.GetTexelSizeY();
    info.uvScaleX = texture.GetUVScaleX();
    info.uvScaleY = texture.GetUVScaleY();
    info.mipBias = texture.GetMipMapBias();
    info.glWidth = texture.GetGLWidth();
    info.glHeight = texture.GetGLHeight();
}

ShaderLab::TexEnvUsers* GetTextureUsers(Texture& texture)
{
    return &texture.GetTexEnvUsers();
}

// A material's texture may sit in a file not read yet (a scene's material on a sheet of an asset
// file): it is loaded like any other reference.
Texture* ResolveTexture(int instanceID)
{
    return DynamicObjectCast<Texture>(FindOrLoadObjectThreadSafe(instanceID));
}

void ReloadTexturesAfterDeviceReset()
{
    Texture::ReloadAll(true, true, false);
}

// Render textures lose their surfaces with the device; they are made again when next used.
void ReleaseRenderTexturesAfterDeviceReset()
{
    RenderTexture::ReleaseAll();
}

int DefaultTextureID(int dimension)
{
    return int(GetDefaultTextureId(dimension));
}

// Until the built-in textures exist the default ids are 0: a texture environment without a
// texture then binds none.
const ShaderLab::PropertySheetTextureHooks kTextureHooks = {&GetTextureShaderInfo, &GetTextureUsers,
                                                            &DefaultTextureID, &ResolveTexture};

// Callback group the player runs at the end of the engine's graphics start-up.
const int kGraphicsInitializedCallbackGroup = 5;
} // namespace

void RegisterTextureClasses()
{
    AttachBuiltClass(Texture::GetClassIDStatic(), &DescribeBuiltClass<Texture>);
    AttachBuiltClass(Texture2D::GetClassIDStatic(), &DescribeBuiltClass<Texture2D>);
    AttachBuiltClass(Cubemap::GetClassIDStatic(), &DescribeBuiltClass<Cubemap>);
    AttachBuiltClass(Texture3D::GetClassIDStatic(), &DescribeBuiltClass<Texture3D>);
    AttachBuiltClass(SubstanceArchive::GetClassIDStatic(), &DescribeBuiltClass<SubstanceArchive>);
    AttachBuiltClass(ProceduralMaterial::GetClassIDStatic(), &DescribeBuiltClass<ProceduralMaterial>);
    AttachBuiltClass(ProceduralTexture::GetClassIDStatic(), &DescribeBuiltClass<ProceduralTexture>);
    AttachBuiltClass(SparseTexture::GetClassIDStatic(), &DescribeBuiltClass<SparseTexture>);
    AttachBuiltClass(RenderTexture::GetClassIDStatic(), &DescribeBuiltClass<RenderTexture>);
    AttachBuiltClass(LightmapSettings::GetClassIDStatic(), &DescribeBuiltClass<LightmapSettings>);
    AttachBuiltClass(LightProbeGroup::GetClassIDStatic(), &DescribeBuiltClass<LightProbeGroup>);
    ShaderLab::SetPropertySheetTextureHooks(&kTextureHooks);
    Velto::Material::SetInstanceFactory(&MakeProceduralMaterialInstance);
    SetGfxResourceReloader(kReloadTextures, &ReloadTexturesAfterDeviceReset);
    SetGfxResourceReloader(kReloadRenderTextures, &ReleaseRenderTexturesAfterDeviceReset);
    // The render settings will make them from their post-initialisation once the cameras exist;
    // until then the texture library makes them when graphics start-up ends.
    CallbackSlots& callbacks = GetCallbackTable();
    callbacks.Remove(kGraphicsInitializedCallbackGroup, &CreateBuiltinTextures);
    callbacks.Add(kGraphicsInitializedCallbackGroup, &CreateBuiltinTextures);
}
