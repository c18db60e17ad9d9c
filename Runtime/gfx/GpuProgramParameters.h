#pragma once
// The uniforms, textures, buffers and constant buffers of a created GPU program, and the packing of
// their property values into one flat buffer for the device. Filled while the program's uniforms
// are queried, sorted by name id on first lookup.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/gfx/BuiltinShaderParams.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

// The property ids a program reads and the bytes their values take; the shader code collects one
// per pass. Built-in ids are never entered.
struct PropertyNamesSet
{
    std::set<int32_t> names;
    int32_t valueSize = 0;

    // True when the id was new (then size was added to the total).
    bool Add(int32_t nameID, int32_t size);
};

// Where a property value came from (the property sheets' answer to a lookup).
enum PropertySource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,  // the id is -1
    kPropertySourceDefault = 4, // not found: the default value
};

// The value lookups PrepareValues makes. The property sheets install theirs; until then a built-in
// id reads the device's value and every other id its default. Each returns a PropertySource and
// points location at where the value lives (null for defaults), so that callers can refresh it.
struct GpuProgramValueLookups
{
    int (*getFloat)(const ShaderLab::PropertySheet* props, int nameID, float& value, const void*& location);
    int (*getVector)(const ShaderLab::PropertySheet* props, int nameID, float value[4],
                     const void*& location);
    // A matrix or float array: at most maxCount floats (never fewer than 1 is asked); count receives
    // how many were written.
    int (*getArray)(const ShaderLab::PropertySheet* props, int nameID, int wantedCount, float* values,
                    int maxCount, int& count, const void*& location);
    // The texture of the property resolved into a device binding for the unit; dimension 5 takes any.
    // matrixProperty -1 keeps the environment's own texture matrix, else names the array property
    // the matrix is read from.
    int (*getTexture)(const ShaderLab::PropertySheet* props, int nameID, int dimension, int unit,
                      int matrixProperty, TextureBinding& binding, const void*& location);
    int (*getBuffer)(const ShaderLab::PropertySheet* props, int nameID, uint32_t& handle,
                     const void*& location);
};
// Null restores the defaults.
void SetGpuProgramValueLookups(const GpuProgramValueLookups* lookups);
const GpuProgramValueLookups& GetGpuProgramValueLookups();

// Values that PrepareValues took from the global sheet, the device or a default, with their place in
// the buffer, so that the caller can refresh them later without a new lookup.
struct GpuProgramValueSource
{
    int32_t nameID;
    const void* location; // null for a default value
    int32_t offset;       // bytes from the buffer start
};
struct GpuProgramValueSources
{
    DynamicArray<GpuProgramValueSource> floats;
    DynamicArray<GpuProgramValueSource> vectors;
    DynamicArray<GpuProgramValueSource> matrices;
    DynamicArray<GpuProgramValueSource> textures;
};

class GpuProgramParameters
{
public:
    enum Status
    {
        kStatusEmpty = 0,
        kStatusChanged = 1, // entries added since the last sort
        kStatusReady = 2,
    };

    enum ValueType
    {
        kValueFloat = 0,
        kValueInt = 1,
        kValueBool = 2,
    };

    // Bytes each parameter kind adds to the packed values.
    enum
    {
        kVectorValueSize = 16,
        kMatrixValueSize = 68, // count word and 16 floats
        kTextureValueSize = 80,
        kBufferValueSize = 4,
        kMaxMatrixFloats = 16,
    };

    struct ValueParameter
    {
        int32_t nameID;
        int32_t index;     // uniform location, or byte offset inside a constant buffer
        int32_t arraySize; // always 1: arrays are split into one parameter per element
        int32_t type;      // ValueType
        uint8_t rowCount;  // 1 for vectors, 3 or 4 for matrices
        uint8_t colCount;  // 1 to 4
    };
    typedef DynamicArray<ValueParameter> ValueParameterArray;

    struct NameIndexEntry
    {
        int32_t nameID;
        int16_t list; // -1 the program's own list, else the constant buffer's number
        uint16_t position;
    };

    struct TextureParameter
    {
        int32_t nameID;
        int32_t unit;
        int32_t samplerIndex; // -1 on these devices
        int32_t dimension;    // TextureDimension: 2, 3 or 4
    };

    struct BufferParameter
    {
        int32_t nameID;
        int32_t index;
    };

    struct ConstantBuffer
    {
        ConstantBuffer() : nameID(-1), valueParams(kMemDynamicArray), size(0), bindIndex(0) {}
        int32_t nameID;
        ValueParameterArray valueParams;
        int32_t size; // bytes
        int32_t bindIndex;
    };
    typedef std::vector<ConstantBuffer> ConstantBufferList;
    typedef std::vector<TextureParameter> TextureParameterList;

    GpuProgramParameters();
    GpuProgramParameters(const GpuProgramParameters& other) = default;
    GpuProgramParameters& operator=(const GpuProgramParameters& other) = default;
    ~GpuProgramParameters() = default;

    // One block of the default label; null when it cannot be had.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    // constantBuffer: the buffer's number, or -1 for a plain uniform (then location is the uniform
    // location, else the byte offset in that buffer). names may be null.
    void AddVectorParam(int location, int type, int componentCount, const char* name, int constantBuffer,
                        PropertyNamesSet* names);
    void AddMatrixParam(int location, const char* name, int rows, int cols, int constantBuffer,
                        PropertyNamesSet* names);
    void AddTextureParam(int unit, int samplerIndex, const char* name, int dimension,
                         PropertyNamesSet* names);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* names);

    // Sorts the lists by name id and rebuilds the name index.
    void MakeReady();
    // The parameter of that name id, or null; list receives -1 for the program's own list, else the
    // constant buffer's number. Sorts first when entries were added.
    const ValueParameter* FindParam(int nameID, int* list = nullptr);
    const TextureParameter* FindTextureParam(int nameID, int dimension) const;

    // Packs the values of every parameter from the sheet into buffer (valuesSize bytes at most) and
    // returns the end of what was written. bufferStart is where offsets for sources count from;
    // sources and missingTexture may be null.
    uint8_t* PrepareValues(const ShaderLab::PropertySheet* props, uint8_t* buffer, const uint8_t* bufferStart,
                           GpuProgramValueSources* sources, bool* missingTexture);

    const ValueParameterArray& GetValueParams() const { return m_ValueParams; }
    const TextureParameterList& GetTextureParams() const { return m_TextureParams; }
    ConstantBufferList& GetConstantBuffers() { return m_ConstantBuffers; }
    const ConstantBufferList& GetConstantBuffers() const { return m_ConstantBuffers; }
    // The per-draw matrix and object-scale slots; the device's draw preparation reads them.
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    BuiltinShaderParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    int GetStatus() const { return m_Status; }
    bool IsReady() const { return m_Status == kStatusReady; }
    int GetTextureParamCount() const { return int(m_TextureParams.size()); }

private:
    bool AddBuiltinParam(const char* name, int index, int rows, int cols, int constantBuffer);
    // A vector (one row) or matrix entry of size bytes in the packed values.
    void AddValueParam(int location, int type, int rows, int cols, const char* name, int constantBuffer,
                       PropertyNamesSet* names, int size);
    int ConstantBufferNameID(int constantBuffer) const;
    ValueParameterArray* ListFor(int constantBuffer);
    void Changed(int size);

    ValueParameterArray m_ValueParams;
    DynamicArray<NameIndexEntry> m_NameIndex;
    TextureParameterList m_TextureParams;
    DynamicArray<BufferParameter> m_BufferParams;
    ConstantBufferList m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    int32_t m_ValuesSize;
    int32_t m_Status;
};
