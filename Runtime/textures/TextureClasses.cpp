// Start-up of the texture classes: their rows of the class table, the property sheets' view of
// textures and the reload after a device reset.
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/Texture2D.h"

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

Texture* ResolveTexture(int instanceID)
{
    return DynamicObjectCast<Texture>(Object::IDToPointer(instanceID));
}

void ReloadTexturesAfterDeviceReset()
{
    Texture::ReloadAll(true, true, false);
}

// The default textures per dimension come with the built-in textures; until then a texture
// environment without a texture binds none.
const ShaderLab::PropertySheetTextureHooks kTextureHooks = {&GetTextureShaderInfo, &GetTextureUsers, nullptr,
                                                            &ResolveTexture};
} // namespace

void RegisterTextureClasses()
{
    AttachBuiltClass(Texture::GetClassIDStatic(), &DescribeBuiltClass<Texture>);
    AttachBuiltClass(Texture2D::GetClassIDStatic(), &DescribeBuiltClass<Texture2D>);
    ShaderLab::SetPropertySheetTextureHooks(&kTextureHooks);
    SetGfxResourceReloader(kReloadTextures, &ReloadTexturesAfterDeviceReset);
}
