// Bodies of VeltoEngine.TerrainData: creation, users and the heightmap. Block readers and writers
// check their rectangle against the map and the array against the rectangle before touching either.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/terrain/TerrainData.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Shared by the height reader and writer. Both pass it as an argument to a %s format, so the text
// itself is never parsed for format characters.
const char* const kHeightsOutOfBounds = "Trying to access out-of-bounds terrain height information.";

// Every body that works on an existing terrain gets its native object here, before it looks at its
// other arguments. The dereference relies on ToNativeOrThrow not returning null.
TerrainData& DataOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<TerrainData>(self);
}

// Converts the user argument for the three user bodies below. Only self goes through DataOrThrow;
// the user is passed on just as the conversion gives it.
Velto::GameObject* UserOf(MonoObject* user)
{
    return ScriptingObjectToObjectOf<Velto::GameObject>(user);
}

// 64-bit sums: a huge base plus a width must not wrap into the map.
bool HeightBlockInside(const Heightmap& map, int xBase, int yBase, int width, int height)
{
    // The cast comes before the addition, which makes the sum 64-bit. With xBase 2147483647 and
    // width 1 the end is 2147483648 and fails the test below, where a 32-bit sum could turn
    // negative and pass.
    const int64_t xEnd = int64_t(xBase) + width;
    const int64_t yEnd = int64_t(yBase) + height;
    // The ends are exclusive, so they may equal the map size. On a map 513 wide, base 512 with
    // width 1 ends at 513 and passes, and width 2 fails. An empty block at base 513 passes too,
    // which is why callers handle zero sizes separately.
    return xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && xEnd <= map.GetHeightmapWidth() &&
           yEnd <= map.GetHeightmapHeight();
}

// Gives the managed object its native half. When creation fails the body returns without an
// exception and self is left unbound, so a later call on it goes through DataOrThrow with no
// terrain made here behind it.
void TerrainData_Internal_Create(MonoObject* self)
{
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    if (data == nullptr)
        return;
    data->Reset();
    // A new terrain starts at resolution 0; a script sets the real one through the
    // heightmapResolution setter.
    data->GetHeightmap().SetResolution(0);
    // Binding comes before the load step, so the native object already has its managed wrapper
    // while OnLoaded runs.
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
    // The result is dropped on purpose: the size calculation is static and needs no terrain, but
    // the call still applies the same check of self as the other bodies.
    DataOrThrow(self);
    return Heightmap::GetAdjustedSize(size);
}

// The block is checked before the array is allocated, so a bad rectangle costs no allocation and
// negative sizes never reach the array helper.
MonoArray* TerrainData_GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
{
    const Heightmap& map = DataOrThrow(self).GetHeightmap();
    if (!HeightBlockInside(map, xBase, yBase, width, height))
        RaiseArgumentException("%s", kHeightsOutOfBounds);
    // [height, width]: rows along the second grid coordinate.
    MonoArray* values = NewScriptingArray2D(height, width, mono_get_single_class());
    // An empty block still returns an array with its dimensions, such as [5, 0] for width 0 and
    // height 5. It has no element 0 whose address could be taken, so the copy is skipped.
    if (width > 0 && height > 0)
        map.GetHeights(xBase, yBase, width, height,
                       static_cast<float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))));
    return values;
}

// Common body of the two height writers. Checks run in a fixed order: terrain, null array,
// rectangle, then value count. The map is not touched until all of them pass, so an exception from
// these checks leaves the heights unchanged.
void SetHeightsChecked(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* values,
                       bool delayLod)
{
    TerrainData& data = DataOrThrow(self);
    if (values == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    Heightmap& map = data.GetHeightmap();
    if (!HeightBlockInside(map, xBase, yBase, width, height))
        RaiseArgumentException("%s", kHeightsOutOfBounds);
    // Compares the total number of elements, so a block of 4 x 3 needs 12 values. The product is
    // 64-bit: 65536 x 65536 stays 4294967296 and cannot wrap to a small number that matches a
    // short array.
    if (int64_t(ScriptingArrayLength(values)) != int64_t(width) * height)
        RaiseArgumentException("The heights array holds %d values, not %d x %d", ScriptingArrayLength(values),
                               width, height);
    // An empty block is valid but changes nothing, so it ends before the element address is taken
    // and before the trees are recalculated.
    if (width == 0 || height == 0)
        return;
    map.SetHeights(xBase, yBase, width, height,
                   static_cast<const float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))),
                   delayLod);
    // Tree positions are recalculated here only after an immediate write. A delayed write leaves
    // them alone, which spares the work on each of several edits;
    // TerrainData_RecalculateTreePositions runs the same step on request.
    if (!delayLod)
        data.GetTreeDatabase().RecalculateTreePositions();
}
// Differs from the DelayLOD body only in the last argument, so a change to the checks belongs in
// SetHeightsChecked, where both get it.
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

// This depth is also the third dimension of the arrays that the alphamap reader returns and the
// writer expects.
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

// The alphamap is square, so one resolution limits both axes. At resolution 512, x 500 with width
// 12 ends at 512 and passes, while width 13 fails. The casts keep the sums from wrapping for a
// huge base.
bool AlphamapBlockInside(const SplatDatabase& splats, int x, int y, int width, int height)
{
    const int resolution = splats.alphamapResolution;
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t(x) + width <= resolution &&
           int64_t(y) + height <= resolution;
}

MonoArray* TerrainData_GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
{
    const SplatDatabase& splats = DataOrThrow(self).GetSplatDatabase();
    // Negative arguments are caught first and get the short message. What fails the next test is
    // therefore a block that runs past the far edge, and its message gives the numbers.
    if (x < 0 || y < 0 || width < 0 || height < 0)
        RaiseArgumentException("Invalid argument for GetAlphaMaps");
    if (!AlphamapBlockInside(splats, x, y, width, height))
        RaiseArgumentException("GetAlphaMaps: the block (%d, %d, %d x %d) leaves the %d x %d alphamap", x, y,
                               width, height, splats.alphamapResolution, splats.alphamapResolution);
    const int layers = splats.GetDepth();
    // Layers are the innermost dimension, so the weights of one cell lie next to each other. With
    // width 4 and 3 layers, element [1, 2, 0] is float number (1 * 4 + 2) * 3 = 18 of the block.
    MonoArray* values = NewScriptingArray3D(height, width, layers, mono_get_single_class());
    // A terrain with no layers is a third way to get an empty array, besides a zero width or
    // height. In each case there is no first element to point at.
    if (width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height,
                            static_cast<float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))));
    return values;
}

void TerrainData_Internal_SetAlphamaps(MonoObject* self, int x, int y, int width, int height,
                                       MonoArray* values)
{
    SplatDatabase& splats = DataOrThrow(self).GetSplatDatabase();
    if (values == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    // Negative values and blocks past the edge share this one message, unlike in the reader, which
    // tells them apart.
    if (!AlphamapBlockInside(splats, x, y, width, height))
        RaiseArgumentException("SetAlphamaps: the block (%d, %d, %d x %d) leaves the %d x %d alphamap", x, y,
                               width, height, splats.alphamapResolution, splats.alphamapResolution);
    const int layers = splats.GetDepth();
    // The cast on width makes the whole product 64-bit, since multiplication runs left to right. A
    // 64 x 64 block with 4 layers needs 16384 values. The array must cover every layer; a subset
    // of layers does not match.
    if (int64_t(ScriptingArrayLength(values)) != int64_t(width) * height * layers)
        RaiseArgumentException("SetAlphamaps: the array holds %d values, not %d x %d x %d",
                               ScriptingArrayLength(values), height, width, layers);
    if (width == 0 || height == 0 || layers == 0)
        return;
    splats.SetAlphamaps(
        x, y, width, height,
        static_cast<const float*>(ScriptingArrayElementAddress(values, 0, int(sizeof(float)))));
}

// SplatPrototype's fields, looked up by name on the running module.
struct SplatPrototypeFields
{
    // The handles may be used only after FindSplatPrototypeFields has returned true. The class is
    // also the element type for the arrays the getter builds.
    MonoClass* klass = nullptr;
    MonoClassField* texture = nullptr;
    MonoClassField* normalMap = nullptr;
    MonoClassField* tileSize = nullptr;
    MonoClassField* tileOffset = nullptr;
};

// Succeeds only when the class and all four fields are found, because the callers hand the handles
// to Mono without further tests. After a missing field the class stays set here, unlike in
// FindPrototypeFields, so callers must go by the return value and not by klass.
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

// A reference that resolves to no texture becomes a null wrapper, which the getter stores as a
// null field.
MonoObject* TextureWrapper(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

// The way back from TextureWrapper: reads the managed texture field and returns the instance ID,
// or 0 when the field leads to no native texture.
int TextureReference(MonoObject* object, MonoClassField* field)
{
    MonoObject* wrapper = nullptr;
    // For a field of reference type Mono writes the object pointer itself into the destination, so
    // the call takes the address of the local pointer.
    mono_field_get_value(object, field, &wrapper);
    Texture2D* texture = ScriptingObjectToObjectOf<Texture2D>(wrapper);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// Builds new managed objects from the native list on each call. A script that edits a returned
// element changes only that copy; the terrain sees it when the array is passed to the setter.
MonoArray* TerrainData_get_splatPrototypes(MonoObject* self)
{
    const std::vector<SplatPrototype>& splats = DataOrThrow(self).GetSplatDatabase().splats;
    SplatPrototypeFields fields;
    // Without all the handles the result is null, not an array of partly filled elements.
    if (!FindSplatPrototypeFields(fields))
        return nullptr;
    MonoArray* array = NewScriptingArray(fields.klass, int(splats.size()));
    for (size_t i = 0; i < splats.size(); ++i)
    {
        MonoObject* element = mono_object_new(mono_domain_get(), fields.klass);
        // Mono takes reference fields and value fields differently: for a reference the argument
        // is the object pointer itself, for a struct or number it is the address of the value.
        mono_field_set_value(element, fields.texture, TextureWrapper(splats[i].texture));
        mono_field_set_value(element, fields.normalMap, TextureWrapper(splats[i].normalMap));
        // Local copies are needed because the list is const and mono_field_set_value takes a
        // pointer to non-const data.
        Vector2f tileSize = splats[i].tileSize;
        Vector2f tileOffset = splats[i].tileOffset;
        mono_field_set_value(element, fields.tileSize, &tileSize);
        mono_field_set_value(element, fields.tileOffset, &tileOffset);
        SetScriptingArrayObjectElement(array, int(i), element);
    }
    return array;
}

// Replaces the whole list at once. The elements are checked, then converted into a separate
// vector, and only the finished vector goes to the database, so a null element or a failed field
// lookup leaves the old prototypes in place.
void TerrainData_set_splatPrototypes(MonoObject* self, MonoArray* array)
{
    SplatDatabase& splats = DataOrThrow(self).GetSplatDatabase();
    const int count = ScriptingArrayLength(array);
    // This separate pass must stay ahead of the vector below. Raising a Mono exception from native
    // code may skip C++ destructors, and a vector that is alive at that point would leak its
    // storage.
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayObjectElement(array, i) == nullptr)
            RaiseNullReferenceException("(null)");
    SplatPrototypeFields fields;
    // The count is tested first, so an empty array needs no field lookup and still reaches
    // SetSplatPrototypes with an empty list.
    if (count > 0 && !FindSplatPrototypeFields(fields))
        return;
    std::vector<SplatPrototype> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayObjectElement(array, i);
        SplatPrototype& prototype = list[size_t(i)];
        prototype.texture.SetInstanceID(TextureReference(element, fields.texture));
        prototype.normalMap.SetInstanceID(TextureReference(element, fields.normalMap));
        // Mono copies the whole struct straight into the native member, so the managed tile size
        // and offset must have the same layout as Vector2f.
        mono_field_get_value(element, fields.tileSize, &prototype.tileSize);
        mono_field_get_value(element, fields.tileOffset, &prototype.tileOffset);
    }
    splats.SetSplatPrototypes(list);
}

Vector3f TerrainData_GetInterpolatedNormal(MonoObject* self, float x, float y)
{
    return DataOrThrow(self).GetHeightmap().GetInterpolatedNormal(x, y);
}
void TerrainData_RecalculateBasemapIfDirty(MonoObject* self)
{
    DataOrThrow(self).GetSplatDatabase().RecalculateBasemapIfDirty();
}
void TerrainData_SetBasemapDirty(MonoObject* self, MonoBoolean dirty)
{
    // MonoBoolean is an integer type; the comparison turns any non-zero value into true.
    DataOrThrow(self).GetSplatDatabase().SetBasemapDirty(dirty != 0);
}
MonoObject* TerrainData_get_physicMaterial(MonoObject* self)
{
    PhysicMaterial* material = DataOrThrow(self).GetHeightmap().GetDefaultPhysicMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}
void TerrainData_set_physicMaterial(MonoObject* self, MonoObject* material)
{
    Heightmap& map = DataOrThrow(self).GetHeightmap();
    // The material is stored as an instance ID reference, so this body does not convert the
    // wrapper to a native material.
    map.SetDefaultPhysicMaterial(PPtr<PhysicMaterial>::FromInstanceID(ScriptingObjectInstanceID(material)));
}

// The waving grass bodies, from here to the tint setter, read and write the database fields
// directly. The setters apply no range limit and trigger no other update, so a getter returns what
// was last stored.
float TerrainData_get_wavingGrassStrength(MonoObject* self)
{
    return DataOrThrow(self).GetDetailDatabase().wavingGrassStrength;
}
void TerrainData_set_wavingGrassStrength(MonoObject* self, float value)
{
    DataOrThrow(self).GetDetailDatabase().wavingGrassStrength = value;
}
float TerrainData_get_wavingGrassAmount(MonoObject* self)
{
    return DataOrThrow(self).GetDetailDatabase().wavingGrassAmount;
}
void TerrainData_set_wavingGrassAmount(MonoObject* self, float value)
{
    DataOrThrow(self).GetDetailDatabase().wavingGrassAmount = value;
}
float TerrainData_get_wavingGrassSpeed(MonoObject* self)
{
    return DataOrThrow(self).GetDetailDatabase().wavingGrassSpeed;
}
void TerrainData_set_wavingGrassSpeed(MonoObject* self, float value)
{
    DataOrThrow(self).GetDetailDatabase().wavingGrassSpeed = value;
}
void TerrainData_INTERNAL_get_wavingGrassTint(MonoObject* self, ColorRGBAf* value)
{
    *value = DataOrThrow(self).GetDetailDatabase().wavingGrassTint;
}
void TerrainData_INTERNAL_set_wavingGrassTint(MonoObject* self, const ColorRGBAf* value)
{
    DataOrThrow(self).GetDetailDatabase().wavingGrassTint = *value;
}
int TerrainData_get_detailResolution(MonoObject* self)
{
    return DataOrThrow(self).GetDetailDatabase().GetResolution();
}
// This can differ from the number a script asked for, since TerrainData_SetDetailResolution clamps
// the request before passing it on.
int TerrainData_get_detailResolutionPerPatch(MonoObject* self)
{
    return DataOrThrow(self).GetDetailDatabase().patchSamples;
}
// The patch count divides by the samples per patch: they are clamped first, so 0 cannot divide.
void TerrainData_SetDetailResolution(MonoObject* self, int resolution, int resolutionPerPatch)
{
    // The limits are cast to int so that the comparisons are signed. A request of -5 is then below
    // the minimum and becomes the minimum; compared as unsigned it would look huge and become the
    // maximum.
    const int perPatch = resolutionPerPatch < int(DetailDatabase::kMinPatchSamples)
                             ? int(DetailDatabase::kMinPatchSamples)
                             : (resolutionPerPatch > int(DetailDatabase::kMaxPatchSamples)
                                    ? int(DetailDatabase::kMaxPatchSamples)
                                    : resolutionPerPatch);
    DataOrThrow(self).GetDetailDatabase().SetDetailResolution(resolution, perPatch);
}
void TerrainData_ResetDirtyDetails(MonoObject* self)
{
    DataOrThrow(self).GetDetailDatabase().ResetDirtyDetails();
}
void TerrainData_RefreshPrototypes(MonoObject* self)
{
    // Details and trees keep their prototypes in separate databases, so one script call has to
    // refresh both.
    TerrainData& data = DataOrThrow(self);
    data.GetDetailDatabase().RefreshPrototypes();
    data.GetTreeDatabase().RefreshPrototypes();
}
void TerrainData_RemoveDetailPrototype(MonoObject* self, int index)
{
    DataOrThrow(self).GetDetailDatabase().RemoveDetailPrototype(index);
}
void TerrainData_RemoveTreePrototype(MonoObject* self, int index)
{
    DataOrThrow(self).GetTreeDatabase().RemoveTreePrototype(index);
}

// Same rule as for the alphamap: a square map with exclusive ends. At resolution 0 only an empty
// block at the origin passes.
bool DetailBlockInside(const DetailDatabase& details, int x, int y, int width, int height)
{
    const int resolution = details.GetResolution();
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t(x) + width <= resolution &&
           int64_t(y) + height <= resolution;
}

// Works in two passes: one call counts the layers, the next fills an array of that exact size.
// Both must get the same rectangle, or the second could write a different number of entries than
// the array has room for.
MonoArray* TerrainData_GetSupportedLayers(MonoObject* self, int xBase, int yBase, int width, int height)
{
    const DetailDatabase& details = DataOrThrow(self).GetDetailDatabase();
    // A terrain without a detail map gives an empty array and a logged error, so a script can loop
    // over the result without a null test.
    if (details.GetResolution() < 1)
    {
        VELTO_LOG_ERROR("Terrain has zero detail resolution");
        return NewScriptingArray(mono_get_int32_class(), 0);
    }
    // The null destination makes this the counting pass; nothing is written yet.
    const int count = details.GetSupportedLayers(xBase, yBase, width, height, nullptr);
    MonoArray* layers = NewScriptingArray(mono_get_int32_class(), count);
    if (count > 0)
        details.GetSupportedLayers(
            xBase, yBase, width, height,
            static_cast<int*>(ScriptingArrayElementAddress(layers, 0, int(sizeof(int)))));
    return layers;
}

// Common guard of the detail layer reader and writer. It returns only when the block lies inside
// the map and the layer exists, so both can go on to the database without more range tests.
void CheckDetailBlock(const DetailDatabase& details, int x, int y, int width, int height, int layer)
{
    if (!DetailBlockInside(details, x, y, width, height))
        RaiseArgumentException("The block (%d, %d, %d x %d) leaves the %d x %d detail map", x, y, width,
                               height, details.GetResolution(), details.GetResolution());
    // A layer is an index into the detail prototypes: with 3 of them, 0 to 2 are valid and 3
    // raises. With no prototypes every layer is refused, even for an empty block.
    if (layer < 0 || layer >= int(details.prototypes.size()))
        RaiseArgumentException("Detail layer %d does not exist; there are %d", layer,
                               int(details.prototypes.size()));
}

MonoArray* TerrainData_GetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height,
                                      int layer)
{
    const DetailDatabase& details = DataOrThrow(self).GetDetailDatabase();
    CheckDetailBlock(details, xBase, yBase, width, height, layer);
    // Rows come first, as in the height arrays: the value for column x and row y of the block is
    // element [y, x].
    MonoArray* values = NewScriptingArray2D(height, width, mono_get_int32_class());
    if (width > 0 && height > 0)
        details.GetLayer(xBase, yBase, width, height, layer,
                         static_cast<int*>(ScriptingArrayElementAddress(values, 0, int(sizeof(int)))));
    return values;
}

void TerrainData_Internal_SetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height,
                                         int layer, MonoArray* values)
{
    DetailDatabase& details = DataOrThrow(self).GetDetailDatabase();
    // The null test must come before the length is read further down. Block, layer and count are
    // then checked before the map is changed.
    if (values == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    CheckDetailBlock(details, xBase, yBase, width, height, layer);
    if (int64_t(ScriptingArrayLength(values)) != int64_t(width) * height)
        RaiseArgumentException("The details array holds %d values, not %d x %d", ScriptingArrayLength(values),
                               width, height);
    // Placed after the checks, so an empty block with a wrong layer or a wrong array size still
    // raises instead of passing silently.
    if (width == 0 || height == 0)
        return;
    // The database also gets the number of values. The count check above has shown that it equals
    // the array length, and the casts come before the multiplication so that it is done in size_t.
    details.SetLayer(xBase, yBase, width, height, layer,
                     static_cast<const int*>(ScriptingArrayElementAddress(values, 0, int(sizeof(int)))),
                     size_t(width) * size_t(height));
}

// A prototype class's fields, looked up by name on the running module; null class when one is
// missing (logged).
struct PrototypeFields
{
    MonoClass* klass = nullptr;
    // Slots follow the order of the name table given to FindPrototypeFields, and unused ones stay
    // null. Twelve is the length of the longest table, the detail one; a longer table needs a
    // larger array here.
    MonoClassField* fields[12] = {};
};

// Looks the names up in order, so that names[i] ends up in fields[i] and callers can use fixed
// slot numbers. The count must not exceed the slots of PrototypeFields.
bool FindPrototypeFields(const char* className, const char* const* names, int count, PrototypeFields& out)
{
    out.klass = GetScriptingEngineClass(className);
    if (out.klass == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        out.fields[i] = mono_class_get_field_from_name(out.klass, names[i]);
        if (out.fields[i] == nullptr)
        {
            VELTO_LOG_ERROR(
                FormatString("%s: the field %s does not match the engine", className, names[i]).c_str());
            // Clearing the class marks the whole record as unusable, although the slots found
            // before the missing one stay filled.
            out.klass = nullptr;
            return false;
        }
    }
    return true;
}

// The order is a contract: both tree prototype bodies read the prefab from slot 0 and the bend
// factor from slot 1, and pass the length as the literal 2.
const char* const kTreePrototypeFields[] = {"m_Prefab", "m_BendFactor"};
// Slots 0 and 1 are object references, 2 and 3 colours, 4 to 9 floats, 10 and 11 ints. The getter
// and setter address them by number, so moving or adding a name means changing both bodies and the
// literal 12 they pass.
const char* const kDetailPrototypeFields[] = {"m_Prototype",  "m_PrototypeTexture", "m_HealthyColor",
                                              "m_DryColor",   "m_MinWidth",         "m_MaxWidth",
                                              "m_MinHeight",  "m_MaxHeight",        "m_NoiseSpread",
                                              "m_BendFactor", "m_RenderMode",       "m_UsePrototypeMesh"};

// Does for any referenced type what TextureWrapper does for textures: no object behind the
// reference means a null wrapper.
template <class T> MonoObject* WrapperOfReference(const PPtr<T>& reference)
{
    T* object = reference;
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The counterpart of WrapperOfReference. T appears only in the return path, so the caller has to
// name it, and it must fit the type of the managed field. An empty field gives 0.
template <class T> int ReferenceOf(MonoObject* element, MonoClassField* field)
{
    MonoObject* wrapper = nullptr;
    mono_field_get_value(element, field, &wrapper);
    T* object = ScriptingObjectToObjectOf<T>(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The prototype setters call this before they create their vectors, for the same reason as the
// pass in the splat setter: an exception must not cross a live C++ container. It stops at the
// first null element.
void RaiseOnNullElement(MonoArray* array)
{
    const int count = ScriptingArrayLength(array);
    for (int i = 0; i < count; ++i)
        if (GetScriptingArrayObjectElement(array, i) == nullptr)
            RaiseNullReferenceException("(null)");
}

// Follows the splat getter: new managed copies on every call, or null when the class does not
// match.
MonoArray* TerrainData_get_treePrototypes(MonoObject* self)
{
    const std::vector<TreePrototype>& prototypes = DataOrThrow(self).GetTreeDatabase().prototypes;
    PrototypeFields f;
    if (!FindPrototypeFields("TreePrototype", kTreePrototypeFields, 2, f))
        return nullptr;
    MonoArray* array = NewScriptingArray(f.klass, int(prototypes.size()));
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        MonoObject* element = mono_object_new(mono_domain_get(), f.klass);
        mono_field_set_value(element, f.fields[0], WrapperOfReference(prototypes[i].prefab));
        float bend = prototypes[i].bendFactor;
        mono_field_set_value(element, f.fields[1], &bend);
        SetScriptingArrayObjectElement(array, int(i), element);
    }
    return array;
}

// Like the splat setter, it converts into a separate list and swaps in the complete result, so a
// null element or a failed lookup keeps the old trees' prototypes.
void TerrainData_set_treePrototypes(MonoObject* self, MonoArray* array)
{
    TreeDatabase& trees = DataOrThrow(self).GetTreeDatabase();
    RaiseOnNullElement(array);
    const int count = ScriptingArrayLength(array);
    PrototypeFields f;
    // An empty array skips the lookup and goes on to hand over an empty list.
    if (count > 0 && !FindPrototypeFields("TreePrototype", kTreePrototypeFields, 2, f))
        return;
    std::vector<TreePrototype> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayObjectElement(array, i);
        list[size_t(i)].prefab.SetInstanceID(ReferenceOf<Velto::GameObject>(element, f.fields[0]));
        mono_field_get_value(element, f.fields[1], &list[size_t(i)].bendFactor);
    }
    trees.SetTreePrototypes(list);
}

MonoArray* TerrainData_get_detailPrototypes(MonoObject* self)
{
    const std::vector<DetailPrototype>& prototypes = DataOrThrow(self).GetDetailDatabase().prototypes;
    PrototypeFields f;
    if (!FindPrototypeFields("DetailPrototype", kDetailPrototypeFields, 12, f))
        return nullptr;
    MonoArray* array = NewScriptingArray(f.klass, int(prototypes.size()));
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const DetailPrototype& p = prototypes[i];
        MonoObject* element = mono_object_new(mono_domain_get(), f.klass);
        mono_field_set_value(element, f.fields[0], WrapperOfReference(p.prototype));
        mono_field_set_value(element, f.fields[1], WrapperOfReference(p.prototypeTexture));
        ColorRGBAf healthy = p.healthyColor, dry = p.dryColor;
        // The order must match slots 4 to 9 of the name table, because the loop below pairs them
        // by position: values[0], the minimum width, goes to slot 4 and values[5], the bend
        // factor, to slot 9.
        float values[6] = {p.minWidth, p.maxWidth, p.minHeight, p.maxHeight, p.noiseSpread, p.bendFactor};
        // Mono copies as many bytes as the managed field's type has, so these locals must have the
        // same size as the fields; both flags travel as ints.
        int renderMode = p.renderMode, useMesh = p.usePrototypeMesh;
        mono_field_set_value(element, f.fields[2], &healthy);
        mono_field_set_value(element, f.fields[3], &dry);
        for (int k = 0; k < 6; ++k)
            mono_field_set_value(element, f.fields[4 + k], &values[k]);
        mono_field_set_value(element, f.fields[10], &renderMode);
        mono_field_set_value(element, f.fields[11], &useMesh);
        SetScriptingArrayObjectElement(array, int(i), element);
    }
    return array;
}

// Mirror image of the getter: each slot is read with the type the getter writes. The database is
// changed only by the last statement, after all elements have been converted.
void TerrainData_set_detailPrototypes(MonoObject* self, MonoArray* array)
{
    DetailDatabase& details = DataOrThrow(self).GetDetailDatabase();
    RaiseOnNullElement(array);
    const int count = ScriptingArrayLength(array);
    PrototypeFields f;
    if (count > 0 && !FindPrototypeFields("DetailPrototype", kDetailPrototypeFields, 12, f))
        return;
    // New entries start from the default prototype, so the lightmap factor keeps its value.
    std::vector<DetailPrototype> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayObjectElement(array, i);
        DetailPrototype& p = list[size_t(i)];
        p.prototype.SetInstanceID(ReferenceOf<Velto::GameObject>(element, f.fields[0]));
        p.prototypeTexture.SetInstanceID(ReferenceOf<Texture2D>(element, f.fields[1]));
        mono_field_get_value(element, f.fields[2], &p.healthyColor);
        mono_field_get_value(element, f.fields[3], &p.dryColor);
        // The same order as the values array in the getter, this time as addresses, so that Mono
        // writes each float directly into the new prototype. If one of the two lists is reordered,
        // a get followed by a set would mix the fields up.
        float* values[6] = {&p.minWidth,  &p.maxWidth,    &p.minHeight,
                            &p.maxHeight, &p.noiseSpread, &p.bendFactor};
        for (int k = 0; k < 6; ++k)
            mono_field_get_value(element, f.fields[4 + k], values[k]);
        mono_field_get_value(element, f.fields[10], &p.renderMode);
        mono_field_get_value(element, f.fields[11], &p.usePrototypeMesh);
    }
    details.SetDetailPrototypes(list);
}

MonoBoolean TerrainData_HasTreeInstances(MonoObject* self)
{
    return DataOrThrow(self).GetTreeDatabase().instances.empty() ? 0 : 1;
}
void TerrainData_AddTree(MonoObject* self, const TreeInstance* tree)
{
    DataOrThrow(self).GetTreeDatabase().AddTree(*tree);
}
void TerrainData_INTERNAL_CALL_RemoveTrees(MonoObject* self, const Vector2f* position, float radius,
                                           int prototypeIndex)
{
    DataOrThrow(self).GetTreeDatabase().RemoveTrees(*position, radius, prototypeIndex);
}
void TerrainData_RecalculateTreePositions(MonoObject* self)
{
    DataOrThrow(self).GetTreeDatabase().RecalculateTreePositions();
}

// TreeInstance has the native record's layout (checked at start-up): arrays go in one block.
MonoArray* TerrainData_get_treeInstances(MonoObject* self)
{
    const std::vector<TreeInstance>& instances = DataOrThrow(self).GetTreeDatabase().instances;
    MonoClass* klass = GetScriptingEngineClass("TreeInstance");
    // Without the managed class no array can be typed, so the script gets null.
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = NewScriptingArray(klass, int(instances.size()));
    // An empty list returns a zero-length array; the copy is skipped because there is no element 0
    // to address. The byte count is the number of instances times the record size, with no
    // conversion per element.
    if (!instances.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, int(sizeof(TreeInstance))), instances.data(),
                    instances.size() * sizeof(TreeInstance));
    return array;
}

void TerrainData_set_treeInstances(MonoObject* self, MonoArray* array)
{
    TreeDatabase& trees = DataOrThrow(self).GetTreeDatabase();
    // Raises before the resize below, so a null array leaves the existing trees as they are.
    if (array == nullptr)
        RaiseNullReferenceException("(null)");
    const int count = ScriptingArrayLength(array);
    // The list is overwritten in place, with no temporary vector. It must have its new size before
    // the copy, since memcpy does not grow it; a count of 0 empties it.
    trees.instances.resize(size_t(count));
    if (count > 0)
        std::memcpy(trees.instances.data(), ScriptingArrayElementAddress(array, 0, int(sizeof(TreeInstance))),
                    size_t(count) * sizeof(TreeInstance));
    // Takes no list because the new instances are already stored in the database. It runs for an
    // empty array as well, so removing all the trees is also announced.
    trees.SetTreeInstances();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(TerrainData)
