#include "Runtime/physics2d/Polygon2D.h"

#include "Runtime/core/log/Log.h"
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

void Polygon2D::SetPathCount(int count)
{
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
