// The kit's height fields: descriptions checked, samples kept, a Bullet height-field shape over
// the 16-bit heights.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Host/physicskit/KitInternal.h"

namespace
{
// Large enough for any terrain; keeps rows x columns x 4 far inside 32 bits of stride math.
const uint32_t kMaxSide = 8193;
// Set on a cell's first sample when the cell splits from that sample to the opposite one.
const uint32_t kTessellationFlag = 1u << 23;
} // namespace

bool NxHeightFieldDesc::isValid() const
{
    if (nbRows < 2 || nbColumns < 2 || nbRows > kMaxSide || nbColumns > kMaxSide)
        return false;
    if (format != NX_HF_S16_TM || sampleStride < 4 || samples == nullptr)
        return false;
    return convexEdgeThreshold >= 0.0F && thickness <= 0.0F;
}

bool NxHeightFieldShapeDesc::isValid() const
{
    auto usable = [](float scale) { return std::isfinite(scale) && scale != 0.0F; };
    return NxShapeDesc::isValid() && heightField != nullptr && usable(heightScale) && usable(rowScale) &&
           usable(columnScale);
}

namespace physicskit
{
NxHeightField::~NxHeightField()
{
    delete m_Shape;
}

uint32_t NxHeightField::getSample(uint32_t row, uint32_t column) const
{
    if (row >= m_Rows || column >= m_Columns)
        return 0;
    return m_Samples[size_t(row) * m_Columns + column];
}

NxVec3 NxHeightField::getBulletOffset() const
{
    return NxVec3(0.5F * float(m_Rows - 1), 0.5F * float(m_MinHeight + m_MaxHeight),
                  0.5F * float(m_Columns - 1));
}

bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
        return false;
    m_Rows = desc.nbRows;
    m_Columns = desc.nbColumns;
    m_Format = desc.format;
    m_VerticalExtent = desc.verticalExtent;
    m_Thickness = desc.thickness;
    m_ConvexEdgeThreshold = desc.convexEdgeThreshold;
    m_Flags = desc.flags;
    m_Samples.resize(size_t(m_Rows) * m_Columns);
    const uint8_t* source = static_cast<const uint8_t*>(desc.samples);
    for (size_t i = 0; i < m_Samples.size(); ++i)
        std::memcpy(&m_Samples[i], source + i * desc.sampleStride, 4);
    RebuildShape();
    return true;
}

bool NxHeightField::updateBlock(uint32_t firstRow, uint32_t firstColumn, uint32_t nbRows, uint32_t nbColumns,
                                const void* samples, uint32_t rowStrideBytes)
{
    if (samples == nullptr || uint64_t(firstRow) + nbRows > m_Rows ||
        uint64_t(firstColumn) + nbColumns > m_Columns || uint64_t(rowStrideBytes) < uint64_t(nbColumns) * 4)
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(samples);
    for (uint32_t r = 0; r < nbRows; ++r)
        std::memcpy(&m_Samples[size_t(firstRow + r) * m_Columns + firstColumn],
                    source + size_t(r) * rowStrideBytes, size_t(nbColumns) * 4);
    RebuildShape();
    return true;
}

void NxHeightField::RebuildShape()
{
    m_Heights.resize(m_Samples.size());
    m_MinHeight = 32767;
    m_MaxHeight = -32768;
    size_t flagged = 0;
    for (uint32_t row = 0; row < m_Rows; ++row)
    {
        for (uint32_t column = 0; column < m_Columns; ++column)
        {
            const uint32_t sample = m_Samples[size_t(row) * m_Columns + column];
            if (row + 1 < m_Rows && column + 1 < m_Columns && (sample & kTessellationFlag) != 0)
                ++flagged;
            const int16_t height = int16_t(sample & 0xFFFFu);
            m_Heights[size_t(column) * m_Rows + row] = height;
            m_MinHeight = std::min<int>(m_MinHeight, height);
            m_MaxHeight = std::max<int>(m_MaxHeight, height);
        }
    }
    // Bullet splits every cell of a field the same way: the cells' flags decide by majority.
    const size_t cells = size_t(m_Rows - 1) * (m_Columns - 1);
    m_SplitsAlongSampleDiagonal = 2 * flagged > cells;
    // Bullet keeps the bounds it was made with; a new shape each time keeps them true.
    delete m_Shape;
    m_Shape = new btHeightfieldTerrainShape(int(m_Rows), int(m_Columns), m_Heights.data(), 1.0F,
                                            btScalar(m_MinHeight), btScalar(m_MaxHeight), 1,
                                            m_SplitsAlongSampleDiagonal);
    // The shapes on the field read the heights just moved.
    for (NxShape* shape : m_Shapes)
        shape->Rebuild();
}

NxHeightField* NxPhysicsSDK::createHeightField(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
    {
        ReportKitError(NXE_INVALID_PARAMETER, "createHeightField: invalid height field description");
        return nullptr;
    }
    NxHeightField* field = new NxHeightField();
    field->loadFromDesc(desc);
    m_HeightFields.insert(field);
    return field;
}

void NxPhysicsSDK::releaseHeightField(NxHeightField& field)
{
    if (m_HeightFields.count(&field) == 0)
        return;
    if (!field.m_Shapes.empty())
    {
        ReportKitError(NXE_INVALID_OPERATION, "releaseHeightField: the height field is still used by shapes");
        return;
    }
    m_HeightFields.erase(&field);
    delete &field;
}
} // namespace physicskit
