// PNG and JPEG bytes loaded into a texture, as downloads and scripts hand them over. Pictures are
// bounded by a small maximum texture size so that every input stays cheap.
#include <cstddef>
#include <cstdint>

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TestGfxDevice* s_Device = []
    {
        SetConsolePrintCallback(&QuietConsole);
        RegisterTextureClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        gGraphicsCaps.maxTextureSize = 256;
        gGraphicsCaps.npotSupport = kNPOTRestricted;
        TestGfxDevice* device = new TestGfxDevice();
        SetGfxDevice(device);
        return device;
    }();
    (void)s_Device;
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 0);
    LoadImageIntoTexture(*texture, data, size, false, false);
    // Whatever was loaded must be readable in full.
    ColorRGBAf sum(0, 0, 0, 0);
    for (int y = 0; y < texture->GetDataHeight(); ++y)
        for (int x = 0; x < texture->GetDataWidth(); ++x)
            sum = sum + texture->GetPixel(0, x, y);
    DeleteObject(texture);
    return sum.r < 0 ? 1 : 0;
}
