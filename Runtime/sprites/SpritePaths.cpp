/*
 * Gets collider paths by leaving the trace to the sprite and then moving each point by the offset.
 */
#include "Runtime/sprites/SpritePaths.h"

#include "Runtime/sprites/Sprite.h"

void GeneratePolygonPathsFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                                    unsigned alphaTolerance, bool holeDetection,
                                    std::vector<DynamicArray<Vector2f>>& paths)
{
    // Cleared first, because GenerateSpriteOutlineFromPixels appends paths and does not empty the
    // list.
    paths.clear();
    sprite.GenerateOutline(detail, alphaTolerance, holeDetection, paths, 0);
    if (offset.x == 0.0F && offset.y == 0.0F)
        return;
    for (DynamicArray<Vector2f>& path : paths)
        for (Vector2f& point : path)
            point += offset;
}
