/*
 * Turns float parameters into weights for the leaves of a blend tree. WeighBlendTree resets the
 * leaf list and calls WalkBlendTreeNodes, which passes over the nodes once in index order: an
 * inner node splits its own weight through WeighChildren, and leaves with weight go into the list.
 * WeighChildren picks one of four schemes by the node's blend kind. The nodes of a walk share the
 * scratch buffers, so child weights are passed on before the next node is looked at.
 */
#include "Runtime/animator/runtime/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/animation/ClipMuscleConstant.h"

namespace tarvel
{
namespace
{
bool AtOrigin(const Vector2f& p)
{
    return p.x == 0.0F && p.y == 0.0F;
}

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// The float parameter named by id; false when the description lacks it or its slot is outside the values.
bool ReadFloatParameter(const BlendTreeParamRef& parameters, uint32_t id, float& value)
{
    if (parameters.m_Description == nullptr || parameters.m_Values == nullptr)
        return false;
    const int at = IndexOfValueId(parameters.m_Description, id);
    if (at < 0)
        return false;
    // The entry's m_Index is the slot among the float values, a separate numbering from the
    // entry's own position in the description.
    const uint32_t index = parameters.m_Description->m_ValueArray[at].m_Index;
    const ValueArray& values = *parameters.m_Values;
    if (index >= values.m_FloatCount || values.m_FloatValues.IsNull())
        return false;
    value = values.m_FloatValues[index];
    return true;
}
} // namespace

float ClipLength(const ClipTable& clips, uint32_t index)
{
    if (clips.m_Entries == nullptr || index >= clips.m_Count)
        return 0.0F;
    const auto* entry = reinterpret_cast<const ClipTableEntry*>(static_cast<const uint8_t*>(clips.m_Entries) +
                                                                size_t(index) * clips.m_Stride);
    if (entry->m_Clip == nullptr)
        return 0.0F;
    return entry->m_Clip->m_StopTime - entry->m_Clip->m_StartTime;
}

void WeighBlendTree(const BlendTreeConstant& tree, const BlendTreeParamRef& parameters,
                    BlendTreeLeafList& leaves, BlendTreeScratch& scratch, const ClipTable& clips,
                    uint32_t indexOffset)
{
    // Ending every entry first lets the entries behind the last one written close the list. A list
    // filled to capacity has no end mark, so readers must also stop at m_Capacity.
    for (uint32_t i = 0; i < leaves.m_Capacity; ++i)
        leaves.m_Leaves[i].m_ClipID = kNoIndex;
    leaves.m_Duration = 0.0F;
    uint32_t written = 0;
    if (tree.m_NodeCount != 0)
        written = WalkBlendTreeNodes(tree, parameters, leaves, scratch, clips, indexOffset);
    if (written == 0)
        leaves.m_Duration = 1.0F;
}

// One forward pass is enough only because children have higher indices than their parent: a weight
// handed to a node already passed is not read. A child's weight is assigned, not added, so with
// two parents the later one decides.
uint32_t WalkBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeParamRef& parameters,
                            BlendTreeLeafList& leaves, BlendTreeScratch& scratch, const ClipTable& clips,
                            uint32_t indexOffset)
{
    // The scratch is sized for the largest tree of the state machine; a larger one is not walked.
    if (tree.m_NodeCount > scratch.m_Capacity)
        return 0;
    std::fill(scratch.m_NodeWeights, scratch.m_NodeWeights + tree.m_NodeCount, 0.0F);
    scratch.m_NodeWeights[0] = 1.0F;
    uint32_t leafCounter = 0;
    uint32_t written = 0;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        const float weight = scratch.m_NodeWeights[n];
        if (node.IsLeaf())
        {
            if (weight > 0.0F && written < leaves.m_Capacity)
            {
                // leafCounter also advances for weightless and dropped leaves, so a clip index
                // depends on the tree and not on the weights. A 2 s clip with node duration -0.5
                // has length -1: it plays in reverse and, at weight 0.25, adds 0.25 to the list's
                // duration.
                const float length = ClipLength(clips, indexOffset + leafCounter) * node.m_Duration;
                BlendTreeLeaf& leaf = leaves.m_Leaves[written++];
                leaf.m_Weight = weight;
                leaf.m_ClipID = node.m_ClipID;
                leaf.m_Reverse = length < 0.0F;
                leaf.m_CycleOffset = node.m_CycleOffset;
                leaf.m_Mirror = node.m_Mirror;
                leaves.m_Duration += std::fabs(length) * weight;
            }
            ++leafCounter;
            continue;
        }
        const uint32_t children = node.m_ChildCount;
        if (children == 0)
            continue;
        float x = 0.0F;
        float y = 0.0F;
        const bool twoD = node.m_BlendType != kLineBlend;
        const bool found = ReadFloatParameter(parameters, node.m_BlendEventID, x) &&
                           (!twoD || ReadFloatParameter(parameters, node.m_BlendEventYID, y));
        // Without its parameters a node passes no weight to its children.
        if (found)
            WeighChildren(node, scratch, scratch.m_ChildWeights, x, y);
        else
            std::fill(scratch.m_ChildWeights, scratch.m_ChildWeights + children, 0.0F);
        for (uint32_t c = 0; c < children; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            if (child < tree.m_NodeCount)
                scratch.m_NodeWeights[child] = scratch.m_ChildWeights[c] * weight;
        }
    }
    return written;
}

// A scheme that runs fills all the weights and returns. A node without the data its kind needs
// breaks out to the final fill, so its children get 0.
void WeighChildren(const BlendTreeNodeConstant& node, BlendTreeScratch& scratch, float* weights, float x,
                   float y)
{
    const uint32_t n = node.m_ChildCount;
    const Blend1dDataConstant* line = node.m_Blend1dData.Get();
    const Blend2dDataConstant* plane = node.m_Blend2dData.Get();
    switch (node.m_BlendType)
    {
    case kLineBlend:
        if (line != nullptr)
            return WeighLine1D(*line, weights, n, x);
        break;
    case kDirectionBlend:
        if (plane != nullptr)
            return WeighDirectional2D(*plane, weights, n, x, y);
        break;
    case kPolarBandBlend:
        if (plane != nullptr)
            return WeighPolarBands2D(*plane, weights, scratch.m_Points, n, x, y);
        break;
    case kCartesianBandBlend:
        if (plane != nullptr)
            return WeighCartesianBands2D(*plane, weights, scratch.m_Points, n, x, y);
        break;
    default:
        break;
    }
    std::fill(weights, weights + n, 0.0F);
}

// Thresholds must ascend. Clamping the input gives an end child the full weight outside the range.
// With thresholds 0, 1, 3 and x = 2, child 0 gets 0, child 1 gets (2 - 3) / (1 - 3) = 0.5 and
// child 2 gets (2 - 1) / (3 - 1) = 0.5.
void WeighLine1D(const Blend1dDataConstant& data, float* weights, uint32_t count, float x)
{
    if (count == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    x = std::max(x, t[0]);
    x = std::min(x, t[count - 1]);
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = LineChildWeight(t, count, i, x);
}

// A triangle over the child's threshold v: 1 there, falling linearly to 0 at the neighbour u on
// the side where x lies. An end child has no neighbour outside it and keeps 1.
float LineChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x)
{
    const float v = thresholds[child];
    float u = 0.0F;
    if (x >= v)
    {
        if (child + 1 >= count)
            return 1.0F;
        u = thresholds[child + 1];
        if (u < x)
            return 0.0F;
    }
    else
    {
        if (child == 0)
            return 1.0F;
        u = thresholds[child - 1];
        if (x < u)
            return 0.0F;
    }
    // Equal neighbouring thresholds: the later child takes the input that lies on them.
    if (v == u)
        return 0.0F;
    return (x - u) / (v - u);
}

void WeighDirectional2D(const Blend2dDataConstant& data, float* weights, uint32_t count, float x, float y)
{
    if (count == 0)
        return;
    std::fill(weights, weights + count, 0.0F);
    if (count == 1)
    {
        weights[0] = 1.0F;
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.Get();
    // A zero input has no direction to search by, so it is settled before the search.
    if (x == 0.0F && y == 0.0F)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (AtOrigin(p[i]))
            {
                weights[i] = 1.0F;
                return;
            }
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0F / float(count);
        return;
    }
    int centre = -1;
    int a = -1;
    int b = -1;
    float bestA = -100000.0F;
    float bestB = -100000.0F;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (AtOrigin(p[i]))
        {
            if (centre >= 0)
                return;
            centre = int(i);
            continue;
        }
        // Children are scaled to length 1 so that only direction counts. A positive cross product
        // puts the input counterclockwise of the child, and the largest dot on each side marks the
        // child nearest in angle. An input exactly along a child makes that child b.
        const float length = Length(p[i].x, p[i].y);
        const float ux = p[i].x / length;
        const float uy = p[i].y / length;
        const float dot = ux * x + uy * y;
        const float cross = ux * y - uy * x;
        if (cross > 0.0F)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = int(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = int(i);
        }
    }
    float wc = 1.0F;
    if (a >= 0 && b >= 0)
    {
        const Vector2f& pa = p[a];
        const Vector2f& pb = p[b];
        const float det = pa.x * pb.y - pb.x * pa.y;
        // Opposite children span no plane: the centre keeps the weight.
        float wa = 0.0F;
        float wb = 0.0F;
        if (det != 0.0F)
        {
            // Solves input = wa * pa + wb * pb. With pa = (1, 0), pb = (0, 1) and input (0.25,
            // 0.5) the centre keeps 0.25. Input (1, 1) gives wa = wb = 1 and wc = -1, so both are
            // scaled to 0.5 and the centre gets 0.
            wa = (x * pb.y - pb.x * y) / det;
            wb = (pa.x * y - x * pa.y) / det;
        }
        wc = 1.0F - wa - wb;
        if (wc < 0.0F)
        {
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
            wc = 0.0F;
        }
        else if (wc > 1.0F)
        {
            wa = 0.0F;
            wb = 0.0F;
            wc = 1.0F;
        }
        weights[a] = wa;
        weights[b] = wb;
    }
    // Without a child at the origin all children share the remainder, a and b included, hence the
    // addition. With four children and wc = 0.25 each gains 0.0625.
    if (centre >= 0)
        weights[centre] = wc;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += wc / float(count);
}

// Places the input relative to each child as (signed angle, magnitude difference), then gives each
// child its smallest band weight against its neighbours and scales the sum to 1. All points must
// be filled before the second loop, because a pair may read both of its children's points.
void WeighPolarBands2D(const Blend2dDataConstant& data, float* weights, Vector2f* points, uint32_t count,
                       float x, float y)
{
    if (count == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const float* magnitude = data.m_ChildMagnitudeArray.Get();
    const float m = Length(x, y);
    const bool inputAtOrigin = x == 0.0F && y == 0.0F;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (inputAtOrigin || AtOrigin(p[i]))
        {
            points[i] = Vector2f(0.0F, m - magnitude[i]);
            continue;
        }
        float c = (p[i].x * x + p[i].y * y) / (Length(p[i].x, p[i].y) * m);
        // Rounding can push the cosine slightly past 1, where acos gives NaN.
        c = std::min(std::max(c, -1.0F), 1.0F);
        float angle = std::acos(c);
        if (p[i].x * y - p[i].y * x < 0.0F)
            angle = -angle;
        points[i] = Vector2f(angle, m - magnitude[i]);
    }
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    float sum = 0.0F;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The starting weight drops by 1/pi for each whole radian between child and input: 2.5 rad
        // gives 1 - 2/pi, about 0.36. Even at pi it stays above 0.
        float h = 1.0F + std::trunc(std::fabs(points[i].x)) * -0.31830987F;
        const MotionNeighborList& list = lists[i];
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
        {
            const float g = PolarBandPairWeight(data, points, count, i, list.m_NeighborArray[k], x, y);
            if (g <= 0.0F)
            {
                h = 0.0F;
                break;
            }
            h = std::min(h, g);
        }
        weights[i] = h;
        sum += h;
    }
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0.0F ? weights[i] / sum : 1.0F / float(count);
}

// Weight of child i against child j, from the input's offset projected onto the pair vector: 1 at
// child i, falling towards j. The pair tables hold count x count entries with j as the row. With
// pair vector (1.57, 0) and the input 0.785 rad from child i the result is 0.5.
float PolarBandPairWeight(const Blend2dDataConstant& data, const Vector2f* points, uint32_t count, uint32_t i,
                          uint32_t j, float x, float y)
{
    const uint32_t e = i + j * count;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    float vx = data.m_ChildPairVectorArray[e].x;
    const float vy = data.m_ChildPairVectorArray[e].y;
    const float f = data.m_ChildPairAvgMagInvArray[e];
    float ai = points[i].x;
    const float ri = points[i].y;
    // A child at the origin has no angle, so the input's angle from the other child replaces the
    // stored pair angle. For an input at the origin the offset becomes the whole pair angle,
    // leaving the magnitudes to tell the children apart.
    if (AtOrigin(p[i]))
        vx = points[j].x;
    else if (AtOrigin(p[j]))
        vx = ai;
    else if (vx == 0.0F || (x == 0.0F && y == 0.0F))
        ai = vx;
    const float divisor = vx * vx + vy * vy;
    // Two children at one place bound no band.
    if (divisor == 0.0F)
        return 1.0F;
    // ri is scaled by f while vy is used as stored, so the table's vy must already carry that
    // factor for the weight to reach 0 at child j.
    return 1.0F - (vy * f * ri + vx * ai) / divisor;
}

void WeighCartesianBands2D(const Blend2dDataConstant& data, float* weights, Vector2f* points, uint32_t count,
                           float x, float y)
{
    if (count == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        points[i] = Vector2f(x - p[i].x, y - p[i].y);
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    float sum = 0.0F;
    for (uint32_t i = 0; i < count; ++i)
    {
        float h = 1.0F;
        const MotionNeighborList& list = lists[i];
        for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            if (j == i)
                continue;
            const uint32_t e = i + j * count;
            const Vector2f& v = data.m_ChildPairVectorArray[e];
            // With pair vector (2, 0), table factor 0.25 and an input 0.5 to the right of child i,
            // g is 1 - 0.25 * 1 = 0.75.
            const float g =
                1.0F - data.m_ChildPairAvgMagInvArray[e] * (points[i].x * v.x + points[i].y * v.y);
            if (g < 0.0F)
            {
                h = 0.0F;
                break;
            }
            h = std::min(h, g);
        }
        weights[i] = h;
        sum += h;
    }
    // All bands exclude the input: spread evenly rather than divide by zero.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0.0F ? weights[i] / sum : 1.0F / float(count);
}

uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    uint32_t leaves = 0;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        if (tree.m_NodeArray[n]->IsLeaf())
            ++leaves;
    return leaves;
}

// Entry k belongs to the leaf that WalkBlendTreeNodes reaches with leafCounter k, since both count
// leaves in the same order.
void CollectBlendTreeLeafIds(const BlendTreeConstant& tree, uint32_t* destination)
{
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        if (tree.m_NodeArray[n]->IsLeaf())
            *destination++ = tree.m_NodeArray[n]->m_ClipID;
}

// A line blend gives weight to at most two adjacent children, so its bound is the best adjacent
// pair; for other kinds it is the sum over the children. Children with bounds 1, 2, 1 give 3 on a
// line and 4 otherwise.
uint32_t MaxActiveLeaves(const BlendTreeConstant& tree)
{
    if (tree.m_NodeCount == 0)
        return 0;
    // Children follow their parents, so a reverse walk sees every child first.
    std::vector<uint32_t> active(tree.m_NodeCount, 0);
    for (uint32_t n = tree.m_NodeCount; n-- > 0;)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        uint32_t value = node.IsLeaf() ? 1 : 0;
        uint32_t previous = 0;
        uint32_t best = 0;
        uint32_t sum = 0;
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            // A child that does not come after its parent has no bound yet and counts 0.
            const uint32_t f = child > n && child < tree.m_NodeCount ? active[child] : 0;
            best = std::max(best, f + previous);
            previous = f;
            sum += f;
        }
        value = std::max(value, node.m_BlendType == kLineBlend ? best : sum);
        active[n] = value;
    }
    return active[0];
}
} // namespace tarvel
