#pragma once
// Shared by the text tests: the class table with the text, texture, shader and camera classes
// started as at start-up (so FreeType is up), fonts made from the Debian font files, and a GL
// fixture whose dynamic fonts own a real Alpha8 texture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/OSFont.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/core/log/LogCapture.h"

inline void EnsureTextClassesInitialized()
{
    static const bool s_Initialized = []
    {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterMeshClasses();
        RegisterCameraClasses();
        RegisterTextClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        Object::InitializeAllClasses();
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Initialized;
}

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline std::vector<uint8_t> ReadFontFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A dynamic font of the given file at the given size (its OnLoaded not yet run).
inline Font* NewDynamicFont(const char* path, int fontSize, std::vector<Object*>& owned)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(fontSize);
    font->GetFontData() = ReadFontFile(path);
    owned.push_back(font);
    return font;
}

inline Texture2D* NewFontTexture(Font& font, std::vector<Object*>& owned)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->Reset();
    owned.push_back(texture);
    font.SetTexture(texture);
    return texture;
}

inline std::vector<uint16_t> UTF16(const char* text)
{
    std::vector<uint16_t> out;
    for (const char* c = text; *c != '\0'; ++c)
        out.push_back(uint16_t(uint8_t(*c)));
    return out;
}
