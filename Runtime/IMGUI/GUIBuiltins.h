#pragma once
// The built-in resources every game's immediate-mode GUI draws with: the game skin, the default
// font and the three GUI materials. Loaded on first request, kept as instance ids (a skin or font
// that the object model destroyed is looked up again), never released before process exit.
class Object;
class Font;
namespace Velto
{
class Material;
}

// Slot 0 is the game skin, loaded on demand; 1 and 2 are never filled. Null outside 0 to 2.
Object* GetBuiltinGUISkin(int slot);
Object* GetDefaultGUISkin();

// Null restores the built-in "Arial.ttf" as the GUI default font.
void SetDefaultFont(Font* font);
Font* GetGUIDefaultFont();
// Logs "Couldn't load default font or font material!" when it cannot be loaded.
Font* GetBuiltinDefaultFont();

// Each creates the GUI clip texture with its first material.
Velto::Material* GetGUIBlitMaterial();
Velto::Material* GetGUIBlendMaterial();
Velto::Material* GetGUITextMaterial();
// The kept materials, null before their first request.
Velto::Material* GetGUIBlendMaterialIfMade();
Velto::Material* GetGUITextMaterialIfMade();
Velto::Material* GetGUIBlitMaterialIfMade();

// Forgets every cached id and material (tests).
void ResetGUIBuiltinsForTests();
