/*
 * Interns shader property names as integer ids and resolves built-in names to positions in the
 * device's value arrays. GetRegistry, on first need, sorts the static name tables and their
 * aliases into lists for binary search. Init tries the map of interned names, then the vector,
 * matrix and texture lists, and issues the next ordinary id when none matches. GetName goes the
 * other way, through the static tables for tagged ids and by a scan of the map for ordinary ones.
 * CleanupFastPropertyNames frees map and lists, and a later Init builds them afresh.
 */
#include "Runtime/gfx/FastPropertyName.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/ParseTreeMemory.h"

namespace ShaderLab
{
namespace
{
// A string's position here is its index, so the order has to match the kShaderVec enumerators.
// "_Time" is entry 63 and gets the id 0x4000003F, whose low 30 bits select vector 63 of the
// device. A list shorter than kShaderVecCount would end in null pointers, which strcmp would then
// read during the sort.
const char* const kVectorNames[kShaderVecCount] = {
    "velto_LightColor0",
    "velto_LightColor1",
    "velto_LightColor2",
    "velto_LightColor3",
    "velto_LightColor4",
    "velto_LightColor5",
    "velto_LightColor6",
    "velto_LightColor7",
    "velto_LightPosition0",
    "velto_LightPosition1",
    "velto_LightPosition2",
    "velto_LightPosition3",
    "velto_LightPosition4",
    "velto_LightPosition5",
    "velto_LightPosition6",
    "velto_LightPosition7",
    "velto_SpotDirection0",
    "velto_SpotDirection1",
    "velto_SpotDirection2",
    "velto_SpotDirection3",
    "velto_SpotDirection4",
    "velto_SpotDirection5",
    "velto_SpotDirection6",
    "velto_SpotDirection7",
    "velto_LightAtten0",
    "velto_LightAtten1",
    "velto_LightAtten2",
    "velto_LightAtten3",
    "velto_LightAtten4",
    "velto_LightAtten5",
    "velto_LightAtten6",
    "velto_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "velto_Ambient",
    "velto_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "velto_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "velto_ShadowSplitSpheres0",
    "velto_ShadowSplitSpheres1",
    "velto_ShadowSplitSpheres2",
    "velto_ShadowSplitSpheres3",
    "velto_ShadowSplitSqRadii",
    "velto_ShadowFadeCenterAndType",
    "velto_SHAr",
    "velto_SHAg",
    "velto_SHAb",
    "velto_SHBr",
    "velto_SHBg",
    "velto_SHBb",
    "velto_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "velto_DeltaTime",
    "velto_4LightPosX0",
    "velto_4LightPosY0",
    "velto_4LightPosZ0",
    "velto_4LightAtten0",
    "velto_LightmapST",
    "velto_FogStart",
    "velto_FogEnd",
    "velto_FogDensity",
    "velto_FogColor",
    "velto_ColorSpaceGrey",
    "velto_NPOTScale",
    "velto_CameraWorldClipPlanes0",
    "velto_CameraWorldClipPlanes1",
    "velto_CameraWorldClipPlanes2",
    "velto_CameraWorldClipPlanes3",
    "velto_CameraWorldClipPlanes4",
    "velto_CameraWorldClipPlanes5",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "velto_Lightmap_TexelSize",
    "velto_LightmapInd_TexelSize",
    "velto_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "velto_RandomRotation16_TexelSize",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureEnvColor4",
    "_glesTextureEnvColor5",
    "_glesTextureEnvColor6",
    "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
};

// In the order of the kShaderMat enumerators. These ids carry the top bit and are negative as ints
// ("_World2Shadow" at position 5 is 0x80000005), so an unset id must be tested as -1, not as less
// than zero.
const char* const kMatrixNames[kShaderMatCount] = {
    "velto_MatrixV",  "glstate_matrix_projection",
    "velto_MatrixVP", "_WorldToCamera",
    "_CameraToWorld", "_World2Shadow",
    "_World2Shadow1", "_World2Shadow2",
    "_World2Shadow3", "velto_LightmapMatrix",
    "_Projector",     "_ProjectorDistance",
    "_ProjectorClip", "_GUIClipTextureMatrix",
    "_LightMatrix0",
};

// Texture ids set both tag bits, as -1 does. They stay distinct because -1 would need index
// 0x3FFFFFFF and this list ends at 13.
const char* const kTexEnvNames[kShaderTexEnvCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "lightmap",
    "velto_Lightmap",
    "velto_LightmapInd",
    "velto_LightmapThird",
    "_DitherMaskLOD",
    "velto_RandomRotation16",
};

// Init does not consult this list, so "_Object2World" interned as a property gets an ordinary id.
const char* const kPerDrawMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

const char* const kScalarNames[kShaderScalarCount] = {"velto_Scale"};

struct NameAlias
{
    const char* name;
    int index;
};

// The fixed-function light names of older shaders stand for the first four lights.
const NameAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", kShaderVecLight0Diffuse + 0},
    {"glstate_light1_diffuse", kShaderVecLight0Diffuse + 1},
    {"glstate_light2_diffuse", kShaderVecLight0Diffuse + 2},
    {"glstate_light3_diffuse", kShaderVecLight0Diffuse + 3},
    {"glstate_light0_position", kShaderVecLight0Position + 0},
    {"glstate_light1_position", kShaderVecLight0Position + 1},
    {"glstate_light2_position", kShaderVecLight0Position + 2},
    {"glstate_light3_position", kShaderVecLight0Position + 3},
    {"glstate_light0_attenuation", kShaderVecLight0Atten + 0},
    {"glstate_light1_attenuation", kShaderVecLight0Atten + 1},
    {"glstate_light2_attenuation", kShaderVecLight0Atten + 2},
    {"glstate_light3_attenuation", kShaderVecLight0Atten + 3},
    {"glstate_light0_spotDirection", kShaderVecLight0SpotDirection + 0},
    {"glstate_light1_spotDirection", kShaderVecLight0SpotDirection + 1},
    {"glstate_light2_spotDirection", kShaderVecLight0SpotDirection + 2},
    {"glstate_light3_spotDirection", kShaderVecLight0SpotDirection + 3},
};

// The unnumbered name and the one ending in 0 both lead to matrix 5, and GetName answers
// "_World2Shadow" for either.
const NameAlias kMatrixAliases[] = {
    {"velto_World2Shadow", kShaderMatWorld2Shadow},   {"velto_World2Shadow0", kShaderMatWorld2Shadow},
    {"velto_World2Shadow1", kShaderMatWorld2Shadow1}, {"velto_World2Shadow2", kShaderMatWorld2Shadow2},
    {"velto_World2Shadow3", kShaderMatWorld2Shadow3},
};

// Orders by text, since equal names may sit in different buffers. The overloads serve the map's
// keys, the sort of whole entries, and lower_bound, which compares an entry with a bare string;
// they must agree, or the search would miss names in the sorted lists.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    bool operator()(const NameAlias& a, const NameAlias& b) const { return std::strcmp(a.name, b.name) < 0; }
    bool operator()(const NameAlias& a, const char* b) const { return std::strcmp(a.name, b) < 0; }
};

typedef ParserVector<NameAlias> BuiltinNameList;

// (name, index) lists sorted by strcmp; built with the registry and freed with it.
struct BuiltinShaderParamNames
{
    BuiltinNameList vectors, matrices, texEnvs, perDrawMatrices, scalars;
};

// The keys are heap copies made by Init; destroying the map does not free them, so
// CleanupFastPropertyNames does.
typedef std::map<const char*, int, NameLess, ParserAllocator<std::pair<const char* const, int>>> NameMap;

struct PropertyNameRegistry
{
    NameMap names;
    BuiltinShaderParamNames builtins;
};

PropertyNameRegistry* s_Registry = nullptr;
// Never reset: an id once issued is not given to another name in the same run.
int s_NextOrdinaryId = 0;

// Each name carries its table position along as the sort moves it. An alias carries the index of
// the parameter it stands for, so several entries may share one index.
void FillList(BuiltinNameList& list, const char* const* names, int count, const NameAlias* aliases,
              int aliasCount)
{
    list.reserve(count + aliasCount);
    for (int i = 0; i < count; ++i)
        list.push_back(NameAlias{names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        list.push_back(aliases[i]);
    // Stable, so that of two equal names the one appended first stays first.
    std::stable_sort(list.begin(), list.end(), NameLess());
}

PropertyNameRegistry& GetRegistry()
{
    if (s_Registry == nullptr)
    {
        s_Registry = NewParserRecord<PropertyNameRegistry>();
        BuiltinShaderParamNames& b = s_Registry->builtins;
        FillList(b.vectors, kVectorNames, kShaderVecCount, kVectorAliases,
                 int(sizeof(kVectorAliases) / sizeof(kVectorAliases[0])));
        FillList(b.matrices, kMatrixNames, kShaderMatCount, kMatrixAliases,
                 int(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0])));
        FillList(b.texEnvs, kTexEnvNames, kShaderTexEnvCount, nullptr, 0);
        FillList(b.perDrawMatrices, kPerDrawMatrixNames, kShaderInstanceMatCount, nullptr, 0);
        FillList(b.scalars, kScalarNames, kShaderScalarCount, nullptr, 0);
    }
    return *s_Registry;
}

// Works only on a list in strcmp order. lower_bound may stop at a mere neighbour of the name,
// hence the second comparison. On a miss or a null name, index is left untouched, so check the
// result before reading it.
bool FindInList(const BuiltinNameList& list, const char* name, int& index)
{
    if (name == nullptr)
        return false;
    BuiltinNameList::const_iterator it = std::lower_bound(list.begin(), list.end(), name, NameLess());
    if (it == list.end() || std::strcmp(it->name, name) != 0)
        return false;
    index = it->index;
    return true;
}

// GetName passes the low 30 bits of whatever tagged id it holds, so both ends are checked: index
// 15 of the 15 matrix names gives null.
const char* NameAt(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}

struct Crc32Table
{
    uint32_t entries[256];
    constexpr Crc32Table() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr Crc32Table kCrc32Table;

// Starts from all ones and inverts at the end, so the empty string gives 0 and "123456789" gives
// the standard check value 0xCBF43926.
uint32_t Crc32(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        crc = kCrc32Table.entries[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

const char kNonInitName[] = "<noninit>";
} // namespace

// A name seen before returns its first id without allocating. A null name resets the handle to -1
// and does not create the registry.
void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = -1;
        return;
    }
    PropertyNameRegistry& registry = GetRegistry();
    NameMap::iterator it = registry.names.find(name);
    if (it != registry.names.end())
    {
        index = it->second;
        return;
    }

    // Only a miss in all three lists uses up an ordinary id. Those count up from 0 and keep the
    // tag bits clear while fewer than 2^30 have been issued, which is how GetName tells them from
    // built-ins.
    int builtin;
    int id;
    if (FindInList(registry.builtins.vectors, name, builtin))
        id = int(kFastPropertyBuiltinVectorTag | uint32_t(builtin));
    else if (FindInList(registry.builtins.matrices, name, builtin))
        id = int(kFastPropertyBuiltinMatrixTag | uint32_t(builtin));
    else if (FindInList(registry.builtins.texEnvs, name, builtin))
        id = int(kFastPropertyBuiltinTexEnvTag | uint32_t(builtin));
    else
        id = s_NextOrdinaryId++;

    // The map stores the pointer, so the text must outlive the caller's buffer; Transfer, for one,
    // passes that of a local string. The extra byte is the terminator.
    size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(MallocWithLabel(length, 16, kMemDefault, 0, __FILE__, __LINE__));
    if (copy == nullptr)
    {
        // Out of memory has been reported; the id still holds for this handle.
        index = id;
        return;
    }
    std::memcpy(copy, name, length);
    // Built-ins are stored too, under the spelling asked for, so the next Init stops at the map
    // and FindPropertyIdByNameHash can find them.
    registry.names.insert(std::make_pair(copy, id));
    index = id;
}

// An ordinary id costs a walk over the map, which is ordered by name and not by id. The text
// returned for one belongs to the registry and is valid until CleanupFastPropertyNames.
const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNonInitName;
    uint32_t tag = uint32_t(index) & kFastPropertyTagMask;
    int builtin = BuiltinIndex();
    const char* name = nullptr;
    if (tag == kFastPropertyBuiltinTexEnvTag)
        name = GetBuiltinTexEnvParamName(builtin);
    else if (tag == kFastPropertyBuiltinMatrixTag)
        name = GetBuiltinMatrixParamName(builtin);
    else if (tag == kFastPropertyBuiltinVectorTag)
        name = GetBuiltinVectorParamName(builtin);
    else if (s_Registry != nullptr)
    {
        for (NameMap::const_iterator it = s_Registry->names.begin(); it != s_Registry->names.end(); ++it)
        {
            if (it->second == index)
                return it->first;
        }
    }
    return name != nullptr ? name : kNonInitName;
}

// "123456789" gives 0x0BF43926 once the mask has dropped the top four bits. Null gives 0, as the
// empty string does.
uint32_t GetPropertyNameHash(const char* name)
{
    if (name == nullptr)
        return 0;
    return Crc32(name) & 0x0FFFFFFFu;
}

// Rehashes the interned names on each call, so its cost grows with their number. The loop goes on
// after a match, which makes the last one win. A built-in that was never interned is not found,
// because only the map is searched.
int FindPropertyIdByNameHash(uint32_t hash)
{
    if (s_Registry == nullptr)
        return -1;
    int found = -1;
    for (NameMap::const_iterator it = s_Registry->names.begin(); it != s_Registry->names.end(); ++it)
    {
        if (GetPropertyNameHash(it->first) == hash)
            found = it->second;
    }
    return found;
}

void CleanupFastPropertyNames()
{
    if (s_Registry == nullptr)
        return;
    // The keys are freed while the map still holds their addresses. Its ordering reads their text,
    // so no lookup or insertion may come between this loop and the deletion.
    for (NameMap::iterator it = s_Registry->names.begin(); it != s_Registry->names.end(); ++it)
        FreeWithLabel(const_cast<char*>(it->first), kMemDefault);
    DeleteParserRecord(s_Registry);
    // Built-in ids still read back through the static tables after this. An old ordinary id gives
    // "<noninit>", even when its name is interned again, since that issues a new id.
    s_Registry = nullptr;
}

// May create the registry but interns nothing: the query adds no map entry and uses up no id.
bool GetBuiltinVectorParamIndex(const char* name, int& index)
{
    return FindInList(GetRegistry().builtins.vectors, name, index);
}

bool GetBuiltinMatrixParamIndex(const char* name, int& index)
{
    return FindInList(GetRegistry().builtins.matrices, name, index);
}

bool GetBuiltinTexEnvParamIndex(const char* name, int& index)
{
    return FindInList(GetRegistry().builtins.texEnvs, name, index);
}

bool GetBuiltinPerDrawMatrixParamIndex(const char* name, int& index)
{
    return FindInList(GetRegistry().builtins.perDrawMatrices, name, index);
}

bool GetBuiltinScalarParamIndex(const char* name, int& index)
{
    return FindInList(GetRegistry().builtins.scalars, name, index);
}

// Reads the static table, so it needs no registry and its result stays valid after cleanup.
const char* GetBuiltinVectorParamName(int index)
{
    return NameAt(kVectorNames, kShaderVecCount, index);
}

const char* GetBuiltinMatrixParamName(int index)
{
    return NameAt(kMatrixNames, kShaderMatCount, index);
}

const char* GetBuiltinTexEnvParamName(int index)
{
    return NameAt(kTexEnvNames, kShaderTexEnvCount, index);
}

const char* GetBuiltinPerDrawMatrixParamName(int index)
{
    return NameAt(kPerDrawMatrixNames, kShaderInstanceMatCount, index);
}
} // namespace ShaderLab
