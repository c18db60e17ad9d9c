// Upkeep of the broadphase tree around a leaf just placed in it.
#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
// A subtree of n leaves may hold a leaf at most log(n) / log(1 / kBalance) below its root.
const double kBalance = 2.0 / 3.0;
// The smallest tree that is ever built whole.
const int kRebuildLeaves = 256;

int DepthLimit(int leaves)
{
    return int(std::log(double(std::max(leaves, 2))) / std::log(1.0 / kBalance));
}

// The leaves under `root` and its inner nodes, `root` among them.
void Gather(btDbvtNode* root, std::vector<btDbvtNode*>& leaves, std::vector<btDbvtNode*>& inner)
{
    std::vector<btDbvtNode*>& open = leaves;
    const size_t first = leaves.size();
    open.push_back(root);
    // Inner nodes are taken off the list as they are opened; leaves stay on it.
    for (size_t at = first; at < open.size();)
    {
        btDbvtNode* node = open[at];
        if (node->isleaf())
        {
            ++at;
            continue;
        }
        inner.push_back(node);
        open[at] = node->childs[0];
        open.push_back(node->childs[1]);
    }
}

int CountLeaves(const btDbvtNode* root)
{
    int count = 0;
    std::vector<const btDbvtNode*> open{root};
    while (!open.empty())
    {
        const btDbvtNode* node = open.back();
        open.pop_back();
        if (node->isleaf())
        {
            ++count;
            continue;
        }
        open.push_back(node->childs[0]);
        open.push_back(node->childs[1]);
    }
    return count;
}

// A tree of the leaves in [begin, end) split in halves at the median of their centres along
// the widest spread, made of the given inner nodes.
btDbvtNode* Build(btDbvtNode** begin, btDbvtNode** end, std::vector<btDbvtNode*>& inner, btDbvtNode* parent)
{
    if (end - begin == 1)
    {
        (*begin)->parent = parent;
        return *begin;
    }
    btVector3 lo = (*begin)->volume.Center();
    btVector3 hi = lo;
    for (btDbvtNode** leaf = begin + 1; leaf != end; ++leaf)
    {
        lo.setMin((*leaf)->volume.Center());
        hi.setMax((*leaf)->volume.Center());
    }
    const int axis = (hi - lo).maxAxis();
    btDbvtNode** middle = begin + (end - begin) / 2;
    std::nth_element(begin, middle, end,
                     [axis](const btDbvtNode* a, const btDbvtNode* b)
                     { return a->volume.Center()[axis] < b->volume.Center()[axis]; });
    btDbvtNode* node = inner.back();
    inner.pop_back();
    node->parent = parent;
    node->childs[0] = Build(begin, middle, inner, node);
    node->childs[1] = Build(middle, end, inner, node);
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

void Rebuild(btDbvt& tree, btDbvtNode* root)
{
    btDbvtNode* parent = root->parent;
    const int side = parent != nullptr && parent->childs[1] == root ? 1 : 0;
    std::vector<btDbvtNode*> leaves;
    std::vector<btDbvtNode*> inner;
    Gather(root, leaves, inner);
    btDbvtNode* rebuilt = Build(leaves.data(), leaves.data() + leaves.size(), inner, parent);
    if (parent != nullptr)
        parent->childs[side] = rebuilt;
    else
        tree.m_root = rebuilt;
}
} // namespace

void KeepTreeShallowAt(SceneData& data, btBroadphaseProxy* handle)
{
    btDbvtProxy* proxy = static_cast<btDbvtProxy*>(handle);
    if (proxy == nullptr || proxy->leaf == nullptr)
        return;
    const int set = proxy->stage == btDbvtBroadphase::STAGECOUNT ? 1 : 0;
    btDbvt& tree = data.broadphase.m_sets[set];
    // A tree that has doubled since it was last built whole is built anew from its leaves, in
    // one sweep of them.
    int& builtAt = data.treeLeavesAtBuild[set];
    if (tree.m_leaves * 2 < builtAt)
        builtAt = tree.m_leaves;
    if (tree.m_leaves >= kRebuildLeaves && tree.m_leaves >= 2 * builtAt)
    {
        // Split down to pairs and triples: a bottom-up merge of larger groups costs far more.
        tree.optimizeTopDown(3);
        builtAt = tree.m_leaves;
        return;
    }
    int depth = 0;
    for (const btDbvtNode* node = proxy->leaf; node->parent != nullptr; node = node->parent)
        ++depth;
    if (depth <= DepthLimit(tree.m_leaves))
        return;
    // The lowest ancestor too deep for its own size: its subtree is rebuilt balanced, which
    // costs its size, and the walk up counts no more than that.
    int height = 0;
    int leaves = 1;
    for (btDbvtNode* node = proxy->leaf; node->parent != nullptr; node = node->parent)
    {
        btDbvtNode* parent = node->parent;
        leaves += CountLeaves(parent->childs[parent->childs[0] == node ? 1 : 0]);
        if (++height > DepthLimit(leaves))
        {
            Rebuild(tree, parent);
            return;
        }
    }
}
} // namespace physicskit
