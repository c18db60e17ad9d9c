/*
 * Collects the parameters of a GPU program and packs their current values into one flat byte
 * buffer. The Add methods first offer a name to the built-in per-draw slots; a name without such a
 * slot becomes a list entry, and its size joins the total through Changed. FindParam and
 * PrepareValues call MakeReady when entries were added since the last sort. Values are fetched
 * through the table s_Lookups points at, which all parameter sets share and which starts out with
 * the default lookups below.
 */
#include "Runtime/gfx/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/FastPropertyName.h"

namespace
{
// Wraps an id that already exists so that its built-in tests can be used; InternName is the one
// that turns a string into an id.
ShaderLab::FastPropertyName MakeName(int nameID)
{
    ShaderLab::FastPropertyName name;
    name.index = nameID;
    return name;
}

// Defaults until the property sheets install their lookups: built-in values from the device,
// everything else its default value.
int DefaultGetVector(const ShaderLab::PropertySheet*, int nameID, float value[4], const void*& location)
{
    // Cleared first, so the returns for a missing name or value leave four zeros behind.
    std::memset(value, 0, 4 * sizeof(float));
    location = nullptr;
    if (nameID == -1)
        return kPropertySourceNoName;
    const ShaderLab::FastPropertyName name = MakeName(nameID);
    GfxDevice* device = GetGfxDeviceUnchecked();
    // An index past the device's table, or no device at all, ends in the zero default instead of a
    // read.
    if (name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount && device != nullptr)
    {
        const Vector4f& v = device->GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex());
        std::memcpy(value, v.GetPtr(), 4 * sizeof(float));
        // Hands out the address and not just the copy, so that the caller can read the value again
        // later.
        location = &v;
        return kPropertySourceBuiltin;
    }
    return kPropertySourceDefault;
}

// A float is the x of the vector lookup.
int DefaultGetFloat(const ShaderLab::PropertySheet* props, int nameID, float& value, const void*& location)
{
    float vector[4];
    const int source = DefaultGetVector(props, nameID, vector, location);
    value = vector[0];
    return source;
}

int DefaultGetArray(const ShaderLab::PropertySheet*, int nameID, int wantedCount, float* values, int maxCount,
                    int& count, const void*& location)
{
    location = nullptr;
    // The source is one 4x4 matrix, so 16 bounds the copy whatever is asked: wanted 48 with room
    // for 16 gives 16, wanted 9 gives 9. A negative count becomes 0 before it is turned into a
    // size.
    count = std::min(std::min(wantedCount, 16), maxCount);
    if (count < 0)
        count = 0;
    const ShaderLab::FastPropertyName name = MakeName(nameID);
    GfxDevice* device = GetGfxDeviceUnchecked();
    // An array or matrix without a value reads as the identity, not as zeros as vectors do.
    Matrix4x4f identity;
    identity.SetIdentity();
    const float* source = identity.m_Data;
    int result = nameID == -1 ? kPropertySourceNoName : kPropertySourceDefault;
    if (name.IsBuiltinMatrix() && name.BuiltinIndex() < kShaderMatCount && device != nullptr)
    {
        const Matrix4x4f& m = device->GetBuiltinParamValues().GetMatrixParam(name.BuiltinIndex());
        source = m.m_Data;
        location = &m;
        result = kPropertySourceBuiltin;
    }
    std::memcpy(values, source, size_t(count) * sizeof(float));
    return result;
}

int DefaultGetTexture(const ShaderLab::PropertySheet*, int nameID, int dimension, int unit, int,
                      TextureBinding& binding, const void*& location)
{
    // Clears the whole struct, since WriteBytes later copies its raw bytes into the packed buffer.
    std::memset(&binding, 0, sizeof(binding));
    location = nullptr;
    // "None" and "any" are no dimension to bind, so the default falls back to a 2D binding.
    if (dimension == kTexDimNone || dimension == kTexDimAny)
        dimension = kTexDim2D;
    binding.unitValue = unit;
    binding.flags =
        uint16_t((dimension & TextureBinding::kDimensionMask) | TextureBinding::kIdentityMatrixBit);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, which agrees with the identity bit
    // set in the flags.
    for (int i = 0; i < 16; ++i)
        binding.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return nameID == -1 ? kPropertySourceNoName : kPropertySourceDefault;
}

int DefaultGetBuffer(const ShaderLab::PropertySheet*, int nameID, uint32_t& handle, const void*& location)
{
    handle = 0;
    location = nullptr;
    return nameID == -1 ? kPropertySourceNoName : kPropertySourceDefault;
}

const GpuProgramValueLookups kDefaultLookups = {DefaultGetFloat, DefaultGetVector, DefaultGetArray,
                                                DefaultGetTexture, DefaultGetBuffer};
// Never null: SetGpuProgramValueLookups puts the default table in place of null. Only the pointer
// is kept, so an installed table must outlive its use.
const GpuProgramValueLookups* s_Lookups = &kDefaultLookups;

// Values from the sheet itself and ids of -1 are left out of the refresh lists. Textures use a
// narrower test in PrepareValues.
bool IsRecordedSource(int source)
{
    return source == kPropertySourceGlobal || source == kPropertySourceBuiltin ||
           source == kPropertySourceDefault;
}

// Must be called before the value is written, while at still points to its first byte. The offset
// counts from start, which may lie before the buffer being filled: a value written 32 bytes after
// start gets offset 32.
void Record(DynamicArray<GpuProgramValueSource>& list, int nameID, int source, const void* location,
            const uint8_t* at, const uint8_t* start)
{
    GpuProgramValueSource entry;
    entry.nameID = nameID;
    entry.location = source == kPropertySourceDefault ? nullptr : location;
    entry.offset = int32_t(at - start);
    list.PushBack(entry);
}

// Copies bytes instead of storing through a cast pointer, so out needs no particular alignment,
// and moves out past the value. For a float[4] that is 16 bytes.
template <class T> void WriteBytes(uint8_t*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}
} // namespace

bool PropertyNamesSet::Add(int32_t nameID, int32_t size)
{
    // A name counts once however many parameters use it, and the size given first is the one that
    // stays in the total.
    if (!names.insert(nameID).second)
        return false;
    valueSize += size;
    return true;
}

void SetGpuProgramValueLookups(const GpuProgramValueLookups* lookups)
{
    s_Lookups = lookups != nullptr ? lookups : &kDefaultLookups;
}

const GpuProgramValueLookups& GetGpuProgramValueLookups()
{
    return *s_Lookups;
}

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray), m_NameIndex(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_ValuesSize(0), m_Status(kStatusEmpty)
{
}

// Being noexcept, a null from here makes the new expression yield null without running the
// constructor.
void* GpuProgramParameters::operator new(size_t size) noexcept
{
    return MallocWithLabel(size, alignof(GpuProgramParameters), kMemDefault, 0, __FILE__, __LINE__);
}

void GpuProgramParameters::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemDefault);
}

// A plain uniform (-1) and a number past the end both give -1, so the cbID of a built-in slot is
// -1 when no constant buffer holds it.
int GpuProgramParameters::ConstantBufferNameID(int constantBuffer) const
{
    if (constantBuffer < 0 || constantBuffer >= int(m_ConstantBuffers.size()))
        return -1;
    return m_ConstantBuffers[constantBuffer].nameID;
}

// The result points into a vector element and goes stale when constant buffers are added, so use
// it at once. A constant buffer has to be in the list before parameters are added under its
// number.
GpuProgramParameters::ValueParameterArray* GpuProgramParameters::ListFor(int constantBuffer)
{
    if (constantBuffer < 0)
        return &m_ValueParams;
    if (constantBuffer >= int(m_ConstantBuffers.size()))
        return nullptr;
    return &m_ConstantBuffers[constantBuffer].valueParams;
}

// Takes the names the device fills for each draw. They get a slot instead of a list entry and add
// nothing to the packed size; a second parameter with the same name overwrites the slot. Matrix
// names are tried before vector names.
bool GpuProgramParameters::AddBuiltinParam(const char* name, int index, int rows, int cols,
                                           int constantBuffer)
{
    int builtin = -1;
    if (ShaderLab::GetBuiltinPerDrawMatrixParamIndex(name, builtin))
    {
        BuiltinShaderParamIndices::MatrixParamData& slot = m_BuiltinParams.mat[builtin];
        slot.gpuIndex = index;
        slot.rows = int16_t(rows);
        slot.cols = int16_t(cols);
        slot.cbID = ConstantBufferNameID(constantBuffer);
        return true;
    }
    if (ShaderLab::GetBuiltinScalarParamIndex(name, builtin))
    {
        BuiltinShaderParamIndices::VectorParamData& slot = m_BuiltinParams.vec[builtin];
        slot.gpuIndex = index;
        slot.dim = int16_t(cols);
        slot.cbID = ConstantBufferNameID(constantBuffer);
        return true;
    }
    return false;
}

// The total grows with each entry, even for a repeated name, because PrepareValues writes a value
// for each entry. Code that edits a list directly through GetConstantBuffers does not pass here,
// so it changes neither the size nor the status.
void GpuProgramParameters::Changed(int size)
{
    m_ValuesSize += size;
    m_Status = kStatusChanged;
}

namespace
{
int InternName(const char* name, PropertyNamesSet* names, int size)
{
    ShaderLab::FastPropertyName id;
    id.Init(name);
    // Built-in ids stay out of the pass's set, though their entries still count in the packed
    // size.
    if (names != nullptr && !id.IsBuiltin())
        names->Add(id.index, size);
    return id.index;
}
} // namespace

void GpuProgramParameters::AddValueParam(int location, int type, int rows, int cols, const char* name,
                                         int constantBuffer, PropertyNamesSet* names, int size)
{
    if (name == nullptr || AddBuiltinParam(name, location, rows, cols, constantBuffer))
        return;
    // The list is looked up before the name is interned, so a parameter for an unknown constant
    // buffer is dropped without touching names or the size.
    ValueParameterArray* list = ListFor(constantBuffer);
    if (list == nullptr)
        return;
    ValueParameter param;
    param.nameID = InternName(name, names, size);
    param.index = location;
    param.arraySize = 1;
    param.type = type;
    param.rowCount = uint8_t(rows);
    param.colCount = uint8_t(cols);
    list->PushBack(param);
    Changed(size);
}

void GpuProgramParameters::AddVectorParam(int location, int type, int componentCount, const char* name,
                                          int constantBuffer, PropertyNamesSet* names)
{
    // A single float is charged the full 16 bytes too, because PrepareValues pads it to four
    // floats.
    AddValueParam(location, type, 1, componentCount, name, constantBuffer, names, kVectorValueSize);
}

void GpuProgramParameters::AddMatrixParam(int location, const char* name, int rows, int cols,
                                          int constantBuffer, PropertyNamesSet* names)
{
    // The size is the same for 3x3 and 4x4, since PrepareValues asks for at least 16 floats: 4
    // bytes of count and 64 of values make 68.
    AddValueParam(location, kValueFloat, rows, cols, name, constantBuffer, names, kMatrixValueSize);
}

void GpuProgramParameters::AddTextureParam(int unit, int samplerIndex, const char* name, int dimension,
                                           PropertyNamesSet* names)
{
    // A built-in name keeps the unit in its slot; there are no rows, columns or constant buffer to
    // store with it.
    if (name == nullptr || AddBuiltinParam(name, unit, 0, 0, -1))
        return;
    TextureParameter param;
    param.nameID = InternName(name, names, kTextureValueSize);
    param.unit = unit;
    param.samplerIndex = samplerIndex;
    param.dimension = dimension;
    m_TextureParams.push_back(param);
    Changed(kTextureValueSize);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* names)
{
    if (name == nullptr || AddBuiltinParam(name, index, 0, 0, -1))
        return;
    BufferParameter param;
    param.nameID = InternName(name, names, kBufferValueSize);
    param.index = index;
    m_BufferParams.PushBack(param);
    Changed(kBufferValueSize);
}

// Sorts each value list, then builds one index over all of them. With the program's own ids {7, 3}
// and {5, 3} in constant buffer 0, the lists become {3, 7} and {3, 5}, and the index reads 3 (list
// -1), 3 (list 0), 5 (list 0), 7 (list -1). Entries move, so pointers from FindParam and offsets
// recorded earlier no longer hold.
void GpuProgramParameters::MakeReady()
{
    const auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.nameID < b.nameID; };
    m_NameIndex.Clear();
    const auto index = [this, &byName](ValueParameterArray& list, int listNumber)
    {
        std::stable_sort(list.begin(), list.end(), byName);
        for (uint32_t i = 0; i < list.Size(); ++i)
        {
            NameIndexEntry entry;
            entry.nameID = list[i].nameID;
            entry.list = int16_t(listNumber);
            entry.position = uint16_t(i);
            m_NameIndex.PushBack(entry);
        }
    };
    // The program's own list goes in first, and the stable sort below keeps that order among equal
    // ids, so FindParam prefers it to a constant buffer.
    index(m_ValueParams, -1);
    for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
        index(m_ConstantBuffers[cb].valueParams, int(cb));
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(),
                     [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.nameID < b.nameID; });
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(int nameID, int* list)
{
    if (m_Status == kStatusChanged)
        MakeReady();
    // A binary search for the first entry not below the id, which is why the index must be sorted.
    // With no entries it ends at once and the answer is null.
    const NameIndexEntry* found =
        std::lower_bound(m_NameIndex.begin(), m_NameIndex.end(), nameID,
                         [](const NameIndexEntry& entry, int id) { return entry.nameID < id; });
    if (found == m_NameIndex.end() || found->nameID != nameID)
        return nullptr;
    const ValueParameterArray* values = found->list < 0 ? &m_ValueParams : ListFor(found->list);
    // The lists can be reached from outside through GetConstantBuffers, so the position is checked
    // against the list as it is now.
    if (values == nullptr || found->position >= values->Size())
        return nullptr;
    if (list != nullptr)
        *list = found->list;
    return &(*values)[found->position];
}

// The dimension must match exactly, as one name may be entered with several dimensions; no value
// stands for any of them here.
const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int nameID,
                                                                                     int dimension) const
{
    for (const TextureParameter& param : m_TextureParams)
    {
        if (param.nameID == nameID && param.dimension == dimension)
            return &param;
    }
    return nullptr;
}

// Writes the program's own values, then those of each constant buffer, then textures, then
// buffers, with no names or markers between them, so a reader must walk the same lists in the same
// order. A vec4, a 3x3 matrix and a texture are charged 16 + 68 + 80 = 164 bytes, which is what
// the buffer must have room for.
uint8_t* GpuProgramParameters::PrepareValues(const ShaderLab::PropertySheet* props, uint8_t* buffer,
                                             const uint8_t* bufferStart, GpuProgramValueSources* sources,
                                             bool* missingTexture)
{
    // Sorting has to come before packing: a later sort would reorder the lists, and the packed
    // bytes would no longer line up with them.
    if (m_Status == kStatusChanged)
        MakeReady();
    const GpuProgramValueLookups& lookups = GetGpuProgramValueLookups();
    uint8_t* out = buffer;

    const auto writeValues = [&](const ValueParameterArray& list)
    {
        for (const ValueParameter& param : list)
        {
            const void* location = nullptr;
            if (param.rowCount > 1 || param.arraySize > 1)
            {
                // Raised to a full matrix: a 3x3 wants 9 floats but asks for 16.
                int wanted = int(param.rowCount) * param.arraySize * int(param.colCount);
                if (wanted < kMaxMatrixFloats)
                    wanted = kMaxMatrixFloats;
                float values[kMaxMatrixFloats];
                int count = 0;
                const int source =
                    lookups.getArray(props, param.nameID, wanted, values, kMaxMatrixFloats, count, location);
                // The count comes from a replaceable lookup, so it is held to the size of the
                // local array before it is written and used for the copy.
                count = std::max(0, std::min(count, int(kMaxMatrixFloats)));
                // The recorded offset is that of the count word; the floats begin 4 bytes after
                // it.
                if (sources != nullptr && IsRecordedSource(source))
                    Record(sources->matrices, param.nameID, source, location, out, bufferStart);
                // The count goes first because the number of floats varies. A lookup that gives
                // fewer than 16 makes the entry shorter than 68 bytes, so the end returned may lie
                // before the full values size.
                WriteBytes(out, int32_t(count));
                std::memcpy(out, values, size_t(count) * sizeof(float));
                out += size_t(count) * sizeof(float);
            }
            else if (param.colCount == 1)
            {
                float value = 0.0f;
                const int source = lookups.getFloat(props, param.nameID, value, location);
                if (sources != nullptr && IsRecordedSource(source))
                    Record(sources->floats, param.nameID, source, location, out, bufferStart);
                // Padded with zeros so that floats and vectors take the same 16 bytes.
                const float vector[4] = {value, 0.0f, 0.0f, 0.0f};
                WriteBytes(out, vector);
            }
            else
            {
                // Not initialised here: the lookup must fill all four floats, also when it answers
                // with a default.
                float vector[4];
                const int source = lookups.getVector(props, param.nameID, vector, location);
                if (sources != nullptr && IsRecordedSource(source))
                    Record(sources->vectors, param.nameID, source, location, out, bufferStart);
                WriteBytes(out, vector);
            }
        }
    };
    writeValues(m_ValueParams);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        writeValues(cb.valueParams);

    for (const TextureParameter& param : m_TextureParams)
    {
        TextureBinding binding;
        const void* location = nullptr;
        const int source =
            lookups.getTexture(props, param.nameID, param.dimension, param.unit, -1, binding, location);
        // A default texture is not recorded but reported through missingTexture. The flag is only
        // ever set to true, so the caller clears it beforehand.
        if (sources != nullptr && (source == kPropertySourceGlobal || source == kPropertySourceBuiltin))
            Record(sources->textures, param.nameID, source, location, out, bufferStart);
        else if (source == kPropertySourceDefault && missingTexture != nullptr)
            *missingTexture = true;
        WriteBytes(out, binding);
    }

    for (const BufferParameter& param : m_BufferParams)
    {
        uint32_t handle = 0;
        const void* location = nullptr;
        // The source is ignored: buffers have no refresh list, and one that is not found is
        // written as whatever handle the lookup leaves, 0 with the defaults.
        lookups.getBuffer(props, param.nameID, handle, location);
        WriteBytes(out, handle);
    }
    return out;
}
