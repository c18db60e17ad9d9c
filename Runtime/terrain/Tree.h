#pragma once
// Tree (193): sits on a tree prefab beside its MeshRenderer and, whenever the renderer is about to
// draw, gives it the wind on its box in the tree's own space as "_Wind". Trees placed on a terrain
// are drawn by the terrain and get their wind there.
#include "Runtime/objects/Component.h"

class Tree : public Velto::Component
{
    DECLARE_OBJECT_CLASS(Tree, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Tree(int memLabel, int creationMode);
    ~Tree() override;

    static void InitializeClass();
    static void CleanupClass() {}

    uint32_t ComputeMessageMask() override { return 16; }
    void OnWillRenderObject();
};
