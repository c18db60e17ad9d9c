/*
 * Looks up the skin, font and shaders in the built-in resource table and builds the GUI materials
 * from those shaders. Skins and fonts are remembered by instance id and resolved again through the
 * object table on each request, while materials are held as plain pointers in file-level statics.
 * The blit, blend and text getters share one helper that fills the static passed to it, and the
 * IfMade getters read those statics without creating anything.
 */
#include "Runtime/IMGUI/GUIBuiltins.h"

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
int s_SkinSlots[3] = {0, 0, 0};
int s_DefaultFontID = 0;
int s_BuiltinFontID = 0;
Velto::Material* s_BlitMaterial = nullptr;
Velto::Material* s_BlendMaterial = nullptr;
Velto::Material* s_TextMaterial = nullptr;

Object* Builtin(int classID, const char* name)
{
    return GetBuiltinResourceTable().GetResource(classID, name);
}

// The cache is a reference to the caller's static, so each getter fills its own. A missing shader
// leaves it null, and the next call tries again. Once set, it is tested only against null, so the
// material must outlive its use here.
Velto::Material* MaterialFromShader(Velto::Material*& cache, const char* shaderName)
{
    if (cache == nullptr)
    {
        Shader* shader = dynamic_cast<Shader*>(Builtin(kClassIDShader, shaderName));
        if (shader == nullptr)
            return nullptr;
        // The clip texture exists before the material takes its values, and before the first
        // GUI draw samples it.
        Texture2D* clip = InitializeGUIClipTexture();
        cache = Velto::Material::CreateMaterial(*shader, 13);
        static const ShaderLab::FastPropertyName s_ClipTexture("_GUIClipTexture");
        if (clip != nullptr && cache != nullptr)
            cache->SetTexture(s_ClipTexture, clip);
        // Runs only on creation: a cached material comes back with whatever clip rectangle it last
        // received.
        if (cache != nullptr)
            SetGUIClipRect(*cache, GetCurrentGUIClipTextureMatrix());
    }
    return cache;
}
} // namespace

Object* GetBuiltinGUISkin(int slot)
{
    if (Object::IDToPointer(s_SkinSlots[0]) == nullptr)
    {
        Object* skin = Builtin(kClassIDMonoBehaviour, "GameSkin/GameSkin.guiskin");
        s_SkinSlots[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    // The range is checked after the load above, so asking for slot 1 can still load the game skin
    // before returning null.
    if (slot < 0 || slot > 2 || s_SkinSlots[slot] == 0)
        return nullptr;
    return Object::IDToPointer(s_SkinSlots[slot]);
}

Object* GetDefaultGUISkin()
{
    return GetBuiltinGUISkin(0);
}

void SetDefaultFont(Font* font)
{
    if (font != nullptr)
    {
        s_DefaultFontID = font->GetInstanceID();
        return;
    }
    Object* builtin = Builtin(kClassIDFont, "Arial.ttf");
    s_DefaultFontID = builtin != nullptr ? builtin->GetInstanceID() : 0;
}

Font* GetGUIDefaultFont()
{
    // Loads nothing: it resolves the id SetDefaultFont last stored, and the cast gives null for an
    // object that is not a Font.
    return dynamic_cast<Font*>(Object::IDToPointer(s_DefaultFontID));
}

Font* GetBuiltinDefaultFont()
{
    if (Font* cached = dynamic_cast<Font*>(Object::IDToPointer(s_BuiltinFontID)))
        return cached;
    Font* font = dynamic_cast<Font*>(Builtin(kClassIDFont, "Arial.ttf"));
    s_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        LogMessage("Couldn't load default font or font material!", 0, "", __LINE__, 4);
    return font;
}

Velto::Material* GetGUIBlitMaterial()
{
    return MaterialFromShader(s_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Velto::Material* GetGUIBlendMaterial()
{
    return MaterialFromShader(s_BlendMaterial, "Internal-GUITextureClip.shader");
}

Velto::Material* GetGUITextMaterial()
{
    return MaterialFromShader(s_TextMaterial, "Internal-GUITextureClipText.shader");
}

Velto::Material* GetGUIBlendMaterialIfMade()
{
    return s_BlendMaterial;
}

Velto::Material* GetGUITextMaterialIfMade()
{
    return s_TextMaterial;
}

Velto::Material* GetGUIBlitMaterialIfMade()
{
    return s_BlitMaterial;
}

// Destroys nothing; the next material getter builds a new one.
void ResetGUIBuiltinsForTests()
{
    s_SkinSlots[0] = s_SkinSlots[1] = s_SkinSlots[2] = 0;
    s_DefaultFontID = s_BuiltinFontID = 0;
    s_BlitMaterial = s_BlendMaterial = s_TextMaterial = nullptr;
}
