/*
 * Keeps property values as records in one array and their raw words in another, each record
 * holding its shape and the index of its first word. Appending grows both arrays in step, while
 * the replacing calls overwrite the words of a name's first record in place. Look-ups scan the
 * records in order, so their cost grows with the block. For drawing, a reader installed during
 * static initialisation flattens a block into vectors, texture ids and names and hands them to the
 * graphics device. Colours are converted on the way in and on the way out when the colour space is
 * linear.
 */
#include "Runtime/shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/gfx/GfxDevice.h"

namespace
{
const char kShapeMismatch[] = "The material property is different from already stored property.";

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

Vector4f VectorAt(const float* v)
{
    return Vector4f(v[0], v[1], v[2], v[3]);
}

// The device's copy of a block: vectors (floats and short vectors padded with zeros), matrices as
// four column vectors, textures by id. Arrays and other shapes are not drawn.
void ReadBlockIntoDevice(const MaterialPropertyBlock& block, GfxDevice& device)
{
    const DynamicArray<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    const DynamicArray<float>& words = block.GetValues();
    DynamicArray<int32_t> names(kMemTempAlloc);
    DynamicArray<GfxPropertyEntry> entries(kMemTempAlloc);
    DynamicArray<Vector4f> values(kMemTempAlloc);
    for (const MaterialPropertyBlock::Property& property : properties)
    {
        // The word range is checked before any pointer into the words is formed, so a record
        // reaching past the end is skipped like an array.
        const uint32_t offset = uint32_t(property.offset);
        const uint32_t count = uint32_t(property.rows) * property.columns;
        if (property.arraySize != 1 || offset + count > words.Size())
            continue;
        // The third field is the index of the first vector this entry will push. Kind 0 stays for
        // textures, which push none; the other kinds equal the number of vectors pushed, 1 or 4.
        GfxPropertyEntry entry = {0, property.textureDimension, int32_t(values.Size()), 0};
        if (property.textureDimension != 0)
        {
            if (count != 1)
                continue;
            // The word holds the bits of an integer id, not a number, so it is copied bytewise
            // instead of being converted from float.
            std::memcpy(&entry.textureID, &words[offset], sizeof(int32_t));
        }
        else if (property.rows == 4 && property.columns == 4)
        {
            // A matrix at offset 4 gives the vectors from words 4-7, 8-11, 12-15 and 16-19. If a
            // push fails, the device's properties are cleared, so it does not get an entry whose
            // vectors are incomplete.
            entry.kind = 4;
            for (int column = 0; column < 4; ++column)
                if (!values.PushBack(VectorAt(&words[offset + uint32_t(column) * 4])))
                    return device.ClearMaterialProperties();
        }
        else if (property.rows == 1 && property.columns >= 1 && property.columns <= 4)
        {
            entry.kind = 1;
            // Zero padding gives one layout for all short shapes: a float 2.5 arrives as (2.5, 0,
            // 0, 0).
            float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            std::memcpy(vector, &words[offset], property.columns * sizeof(float));
            if (!values.PushBack(VectorAt(vector)))
                return device.ClearMaterialProperties();
        }
        else
            continue;
        // Names and entries are matched by position and share one count, so a failure in either
        // drops the whole set.
        if (!names.PushBack(property.name) || !entries.PushBack(entry))
            return device.ClearMaterialProperties();
    }
    // The arrays are temporaries that end with this function, so their pointers are good for this
    // call only.
    device.AssignMaterialProperties(names.Data(), entries.Data(), int(names.Size()), values.Data(),
                                    int(values.Size()));
}

// Every program that draws a block links this file, so the device can read blocks from the start.
const bool s_ReaderInstalled = (SetGfxPropertyBlockReader(&ReadBlockIntoDevice), true);
} // namespace

// The count starts at 1: the creator already holds a reference and ends it with Release. The
// destructor is private, so a block cannot live on the stack or be deleted from outside.
MaterialPropertyBlock::MaterialPropertyBlock()
    : m_Properties(kMemDynamicArray), m_Values(kMemDynamicArray), m_RefCount(1)
{
}

void MaterialPropertyBlock::AddRef()
{
    AtomicIncrement(&m_RefCount);
}

void MaterialPropertyBlock::Release()
{
    // The decision uses the value returned by the decrement; reading the count again could let two
    // threads both see zero. The caller must not touch the block afterwards.
    if (AtomicDecrement(&m_RefCount) == 0)
        delete this;
}

int MaterialPropertyBlock::GetRefCount() const
{
    return AtomicLoad(&m_RefCount);
}

void MaterialPropertyBlock::AddProperty(PropertyName name, const float* words, int rows, int columns,
                                        int arraySize)
{
    // Multiplied in 64 bits: 70000 x 255 x 255 is 4551750000, too large for 32. Rows and columns
    // must fit their byte fields, and a record may hold at most 16777216 words. Rejected input
    // leaves the block unchanged, without a message.
    const int64_t count = int64_t(arraySize) * rows * columns;
    if (rows < 0 || columns < 0 || arraySize < 0 || rows > 255 || columns > 255 || count > int64_t(1) << 24)
        return;
    Property property;
    property.name = name.index;
    property.rows = uint8_t(rows);
    property.columns = uint8_t(columns);
    property.textureDimension = 0;
    property.arraySize = arraySize;
    // Taken before the words grow, so it is the index where this record's words will begin.
    property.offset = int32_t(m_Values.Size());
    if (!m_Properties.PushBack(property))
        return;
    const uint32_t first = m_Values.Size();
    if (!m_Values.ResizeFill(first + uint32_t(count), 0.0f))
    {
        // Without this the record would stay behind, pointing at words that were not allocated.
        m_Properties.PopBack();
        return;
    }
    // Null words are allowed and leave the new values at zero.
    if (count > 0 && words != nullptr)
        std::memcpy(m_Values.Data() + first, words, size_t(count) * sizeof(float));
}

void MaterialPropertyBlock::AddFloat(PropertyName name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddVector(PropertyName name, const Vector4f& value)
{
    AddProperty(name, &value.x, 1, 4, 1);
}

void MaterialPropertyBlock::AddColor(PropertyName name, const ColorRGBAf& color)
{
    // The stored words are the converted ones, so GetVector on the same name returns linear values
    // while GetColor converts them back.
    const ColorRGBAf stored = IsLinear() ? GammaToLinearSpace(color) : color;
    const float words[4] = {stored.r, stored.g, stored.b, stored.a};
    AddProperty(name, words, 1, 4, 1);
}

void MaterialPropertyBlock::AddMatrix(PropertyName name, const Matrix4x4f& matrix)
{
    AddProperty(name, matrix.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddTexture(PropertyName name, int textureDimension, int textureID)
{
    // Copying the bits keeps the id exact; a conversion to float would turn 16777217 into
    // 16777216.
    float word = 0.0f;
    std::memcpy(&word, &textureID, sizeof(word));
    const uint32_t before = m_Properties.Size();
    AddProperty(name, &word, 1, 1, 1);
    // AddProperty reports nothing, so the record count tells whether it appended. After a failure
    // Back() would be an older record, which must not be marked as a texture.
    if (m_Properties.Size() != before)
        m_Properties.Back().textureDimension = uint8_t(textureDimension);
}

// The pointer leads into the record array, so it must not be used after an append, which may move
// the array.
MaterialPropertyBlock::Property* MaterialPropertyBlock::FindFirst(PropertyName name)
{
    for (Property& property : m_Properties)
        if (property.name == name.index)
            return &property;
    return nullptr;
}

bool MaterialPropertyBlock::ShapeFits(const Property& property, int rows, int columns) const
{
    if (property.rows == rows && property.columns == columns && property.arraySize == 1)
        return true;
    LogMessage(kShapeMismatch, 0, __FILE__, __LINE__, 1);
    return false;
}

void MaterialPropertyBlock::ReplaceOrAddTexture(PropertyName name, int textureDimension, int textureID)
{
    Property* property = FindFirst(name);
    if (property == nullptr)
    {
        AddTexture(name, textureDimension, textureID);
        return;
    }
    if (!ShapeFits(*property, 1, 1))
        return;
    // The dimension is not part of the shape check, so a plain float record of this name becomes a
    // texture record here.
    std::memcpy(&m_Values[size_t(property->offset)], &textureID, sizeof(float));
    property->textureDimension = uint8_t(textureDimension);
}

void MaterialPropertyBlock::ReplaceOrAddVector(PropertyName name, const Vector4f& value)
{
    Property* property = FindFirst(name);
    if (property == nullptr)
    {
        AddVector(name, value);
        return;
    }
    if (!ShapeFits(*property, 1, 4))
        return;
    std::memcpy(&m_Values[size_t(property->offset)], &value.x, 4 * sizeof(float));
}

void MaterialPropertyBlock::ReplaceOrAddComponent(PropertyName name, float value, int componentCount,
                                                  int component)
{
    // Callers pass 1 to 4 components; anything else would write outside the record.
    if (componentCount < 1 || componentCount > 4 || component < 0 || component >= componentCount)
        return;
    Property* property = FindFirst(name);
    if (property == nullptr)
    {
        // Setting component 2 of 4 to 0.5 on an absent name appends (0, 0, 0.5, 0). Setting
        // component 0 to 1 afterwards changes one word and gives (1, 0, 0.5, 0). A later call with
        // 3 components is refused, and the record keeps its values.
        float words[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        words[component] = value;
        AddProperty(name, words, 1, componentCount, 1);
        return;
    }
    if (!ShapeFits(*property, 1, componentCount))
        return;
    m_Values[size_t(property->offset + component)] = value;
}

void MaterialPropertyBlock::ReplaceOrAddColorComponent(PropertyName name, float value, int componentCount,
                                                       int component)
{
    ReplaceOrAddComponent(name, IsLinear() ? GammaToLinearSpace(value) : value, componentCount, component);
}

// The shape is part of the match, so a float record does not hide a later vector of the same name.
// The replacing calls differ: they take the first record by name alone and then refuse a wrong
// shape. The result points into the word array and is good until the block next changes.
const float* MaterialPropertyBlock::FindValue(PropertyName name, int rows, int columns) const
{
    for (const Property& property : m_Properties)
    {
        if (property.name == name.index && property.rows == rows && property.columns == columns)
            return m_Values.Data() + property.offset;
    }
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(PropertyName name, ColorRGBAf& color) const
{
    // When no record matches, the caller's colour is left as it was.
    const float* value = FindValue(name, 1, 4);
    if (value == nullptr)
        return false;
    color = ColorRGBAf(value[0], value[1], value[2], value[3]);
    if (IsLinear())
        color = LinearToGammaSpace(color);
    return true;
}

int MaterialPropertyBlock::GetTexture(PropertyName name) const
{
    for (const Property& property : m_Properties)
    {
        // Records with dimension 0 are passed over, so a float of the same name is not read as an
        // id.
        if (property.name == name.index && property.textureDimension != 0)
        {
            int id = 0;
            std::memcpy(&id, &m_Values[size_t(property.offset)], sizeof(id));
            return id;
        }
    }
    return 0;
}

void MaterialPropertyBlock::Clear()
{
    // Both arrays go together, since the offsets in one index the other. The reference count is
    // not touched.
    m_Properties.Clear();
    m_Values.Clear();
}
