#pragma once
// Packs textures into one atlas texture with a guillotine packer that grows the atlas by powers
// of two and, at the maximum size, shrinks every input to three quarters (at most 100 times).
// All-DXT1/DXT5 inputs keep the atlas block-compressed; otherwise it is ARGB32.
#include "Runtime/core/math/Rect.h"

class Texture2D;

struct AtlasNode
{
    AtlasNode* child[2] = {nullptr, nullptr};
    float x = 0, y = 0, width = 0, height = 0;
    bool used = false;

    ~AtlasNode() { FreeChildren(); }
    void FreeChildren();
    void Reset();
    // The node the rectangle goes to, or null.
    AtlasNode* Insert(float w, float h, float padding, bool alignTo4);
};

// textures may hold nulls and repeats; rects receives one rectangle per input in atlas units.
bool PackTextures(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                  int padding, bool upload, bool makeNoLongerReadable);
