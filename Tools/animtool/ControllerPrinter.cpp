/*
 * Writes a compiled controller as indented text: parameters with their defaults, layers, then each
 * state machine with its states, blend trees and transitions. Printing goes top down from the
 * controller's constant, each level calling the next, and no call changes the controller. Ids are
 * turned back into names where the controller knows them. Machines, blend trees and clips are
 * referred to by index, so a layer's machine number or a motion set's tree number is looked up in
 * the lines printed below it.
 */
#include "Tools/animtool/ControllerPrinter.h"

#include <string>

#include "Runtime/animator/AnimatorController.h"

using namespace tarvel;

namespace
{
// Keeps a reference to the controller and the stream without owning either, so both must outlive
// it; PrintController uses it for a single call.
class Printer
{
public:
    Printer(const AnimatorController& controller, FILE* out) : m_Controller(controller), m_Out(out) {}

    // Falls back to the hash in hex when the controller has no name for the id: 0x2a prints as
    // #0000002a. The result is an own string, so it stays valid after the local name is gone.
    std::string Name(uint32_t id) const
    {
        const core::string name = m_Controller.NameFromId(id);
        if (!name.empty())
            return name.c_str();
        char text[16];
        std::snprintf(text, sizeof(text), "#%08x", id);
        return text;
    }

    // An index beyond the machine's states prints as a number instead of being read from the
    // array: index 5 in a machine of 3 states gives "state 5". Default states and transition
    // destinations both come through here.
    std::string StateName(const StateMachineConstant& machine, uint32_t index) const
    {
        if (index >= machine.m_StateConstantCount)
            return "state " + std::to_string(index);
        return Name(machine.m_StateConstantArray[index]->m_NameID);
    }

    void Parameters(const ControllerConstant& constant)
    {
        const ValueArrayConstant& values = *constant.m_Values;
        const ValueArray& defaults = *constant.m_DefaultValues;
        std::fprintf(m_Out, "parameters: %u\n", values.m_Count);
        for (uint32_t i = 0; i < values.m_Count; ++i)
        {
            // m_Index counts within the array of the entry's type, not among all parameters. A
            // third parameter of type float with m_Index 1 reads m_FloatValues[1], not [2].
            const ValueConstant& entry = values.m_ValueArray[i];
            switch (entry.m_Type)
            {
            case kFloatType:
                std::fprintf(m_Out, "  %s float %g\n", Name(entry.m_ID).c_str(),
                             defaults.m_FloatValues[entry.m_Index]);
                break;
            case kIntType:
                std::fprintf(m_Out, "  %s int %d\n", Name(entry.m_ID).c_str(),
                             defaults.m_IntValues[entry.m_Index]);
                break;
            // Triggers share the bool array and differ only in the printed word.
            case kBoolType:
            case kTriggerType:
                std::fprintf(m_Out, "  %s %s %s\n", Name(entry.m_ID).c_str(),
                             entry.m_Type == kBoolType ? "bool" : "trigger",
                             defaults.m_BoolValues[entry.m_Index] ? "true" : "false");
                break;
            // A type with no case above is shown by its number and without a default, since it is
            // not known which array holds it.
            default:
                std::fprintf(m_Out, "  %s type %u\n", Name(entry.m_ID).c_str(), entry.m_Type);
                break;
            }
        }
    }

    void Condition(const ConditionConstant& condition)
    {
        // Indexed by m_ConditionMode, so the order of the words must follow the mode values.
        // Position 5, exittime, is also tested by number below.
        static const char* const kModes[] = {"never", "if",       "ifnot",  "greater",
                                             "less",  "exittime", "equals", "notequal"};
        // Modes of 8 and above lie outside the table and print as "never", the same as mode 0.
        const char* mode = condition.m_ConditionMode < 8 ? kModes[condition.m_ConditionMode] : "never";
        // An exit time condition has its own field and names no parameter.
        if (condition.m_ConditionMode == 5)
            std::fprintf(m_Out, "        when exittime %g\n", condition.m_ExitTime);
        else if (condition.m_ConditionMode >= 3 && condition.m_ConditionMode < 8)
            std::fprintf(m_Out, "        when %s %s %g\n", Name(condition.m_EventID).c_str(), mode,
                         condition.m_EventThreshold);
        else
            std::fprintf(m_Out, "        when %s %s\n", Name(condition.m_EventID).c_str(), mode);
    }

    // The source is passed as text because a transition from any state has no source state to look
    // up. The machine is needed to name the destination.
    void Transition(const StateMachineConstant& machine, const TransitionConstant& transition,
                    const char* from)
    {
        std::fprintf(m_Out, "      transition %s -> %s duration %g offset %g%s%s\n", from,
                     StateName(machine, transition.m_DestinationState).c_str(),
                     transition.m_TransitionDuration, transition.m_TransitionOffset,
                     transition.m_Atomic ? " atomic" : " interruptible",
                     transition.m_CanTransitionToSelf ? " self" : "");
        for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
            Condition(*transition.m_ConditionConstantArray[c]);
    }

    void Tree(const BlendTreeConstant& tree, uint32_t index)
    {
        static const char* const kKinds[] = {"line", "directions", "polar bands", "cartesian bands"};
        std::fprintf(m_Out, "      blend tree %u: %u nodes\n", index, tree.m_NodeCount);
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
            // A leaf plays a clip and has no children to print, so it ends here, before the blend
            // fields are read.
            if (node.IsLeaf())
            {
                std::fprintf(m_Out, "        node %u leaf clip %s duration %g%s\n", n,
                             Name(node.m_ClipID).c_str(), node.m_Duration, node.m_Mirror ? " mirror" : "");
                continue;
            }
            // The table has four kinds; a larger blend type prints "none" rather than reading past
            // it.
            std::fprintf(m_Out, "        node %u %s by %s", n,
                         node.m_BlendType < 4 ? kKinds[node.m_BlendType] : "none",
                         Name(node.m_BlendEventID).c_str());
            // Type 0 blends along one parameter; the other types print a second one.
            if (node.m_BlendType != 0)
                std::fprintf(m_Out, ", %s", Name(node.m_BlendEventYID).c_str());
            std::fprintf(m_Out, ":");
            for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            {
                std::fprintf(m_Out, " %u", node.m_ChildIndices[c]);
                if (node.m_BlendType == 0 && c < node.m_Blend1dData->m_ChildThresholdCount)
                    std::fprintf(m_Out, "@%g", node.m_Blend1dData->m_ChildThresholdArray[c]);
                else if (node.m_BlendType != 0 && c < node.m_Blend2dData->m_ChildPositionCount)
                    std::fprintf(m_Out, "@(%g,%g)", node.m_Blend2dData->m_ChildPositionArray[c].x,
                                 node.m_Blend2dData->m_ChildPositionArray[c].y);
            }
            std::fprintf(m_Out, "\n");
        }
    }

    // The index must be below the machine's state count, as it is not checked here; Print's loop
    // keeps to that.
    void State(const StateMachineConstant& machine, uint32_t index)
    {
        const StateConstant& state = *machine.m_StateConstantArray[index];
        std::fprintf(m_Out, "    state %u %s path %s", index, Name(state.m_NameID).c_str(),
                     Name(state.m_PathID).c_str());
        // A tag id of 0 means no tag and is left out.
        if (state.m_TagID != 0)
            std::fprintf(m_Out, " tag %s", Name(state.m_TagID).c_str());
        std::fprintf(m_Out, " speed %g cycleoffset %g%s%s%s\n", state.m_Speed, state.m_CycleOffset,
                     state.m_Loop ? " loop" : "", state.m_Mirror ? " mirror" : "",
                     state.m_IKOnFeet ? " ikonfeet" : "");
        // A motion set names its tree by index and its clips as a run: 3 clips from clip 4 are
        // clips 4, 5 and 6.
        for (uint32_t m = 0; m < state.m_BlendTreeCount; ++m)
        {
            const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
            std::fprintf(m_Out, "      motion set %u: tree %d, %u clips from clip %u\n", m,
                         state.m_BlendTreeConstantIndexArray[m], leaves.m_IDCount, leaves.m_IndexOffset);
        }
        // Trees have their own count, apart from the motion sets, so each is printed once however
        // many sets refer to it.
        for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
            Tree(*state.m_BlendTreeConstantArray[t], t);
        // Held in a local because Name returns a temporary, and the character pointer passed on
        // has to stay valid through the loop.
        const std::string from = Name(state.m_NameID);
        for (uint32_t t = 0; t < state.m_TransitionConstantCount; ++t)
            Transition(machine, *state.m_TransitionConstantArray[t], from.c_str());
    }

    void Print()
    {
        const ControllerConstant* constant = m_Controller.GetControllerConstant();
        // Comes before the null check, so a controller without a constant still shows its name and
        // size.
        std::fprintf(m_Out, "AnimatorController \"%s\" size %u\n", m_Controller.GetName(),
                     m_Controller.GetControllerSize());
        if (constant == nullptr)
        {
            std::fprintf(m_Out, "no compiled controller\n");
            return;
        }
        Parameters(*constant);
        std::fprintf(m_Out, "layers: %u\n", constant->m_LayerCount);
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant->m_LayerArray[l];
            // The machine index is cast to signed, so one with all bits set shows as -1.
            std::fprintf(m_Out, "  layer %u %s machine %d motion set %u weight %g %s%s%s\n", l,
                         Name(layer.m_Binding).c_str(), int32_t(layer.m_StateMachineIndex),
                         layer.m_StateMachineMotionSetIndex, layer.m_DefaultWeight,
                         layer.m_LayerBlendingMode == kLayerAdditive ? "additive" : "override",
                         layer.m_IKPass ? " ik" : "", layer.m_SyncedLayerAffectsTiming ? " synced" : "");
        }
        std::fprintf(m_Out, "state machines: %u\n", constant->m_StateMachineCount);
        for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
        {
            const StateMachineConstant& machine = *constant->m_StateMachineArray[m];
            std::fprintf(m_Out, "  machine %u: %u states, default %s, motion sets %u\n", m,
                         machine.m_StateConstantCount, StateName(machine, machine.m_DefaultState).c_str(),
                         machine.m_MotionSetCount);
            for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
                State(machine, s);
            // These transitions belong to the machine rather than to a state, so they follow its
            // states.
            for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
                Transition(machine, *machine.m_AnyStateTransitionConstantArray[t], "any");
        }
        // The cast matches the count to %u, as size() can be wider than an unsigned int.
        std::fprintf(m_Out, "clips: %u\n", uint32_t(m_Controller.ListAnimationClips().size()));
    }

private:
    const AnimatorController& m_Controller;
    FILE* m_Out;
};
} // namespace

void PrintController(const AnimatorController& controller, FILE* out)
{
    Printer(controller, out).Print();
}
