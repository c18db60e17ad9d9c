/*
 * Edits a list of paths in place, or refills it by having the sprite trace its outline straight
 * into m_Paths and then shifting each point. Paths are addressed by index, so SetPathCount has to
 * make room before SetPath can fill an index above 0.
 */
#include "Runtime/sprites/Polygon2D.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/sprites/Sprite.h"

int Polygon2D::GetTotalPointCount() const
{
    int total = 0;
    for (const Path& path : m_Paths)
        total += int(path.Size());
    return total;
}

bool Polygon2D::SetPath(int index, const Vector2f* points, int count)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back();
    if (index < 0 || index >= int(m_Paths.size()))
    {
        VELTO_LOG_ERROR("Failed setting path. Index is out of bounds.");
        return false;
    }
    // A null pointer or a count of zero or less becomes an empty range, which leaves the path
    // without points.
    const int used = count > 0 && points != nullptr ? count : 0;
    return m_Paths[size_t(index)].Assign(points, points + used);
}

void Polygon2D::SetPathCount(int count)
{
    m_Paths.resize(size_t(count > 0 ? count : 0));
}

void Polygon2D::Clear()
{
    m_Paths.clear();
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                                   unsigned alphaTolerance, bool holeDetection)
{
    m_Paths.clear();
    sprite.GenerateOutline(detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset.x == 0.0F && offset.y == 0.0F)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}
