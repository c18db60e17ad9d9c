/*
 * Runs a controller's state machines frame by frame without a scene and prints what each one
 * plays. StepController fills one value array from the controller's defaults, lets SetParameters
 * overwrite parts of it, and then gives each machine its own run memory, scratch and output. In
 * every frame the machines advance in index order against that same value array and flag used
 * triggers in one shared reset buffer. The flags are applied once the last machine has run, so no
 * machine sees a trigger vanish in the middle of a frame.
 */
#include "Tools/animtool/ControllerStepper.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/animation/ClipMuscleConstant.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/runtime/BlendTree.h"
#include "Runtime/animator/runtime/StateMachine.h"
#include "Tools/ToolUsage.h"

using namespace tarvel;

// The fallback text takes nine characters and a terminator: id 0x2a becomes "#0000002a".
// SetParameters compares against this result, so a parameter without a name can still be addressed
// by its "#" form.
std::string NameOfId(const AnimatorController& controller, uint32_t id)
{
    const core::string name = controller.NameFromId(id);
    if (!name.empty())
        return name.c_str();
    char text[16];
    std::snprintf(text, sizeof(text), "#%08x", id);
    return text;
}

namespace
{
// What one state machine carries from frame to frame. The memory, scratch and output pointers come
// from StepController's local allocator and the constant belongs to the controller, so a run must
// not outlive either.
struct MachineRun
{
    const StateMachineConstant* constant = nullptr;
    StateMachineRunMemory* memory = nullptr;
    StateMachineScratch* scratch = nullptr;
    StateMachineFrameOutput* output = nullptr;
    GotoStateRequest request;
    std::vector<float> weights;
    std::string name;
};

// The largest number of clips one layer weighs at once: twice the most active leaves, at least 2.
uint32_t ClipCapacity(const ControllerConstant& constant)
{
    uint32_t most = 0;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
                most = std::max(most, MaxActiveLeaves(*state.m_BlendTreeConstantArray[t]));
        }
    }
    // With at most 3 active leaves in any tree the result is 6. A controller without blend trees
    // still gets 2, so the buffers sized by it are never empty.
    return std::max(2u, most * 2);
}
} // namespace

// Values are applied in the order given, so a repeated name ends with its last value, and triggers
// come after all sets. On failure the entries already applied stay in the array; StepController
// then gives up without stepping.
bool SetParameters(const AnimatorController& controller, const StepOptions& options, ValueArray& values)
{
    const ValueArrayConstant& parameters = *controller.GetControllerConstant()->m_Values;
    // Searches by resolved name and returns the first match. It reports an unknown name itself, so
    // callers only have to return false.
    auto findParameter = [&](const std::string& name) -> const ValueConstant*
    {
        for (uint32_t i = 0; i < parameters.m_Count; ++i)
            if (NameOfId(controller, parameters.m_ValueArray[i].m_ID) == name)
                return &parameters.m_ValueArray[i];
        std::fprintf(stderr, "animtool: '%s' has no parameter '%s'\n", controller.GetName(), name.c_str());
        return nullptr;
    };
    for (const std::pair<std::string, std::string>& set : options.sets)
    {
        const ValueConstant* parameter = findParameter(set.first);
        if (parameter == nullptr)
            return false;
        const char* text = set.second.c_str();
        const float most = std::numeric_limits<float>::max();
        // Doubles as the error flag: it stays empty when the value was stored, and otherwise holds
        // the description of accepted values for the message below.
        std::string takes;
        int whole = 0;
        switch (parameter->m_Type)
        {
        case kFloatType:
            // m_Index is a slot in the array of the parameter's own type, not its position in
            // m_ValueArray. A float and an int parameter can therefore both have index 0.
            if (!tool_usage::ParseFloat(text, -most, most, values.m_FloatValues[parameter->m_Index]))
                takes = tool_usage::Number(-most, most);
            break;
        case kIntType:
            if (tool_usage::ParseInt(text, INT32_MIN, INT32_MAX, whole))
                values.m_IntValues[parameter->m_Index] = int32_t(whole);
            else
                takes = tool_usage::WholeNumber(INT32_MIN, INT32_MAX);
            break;
        // Bools and triggers share m_BoolValues, so a set can raise a trigger as well as lower it.
        case kBoolType:
        case kTriggerType:
            if (set.second == "true" || set.second == "1" || set.second == "false" || set.second == "0")
                values.m_BoolValues[parameter->m_Index] = set.second == "true" || set.second == "1";
            else
                takes = "true, false, 1 or 0";
            break;
        default:
            std::fprintf(stderr, "animtool: parameter '%s' cannot be set\n", set.first.c_str());
            return false;
        }
        if (!takes.empty())
        {
            std::fprintf(stderr, "animtool: %s\n",
                         tool_usage::BadValue("--set " + set.first, text, takes).c_str());
            return false;
        }
    }
    for (const std::string& trigger : options.triggers)
    {
        const ValueConstant* parameter = findParameter(trigger);
        if (parameter == nullptr)
            return false;
        if (parameter->m_Type != kTriggerType && parameter->m_Type != kBoolType)
        {
            std::fprintf(stderr, "animtool: parameter '%s' is not a trigger\n", trigger.c_str());
            return false;
        }
        values.m_BoolValues[parameter->m_Index] = true;
    }
    return true;
}

// Each leaf info covers a run of consecutive clip indices: offset 4 with three ids fills 4, 5 and
// 6. emplace keeps the first id when an index comes up again.
std::map<uint32_t, uint32_t> ClipIdsByIndex(const ControllerConstant& constant)
{
    std::map<uint32_t, uint32_t> clipIds;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t i = 0; i < state.m_BlendTreeCount; ++i)
            {
                const LeafInfoConstant& info = state.m_LeafInfoArray[i];
                for (uint32_t p = 0; p < info.m_IDCount; ++p)
                    clipIds.emplace(info.m_IndexOffset + p, info.m_IDArray[p]);
            }
        }
    }
    return clipIds;
}

int StepController(const AnimatorController& controller, const StepOptions& options, FILE* out)
{
    const ControllerConstant* constant = controller.GetControllerConstant();
    if (constant == nullptr)
    {
        std::fprintf(stderr, "animtool: '%s' holds no playable controller\n", controller.GetName());
        return 1;
    }
    memory::ChainedAllocator allocator(4096);
    const ValueArrayConstant& parameters = *constant->m_Values;
    ValueArray* values = NewValueArray(parameters, allocator);
    // Defaults must be copied before SetParameters runs; the other way round they would overwrite
    // the values from the options.
    AssignValueArray(*constant->m_DefaultValues, *values);
    if (!SetParameters(controller, options, *values))
        return 1;

    // Clips are not loaded here: each plays as a 1-second clip.
    const uint32_t clipCount = uint32_t(controller.ListAnimationClips().size());
    ClipMuscleConstant oneSecond;
    oneSecond.m_StartTime = 0.0F;
    oneSecond.m_StopTime = 1.0F;
    // All entries point at the one local oneSecond, which therefore has to live as long as the
    // frame loop.
    std::vector<ClipTableEntry> entries(clipCount, ClipTableEntry{&oneSecond});
    const ClipTable clips{entries.data(), clipCount};
    const std::map<uint32_t, uint32_t> clipIds =
        ClipIdsByIndex(*constant); // clip index -> the id its leaves name

    const uint32_t capacity = ClipCapacity(*constant);
    // One byte per bool slot. The extra element keeps the vector non-empty, so data() is a usable
    // pointer even for a controller without bools.
    std::vector<uint8_t> resets(values->m_BoolCount + 1, 0);
    std::vector<MachineRun> runs(constant->m_StateMachineCount);
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
    {
        MachineRun& run = runs[m];
        run.constant = constant->m_StateMachineArray[m].Get();
        run.memory = NewStateMachineRunMemory(*run.constant, allocator);
        run.scratch = NewStateMachineScratch(*run.constant, capacity, allocator);
        run.output = NewStateMachineFrameOutput(*run.constant, capacity, allocator);
        run.scratch->m_Parameters = &parameters;
        run.scratch->m_TriggerResets = resets.data();
        run.scratch->m_TriggerResetCount = values->m_BoolCount;
        // The extra slot makes the write to weights[0] valid when the machine has no motion sets.
        // Set 0 gets full weight and the others stay at zero.
        run.weights.assign(run.constant->m_MotionSetCount + 1, 0.0F);
        run.weights[0] = 1.0F;
        run.name = "machine " + std::to_string(m);
        // Several layers can refer to the same machine; the first one found names the run, giving
        // for example "machine 1 Arms".
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
            if (constant->m_LayerArray[l]->m_StateMachineIndex == m)
            {
                run.name += " " + NameOfId(controller, constant->m_LayerArray[l]->m_Binding);
                break;
            }
    }

    // Prints the clips of the first `sets` lists as one bracketed group, such as " [Walk 0.250,
    // Run 0.750 mirror]". The separator is empty until the first clip is out, and a clip index
    // that no leaf names shows as "?".
    auto printClips = [&](const EvaluatedState& state, uint32_t sets)
    {
        std::fprintf(out, " [");
        const char* separator = "";
        for (uint32_t i = 0; i < sets; ++i)
        {
            const MotionSetClipList& list = state.m_ClipLists[i];
            for (uint32_t c = 0; c < list.m_Count; ++c)
            {
                const auto id = clipIds.find(uint32_t(list.m_ClipIndex[c]));
                std::fprintf(out, "%s%s %.3f%s%s", separator,
                             id == clipIds.end() ? "?" : NameOfId(controller, id->second).c_str(),
                             list.m_Weight[c], list.m_Reverse[c] ? " reverse" : "",
                             list.m_Mirror[c] ? " mirror" : "");
                separator = ", ";
            }
        }
        std::fprintf(out, "]");
    };

    for (int frame = 1; frame <= options.frames; ++frame)
    {
        // Starts the frame with no resets requested, so the flags read at the bottom belong to
        // this frame alone.
        std::fill(resets.begin(), resets.end(), 0);
        for (MachineRun& run : runs)
        {
            StateMachineFrameInput input;
            input.m_DeltaTime = options.deltaTime;
            input.m_Values = values;
            input.m_MotionSetWeights = run.weights.data();
            input.m_GotoState = &run.request;
            AdvanceStateMachine(*run.constant, input, *run.output, *run.memory, *run.scratch, clips);
            const StateMachineConstant& machine = *run.constant;
            const StateMachineRunMemory& memory = *run.memory;
            const uint32_t sets = run.output->m_MotionSetCount;
            // Without states there is no name to look up, and stateName would index an empty
            // array.
            if (machine.m_StateConstantCount == 0)
            {
                std::fprintf(out, "frame %d %s: no states\n", frame, run.name.c_str());
                continue;
            }
            auto stateName = [&](uint32_t index)
            { return NameOfId(controller, machine.m_StateConstantArray[index]->m_NameID); };
            // On the frame a transition completes the destination, now current, plays on the next side.
            const bool completed = !memory.m_InTransition && run.output->m_BlendFactor >= 1.0F;
            const EvaluatedState& shown = completed ? run.output->m_Next : run.output->m_Current;
            std::fprintf(out, "frame %d %s: state %s time %.3f", frame, run.name.c_str(),
                         stateName(memory.m_CurrentStateIndex).c_str(), shown.m_Time);
            if (memory.m_InTransition)
                std::fprintf(out, " transition %u blend %.3f", memory.m_TransitionId,
                             run.output->m_BlendFactor);
            else
                std::fprintf(out, " transition %s blend %.3f", completed ? "done" : "-",
                             run.output->m_BlendFactor);
            printClips(shown, sets);
            // The index check leaves out the "next" part when the destination is not an entry of
            // the state array, instead of reading past its end.
            if (memory.m_InTransition && memory.m_NextStateIndex < machine.m_StateConstantCount)
            {
                std::fprintf(out, " next %s time %.3f", stateName(memory.m_NextStateIndex).c_str(),
                             run.output->m_Next.m_Time);
                printClips(run.output->m_Next, sets);
            }
            std::fprintf(out, "\n");
        }
        // Triggers a completed transition used are cleared after every machine ran.
        for (uint32_t b = 0; b < values->m_BoolCount; ++b)
            if (resets[b] != 0)
                values->m_BoolValues[b] = false;
    }
    return 0;
}
