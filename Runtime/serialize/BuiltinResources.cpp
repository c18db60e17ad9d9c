/*
 * Finds the engine's built-in resources by name and class. Registration turns the static rows into
 * table entries, each with an instance id derived from the resource file's path and a local id,
 * and sorts them so that lookups can use a binary search. GetResource then resolves the entry's
 * instance id to an object and logs a failure at most once per row. One global table holds all
 * this; it is made on first use, emptied by the cleanup call and deleted by the shutdown callback.
 */
#include "Runtime/serialize/BuiltinResources.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/serialize/PersistentManager.h"

const char* const kBuiltinResourcesPath = "Library/velto default resources";

namespace
{
// Owned here: CreateTable makes it when it is null, and DestroyTable sets it back to null so that
// a later call can make a new one.
BuiltinResourceTable* s_Table = nullptr;
// True while the table holds the registered rows. It must be reset wherever the table is emptied
// or deleted, or the next registration would return early and leave no rows.
bool s_Registered = false;

// What graphics start-up may ask for before the table is filled.
const char* const kAlwaysAllowed[] = {"Internal-Halo.shader", "Internal-GUITexture.shader",
                                      "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",
                                      "Normal-Diffuse.shader"};

// The static form of a row. The class is given by name because its id is looked up only at
// registration.
struct BuiltinRowDefinition
{
    int32_t localID;
    const char* name;
    const char* className;
    uint8_t flags;
};

// A name alone does not identify a row: "Arial.ttf" stands here as a Material, a Font and a
// Texture2D, told apart by class. The rows need no particular order, since the table is sorted
// after they are added.
const BuiltinRowDefinition kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader", 0},
    {60, "Shadow-ScreenBlur.shader", "Shader", 0},
    {61, "Camera-DepthTexture.shader", "Shader", 0},
    {62, "Camera-DepthNormalTexture.shader", "Shader", 0},
    {63, "Internal-PrePassLighting.shader", "Shader", 0},
    {64, "Internal-PrePassCollectShadows.shader", "Shader", 0},
    {65, "Internal-CombineDepthNormals.shader", "Shader", 0},
    {66, "Internal-BlitCopy.shader", "Shader", 0},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader", 0},
    {68, "Internal-Clear.shader", "Shader", 0},
    {102, "Internal-Flare.shader", "Shader", 0},
    {105, "Internal-Halo.shader", "Shader", 0},
    {10001, "Soft.psd", "Texture2D", 0},
    {9000, "Internal-GUITextureClip.shader", "Shader", 0},
    {9001, "Internal-GUITextureClipText.shader", "Shader", 0},
    {9002, "Internal-GUITexture.shader", "Shader", 0},
    {9003, "Internal-GUITextureBlit.shader", "Shader", 0},
    {10100, "Arial.ttf", "Material", 0},
    {10101, "Font.shader", "Shader", 1},
    {10102, "Arial.ttf", "Font", 1},
    {10103, "Arial.ttf", "Texture2D", 0},
    {10202, "Cube.fbx", "Mesh", 1},
    {10206, "New-Cylinder.fbx", "Mesh", 1},
    {10207, "New-Sphere.fbx", "Mesh", 1},
    {10208, "New-Capsule.fbx", "Mesh", 1},
    {10209, "New-Plane.fbx", "Mesh", 1},
    {10210, "Quad.fbx", "Mesh", 1},
    {10211, "icosphere.fbx", "Mesh", 0},
    {10212, "icosahedron.fbx", "Mesh", 0},
    {10213, "pyramid.fbx", "Mesh", 0},
    {10200, "Sphere.fbx", "Mesh", 0},
    {10203, "Cylinder.fbx", "Mesh", 0},
    {10204, "Plane.fbx", "Mesh", 0},
    {10205, "Capsule.fbx", "Mesh", 0},
    {10401, "EscToExit_back.png", "Texture2D", 0},
    {10402, "EscToExit_text.png", "Texture2D", 0},
    {10411, "WarningSign.psd", "Texture2D", 0},
    {10753, "Sprites-Default.shader", "Shader", 1},
    {10754, "Sprites-Default.mat", "Material", 1},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour", 0},
    {11001, "GameSkin/box.png", "Texture2D", 0},
    {11002, "GameSkin/button active.png", "Texture2D", 0},
    {11003, "GameSkin/button hover.png", "Texture2D", 0},
    {11004, "GameSkin/button on hover.png", "Texture2D", 0},
    {11005, "GameSkin/button on.png", "Texture2D", 0},
    {11006, "GameSkin/button.png", "Texture2D", 0},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D", 0},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D", 0},
    {11009, "GameSkin/horizontalslider.png", "Texture2D", 0},
    {11010, "GameSkin/slider thumb active.png", "Texture2D", 0},
    {11011, "GameSkin/slider thumb.png", "Texture2D", 0},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D", 0},
    {11013, "GameSkin/toggle active.png", "Texture2D", 0},
    {11014, "GameSkin/toggle hover.png", "Texture2D", 0},
    {11015, "GameSkin/toggle on hover.png", "Texture2D", 0},
    {11016, "GameSkin/toggle on.png", "Texture2D", 0},
    {11017, "GameSkin/toggle on active.png", "Texture2D", 0},
    {11018, "GameSkin/toggle.png", "Texture2D", 0},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D", 0},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D", 0},
    {11021, "GameSkin/verticalslider.png", "Texture2D", 0},
    {11022, "GameSkin/window on.png", "Texture2D", 0},
    {11023, "GameSkin/window.png", "Texture2D", 0},
    {11024, "GameSkin/textfield.png", "Texture2D", 0},
    {11025, "GameSkin/textfield on.png", "Texture2D", 0},
    {11026, "GameSkin/textfield hover.png", "Texture2D", 0},
    {11998, "DeveloperConsole", "MonoScript", 0},
    {11999, "UserAuthorizationDialog", "MonoScript", 0},
    {12000, "Terrain", "MonoScript", 0},
    {12001, "GUISkin", "MonoScript", 0},
    // The engine's other shaders in the same file: the canvas, vertex-lit, diffuse and terrain ones.
    {10780, "UI/UI-Default.shader", "Shader", 0},
    {10781, "UI/UI-DefaultFont.shader", "Shader", 0},
    {10762, "VertexLit.shader", "Shader", 0},
    {10790, "Normal-Diffuse.shader", "Shader", 0},
    {10791, "Terrain-FirstPass.shader", "Shader", 0},
    {10792, "Terrain-AddPass.shader", "Shader", 0},
    {10793, "Terrain-BillboardWavingDoublePass.shader", "Shader", 0},
    {10794, "Terrain-Vertexlit.shader", "Shader", 0},
    {10795, "Terrain-WavingDoublePass.shader", "Shader", 0},
    {10796, "BillboardTree.shader", "Shader", 0},
    {10797, "TreeSoftOcclusion.shader", "Shader", 0},
    {10798, "TreeSoftOcclusionRendertex.shader", "Shader", 0},
    // The sprite and text shaders' soft-clip variants, one to four clip levels.
    {10900, "Hidden/Sprites-Default 1.shader", "Shader", 0},
    {10901, "Hidden/Sprites-Default 2.shader", "Shader", 0},
    {10902, "Hidden/Sprites-Default 3.shader", "Shader", 0},
    {10903, "Hidden/Sprites-Default 4.shader", "Shader", 0},
    {10904, "Hidden/Font 1.shader", "Shader", 0},
    {10905, "Hidden/Font 2.shader", "Shader", 0},
    {10906, "Hidden/Font 3.shader", "Shader", 0},
    {10907, "Hidden/Font 4.shader", "Shader", 0},
};

// Orders by name, then by class id. Sort and FindRow must both use this order, or the binary
// search misses rows. strcmp compares bytes, so "Sphere.fbx" comes before "icosphere.fbx", and
// "GameSkin/button active.png" before "GameSkin/button.png" because a space is less than a dot.
bool RowLess(const BuiltinResourceTable::Row& lhs, const BuiltinResourceTable::Row& rhs)
{
    const int order = std::strcmp(lhs.name, rhs.name);
    if (order != 0)
        return order < 0;
    return lhs.classID < rhs.classID;
}

bool IsAlwaysAllowed(const char* name)
{
    for (const char* allowed : kAlwaysAllowed)
    {
        if (std::strcmp(allowed, name) == 0)
            return true;
    }
    return false;
}

void CreateTable()
{
    if (s_Table == nullptr)
        s_Table = new BuiltinResourceTable();
}

void DestroyTable()
{
    delete s_Table;
    s_Table = nullptr;
    s_Registered = false;
}

// The startup callback and GetBuiltinResourceTable share CreateTable, whose null check lets either
// of them run first.
StartupCleanupRegistration s_TableRegistration(&CreateTable, &DestroyTable, 0);
} // namespace

BuiltinResourceTable::BuiltinResourceTable() : m_AllowAll(false) {}

void BuiltinResourceTable::AddRow(const char* name, int classID, int32_t localID, uint8_t flags)
{
    Row row;
    // Keeps the pointer, not the characters, so the name must outlive the row; the names in
    // kBuiltinRows are string literals.
    row.name = name;
    row.classID = classID;
    row.localID = localID;
    row.flags = flags;
    row.failureReported = false;
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    // Computed once from the path at this moment, so the path must be set before rows are added;
    // changing it later leaves the old ids in place. Without a persistent manager the id is 0.
    row.instanceID = persistentManager != nullptr
                         ? persistentManager->GetInstanceIDFromPathAndLocalID(m_Path, localID)
                         : 0;
    m_Entries.push_back(row);
}

void BuiltinResourceTable::Sort()
{
    // Stable, so rows equal in name and class keep the order they were added in, and FindRow
    // returns the first of them.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), &RowLess);
}

const BuiltinResourceTable::Row* BuiltinResourceTable::FindRow(int classID, const char* name) const
{
    Row key = {};
    key.name = name;
    key.classID = classID;
    std::vector<Row>::const_iterator found =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &RowLess);
    // lower_bound gives the first row not less than the key, which may be the end or a different
    // row, so both parts of the key are checked again.
    if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
        return nullptr;
    return &*found;
}

Object* BuiltinResourceTable::GetResource(int classID, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Until everything is allowed, names outside the short list give null without a message and
    // without using up the row's one report.
    if (!m_AllowAll && !IsAlwaysAllowed(name))
        return nullptr;
    const Row* found = FindRow(classID, name);
    if (found == nullptr)
        return nullptr;
    // FindRow returns a const row; its index leads back to the writable one, whose failureReported
    // flag may be set below.
    Row& row = m_Entries[size_t(found - m_Entries.data())];
    Object* object = ResolveInstanceID(row.instanceID);
    // An object of an unrelated class counts as a failure, just like a missing one.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    // Only the message is limited to once. The id is resolved again on each call, so a resource
    // that becomes available later is still returned.
    if (row.failureReported)
        return nullptr;
    // Set before the refusal test, so a row of a refused file also stays quiet on later calls.
    row.failureReported = true;
    // A file that was refused has said so already: its rows add nothing to that.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager != nullptr && persistentManager->IsFileRefused(m_Path))
        return nullptr;
    const core::string message =
        core::string("The resource ") + name + " could not be loaded from the resource file!";
    VELTO_LOG_ERROR(message.c_str());
    return nullptr;
}

void BuiltinResourceTable::Clear()
{
    // Row pointers handed out by FindRow are invalid after this.
    m_Entries.clear();
    m_Path.clear();
    m_AllowAll = false;
}

BuiltinResourceTable& GetBuiltinResourceTable()
{
    CreateTable();
    return *s_Table;
}

void RegisterBuiltinResources()
{
    if (s_Registered)
        return;
    BuiltinResourceTable& table = GetBuiltinResourceTable();
    // Clear also empties the path and turns off allow-all, so both are set after it. The path must
    // precede the rows, whose instance ids are derived from it.
    table.Clear();
    table.SetPath(kBuiltinResourcesPath);
    table.SetAllowAll(true);
    for (const BuiltinRowDefinition& definition : kBuiltinRows)
    {
        const int classID = Object::FindClassIDByName(definition.className);
        table.AddRow(definition.name, classID, definition.localID, definition.flags);
    }
    // The rows were added in the order of kBuiltinRows, which FindRow cannot search.
    table.Sort();
    s_Registered = true;
}

bool AreBuiltinResourcesRegistered()
{
    return s_Registered;
}

void CleanupBuiltinResources()
{
    // Empties the table but keeps the object, so references from GetBuiltinResourceTable stay
    // valid. With the flag cleared, RegisterBuiltinResources fills it again.
    if (s_Table != nullptr)
        s_Table->Clear();
    s_Registered = false;
}
