// Value lookups for drawing: the given sheet, then the global sheet, then the device's built-in
// values; the global sheet and the default texture environments; the lookups GPU programs use.
#include <algorithm>
#include <cstring>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace ShaderLab
{
namespace
{
// Null until InitializePropertySheets and again after CleanupPropertySheets, so the lookups below
// test it or pass it to a helper that accepts null.
PropertySheet* s_GlobalProperties = nullptr;

// Stands in for an array that no sheet holds. It has 16 floats, so whoever returns it must cap the
// count at 16. A request for 4 reads 1, 0, 0, 0.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// GetVectorValue and GetBufferValue return references, so their fallback values need static
// storage rather than a local.
const Vector4f kZeroVector;
const uint32_t kZeroHandle = 0;

void Report(int* source, int value)
{
    if (source)
        *source = value;
}

// Null while no device exists. The built-in helpers below then return null as well, and lookups go
// on to the sheets.
BuiltinShaderParamValues* BuiltinValues()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

// Null unless the id is a built-in vector whose index is within the device's table. Callers take
// null as "not built in" and continue with the sheets.
const Vector4f* BuiltinVector(FastPropertyName id)
{
    BuiltinShaderParamValues* values = BuiltinValues();
    if (!values || !id.IsBuiltinVector() || id.BuiltinIndex() >= kShaderVecCount)
        return nullptr;
    return &values->GetVectorParam(id.BuiltinIndex());
}

const Matrix4x4f* BuiltinMatrix(FastPropertyName id)
{
    BuiltinShaderParamValues* values = BuiltinValues();
    if (!values || !id.IsBuiltinMatrix() || id.BuiltinIndex() >= kShaderMatCount)
        return nullptr;
    return &values->GetMatrixParam(id.BuiltinIndex());
}

TexEnv* BuiltinTexEnv(FastPropertyName id)
{
    BuiltinShaderParamValues* values = BuiltinValues();
    if (!values || !id.IsBuiltinTexEnv() || id.BuiltinIndex() >= kShaderTexEnvCount)
        return nullptr;
    return &values->GetWritableTexEnvParam(id.BuiltinIndex());
}

const float* FindFloat(const PropertySheet* sheet, FastPropertyName id)
{
    if (!sheet)
        return nullptr;
    PropertySheet::Floats::const_iterator it = sheet->GetFloats().find(id);
    // Points into the map node itself, so the address remains good until that entry is erased. The
    // program lookups hand it on as the location.
    return it == sheet->GetFloats().end() ? nullptr : &it->second;
}

const Vector4f* FindVectorValue(const PropertySheet* sheet, FastPropertyName id)
{
    if (!sheet)
        return nullptr;
    PropertySheet::Vectors::const_iterator it = sheet->GetVectors().find(id);
    return it == sheet->GetVectors().end() ? nullptr : &it->second;
}

// A stored array counts when it holds the wanted floats, or when more than a matrix is wanted.
const float* FindArray(const PropertySheet* sheet, FastPropertyName id, int wantedCount, int& count)
{
    if (!sheet)
        return nullptr;
    int stored = 0;
    const float* values = sheet->GetArray(id, &stored);
    // Up to 16 wanted floats, a shorter stored array is refused and the search moves on: 12 stored
    // for 16 wanted gives null. Above 16, a partial array is accepted: 20 stored for 32 wanted
    // gives count 20.
    if (!values || (stored < wantedCount && wantedCount <= 16))
        return nullptr;
    // Extra stored floats are not reported: 32 stored for 16 wanted gives count 16.
    count = std::min(stored, wantedCount);
    return values;
}

const uint32_t* FindBuffer(const PropertySheet* sheet, FastPropertyName id)
{
    if (!sheet)
        return nullptr;
    const uint32_t* handle = sheet->GetComputeBuffer(id);
    // GetComputeBuffer yields a shared zero handle for an absent id, so the pointer can be read
    // without a test. A stored zero counts as absent too and lets the global sheet answer.
    return *handle != 0 ? handle : nullptr;
}

// An environment is usable when it has a device texture and its dimension matches, or any
// dimension is wanted. A null environment is accepted and fails, which lets callers pass a failed
// find straight in.
bool Qualifies(const TexEnv* texEnv, int wantedDimension)
{
    return texEnv && texEnv->textureID != 0 &&
           (wantedDimension == kTexDimAny || texEnv->dimension == wantedDimension);
}

// Returns the address of the value and sets source in every case. Null means no value was found,
// which the callers turn into 0.
const float* FloatValue(const PropertySheet* sheet, FastPropertyName id, int& source)
{
    if (!id.IsValid())
    {
        source = kPropertySourceNoName;
        return nullptr;
    }
    // A built-in id is answered by the device before either sheet is asked, so a sheet entry under
    // the same id is not consulted while a device exists. Read as a float, a built-in vector gives
    // its x.
    if (const Vector4f* builtin = BuiltinVector(id))
    {
        source = kPropertySourceBuiltin;
        return &builtin->x;
    }
    if (const float* value = FindFloat(sheet, id))
    {
        source = kPropertySourceSheet;
        return value;
    }
    if (const float* value = FindFloat(s_GlobalProperties, id))
    {
        source = kPropertySourceGlobal;
        return value;
    }
    source = kPropertySourceDefault;
    return nullptr;
}

// Same order as FloatValue: invalid id, built-in, given sheet, global sheet. Only the vector maps
// are searched, so a float stored under the id is not found here.
const Vector4f* VectorValue(const PropertySheet* sheet, FastPropertyName id, int& source)
{
    if (!id.IsValid())
    {
        source = kPropertySourceNoName;
        return nullptr;
    }
    if (const Vector4f* builtin = BuiltinVector(id))
    {
        source = kPropertySourceBuiltin;
        return builtin;
    }
    if (const Vector4f* value = FindVectorValue(sheet, id))
    {
        source = kPropertySourceSheet;
        return value;
    }
    if (const Vector4f* value = FindVectorValue(s_GlobalProperties, id))
    {
        source = kPropertySourceGlobal;
        return value;
    }
    source = kPropertySourceDefault;
    return nullptr;
}

FastPropertyName NameOf(int nameID)
{
    FastPropertyName name;
    name.index = nameID;
    return name;
}

// ---- The lookups of GPU program parameters.

int ProgramGetFloat(const PropertySheet* props, int nameID, float& value, const void*& location)
{
    int source = kPropertySourceDefault;
    const float* found = FloatValue(props, NameOf(nameID), source);
    value = found ? *found : 0.0f;
    // The location is the address of the stored value, or null when the 0 above was substituted.
    location = found;
    return source;
}

int ProgramGetVector(const PropertySheet* props, int nameID, float value[4], const void*& location)
{
    int source = kPropertySourceDefault;
    const Vector4f* found = VectorValue(props, NameOf(nameID), source);
    std::memcpy(value, found ? &found->x : &kZeroVector.x, sizeof(float) * 4);
    location = found;
    return source;
}

int ProgramGetArray(const PropertySheet* props, int nameID, int wantedCount, float* values, int maxCount,
                    int& count, const void*& location)
{
    int source = kPropertySourceDefault;
    int found = 0;
    const float* data = GetArrayValue(props, NameOf(nameID), wantedCount, found, &source);
    // found may exceed the room in values, so the copy is cut to maxCount: 48 found with room for
    // 32 copies 32. The lower bound of 0 keeps a negative count from becoming a huge size_t in the
    // memcpy.
    count = std::max(0, std::min(found, maxCount));
    std::memcpy(values, data, sizeof(float) * size_t(count));
    // In these two cases data is the shared identity matrix, which belongs to no sheet or device,
    // so no location is given.
    location = (source == kPropertySourceDefault || source == kPropertySourceNoName) ? nullptr : data;
    return source;
}

int ProgramGetTexture(const PropertySheet* props, int nameID, int dimension, int unit, int matrixProperty,
                      TextureBinding& binding, const void*& location)
{
    int source = kPropertySourceDefault;
    TexEnv* texEnv = GetTexEnvValue(props, NameOf(nameID), dimension, &source);
    // GetTexEnvValue falls back to a default environment instead of returning null, so no test is
    // needed. props is passed along with the matrix property for the binding.
    texEnv->PrepareBinding(unit, matrixProperty, props, binding);
    location = source == kPropertySourceDefault ? nullptr : texEnv;
    return source;
}

int ProgramGetBuffer(const PropertySheet* props, int nameID, uint32_t& handle, const void*& location)
{
    int source = kPropertySourceDefault;
    const uint32_t& found = GetBufferValue(props, NameOf(nameID), &source);
    handle = found;
    location = (source == kPropertySourceSheet || source == kPropertySourceGlobal) ? &found : nullptr;
    return source;
}

const GpuProgramValueLookups kSheetLookups = {ProgramGetFloat, ProgramGetVector, ProgramGetArray,
                                              ProgramGetTexture, ProgramGetBuffer};

// Runs while the old device still exists: the derived texture vectors that point into its built-in
// values must be moved out before that memory goes.
void SheetsBeforeDeviceGoes()
{
    PropertySheet::DetachAllFromDeviceVectors();
}

void SheetsAfterDeviceCame()
{
    PropertySheet::AttachAllToDeviceVectors();
}

const GfxDeviceLifetimeHooks kSheetDeviceHooks = {&SheetsBeforeDeviceGoes, &SheetsAfterDeviceCame};
} // namespace

// ---------------------------------------------------------------------------------------------

TexEnv& GetDefaultTexEnv(int dimension)
{
    // Built on the first call, with each environment's dimension equal to its index, so a lookup
    // works even before InitializePropertySheets.
    struct Defaults
    {
        TexEnv texEnvs[6];
        Defaults()
        {
            for (int i = 0; i < 6; ++i)
            {
                texEnvs[i].dimension = i;
                texEnvs[i].declaredDimension = i;
            }
        }
    };
    static Defaults defaults;
    // Out-of-range dimensions such as -1 or 6 use the "any" environment, which keeps the array
    // index valid.
    if (dimension < 0 || dimension > 5)
        dimension = kTexDimAny;
    return defaults.texEnvs[dimension];
}

void InitializePropertySheets()
{
    // A repeated call keeps the existing global sheet and the values in it.
    if (!s_GlobalProperties)
        s_GlobalProperties = new PropertySheet();
    AddGfxDeviceLifetimeHooks(&kSheetDeviceHooks);
    for (int i = 0; i < 6; ++i)
    {
        TexEnv& texEnv = GetDefaultTexEnv(i);
        // The environments are handed out by writable reference and pointer, so they are reset
        // here. The assignment overwrites both dimension fields, which is why they are set again
        // afterwards.
        texEnv = TexEnv();
        texEnv.dimension = i;
        texEnv.declaredDimension = i;
    }
    SetGpuProgramValueLookups(&kSheetLookups);
}

void CleanupPropertySheets()
{
    RemoveGfxDeviceLifetimeHooks(&kSheetDeviceHooks);
    // The lookups are removed only while they are still the ones installed here; a table that
    // someone else has set since then stays.
    if (&GetGpuProgramValueLookups() == &kSheetLookups)
        SetGpuProgramValueLookups(nullptr);
    if (s_GlobalProperties)
        s_GlobalProperties->Release();
    // Cleared after the release so that later lookups skip the global sheet instead of reading a
    // released object.
    s_GlobalProperties = nullptr;
    for (int i = 0; i < 6; ++i)
    {
        TexEnv& texEnv = GetDefaultTexEnv(i);
        texEnv = TexEnv();
        texEnv.dimension = i;
        texEnv.declaredDimension = i;
    }
}

PropertySheet* GetGlobalProperties()
{
    return s_GlobalProperties;
}

float GetFloatValue(const PropertySheet* sheet, FastPropertyName id, int* source)
{
    int from = kPropertySourceDefault;
    const float* value = FloatValue(sheet, id, from);
    Report(source, from);
    return value ? *value : 0.0f;
}

const Vector4f& GetVectorValue(const PropertySheet* sheet, FastPropertyName id, int* source)
{
    int from = kPropertySourceDefault;
    const Vector4f* value = VectorValue(sheet, id, from);
    Report(source, from);
    return value ? *value : kZeroVector;
}

const float* GetArrayValue(const PropertySheet* sheet, FastPropertyName id, int wantedCount, int& count,
                           int* source)
{
    // A negative request becomes 0, so the std::min calls here and in FindArray cannot produce a
    // negative count.
    wantedCount = std::max(wantedCount, 0);
    // The count for the built-in matrix and the identity, which hold 16 floats each: 32 wanted
    // reports 16, 12 wanted reports 12.
    const int matrixCount = std::min(wantedCount, 16);
    if (!id.IsValid())
    {
        Report(source, kPropertySourceNoName);
        count = matrixCount;
        return kIdentity;
    }
    if (const Matrix4x4f* builtin = BuiltinMatrix(id))
    {
        Report(source, kPropertySourceBuiltin);
        count = matrixCount;
        return builtin->m_Data;
    }
    if (const float* values = FindArray(sheet, id, wantedCount, count))
    {
        Report(source, kPropertySourceSheet);
        return values;
    }
    if (const float* values = FindArray(s_GlobalProperties, id, wantedCount, count))
    {
        Report(source, kPropertySourceGlobal);
        return values;
    }
    Report(source, kPropertySourceDefault);
    count = matrixCount;
    return kIdentity;
}

const uint32_t& GetBufferValue(const PropertySheet* sheet, FastPropertyName id, int* source)
{
    if (!id.IsValid())
    {
        Report(source, kPropertySourceNoName);
        return kZeroHandle;
    }
    if (const uint32_t* handle = FindBuffer(sheet, id))
    {
        Report(source, kPropertySourceSheet);
        return *handle;
    }
    if (const uint32_t* handle = FindBuffer(s_GlobalProperties, id))
    {
        Report(source, kPropertySourceGlobal);
        return *handle;
    }
    Report(source, kPropertySourceDefault);
    return kZeroHandle;
}

// Takes the first environment found, in the order built-in, sheet, global, without asking whether
// it holds a texture. The default texture is not followed, so the answer can differ from the
// environment GetTexEnvValue picks for drawing.
void GetTextureInfoValue(const PropertySheet* sheet, FastPropertyName id, int& dimension, int& texGenMode)
{
    const TexEnv* texEnv = BuiltinTexEnv(id);
    if (!texEnv && sheet)
        texEnv = sheet->FindTexEnv(id);
    if (!texEnv && s_GlobalProperties)
        texEnv = s_GlobalProperties->FindTexEnv(id);
    dimension = texEnv ? texEnv->dimension : -1;
    texGenMode = texEnv ? texEnv->texGenMode : -1;
}

// An environment that does not qualify is passed over rather than ending the search. With 2 (2D)
// wanted and a cube map (4) in the sheet, the sheet's default texture is tried, then the global
// sheet's entry for the id, then the empty 2D environment. kPropertySourceNoName is not reported
// here, unlike in the other value lookups.
TexEnv* GetTexEnvValue(const PropertySheet* sheet, FastPropertyName id, int wantedDimension, int* source)
{
    if (TexEnv* builtin = BuiltinTexEnv(id))
    {
        if (Qualifies(builtin, wantedDimension))
        {
            Report(source, kPropertySourceBuiltin);
            return builtin;
        }
    }
    if (TexEnv* own = sheet ? sheet->FindTexEnv(id) : nullptr)
    {
        if (Qualifies(own, wantedDimension))
        {
            Report(source, kPropertySourceSheet);
            return own;
        }
        // Its default texture stands in.
        FastPropertyName fallback;
        // defaultTexture is itself a property id: a built-in one is looked up in the device, any
        // other in the global sheet. The source reported is where the substitute came from, not
        // the sheet that named it.
        fallback.index = own->defaultTexture;
        if (fallback.IsBuiltin())
        {
            TexEnv* builtin = BuiltinTexEnv(fallback);
            if (Qualifies(builtin, wantedDimension))
            {
                Report(source, kPropertySourceBuiltin);
                return builtin;
            }
        }
        else if (s_GlobalProperties)
        {
            TexEnv* global = s_GlobalProperties->FindTexEnv(fallback);
            if (Qualifies(global, wantedDimension))
            {
                Report(source, kPropertySourceGlobal);
                return global;
            }
        }
    }
    // Reached when the sheet has no entry for the id, or when neither its entry nor that entry's
    // default texture qualified.
    if (TexEnv* global = s_GlobalProperties ? s_GlobalProperties->FindTexEnv(id) : nullptr)
    {
        if (Qualifies(global, wantedDimension))
        {
            Report(source, kPropertySourceGlobal);
            return global;
        }
    }
    Report(source, kPropertySourceDefault);
    return &GetDefaultTexEnv(wantedDimension);
}
} // namespace ShaderLab
