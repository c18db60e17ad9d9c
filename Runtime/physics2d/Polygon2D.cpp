#include "Runtime/physics2d/Polygon2D.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/sprites/SpritePaths.h"

Polygon2D::Polygon2D()
{
    const Vector2f square[] = {Vector2f(-1.0F, -1.0F), Vector2f(-1.0F, 1.0F), Vector2f(1.0F, 1.0F),
                               Vector2f(1.0F, -1.0F)};
    SetPath(0, square, 4);
}

int Polygon2D::GetTotalPointCount() const
{
    int count = 0;
    for (const Path& path : m_Paths)
        count += int(path.Size());
    return count;
}

long long Polygon2D::GetTotalPointCountWithPath(int index, int count) const
{
    long long total = 0;
    for (size_t i = 0; i < m_Paths.size(); ++i)
        total += i == size_t(index) ? 0 : (long long)m_Paths[i].Size();
    return total + (count > 0 ? count : 0);
}

void Polygon2D::SetPathCount(int count)
{
    if (count > kMaxPathCount)
    {
        VELTO_LOG_ERROR(FormatString("Failed setting path count %d. A polygon holds at most %d paths.", count,
                                     kMaxPathCount)
                            .c_str());
        return;
    }
    m_Paths.resize(count > 0 ? size_t(count) : 0, Path(kMemDynamicArray));
}

void Polygon2D::SetPath(int index, const Vector2f* points, int count)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back(kMemDynamicArray);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        VELTO_LOG_ERROR("Failed setting path. Index is out of bounds.");
        return;
    }
    if (GetTotalPointCountWithPath(index, count) > kMaxTotalPointCount)
    {
        VELTO_LOG_ERROR(
            FormatString("Failed setting path %d of %d points. A polygon holds at most %d points.", index,
                         count, kMaxTotalPointCount)
                .c_str());
        return;
    }
    Path& path = m_Paths[size_t(index)];
    path.Clear();
    for (int i = 0; i < count; ++i)
        path.PushBack(points[i]);
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                                   unsigned alphaTolerance, bool holeDetection)
{
    GeneratePolygonPathsFromSprite(sprite, offset, detail, alphaTolerance, holeDetection, m_Paths);
}
