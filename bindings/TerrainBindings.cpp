// Bodies of VeltoEngine.TerrainData: creation, users and the heightmap. Block readers and writers
// check their rectangle against the map and the array against the rectangle before touching either.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/terrain/TerrainData.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
const char* const kHeightsOutOfBounds = "Trying to access out-of-bounds terrain height information.";

TerrainData& DataOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<TerrainData>(self);
}

Velto::GameObject* UserOf(MonoObject* user)
{
    return ScriptingObjectToObjectOf<Velto::GameObject>(user);
}

// 64-bit sums: a huge base plus a width must not wrap into the map.
bool HeightBlockInside(const Heightmap& map, int xBase, int yBase, int width, int height)
{
    const int64_t xEnd = int64_t(xBase) + width;
    const int64_t yEnd = int64_t(yBase) + height;
    return xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && xEnd <= map.GetHeightmapWidth() &&
           yEnd <= map.GetHeightmapHeight();
}

void TerrainData_Internal_Create(MonoObject* self)
{
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    if (data == nullptr)
        return;
    data->Reset();
    data->GetHeightmap().SetResolution(0);
    BindScriptingWrapper(self, data);
    data->OnLoaded(kLoadModeCreatedFromCode);
}
MonoBoolean TerrainData_HasUser(MonoObject* self, MonoObject* user)
{
    return DataOrThrow(self).HasUser(UserOf(user)) ? 1 : 0;
}
void TerrainData_AddUser(MonoObject* self, MonoObject* user)
{
    DataOrThrow(self).AddUser(UserOf(user));
}
void TerrainData_RemoveUser(MonoObject* self, MonoObject* user)
{
    DataOrThrow(self).RemoveUser(UserOf(user));
}
int TerrainData_get_heightmapWidth(MonoObject* self)
{
    return DataOrThrow(self).GetHeightmap().GetHeightmapWidth();
}
int TerrainData_get_heightmapHeight(MonoObject* self)
{
    return DataOrThrow(self).GetHeightmap().GetHeightmapHeight();
}
void TerrainData_set_heightmapResolution(MonoObject* self, int resolution)
{
    DataOrThrow(self).GetHeightmap().SetResolution(resolution);
}
void TerrainData_INTERNAL_get_heightmapScale(MonoObject* self, Vector3f* value)
{
    *value = DataOrThrow(self).GetHeightmap().GetScale();
}
void TerrainData_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = DataOrThrow(self).GetHeightmap().GetSize();
}
void TerrainData_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    DataOrThrow(self).GetHeightmap().SetSize(*value);
}
float TerrainData_GetHeight(MonoObject* self, int x, int y)
{
    return DataOrThrow(self).GetHeightmap().GetHeight(x, y);
}
float TerrainData_GetInterpolatedHeight(MonoObject* self, float x, float y)
{
    return DataOrThrow(self).GetHeightmap().GetInterpolatedHeight(x, y);
}
float TerrainData_GetSteepness(MonoObject* self, float x, float y)
{
    return DataOrThrow(self).GetHeightmap().GetSteepness(x, y);
}
int TerrainData_GetAdjustedSize(MonoObject* self, int size)
{
    DataOrThrow(self);
    return Heightmap::GetAdjustedSize(size);
}

MonoArray* TerrainData_GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
{
    const Heightmap& map = DataOrThrow(self).GetHeightmap();
    if (!HeightBlockInside(map, xBase, yBase, width, height))
        RaiseArgumentException("%s", kHeightsOutOfBounds);
    // [height, width]: rows along the second grid coordinate.
    MonoArray* values = NewScriptingArray2D(height, width, mono_get_single_class());
    if (width > 0 && height > 0)
        map.GetHeights(xBase, yBase, width, height,
                       static_cast<float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))));
    return values;
}

void SetHeightsChecked(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values,
                       bool delayLod)
{
    TerrainData& data = DataOrThrow(self);
    if (values == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    Heightmap& map = data.GetHeightmap();
    if (!HeightBlockInside(map, xBase, yBase, width, height))
        RaiseArgumentException("%s", kHeightsOutOfBounds);
    if (int64_t(ScriptingArrayLength(values)) != int64_t(width) * height)
        RaiseArgumentException("The heights array holds %d values, not %d x %d", ScriptingArrayLength(values),
                               width, height);
    if (width == 0 || height == 0)
        return;
    map.SetHeights(xBase, yBase, width, height,
                   static_cast<const float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))),
                   delayLod);
    if (!delayLod)
        data.GetTreeDatabase().RecalculateTreePositions();
}
void TerrainData_Internal_SetHeights(MonoObject* self, int xBase, int yBase, int width, int height,
                                     MonoArray* values)
{
    SetHeightsChecked(self, xBase, yBase, width, height, values, false);
}
void TerrainData_Internal_SetHeightsDelayLOD(MonoObject* self, int xBase, int yBase, int width, int height,
                                             MonoArray* values)
{
    SetHeightsChecked(self, xBase, yBase, width, height, values, true);
}

int TerrainData_get_alphamapLayers(MonoObject* self)
{
    return DataOrThrow(self).GetSplatDatabase().GetDepth();
}
int TerrainData_get_alphamapResolution(MonoObject* self)
{
    return DataOrThrow(self).GetSplatDatabase().alphamapResolution;
}
void TerrainData_set_alphamapResolution(MonoObject* self, int resolution)
{
    DataOrThrow(self).GetSplatDatabase().SetAlphamapResolution(resolution);
}
int TerrainData_get_baseMapResolution(MonoObject* self)
{
    return DataOrThrow(self).GetSplatDatabase().baseMapResolution;
}
void TerrainData_set_baseMapResolution(MonoObject* self, int resolution)
{
    DataOrThrow(self).GetSplatDatabase().SetBaseMapResolution(resolution);
}
int TerrainData_get_alphamapTextureCount(MonoObject* self)
{
    return int(DataOrThrow(self).GetSplatDatabase().alphaTextures.size());
}
// Null outside [0, count).
MonoObject* TerrainData_GetAlphamapTexture(MonoObject* self, int index)
{
    Texture2D* texture = DataOrThrow(self).GetSplatDatabase().GetAlphamapTexture(index);
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

bool AlphamapBlockInside(const SplatDatabase& splats, int x, int y, int width, int height)
{
    const int resolution = splats.alphamapResolution;
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t(x) + width <= resolution &&
           int64_t(y) + height <= resolution;
}

MonoArray* TerrainData_GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
{
    const SplatDatabase& splats = DataOrThrow(self).GetSplatDatabase();
    if (x < 0 || y < 0 || width < 0 || height < 0)
        RaiseArgumentException("Invalid argument for GetAlphaMaps");
    if (!AlphamapBlockInside(splats, x, y, width, height))
        RaiseArgumentException("GetAlphaMaps: the block (%d, %d, %d x %d) leaves the %d x %d alphamap", x, y, width,
                               height, splats.alphamapResolution, splats.alphamapResolution);
    const int layers = splats.GetDepth();
    MonoArray* values = NewScriptingArray3D(height, width, layers, mono_get_single_class());
    if (width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height,
                            static_cast<float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))));
    return values;
}

void TerrainData_Internal_SetAlphamaps(MonoObject* self, int x, int y, int width, int height, MonoArray* values)
{
    SplatDatabase& splats = DataOrThrow(self).GetSplatDatabase();
    if (values == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    if (!AlphamapBlockInside(splats, x, y, width, height))
        RaiseArgumentException("SetAlphamaps: the block (%d, %d, %d x %d) leaves the %d x %d alphamap", x, y, width,
                               height, splats.alphamapResolution, splats.alphamapResolution);
    const int layers = splats.GetDepth();
    if (int64_t(ScriptingArrayLength(values)) != int64_t(width) * height * layers)
        RaiseArgumentException("SetAlphamaps: the array holds %d values, not %d x %d x %d",
                               ScriptingArrayLength(values), height, width, layers);
    if (width == 0 || height == 0 || layers == 0)
        return;
    splats.SetAlphamaps(x, y, width, height,
                        static_cast<const float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))));
}

// SplatPrototype's fields, looked up by name on the running module.
struct SplatPrototypeFields
{
    MonoClass* klass = nullptr;
    MonoClassField* texture = nullptr;
    MonoClassField* normalMap = nullptr;
    MonoClassField* tileSize = nullptr;
    MonoClassField* tileOffset = nullptr;
};

bool FindSplatPrototypeFields(SplatPrototypeFields& fields)
{
    fields.klass = GetScriptingEngineClass("SplatPrototype");
    if (fields.klass == nullptr)
        return false;
    fields.texture = mono_class_get_field_from_name(fields.klass, "m_Texture");
    fields.normalMap = mono_class_get_field_from_name(fields.klass, "m_NormalMap");
    fields.tileSize = mono_class_get_field_from_name(fields.klass, "m_TileSize");
    fields.tileOffset = mono_class_get_field_from_name(fields.klass, "m_TileOffset");
    if (fields.texture != nullptr && fields.normalMap != nullptr && fields.tileSize != nullptr &&
        fields.tileOffset != nullptr)
        return true;
    VELTO_LOG_ERROR("splatPrototypes: the SplatPrototype record does not match the engine");
    return false;
}

MonoObject* TextureWrapper(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

int TextureReference(MonoObject* object, MonoClassField* field)
{
    MonoObject* wrapper = nullptr;
    mono_field_get_value(object, field, &wrapper);
    Texture2D* texture = ScriptingObjectToObjectOf<Texture2D>(wrapper);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

MonoArray* TerrainData_get_splatPrototypes(MonoObject* self)
{
    const std::vector<SplatPrototype>& splats = DataOrThrow(self).GetSplatDatabase().splats;
    SplatPrototypeFields fields;
    if (!FindSplatPrototypeFields(fields))
        return nullptr;
    MonoArray* array = NewScriptingArray(fields.klass, int(splats.size()));
    for (size_t i = 0; i < splats.size(); ++i)
    {
        MonoObject* element = mono_object_new(mono_domain_get(), fields.klass);
        mono_field_set_value(element, fields.texture, TextureWrapper(splats[i].texture));
        mono_field_set_value(element, fields.normalMap, TextureWrapper(splats[i].normalMap));
        Vector2f tileSize = splats[i].tileSize;
        Vector2f tileOffset = splats[i].tileOffset;
        mono_field_set_value(element, fields.tileSize, &tileSize);
        mono_field_set_value(element, fields.tileOffset, &tileOffset);
        SetScriptingArrayObjectElement(array, int(i), element);
    }
    return array;
}

void TerrainData_set_splatPrototypes(MonoObject* self, MonoArray* array)
{
    SplatDatabase& splats = DataOrThrow(self).GetSplatDatabase();
    const int count = ScriptingArrayLength(array);
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayObjectElement(array, i) == nullptr)
            RaiseNullReferenceException("(null)");
    SplatPrototypeFields fields;
    if (count > 0 && !FindSplatPrototypeFields(fields))
        return;
    std::vector<SplatPrototype> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayObjectElement(array, i);
        SplatPrototype& prototype = list[size_t(i)];
        prototype.texture.SetInstanceID(TextureReference(element, fields.texture));
        prototype.normalMap.SetInstanceID(TextureReference(element, fields.normalMap));
        mono_field_get_value(element, fields.tileSize, &prototype.tileSize);
        mono_field_get_value(element, fields.tileOffset, &prototype.tileOffset);
    }
    splats.SetSplatPrototypes(list);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(TerrainData)
