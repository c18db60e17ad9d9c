/*
 * Walks a compiled controller and tests the counts and indices that tie its records together,
 * stopping at the first that does not fit. CheckControllerConstant drives one Checker from the top
 * down: state machines with their states, transitions and blend trees, then the layers that refer
 * to those machines, then the parameters. Pointer arrays are proved to be filled before anything
 * is read through them, so the order of the tests matters. A failing test writes its description
 * into the caller's string, and the false result travels back up.
 */
#include "Runtime/animator/ControllerConstant.h"

#include <cstdio>

namespace tarvel
{
namespace
{
// Holds a reference to the caller's string, which must outlive the object. Only Fail writes to it,
// so it keeps its old content when the whole check passes.
class Checker
{
public:
    Checker(uint32_t clipCount, std::string& problem) : m_ClipCount(clipCount), m_Problem(problem) {}

    // Returns false so that a test can end in one statement. Arguments are widened to unsigned
    // long long, so a format may hold up to three %llu and no other conversion; unused arguments
    // are ignored. Text beyond 255 characters is cut.
    bool Fail(const char* format, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0)
    {
        char text[256];
        std::snprintf(text, sizeof(text), format, (unsigned long long)a, (unsigned long long)b,
                      (unsigned long long)c);
        m_Problem = text;
        return false;
    }

    // A pointer array whose every element is present.
    template <class T> bool Elements(const OffsetPtr<OffsetPtr<T>>& array, uint32_t count, const char* what)
    {
        // An empty array may have a null pointer, since nothing is read through it.
        if (count == 0)
            return true;
        if (array.IsNull())
            return Fail(what);
        for (uint32_t i = 0; i < count; ++i)
            if (array[i].IsNull())
                return Fail(what);
        return true;
    }
    // For arrays with inline elements, where the array pointer itself is what can be null. Fail is
    // reached, and supplies the false result, only for a nonzero count without an array.
    template <class T> bool Present(const OffsetPtr<T>& array, uint32_t count, const char* what)
    {
        return count == 0 || !array.IsNull() || Fail(what);
    }

    // Destinations index the states of the owning machine: with 3 states, 0 to 2 pass and 3 fails.
    // In a machine without states no transition can pass.
    bool Transition(const TransitionConstant& transition, uint32_t stateCount)
    {
        if (!Elements(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount,
                      "a transition lacks a condition"))
            return false;
        if (transition.m_DestinationState >= stateCount)
            return Fail("transition to state %llu of %llu", transition.m_DestinationState, stateCount);
        return true;
    }

    bool Node(const BlendTreeConstant& tree, uint32_t index)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
        const uint32_t n = node.m_ChildCount;
        if (!Present(node.m_ChildIndices, n, "a blend tree node lacks its children"))
            return false;
        // The order rule also excludes cycles, so a walk down the tree ends. In a tree of 5 nodes,
        // node 2 may have children 3 and 4, while child 2 or child 5 fails.
        for (uint32_t c = 0; c < n; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            // Parents come first: a child's index is above its parent's.
            if (child >= tree.m_NodeCount || child <= index)
                return Fail("blend tree node %llu has child %llu of %llu nodes", index, child,
                            tree.m_NodeCount);
        }
        if (n == 0)
            return true;
        // Widened before the product: 65536 children make 4294967296 pairs, which 32 bits would
        // wrap to 0, and then any array length would pass.
        const uint64_t pairs = uint64_t(n) * n;
        const Blend1dDataConstant* line = node.m_Blend1dData.Get();
        const Blend2dDataConstant* plane = node.m_Blend2dData.Get();
        // An absent array counts as empty whatever its stored count says, so the comparisons below
        // need only lengths.
        const uint32_t thresholds =
            line == nullptr || line->m_ChildThresholdArray.IsNull() ? 0 : line->m_ChildThresholdCount;
        auto count = [](uint32_t stored, bool present) { return present ? stored : 0u; };
        const uint32_t positions =
            plane == nullptr ? 0 : count(plane->m_ChildPositionCount, !plane->m_ChildPositionArray.IsNull());
        const uint32_t magnitudes =
            plane == nullptr ? 0
                             : count(plane->m_ChildMagnitudeCount, !plane->m_ChildMagnitudeArray.IsNull());
        const uint32_t pairVectors =
            plane == nullptr ? 0
                             : count(plane->m_ChildPairVectorCount, !plane->m_ChildPairVectorArray.IsNull());
        const uint32_t pairFactors = plane == nullptr ? 0
                                                      : count(plane->m_ChildPairAvgMagInvCount,
                                                              !plane->m_ChildPairAvgMagInvArray.IsNull());
        const uint32_t neighbours = plane == nullptr ? 0
                                                     : count(plane->m_ChildNeighborListCount,
                                                             !plane->m_ChildNeighborListArray.IsNull());

        // What each blend kind reads per child or per pair of children.
        const uint32_t kind = node.m_BlendType;
        // Kinds outside 0 to 3 keep this true: no data is demanded of them.
        bool ok = true;
        if (kind == 0)
            ok = thresholds >= n;
        else if (kind == 1)
            ok = positions >= n;
        else if (kind == 2)
            ok = positions >= n && magnitudes >= n && pairVectors >= pairs && pairFactors >= pairs &&
                 neighbours >= n;
        else if (kind == 3)
            ok = positions >= n && pairVectors >= pairs && pairFactors >= pairs && neighbours >= n;
        if (!ok)
            return Fail("blend tree node %llu of kind %llu lacks data for its %llu children", index, kind, n);
        // A node of kind 2 or 3 that gets here has at least one neighbour list, so plane is not
        // null. Lists past the child count are tested too. Entries are child positions within this
        // node, 0 to n - 1, not tree node indices.
        for (uint32_t c = 0; c < neighbours && (kind == 2 || kind == 3); ++c)
        {
            const MotionNeighborList& list = plane->m_ChildNeighborListArray[c];
            if (!Present(list.m_NeighborArray, list.m_NeighborCount, "a neighbour list lacks its entries"))
                return false;
            for (uint32_t k = 0; k < list.m_NeighborCount; ++k)
                if (list.m_NeighborArray[k] >= n)
                    return Fail("blend tree node %llu names neighbour %llu of %llu children", index,
                                list.m_NeighborArray[k], n);
        }
        return true;
    }

    // Leaves are counted by clip id, not by a missing child list, and the total goes back to
    // State. A tree without nodes passes with 0 leaves.
    bool Tree(const BlendTreeConstant& tree, uint32_t& leaves)
    {
        if (!Elements(tree.m_NodeArray, tree.m_NodeCount, "a blend tree lacks a node"))
            return false;
        leaves = 0;
        for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        {
            if (!Node(tree, i))
                return false;
            if (tree.m_NodeArray[i]->IsLeaf())
                ++leaves;
        }
        return true;
    }

    // Requiring at least motionSetCount entries here is what lets a layer's motion set index,
    // tested only against its machine's count, be used on every state of that machine.
    bool State(const StateConstant& state, uint32_t stateCount, uint32_t motionSetCount)
    {
        if (!Elements(state.m_TransitionConstantArray, state.m_TransitionConstantCount,
                      "a state lacks a transition"))
            return false;
        for (uint32_t t = 0; t < state.m_TransitionConstantCount; ++t)
            if (!Transition(*state.m_TransitionConstantArray[t], stateCount))
                return false;
        if (!Elements(state.m_BlendTreeConstantArray, state.m_BlendTreeConstantCount,
                      "a state lacks a blend tree"))
            return false;
        // One index entry and one leaf record per motion set of the state machine.
        if (state.m_BlendTreeCount < motionSetCount)
            return Fail("a state has %llu motion sets of %llu", state.m_BlendTreeCount, motionSetCount);
        if (!Present(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeCount,
                     "a state lacks its blend tree indices") ||
            !Present(state.m_LeafInfoArray, state.m_BlendTreeCount, "a state lacks its leaf records"))
            return false;
        for (uint32_t m = 0; m < state.m_BlendTreeCount; ++m)
        {
            const int32_t treeIndex = state.m_BlendTreeConstantIndexArray[m];
            const LeafInfoConstant& leafInfo = state.m_LeafInfoArray[m];
            if (!Present(leafInfo.m_IDArray, leafInfo.m_IDCount, "a leaf record lacks its ids"))
                return false;
            uint32_t leaves = 0;
            // -1 means this motion set has no blend tree in the state; leaves stays 0 and the leaf
            // record is still tested.
            if (treeIndex != -1)
            {
                if (treeIndex < 0 || uint32_t(treeIndex) >= state.m_BlendTreeConstantCount)
                    return Fail("a state names blend tree %llu of %llu", uint32_t(treeIndex),
                                state.m_BlendTreeConstantCount);
                if (!Tree(*state.m_BlendTreeConstantArray[treeIndex], leaves))
                    return false;
            }
            // One past the last clip used, so it may equal the clip count. Offset 3 with 4 leaves
            // and 2 ids gives 3 + 4 = 7, which needs at least 7 clips. The sum is made in 64 bits
            // so that a large offset cannot wrap to a small one.
            const uint64_t reach = uint64_t(leafInfo.m_IndexOffset) +
                                   (leaves > leafInfo.m_IDCount ? leaves : leafInfo.m_IDCount);
            if (reach > m_ClipCount)
                return Fail("a state's clips reach clip %llu of %llu", reach, m_ClipCount);
        }
        return true;
    }

    bool StateMachine(const StateMachineConstant& machine)
    {
        const uint32_t states = machine.m_StateConstantCount;
        if (!Elements(machine.m_StateConstantArray, states, "a state machine lacks a state") ||
            !Elements(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount,
                      "a state machine lacks a transition"))
            return false;
        // A machine without states is empty rather than broken; with states its default is one of them.
        if (states != 0 && machine.m_DefaultState >= states)
            return Fail("default state %llu of %llu", machine.m_DefaultState, states);
        for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
            if (!Transition(*machine.m_AnyStateTransitionConstantArray[t], states))
                return false;
        for (uint32_t s = 0; s < states; ++s)
            if (!State(*machine.m_StateConstantArray[s], states, machine.m_MotionSetCount))
                return false;
        return true;
    }

private:
    uint32_t m_ClipCount;
    std::string& m_Problem;
};
} // namespace

bool CheckControllerConstant(const ControllerConstant& constant, uint32_t clipCount, std::string& problem)
{
    Checker check(clipCount, problem);
    if (!check.Elements(constant.m_LayerArray, constant.m_LayerCount, "a layer is missing") ||
        !check.Elements(constant.m_StateMachineArray, constant.m_StateMachineCount,
                        "a state machine is missing"))
        return false;
    // Every machine is tested once here, whether no layer, one layer or several layers play it.
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        if (!check.StateMachine(*constant.m_StateMachineArray[m]))
            return false;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        // The mask is optional. Its elements hold a path hash and a weight but no index, so the
        // presence of the array is all there is to test.
        if (const SkeletonMask* mask = layer.m_SkeletonMask.Get())
            if (!check.Present(mask->m_Data, mask->m_Count, "a skeleton mask lacks its elements"))
                return false;
        // Marks a layer without a state machine. It must be caught before the range test, which
        // would refuse it as too large; the layer's motion set index is then not tested either.
        if (layer.m_StateMachineIndex == kNoIndex)
            continue;
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            return check.Fail("layer %llu plays state machine %llu of %llu", l, layer.m_StateMachineIndex,
                              constant.m_StateMachineCount);
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return check.Fail("layer %llu plays motion set %llu of %llu", l,
                              layer.m_StateMachineMotionSetIndex, machine.m_MotionSetCount);
    }
    const ValueArrayConstant* values = constant.m_Values.Get();
    const ValueArray* defaults = constant.m_DefaultValues.Get();
    if (values == nullptr || defaults == nullptr)
        return check.Fail("the parameters are missing");
    // ValueIndicesFit runs only after the entry array is found present or its count is 0.
    if (!check.Present(values->m_ValueArray, values->m_Count, "the parameter list lacks its entries") ||
        !ValueIndicesFit(*values, *defaults))
        return check.Fail("a parameter's index lies outside the default values");
    return true;
}
} // namespace tarvel
