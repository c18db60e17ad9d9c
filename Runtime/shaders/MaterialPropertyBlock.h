#pragma once
// A small list of property values (floats, vectors, colours, matrices, textures) drawn with a
// renderer on top of its materials. Values sit back to back in one word array; duplicate names are
// allowed and every look-up takes the first record of a name. Built and read on the main thread;
// the reference count is atomic so that a script object and a renderer can share a block.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/FastPropertyName.h"

class MaterialPropertyBlock
{
public:
    typedef ShaderLab::FastPropertyName PropertyName;

    struct Property // 16 bytes
    {
        int32_t name;
        uint8_t rows;
        uint8_t columns;
        uint8_t textureDimension; // 0 for a value that is not a texture
        int32_t arraySize;
        int32_t offset; // index of the first word in the values
    };

    MaterialPropertyBlock();
    MaterialPropertyBlock(const MaterialPropertyBlock&) = delete;
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock&) = delete;

    void AddRef();
    // Deletes the block when the last reference goes.
    void Release();
    int GetRefCount() const;

    // ---- Appending: always a new record.
    void AddProperty(PropertyName name, const float* words, int rows, int columns, int arraySize);
    void AddFloat(PropertyName name, float value);
    void AddVector(PropertyName name, const Vector4f& value);
    // r, g and b go in linear space when the colour space is linear.
    void AddColor(PropertyName name, const ColorRGBAf& color);
    void AddMatrix(PropertyName name, const Matrix4x4f& matrix);
    void AddTexture(PropertyName name, int textureDimension, int textureID);

    // ---- Replacing the first record of the name when its shape fits ("The material property is
    // ---- different from already stored property." when it does not), appending when absent.
    void ReplaceOrAddTexture(PropertyName name, int textureDimension, int textureID);
    void ReplaceOrAddVector(PropertyName name, const Vector4f& value);
    // componentCount 1 to 4, component below it.
    void ReplaceOrAddComponent(PropertyName name, float value, int componentCount, int component);
    void ReplaceOrAddFloat(PropertyName name, float value) { ReplaceOrAddComponent(name, value, 1, 0); }
    void ReplaceOrAddColorComponent(PropertyName name, float value, int componentCount, int component);

    // ---- Look-ups (name, rows and columns compared; null when none).
    const float* FindValue(PropertyName name, int rows, int columns) const;
    const float* GetFloat(PropertyName name) const { return FindValue(name, 1, 1); }
    const float* GetVector(PropertyName name) const { return FindValue(name, 1, 4); }
    const float* GetMatrix(PropertyName name) const { return FindValue(name, 4, 4); }
    // Back in gamma space when the colour space is linear.
    bool GetColor(PropertyName name, ColorRGBAf& color) const;
    // The first texture record of the name; 0 when none.
    int GetTexture(PropertyName name) const;

    // Storage is kept.
    void Clear();

    const DynamicArray<Property>& GetProperties() const { return m_Properties; }
    const DynamicArray<float>& GetValues() const { return m_Values; }

private:
    ~MaterialPropertyBlock() = default;
    Property* FindFirst(PropertyName name);
    bool ShapeFits(const Property& property, int rows, int columns) const;

    DynamicArray<Property> m_Properties;
    DynamicArray<float> m_Values;
    volatile int32_t m_RefCount;
};
