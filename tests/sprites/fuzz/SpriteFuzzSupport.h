#pragma once
// Shared by the sprite fuzz target and its seed corpus: the class table, a device without GL and
// the input layout. The first byte picks the reader: 0 a serialized sprite, 1 an alpha mask
// (width and height bytes, then one alpha byte a pixel).
#include <cstdarg>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/sprites/Sprite.h"
#include "tests/gfx/TestGfxDevice.h"

enum SpriteFuzzMode
{
    kSpriteFuzzRead = 0,
    kSpriteFuzzMask = 1,
};

inline int QuietSpriteFuzzConsole(int, const char*, va_list)
{
    return 0;
}

inline void SetUpSpriteFuzzing()
{
    static const bool s_Ready = []
    {
        SetConsolePrintCallback(&QuietSpriteFuzzConsole);
        RegisterTextureClasses();
        RegisterSpriteClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        gGraphicsCaps.maxTextureSize = 256;
        gGraphicsCaps.npotSupport = kNPOTFull;
        SetGfxDevice(new TestGfxDevice());
        return true;
    }();
    (void)s_Ready;
}
