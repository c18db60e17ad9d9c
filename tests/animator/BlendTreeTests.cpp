// Blend trees: the four blend kinds, the node walk into the leaf list (bounded by its capacity),
// missing parameters, reverse leaves and the leaf counting helpers.
#include "tests/animator/StateMachineSupport.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Inner stores kX and Plane adds kY as the parameter ids a blend node reads its input from. A test
// has to declare the same id through Parameters before Weigh, or the node counts as having no
// input.
constexpr uint32_t kX = 0x10;
constexpr uint32_t kY = 0x20;

// Builds trees in the rig's blob and weighs them. Child indices are positions in the vector given
// to Tree, with the root at index 0. The buffers are members because m_List keeps pointing into
// m_Leaves after Weigh returns, and the tests read both.
class TreeRig : public MachineRig
{
public:
    BlendTreeNodeConstant* Leaf(uint32_t clipID, float duration = 1.0F)
    {
        BlendTreeNodeConstant* node = Builder().New<BlendTreeNodeConstant>();
        node->m_ClipID = clipID;
        node->m_Duration = duration;
        return node;
    }
    // Thresholds pair with children by position and run in ascending order. The two counts are
    // stored separately and nothing here compares them, so pass vectors of equal length.
    BlendTreeNodeConstant* Line(const std::vector<uint32_t>& children, const std::vector<float>& thresholds)
    {
        BlendTreeNodeConstant* node = Inner(kLineBlend, children);
        Blend1dDataConstant* data = Builder().New<Blend1dDataConstant>();
        Builder().Array(data->m_ChildThresholdCount, data->m_ChildThresholdArray, thresholds);
        node->m_Blend1dData.Set(data);
        return node;
    }
    // Fills in positions only, which is enough for kDirectionBlend. The band blends also read pair
    // vectors, pair factors, magnitudes and neighbour lists, which the band test sets up by hand.
    BlendTreeNodeConstant* Plane(uint32_t kind, const std::vector<uint32_t>& children,
                                 const std::vector<Vector2f>& positions)
    {
        BlendTreeNodeConstant* node = Inner(kind, children);
        node->m_BlendEventYID = kY;
        Blend2dDataConstant* data = Builder().New<Blend2dDataConstant>();
        Builder().Array(data->m_ChildPositionCount, data->m_ChildPositionArray, positions);
        node->m_Blend2dData.Set(data);
        return node;
    }
    BlendTreeConstant* Tree(const std::vector<BlendTreeNodeConstant*>& nodes)
    {
        BlendTreeConstant* tree = Builder().New<BlendTreeConstant>();
        Builder().Pointers(tree->m_NodeCount, tree->m_NodeArray, nodes);
        return tree;
    }

    // Weighs with room for `capacity` leaves; the leaf array holds guard entries past it.
    void Weigh(const BlendTreeConstant& tree, uint32_t capacity = 8)
    {
        // Assigning afresh wipes the previous result, so one rig can weigh several trees in turn.
        // With capacity 1 the array has three entries, and indices 1 and 2 are the guards.
        m_Leaves.assign(capacity + 2, BlendTreeLeaf());
        m_Guard = 0x5EED;
        for (size_t i = capacity; i < m_Leaves.size(); ++i)
            m_Leaves[i].m_ClipID = m_Guard;
        // Taken after the assign above, which may move the storage.
        m_List.m_Leaves = m_Leaves.data();
        m_List.m_Capacity = capacity;
        // All three scratch buffers have one slot per tree node, matching the capacity passed on
        // below. That also covers the children of any single node, as long as no child is listed
        // twice.
        m_NodeWeights.assign(tree.m_NodeCount, 0.0F);
        m_ChildWeights.assign(tree.m_NodeCount, 0.0F);
        m_Points.assign(tree.m_NodeCount, Vector2f());
        BlendTreeScratch scratch;
        scratch.m_NodeWeights = m_NodeWeights.data();
        scratch.m_ChildWeights = m_ChildWeights.data();
        scratch.m_Points = m_Points.data();
        scratch.m_Capacity = tree.m_NodeCount;
        // Braced initialisers run left to right, so m_ParameterConstant has made a machine, if
        // there was none, before Values is asked for.
        BlendTreeParamRef parameters{m_ParameterConstant(), &Values()};
        WeighBlendTree(tree, parameters, m_List, scratch, m_Table, 0);
    }
    std::vector<float> LeafWeights() const
    {
        std::vector<float> weights;
        // An entry with clip id kNoIndex ends the list. The capacity bound keeps the guard entries
        // out when every slot is filled.
        for (uint32_t i = 0; i < m_List.m_Capacity && m_Leaves[i].m_ClipID != kNoIndex; ++i)
            weights.push_back(m_Leaves[i].m_Weight);
        return weights;
    }

    std::vector<BlendTreeLeaf> m_Leaves;
    BlendTreeLeafList m_List;
    uint32_t m_Guard = 0;

private:
    BlendTreeNodeConstant* Inner(uint32_t kind, const std::vector<uint32_t>& children)
    {
        BlendTreeNodeConstant* node = Builder().New<BlendTreeNodeConstant>();
        node->m_BlendType = kind;
        node->m_BlendEventID = kX;
        Builder().Array(node->m_ChildCount, node->m_ChildIndices, children);
        return node;
    }
    // A method despite its prefix. A test that has not set up a machine gets an empty one here on
    // first use, so m_Scratch is there to read the parameter layout from.
    const ValueArrayConstant* m_ParameterConstant()
    {
        if (m_Scratch == nullptr)
            Machine({});
        return m_Scratch->m_Parameters;
    }
    std::vector<float> m_NodeWeights, m_ChildWeights;
    std::vector<Vector2f> m_Points;
};

TEST(BlendTreeTests, LineThresholdsClampAndSplit)
{
    struct Case
    {
        float x;
        float w0, w1, w2;
    };
    // Each row is the input and then the three expected weights. Input 1.5 lies halfway between
    // thresholds 1 and 2, so those children get 0.5 each; 0.25 gives 1 - 0.25 = 0.75 to the first
    // child and 0.25 to the second.
    const Case cases[] = {
        {1.5F, 0, 0.5F, 0.5F}, {-3.0F, 1, 0, 0}, {7.0F, 0, 0, 1}, {1.0F, 0, 1, 0}, {0.25F, 0.75F, 0.25F, 0}};
    for (const Case& c : cases)
    {
        const float thresholds[3] = {0.0F, 1.0F, 2.0F};
        float weights[3] = {};
        // The input is clamped to the outer thresholds before the call: -3 arrives as 0 and 7 as
        // 2, so an end child takes the full weight.
        for (uint32_t i = 0; i < 3; ++i)
            weights[i] = LineChildWeight(thresholds, 3, i, std::min(std::max(c.x, 0.0F), 2.0F));
        EXPECT_NEAR(weights[0], c.w0, 1e-6F) << c.x;
        EXPECT_NEAR(weights[1], c.w1, 1e-6F) << c.x;
        EXPECT_NEAR(weights[2], c.w2, 1e-6F) << c.x;
    }
    // Through the node walk, with equal neighbouring thresholds the later one takes the input.
    TreeRig rig;
    rig.Clips({1.0F, 1.0F, 1.0F, 1.0F});
    rig.Parameters({{kX, kFloatType}});
    rig.SetFloat(kX, 1.0F);
    BlendTreeConstant* tree =
        rig.Tree({rig.Line({1, 2, 3, 4}, {0, 1, 1, 2}), rig.Leaf(1), rig.Leaf(2), rig.Leaf(3), rig.Leaf(4)});
    rig.Weigh(*tree);
    // Clips 2 and 3 both sit at threshold 1. A single listed leaf with clip 3 and weight 1 shows
    // that clip 2 got no share.
    ASSERT_EQ(rig.LeafWeights().size(), 1u);
    EXPECT_EQ(rig.m_Leaves[0].m_ClipID, 3u);
    EXPECT_FLOAT_EQ(rig.m_Leaves[0].m_Weight, 1.0F);
}

TEST(BlendTreeTests, DirectionalWeights)
{
    const std::vector<Vector2f> axes = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    struct Case
    {
        std::vector<Vector2f> positions;
        float x, y;
        std::vector<float> weights;
    };
    // Without a child at the origin, the weight the direction leaves over is shared evenly. Input
    // (0.25, 0) leaves 0.75, or 0.1875 for each of four children, and the first ends at 0.25 +
    // 0.1875 = 0.4375. A child at the origin takes a zero input whole, while two children at the
    // origin give zero everywhere.
    const Case cases[] = {
        {axes, 0.25F, 0.0F, {0.4375F, 0.1875F, 0.1875F, 0.1875F}},
        {axes, 1.0F, 1.0F, {0.5F, 0.5F, 0.0F, 0.0F}},
        {axes, 0.0F, 0.0F, {0.25F, 0.25F, 0.25F, 0.25F}},
        {{{0, 0}, {1, 0}, {0, 1}}, 0.0F, 0.0F, {1.0F, 0.0F, 0.0F}},
        {{{0, 0}, {0, 0}, {1, 0}}, 0.5F, 0.5F, {0.0F, 0.0F, 0.0F}},
    };
    for (const Case& c : cases)
    {
        Blend2dDataConstant data;
        data.m_ChildPositionCount = uint32_t(c.positions.size());
        data.m_ChildPositionArray.Set(const_cast<Vector2f*>(c.positions.data()));
        // Starting at -1, which no row expects, makes a weight that is never written fail the
        // check, even where the expected value is 0.
        std::vector<float> weights(c.positions.size(), -1.0F);
        WeighDirectional2D(data, weights.data(), uint32_t(weights.size()), c.x, c.y);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-6F) << "input " << c.x << "," << c.y << " child " << i;
    }
}

TEST(BlendTreeTests, BandBlendsNormaliseAndFallBackEvenly)
{
    // Two children on the x axis bounding each other's band; cartesian and polar.
    const Vector2f positions[2] = {{0, 0}, {1, 0}};
    // A two by two table over child pairs. Entry 2 is position 1 minus position 0, entry 1 is its
    // opposite, and the zero entries pair a child with itself.
    const Vector2f pairVectors[4] = {{0, 0}, {-1, 0}, {1, 0}, {0, 0}};
    const float pairFactors[4] = {0, 1, 1, 0};
    const float magnitudes[2] = {0, 1};
    const uint32_t n0[1] = {1};
    const uint32_t n1[1] = {0};
    MotionNeighborList lists[2];
    lists[0].m_NeighborCount = 1;
    lists[0].m_NeighborArray.Set(const_cast<uint32_t*>(n0));
    lists[1].m_NeighborCount = 1;
    lists[1].m_NeighborArray.Set(const_cast<uint32_t*>(n1));
    Blend2dDataConstant data;
    data.m_ChildPositionArray.Set(const_cast<Vector2f*>(positions));
    data.m_ChildPairVectorArray.Set(const_cast<Vector2f*>(pairVectors));
    data.m_ChildPairAvgMagInvArray.Set(const_cast<float*>(pairFactors));
    data.m_ChildMagnitudeArray.Set(const_cast<float*>(magnitudes));
    data.m_ChildNeighborListArray.Set(lists);
    Vector2f points[2];
    float weights[2] = {};

    // Child 0 gets 1 - 0.25 = 0.75. Child 1 is 0.75 away from the input along its pair vector and
    // gets 1 - 0.75 = 0.25. The sum is already 1, so normalising changes nothing.
    WeighCartesianBands2D(data, weights, points, 2, 0.25F, 0.0F);
    EXPECT_NEAR(weights[0], 0.75F, 1e-6F);
    EXPECT_NEAR(weights[1], 0.25F, 1e-6F);
    // Both bands exclude a point far off their line: 1/n rather than a division by zero.
    const float far[4] = {0, 10, 10, 0};
    // A factor of 10 makes the bands narrow. At x = 0.5 each child's term is 1 - 0.5 * 10 = -4,
    // which is cut to zero, so the sum to divide by is zero as well.
    data.m_ChildPairAvgMagInvArray.Set(const_cast<float*>(far));
    WeighCartesianBands2D(data, weights, points, 2, 0.5F, -40.0F);
    EXPECT_FLOAT_EQ(weights[0] + weights[1], 1.0F);
    EXPECT_FALSE(std::isnan(weights[0]));

    // Polar pair vectors: (angle between, magnitude difference).
    const Vector2f polarVectors[4] = {{0, 0}, {0, -1}, {0, 1}, {0, 0}};
    data.m_ChildPairVectorArray.Set(const_cast<Vector2f*>(polarVectors));
    // Puts the factors back to 1, since the previous step left 10 in the shared data.
    data.m_ChildPairAvgMagInvArray.Set(const_cast<float*>(pairFactors));
    WeighPolarBands2D(data, weights, points, 2, 0.0F, 0.0F);
    // The point's y is the input's magnitude minus the child's, 0 - 1 = -1. Against child 1's pair
    // vector (0, -1) that gives 1 - 1 = 0, so child 0 keeps the whole weight.
    EXPECT_FLOAT_EQ(points[1].y, -1.0F);
    EXPECT_NEAR(weights[0] + weights[1], 1.0F, 1e-6F);
    EXPECT_FLOAT_EQ(weights[0], 1.0F);
}

TEST(BlendTreeTests, WalkListsWeightedLeavesWithDurations)
{
    TreeRig rig;
    // The lengths belong to the leaves in tree order, not by clip id: clip 10 lasts 2 seconds and
    // clip 20 lasts 4.
    rig.Clips({2.0F, 4.0F, 1.0F});
    rig.Parameters({{kX, kFloatType}});
    rig.SetFloat(kX, 0.5F);
    // The middle leaf plays backwards at half speed; the last carries no weight yet still counts.
    BlendTreeConstant* tree =
        rig.Tree({rig.Line({1, 2, 3}, {0, 1, 2}), rig.Leaf(10), rig.Leaf(20, -0.5F), rig.Leaf(30)});
    rig.Weigh(*tree);
    ASSERT_EQ(rig.LeafWeights(), (std::vector<float>{0.5F, 0.5F}));
    EXPECT_FALSE(rig.m_Leaves[0].m_Reverse);
    EXPECT_TRUE(rig.m_Leaves[1].m_Reverse);
    EXPECT_EQ(rig.m_Leaves[1].m_ClipID, 20u);
    // Clip 20 runs 4 * |-0.5| = 2, so both weighted halves contribute 1. The sign of the scale
    // shows up only in m_Reverse.
    EXPECT_FLOAT_EQ(rig.m_List.m_Duration, 2.0F * 0.5F + 2.0F * 0.5F);

    // A single leaf: weight 1, duration |length x scale|.
    BlendTreeConstant* single = rig.Tree({rig.Leaf(10, -1.5F)});
    rig.Weigh(*single);
    ASSERT_EQ(rig.LeafWeights(), (std::vector<float>{1.0F}));
    EXPECT_FLOAT_EQ(rig.m_List.m_Duration, 3.0F);

    // A missing blend parameter passes no weight down: no leaves and duration 1.
    BlendTreeNodeConstant* root = rig.Line({1, 2}, {0, 1});
    // No parameter with this id was declared, so the root finds no input.
    root->m_BlendEventID = 0x999;
    rig.Weigh(*rig.Tree({root, rig.Leaf(10), rig.Leaf(20)}));
    EXPECT_TRUE(rig.LeafWeights().empty());
    EXPECT_FLOAT_EQ(rig.m_List.m_Duration, 1.0F);
}

TEST(BlendTreeTests, LeafListStopsAtItsCapacity)
{
    TreeRig rig;
    rig.Clips({1.0F, 1.0F, 1.0F});
    rig.Parameters({{kX, kFloatType}, {kY, kFloatType}});
    BlendTreeConstant* tree = rig.Tree({rig.Plane(kDirectionBlend, {1, 2, 3}, {{1, 0}, {0, 1}, {-1, -1}}),
                                        rig.Leaf(10), rig.Leaf(20), rig.Leaf(30)});
    // A small input with no child at the origin leaves a share for all three children, so the tree
    // really has three leaves to list and a capacity of 1 has to cut some off.
    rig.SetFloat(kX, 0.1F);
    rig.SetFloat(kY, 0.1F);
    rig.Weigh(*tree, 3);
    EXPECT_EQ(rig.LeafWeights().size(), 3u);
    rig.Weigh(*tree, 1);
    EXPECT_EQ(rig.LeafWeights().size(), 1u);
    // Slots 1 and 2 lie past the capacity, so a changed guard would reveal a write beyond it.
    EXPECT_EQ(rig.m_Leaves[1].m_ClipID, rig.m_Guard);
    EXPECT_EQ(rig.m_Leaves[2].m_ClipID, rig.m_Guard);
}

TEST(BlendTreeTests, LeafCountsAndMostActiveLeaves)
{
    TreeRig rig;
    // Root 1D over (leaf, 2D over three leaves, leaf): neighbours 1 + 3 at most.
    BlendTreeConstant* tree = rig.Tree({rig.Line({1, 2, 6}, {0, 1, 2}), rig.Leaf(1),
                                        rig.Plane(kDirectionBlend, {3, 4, 5}, {{1, 0}, {0, 1}, {-1, 0}}),
                                        rig.Leaf(3), rig.Leaf(4), rig.Leaf(5), rig.Leaf(6)});
    EXPECT_EQ(CountBlendTreeLeaves(*tree), 5u);
    // CollectBlendTreeLeafIds is given no size, so the array must hold as many entries as
    // CountBlendTreeLeaves reports.
    uint32_t ids[5] = {};
    CollectBlendTreeLeafIds(*tree, ids);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 5), (std::vector<uint32_t>{1, 3, 4, 5, 6}));
    // A 1D node has at most two neighbouring children active, while a directional node can have
    // all of them. The best pair is therefore 1 + 3 = 4, fewer than the five leaves.
    EXPECT_EQ(MaxActiveLeaves(*tree), 4u);
    EXPECT_EQ(MaxActiveLeaves(*rig.Tree({rig.Leaf(1)})), 1u);
    EXPECT_EQ(MaxActiveLeaves(*rig.Tree({})), 0u);
}
} // namespace
} // namespace animator_test
