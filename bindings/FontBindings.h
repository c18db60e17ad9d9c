#pragma once
// The native twins of the text records scripts see, checked against the module's layout at
// start-up, and the font bindings' start-up hook.
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

// VeltoEngine.CharacterInfo (52 bytes): the glyph record without the engine's frame stamp.
struct ScriptCharacterInfo
{
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    uint8_t flipped;
};

// VeltoEngine.UIVertex (60 bytes); text layout writes position, colour and uv0.
struct ScriptUIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAByte color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};

struct ScriptUICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};

struct ScriptUILineInfo
{
    int32_t startCharIdx;
    int32_t height;
};

// Rebuilt dynamic-font textures reach the font's script handlers (Font.textureRebuildEvent).
void InstallFontBindingHooks();

// How many native text layouts the script generators asked for (tests).
int GetTextGeneratorLayoutCount();

// Frees the generator records that finalizers handed over. Main thread (the bodies also run it).
void ReleaseQueuedTextGenerators();
// How many records wait to be freed. Any thread.
int GetQueuedTextGeneratorCount();
