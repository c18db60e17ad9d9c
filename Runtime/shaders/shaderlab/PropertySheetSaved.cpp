// A material's saved properties and how they flow into a runtime sheet.
#include <vector>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace ShaderLab
{
namespace
{
// The derived "_ST" and "_TexelSize" vectors belong to their textures and are not saved.
bool IsDerivedTextureVector(const PropertySheet& sheet, const float* vector)
{
    // Matches by address, not by name or value, so the pointer must refer to the vector stored
    // inside this sheet. A pointer to a copy would match nothing, and the derived vector would be
    // saved as if it were a color.
    for (const PropertySheet::TexEnvs::value_type& item : sheet.GetTexEnvs())
        if (item.second.stValue == vector || item.second.texelSizeValue == vector)
            return true;
    return false;
}
} // namespace

// Only fills gaps: a name that already has a saved value keeps it, whatever the sheet holds. The
// result is true when at least one entry was new.
bool VeltoPropertySheet::AddNewProperties(const PropertySheet& sheet)
{
    bool added = false;
    for (const PropertySheet::Floats::value_type& item : sheet.GetFloats())
        added |= m_Floats.insert(FloatMap::value_type(item.first, item.second)).second;
    for (const PropertySheet::Vectors::value_type& item : sheet.GetVectors())
    {
        if (m_Colors.count(item.first) || IsDerivedTextureVector(sheet, &item.second.x))
            continue;
        m_Colors[item.first] = item.second;
        added = true;
    }
    for (const PropertySheet::TexEnvs::value_type& item : sheet.GetTexEnvs())
    {
        if (m_TexEnvs.count(item.first))
            continue;
        // The matrix is stored by columns, so elements 0 and 5 hold the scale and 12 and 13 the
        // offset. With 2, 3, 0.5 and 0 there, the saved scale is (2, 3) and the offset (0.5, 0).
        // The texture itself is not recorded here.
        const Matrix4x4f& matrix = item.second.texEnv->matrix;
        VeltoTexEnv saved;
        saved.scale = Vector2f(matrix.m_Data[0], matrix.m_Data[5]);
        saved.offset = Vector2f(matrix.m_Data[12], matrix.m_Data[13]);
        m_TexEnvs[item.first] = saved;
        added = true;
    }
    return added;
}

// The sheet decides which names count: a saved value whose name the sheet does not have is skipped
// and stays saved.
void VeltoPropertySheet::AssignDefinedProperties(PropertySheet& sheet) const
{
    for (const PropertySheet::Floats::value_type& item : sheet.GetFloats())
    {
        FloatMap::const_iterator saved = m_Floats.find(item.first);
        if (saved != m_Floats.end())
            sheet.SetFloat(item.first, saved->second);
    }

    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (const PropertySheet::Vectors::value_type& item : sheet.GetVectors())
    {
        ColorMap::const_iterator saved = m_Colors.find(item.first);
        if (saved == m_Colors.end())
            continue;
        // Works on a copy, so the saved color keeps its gamma values and a second call does not
        // convert twice. Alpha is left as it is.
        Vector4f value = saved->second;
        if (linear && sheet.IsColorProperty(item.first))
        {
            value.x = GammaToLinearSpace(value.x);
            value.y = GammaToLinearSpace(value.y);
            value.z = GammaToLinearSpace(value.z);
        }
        sheet.SetVector(item.first, value);
    }

    const PropertySheetTextureHooks& hooks = GetPropertySheetTextureHooks();
    // Setting a texture may add derived vectors to the sheet, never textures: the ids are taken
    // first all the same.
    std::vector<FastPropertyName> ids;
    for (const PropertySheet::TexEnvs::value_type& item : sheet.GetTexEnvs())
        ids.push_back(item.first);
    for (FastPropertyName id : ids)
    {
        TexEnvMap::const_iterator saved = m_TexEnvs.find(id);
        if (saved == m_TexEnvs.end())
            continue;
        const VeltoTexEnv& texEnv = saved->second;
        // With instance id 0 or no resolve hook the texture is null, yet the saved scale and
        // offset are still applied.
        Texture* texture = texEnv.textureInstanceID != 0 && hooks.resolveTexture
                               ? hooks.resolveTexture(texEnv.textureInstanceID)
                               : nullptr;
        sheet.SetTextureWithPlacement(id, texture, texEnv.scale.x, texEnv.scale.y, texEnv.offset.x,
                                      texEnv.offset.y);
    }
}

// Inserting into a map leaves an existing key alone, so on a clash this sheet's value wins over
// the other's.
void VeltoPropertySheet::MergeMissing(const VeltoPropertySheet& other)
{
    for (const FloatMap::value_type& item : other.m_Floats)
        m_Floats.insert(item);
    for (const ColorMap::value_type& item : other.m_Colors)
        m_Colors.insert(item);
    for (const TexEnvMap::value_type& item : other.m_TexEnvs)
        m_TexEnvs.insert(item);
}
} // namespace ShaderLab
