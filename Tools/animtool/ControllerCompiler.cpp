/*
 * Builds an animator controller's constant from a text description with one statement per line.
 * Parser first turns the lines into plain Description records and leaves state, machine and
 * parameter references as names. Compiler then resolves those names to indices and hashed ids, so
 * a line may refer to something declared further down, though state, default and transition lines
 * need a machine line before them. Every record of the constant is allocated through one
 * MeasuringAllocator, whose total is handed to the controller with the finished constant. Failures
 * travel up as false or null, with the message left in one shared error string.
 */
#include "Tools/animtool/ControllerCompiler.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <vector>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/human/HumanPose.h"

using namespace tarvel;

namespace
{
// With mode 5 only exitTime matters and parameter stays empty. The other modes test the named
// parameter, and those from 3 up compare it with threshold.
struct Condition
{
    std::string parameter;
    uint32_t mode = 0;
    float threshold = 0.0F;
    float exitTime = 0.0F;
};

// Both ends stay names until the states of the machine are known; from may also be the word any.
// The line is stored because names are checked after parsing has ended, when the Parser can no
// longer tell where the statement stood.
struct Transition
{
    std::string from, to;
    float duration = 0.0F, offset = 0.0F;
    bool atomic = true, self = false;
    std::vector<Condition> conditions;
    int line = 0;
};

// A blend1d child fills threshold, a child of the two-dimensional blends fills x and y, and a
// plain clip fills neither.
struct Child
{
    std::string clip;
    float threshold = 0.0F, x = 0.0F, y = 0.0F;
};

// The state options select these: clip gives kSingleClip, blend1d kLine, blend2d kDirections,
// freeform2d kFreeformDirections and cartesian2d kFreeformCartesian. A state with none of them
// stays at kNoMotion and gets no blend tree.
enum MotionKind
{
    kNoMotion,
    kSingleClip,
    kLine,
    kDirections,
    kFreeformDirections,
    kFreeformCartesian,
};

// The blend kind of the constant for each blend of the description.
uint32_t BlendTypeOf(MotionKind kind)
{
    // The last branch also catches kNoMotion and kSingleClip, so the result has meaning only for
    // blends; BuildTree calls this after it has checked for one.
    return kind == kLine ? 0 : kind == kDirections ? 1 : kind == kFreeformDirections ? 2 : 3;
}

// duration reaches the constant only for a single clip, since the leaves of a blend are given 1.
// parameterY stays empty for blend1d.
struct State
{
    std::string name, tag;
    float speed = 1.0F, cycleOffset = 0.0F, duration = 1.0F;
    bool loop = false, mirror = false, ikOnFeet = true;
    MotionKind kind = kNoMotion;
    std::string parameterX, parameterY;
    std::vector<Child> children;
};

// The position of a state in states becomes its index in the constant, which transitions and the
// default state then use. An empty defaultState is accepted.
struct Machine
{
    std::string name;
    uint32_t motionSets = 1;
    std::vector<State> states;
    std::string defaultState;
    std::vector<Transition> transitions;
};

// motionSet counts from 0 and must be below the motionSets of the machine played: with motionsets
// 2, a layer may ask for 0 or 1.
struct Layer
{
    std::string name, machine;
    float weight = 1.0F;
    bool additive = false, ik = true, synced = false;
    uint32_t motionSet = 0;
    std::vector<std::string> mask; // transform paths the layer writes; empty for all
};

// value holds the default of every type as a float; it is converted to the real type when the
// default values are written.
struct Parameter
{
    std::string name;
    uint32_t type = kFloatType;
    float value = 0.0F;
};

struct Description
{
    std::string name;
    std::vector<Parameter> parameters;
    std::vector<Machine> machines;
    std::vector<Layer> layers;
};

// Counts what the constant takes so that a read reserves one block that holds it all.
class MeasuringAllocator : public memory::Allocator
{
public:
    explicit MeasuringAllocator(memory::Allocator& inner) : m_Inner(inner) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // Adds the worst padding the alignment can cost, since the place where the block will
        // start is not known here: 12 bytes aligned to 8 count as 12 + 8 - 1 = 19.
        m_Bytes += size + alignment - 1;
        return m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    // The total only grows, as Deallocate takes nothing off. It is complete once Compile has
    // returned.
    size_t GetBytes() const { return m_Bytes; }

private:
    memory::Allocator& m_Inner;
    size_t m_Bytes = 0;
};

// Creates the records and arrays of the constant inside the allocator's memory. It keeps no list
// of them and runs no destructors, so their lifetime is that of the memory they were placed in.
class Builder
{
public:
    explicit Builder(memory::Allocator& allocator) : m_Allocator(allocator) {}

    template <class T> T* New() { return new (m_Allocator.Allocate(sizeof(T), alignof(T))) T(); }
    template <class T> T* Elements(uint32_t count)
    {
        // An empty array takes no memory and is stored as a null pointer beside a count of 0.
        if (count == 0)
            return nullptr;
        T* elements = static_cast<T*>(m_Allocator.Allocate(sizeof(T) * count, alignof(T)));
        for (uint32_t i = 0; i < count; ++i)
            new (&elements[i]) T();
        return elements;
    }
    // Sets the count and the array of a record together, so the two cannot disagree. The values
    // are copied, which lets callers pass local vectors.
    template <class T> void Values(uint32_t& count, OffsetPtr<T>& data, const std::vector<T>& values)
    {
        count = uint32_t(values.size());
        T* elements = Elements<T>(count);
        for (uint32_t i = 0; i < count; ++i)
            elements[i] = values[i];
        data.Set(elements);
    }
    // Adds only the array that points at records already built. It keeps the order of the vector,
    // and the indices of machines, states and tree nodes rely on that.
    template <class T>
    void Pointers(uint32_t& count, OffsetPtr<OffsetPtr<T>>& data, const std::vector<T*>& records)
    {
        count = uint32_t(records.size());
        OffsetPtr<T>* elements = Elements<OffsetPtr<T>>(count);
        for (uint32_t i = 0; i < count; ++i)
            elements[i].Set(records[i]);
        data.Set(elements);
    }

private:
    memory::Allocator& m_Allocator;
};

// The whole word must be a number: "1.5x" is refused, although value has already been set to 1.5.
// The test for an empty word is needed because strtof stops at the terminator of "" and would pass
// it as 0, and Parser hands over an empty word when a line runs out.
bool ParseFloat(const std::string& word, float& value)
{
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end != nullptr && *end == 0;
}

// Reads one statement at a time with a cursor over its words. Helpers that return bool have set
// the error when they return false, so callers can chain them with || and just pass the failure
// on.
class Parser
{
public:
    Parser(Description& out, std::string& error) : m_Out(out), m_Error(error) {}

    // words must hold at least one word, as words[0] is read unchecked. Only a pointer to the
    // vector is kept, so it must live until this call returns.
    bool Line(int number, const std::vector<std::string>& words)
    {
        m_Line = number;
        m_Words = &words;
        // Word 0 is the statement itself, so arguments start at 1.
        m_At = 1;
        const std::string& head = words[0];
        if (head == "controller")
            return Word(m_Out.name) && End();
        if (head == "parameter")
            return ParameterLine();
        if (head == "machine")
        {
            Machine machine;
            if (!Word(machine.name))
                return false;
            while (More())
            {
                // A bad count ends here too, and this message then replaces the one set by Count.
                if (Next() != "motionsets" || !Count(machine.motionSets))
                    return Fail("unknown machine option");
            }
            m_Out.machines.push_back(machine);
            return true;
        }
        // These statements belong to the machine declared last; the check also guards the calls to
        // back() on an empty list.
        if (head == "state")
            return CurrentMachine() && StateLine();
        if (head == "default")
            return CurrentMachine() && Word(m_Out.machines.back().defaultState) && End();
        if (head == "transition")
            return CurrentMachine() && TransitionLine();
        if (head == "layer")
            return LayerLine();
        return Fail("unknown statement '" + head + "'");
    }

private:
    bool Fail(const std::string& what)
    {
        m_Error = "line " + std::to_string(m_Line) + ": " + what;
        return false;
    }
    bool More() const { return m_At < m_Words->size(); }
    // Past the end this yields an empty word instead of failing. Callers then meet a missing word
    // as a failed number or an unknown option.
    std::string Next() { return More() ? (*m_Words)[m_At++] : std::string(); }
    bool Word(std::string& out)
    {
        if (!More())
            return Fail("a name is missing");
        out = Next();
        return true;
    }
    bool Number(float& out)
    {
        if (!ParseFloat(Next(), out))
            return Fail("a number is missing");
        return true;
    }
    // Accepts whole numbers from 0 to 1000. A fraction does not survive the round trip through
    // uint32_t: 2.5 becomes 2 and no longer compares equal.
    bool Count(uint32_t& out)
    {
        float value = 0.0F;
        if (!Number(value) || value < 0.0F || value > 1000.0F || value != float(uint32_t(value)))
            return Fail("a count is missing");
        out = uint32_t(value);
        return true;
    }
    // Fail is evaluated only when a word is left, which keeps the index into m_Words in range.
    bool End() { return !More() || Fail("unexpected '" + (*m_Words)[m_At] + "'"); }
    bool CurrentMachine() { return !m_Out.machines.empty() || Fail("no machine yet"); }

    bool ParameterLine()
    {
        Parameter parameter;
        std::string type;
        if (!Word(parameter.name) || !Word(type))
            return false;
        static const std::map<std::string, uint32_t> kTypes = {
            {"float", kFloatType}, {"int", kIntType}, {"bool", kBoolType}, {"trigger", kTriggerType}};
        const auto found = kTypes.find(type);
        if (found == kTypes.end())
            return Fail("unknown parameter type '" + type + "'");
        parameter.type = found->second;
        if (More())
        {
            // true and false are taken for any parameter type and stored as 1 and 0; without a
            // default word the value stays 0.
            const std::string value = Next();
            if (value == "true" || value == "false")
                parameter.value = value == "true" ? 1.0F : 0.0F;
            else if (!ParseFloat(value, parameter.value))
                return Fail("bad default '" + value + "'");
        }
        m_Out.parameters.push_back(parameter);
        // The parameter has been stored by now even if extra words follow. That does no harm,
        // because a false result makes CompileController drop the whole description.
        return End();
    }

    bool StateLine()
    {
        State state;
        if (!Word(state.name))
            return false;
        while (More())
        {
            const std::string option = Next();
            if (option == "speed")
            {
                if (!Number(state.speed))
                    return false;
            }
            else if (option == "cycleoffset")
            {
                if (!Number(state.cycleOffset))
                    return false;
            }
            else if (option == "tag")
            {
                if (!Word(state.tag))
                    return false;
            }
            else if (option == "loop")
                state.loop = true;
            else if (option == "mirror")
                state.mirror = true;
            else if (option == "noikonfeet")
                state.ikOnFeet = false;
            else if (option == "clip")
            {
                state.kind = kSingleClip;
                Child child;
                if (!Word(child.clip))
                    return false;
                state.children.push_back(child);
                // duration is looked for only directly after the clip name, and only peeked at, so
                // that any other word stays in place for the option loop.
                if (More() && (*m_Words)[m_At] == "duration")
                {
                    ++m_At;
                    if (!Number(state.duration))
                        return false;
                }
            }
            else if (option == "blend1d" || option == "blend2d" || option == "freeform2d" ||
                     option == "cartesian2d")
            {
                state.kind = option == "blend1d"      ? kLine
                             : option == "blend2d"    ? kDirections
                             : option == "freeform2d" ? kFreeformDirections
                                                      : kFreeformCartesian;
                if (!Word(state.parameterX) || (state.kind != kLine && !Word(state.parameterY)))
                    return false;
                // Children are read up to the end of the line, so options such as speed or loop
                // must come before the blend. For example, "state Move loop blend1d Speed child
                // Walk 0 child Run 1" gives two children with thresholds 0 and 1.
                while (More())
                {
                    Child child;
                    if (Next() != "child" || !Word(child.clip))
                        return Fail("a child is expected");
                    if (state.kind == kLine ? !Number(child.threshold)
                                            : (!Number(child.x) || !Number(child.y)))
                        return false;
                    state.children.push_back(child);
                }
                if (state.children.empty())
                    return Fail("a blend has no children");
            }
            else
                return Fail("unknown state option '" + option + "'");
        }
        m_Out.machines.back().states.push_back(state);
        return true;
    }

    bool TransitionLine()
    {
        Transition transition;
        transition.line = m_Line;
        if (!Word(transition.from) || !Word(transition.to))
            return false;
        while (More())
        {
            const std::string option = Next();
            if (option == "duration" || option == "offset")
            {
                // The conditional picks which field Number writes to, so both options share one
                // call.
                if (!Number(option == "duration" ? transition.duration : transition.offset))
                    return false;
            }
            else if (option == "interruptible")
                transition.atomic = false;
            else if (option == "self")
                transition.self = true;
            else if (option == "when")
            {
                // Each when adds one more condition, so a transition may carry several or none.
                Condition condition;
                const std::string subject = Next();
                if (subject == "exittime")
                {
                    // 5 is left out of kModes below because an exit time names no parameter. It
                    // also means that a parameter called exittime cannot be tested.
                    condition.mode = 5;
                    if (!Number(condition.exitTime))
                        return false;
                }
                else
                {
                    condition.parameter = subject;
                    const std::string test = Next();
                    static const std::map<std::string, uint32_t> kModes = {
                        {"if", 1}, {"ifnot", 2}, {"greater", 3}, {"less", 4}, {"equals", 6}, {"notequal", 7}};
                    const auto found = kModes.find(test);
                    // A when at the end of the line gives an empty subject and is refused here,
                    // before it can reach the parameter lookup.
                    if (subject.empty() || found == kModes.end())
                        return Fail("unknown condition '" + test + "'");
                    condition.mode = found->second;
                    // if and ifnot (1 and 2) take no value; the modes from 3 up need a number
                    // after the test, as in "when Speed greater 0.5".
                    if (condition.mode >= 3 && !Number(condition.threshold))
                        return false;
                }
                transition.conditions.push_back(condition);
            }
            else
                return Fail("unknown transition option '" + option + "'");
        }
        m_Out.machines.back().transitions.push_back(transition);
        return true;
    }

    bool LayerLine()
    {
        Layer layer;
        if (!Word(layer.name))
            return false;
        while (More())
        {
            const std::string option = Next();
            if (option == "machine")
            {
                if (!Word(layer.machine))
                    return false;
            }
            else if (option == "weight")
            {
                if (!Number(layer.weight))
                    return false;
            }
            else if (option == "motionset")
            {
                if (!Count(layer.motionSet))
                    return false;
            }
            else if (option == "additive")
                layer.additive = true;
            else if (option == "noik")
                layer.ik = false;
            else if (option == "synced")
                layer.synced = true;
            else if (option == "mask")
            {
                // One path per mask word; a layer that writes several transforms repeats the
                // option.
                std::string path;
                if (!Word(path))
                    return false;
                layer.mask.push_back(path);
            }
            else
                return Fail("unknown layer option '" + option + "'");
        }
        m_Out.layers.push_back(layer);
        return true;
    }

    Description& m_Out;
    std::string& m_Error;
    int m_Line = 0;
    const std::vector<std::string>* m_Words = nullptr;
    size_t m_At = 0;
};

// Turns a parsed Description into the constant. It also fills the controller's table of names by
// id and sizes its clip list, so a failed run can leave entries in that table.
class Compiler
{
public:
    Compiler(const Description& description, AnimatorController& controller, memory::Allocator& allocator,
             std::string& error)
        : m_Description(description), m_Controller(controller), m_Build(allocator), m_Allocator(allocator),
          m_Error(error)
    {
    }

    // Machines are built before layers because numbering the clips needs the leaf counts that
    // BuildMachine stores in each state. Returns null with the error set at the first problem.
    ControllerConstant* Compile()
    {
        ControllerConstant* constant = m_Build.New<ControllerConstant>();
        if (!Parameters(*constant))
            return nullptr;
        std::vector<StateMachineConstant*> machines;
        for (const Machine& machine : m_Description.machines)
        {
            StateMachineConstant* built = BuildMachine(machine);
            if (built == nullptr)
                return nullptr;
            machines.push_back(built);
        }
        m_Build.Pointers(constant->m_StateMachineCount, constant->m_StateMachineArray, machines);

        std::vector<LayerConstant*> layers;
        uint32_t clipCounter = 0;
        for (const Layer& layer : m_Description.layers)
        {
            LayerConstant* built = m_Build.New<LayerConstant>();
            built->m_StateMachineIndex = kNoIndex;
            // The index found in the description also fits the built array, since machines were
            // added to it in the same order.
            for (size_t m = 0; m < m_Description.machines.size(); ++m)
                if (m_Description.machines[m].name == layer.machine)
                    built->m_StateMachineIndex = uint32_t(m);
            if (built->m_StateMachineIndex == kNoIndex)
                return Fail("layer " + layer.name + " plays an unknown machine '" + layer.machine + "'");
            const Machine& machine = m_Description.machines[built->m_StateMachineIndex];
            // This bound also protects the m_LeafInfoArray access below, as each state has exactly
            // one entry per motion set.
            if (layer.motionSet >= machine.motionSets)
                return Fail("layer " + layer.name + " asks for a motion set the machine lacks");
            built->m_StateMachineMotionSetIndex = layer.motionSet;
            FullHumanPoseMask(built->m_BodyMask); // a layer drives the whole body
            // Without mask paths m_SkeletonMask is left unset. With them, each listed path gets
            // weight 1 and no entry is made for the others.
            if (!layer.mask.empty())
            {
                SkeletonMask* mask = m_Build.New<SkeletonMask>();
                std::vector<SkeletonMaskElement> elements(layer.mask.size());
                for (size_t e = 0; e < layer.mask.size(); ++e)
                {
                    // Hashed directly instead of through Id, so mask paths do not enter the
                    // controller's name table.
                    elements[e].m_PathHash = AnimationCRC32(layer.mask[e].data(), layer.mask[e].size());
                    elements[e].m_Weight = 1.0F;
                }
                m_Build.Values(mask->m_Count, mask->m_Data, elements);
                built->m_SkeletonMask.Set(mask);
            }
            built->m_Binding = Id(layer.name);
            built->m_LayerBlendingMode = layer.additive ? kLayerAdditive : kLayerOverride;
            built->m_DefaultWeight = layer.weight;
            built->m_IKPass = layer.ik;
            built->m_SyncedLayerAffectsTiming = layer.synced;
            layers.push_back(built);

            // One running clip counter over every layer's states, in order.
            StateMachineConstant& states = *machines[built->m_StateMachineIndex];
            for (uint32_t s = 0; s < states.m_StateConstantCount; ++s)
            {
                LeafInfoConstant& leaves = states.m_StateConstantArray[s]->m_LeafInfoArray[layer.motionSet];
                // With leaf counts 1, 3 and 2 over the states of the first layer, their offsets
                // are 0, 1 and 4, and the next layer starts at 6. A state without motion in this
                // set has no leaves and does not move the counter.
                leaves.m_IndexOffset = clipCounter;
                clipCounter += leaves.m_IDCount;
            }
        }
        m_Build.Pointers(constant->m_LayerCount, constant->m_LayerArray, layers);
        // One default PPtr for each leaf counted above. Clip names are only hashed into ids here;
        // no clip is looked up.
        m_Controller.GetAnimationClips().assign(clipCounter, PPtr<AnimationClip>());
        return constant;
    }

private:
    ControllerConstant* Fail(const std::string& what)
    {
        m_Error = what;
        return nullptr;
    }
    bool Refuse(const std::string& what)
    {
        m_Error = what;
        return false;
    }

    // Hashes a name and records the pair, so that the id can be turned back into text. Names that
    // are to stay readable from the controller must pass through here.
    uint32_t Id(const std::string& name)
    {
        const uint32_t id = AnimationCRC32(name.data(), name.size());
        // emplace leaves an existing entry alone, so asking for the same name again is harmless.
        m_Controller.GetTOS().emplace(id, core::string(name.c_str()));
        return id;
    }

    // Returns the first match; Parameters uses that to detect duplicates.
    const Parameter* FindParameter(const std::string& name) const
    {
        for (const Parameter& parameter : m_Description.parameters)
            if (parameter.name == name)
                return &parameter;
        return nullptr;
    }

    // Builds the parameter table and the default values that go with it. Entry i of the table
    // describes parameter i of the description.
    bool Parameters(ControllerConstant& constant)
    {
        std::vector<uint32_t> types;
        for (const Parameter& parameter : m_Description.parameters)
        {
            // The lookup finds the first parameter of that name. If that is not this very element,
            // an earlier one already took the name.
            if (FindParameter(parameter.name) != &parameter)
                return Refuse("parameter " + parameter.name + " is declared twice");
            types.push_back(parameter.type);
        }
        ValueArrayConstant* values =
            BuildValueConstantFromTypes(types.data(), uint32_t(types.size()), m_Allocator);
        // Laid out from the value table, so the table has to exist first.
        ValueArray* defaults = NewValueArray(*values, m_Allocator);
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const Parameter& parameter = m_Description.parameters[i];
            ValueConstant& entry = values->m_ValueArray[i];
            entry.m_ID = Id(parameter.name);
            // m_Index is a slot in the array of the entry's own type, which is why i is not used
            // for the defaults. An int default is cut towards zero, so 2.9 becomes 2; for bool and
            // trigger, anything but 0 is true.
            if (parameter.type == kFloatType)
                defaults->m_FloatValues[entry.m_Index] = parameter.value;
            else if (parameter.type == kIntType)
                defaults->m_IntValues[entry.m_Index] = int32_t(parameter.value);
            else
                defaults->m_BoolValues[entry.m_Index] = parameter.value != 0.0F;
        }
        constant.m_Values.Set(values);
        constant.m_DefaultValues.Set(defaults);
        return true;
    }

    // numeric tells which group is wanted, float and int or bool and trigger, and a parameter of
    // the other group is refused either way. Blend axes also set floatOnly, so an int cannot drive
    // a blend.
    bool NeedParameter(const std::string& name, bool numeric, bool floatOnly)
    {
        const Parameter* parameter = FindParameter(name);
        if (parameter == nullptr)
            return Refuse("unknown parameter '" + name + "'");
        const bool isNumber = parameter->type == kFloatType || parameter->type == kIntType;
        if (numeric != isNumber || (floatOnly && parameter->type != kFloatType))
            return Refuse("parameter '" + name + "' has the wrong type");
        return true;
    }

    // The pair tables of a freeform blend, every other child a neighbour of each: in the plane
    // (cartesian) the vector from child i to child j with its inverse squared length; by direction
    // the signed angle from i to j and their magnitude difference over their mean magnitude.
    void FreeformPairs(bool directional, const std::vector<Vector2f>& p, Blend2dDataConstant& data)
    {
        // The pair (i, j) sits at i + j * n, and the diagonal stays zero because j == i is
        // skipped. Two cartesian children at (0, 0) and (2, 0) give vectors[2] = (2, 0) and
        // vectors[1] = (-2, 0), both with an inverse of 0.25.
        const size_t n = p.size();
        std::vector<float> magnitudes(n), inverses(n * n, 0.0F);
        std::vector<Vector2f> vectors(n * n, Vector2f(0.0F, 0.0F));
        MotionNeighborList* neighbours = m_Build.Elements<MotionNeighborList>(uint32_t(n));
        for (size_t i = 0; i < n; ++i)
            magnitudes[i] = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        for (size_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> others;
            for (size_t j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                others.push_back(uint32_t(j));
                Vector2f& v = vectors[i + j * n];
                float& f = inverses[i + j * n];
                if (!directional)
                {
                    v = Vector2f(p[j].x - p[i].x, p[j].y - p[i].y);
                    const float lengthSq = v.x * v.x + v.y * v.y;
                    // Two children at the same position have no distance between them; 0 is stored
                    // to avoid a division by zero.
                    f = lengthSq > 0.0F ? 1.0F / lengthSq : 0.0F;
                    continue;
                }
                // For children at (1, 0) and (0, 3) the magnitudes are 1 and 3, the mean 2 and the
                // inverse 0.5. The pair from first to second becomes (pi/2, 1), the reverse pair
                // (-pi/2, -1).
                const float mean = 0.5F * (magnitudes[i] + magnitudes[j]);
                f = mean > 0.0F ? 1.0F / mean : 0.0F;
                float angle = 0.0F;
                // A child at the origin has no direction, so its angle to any other stays 0.
                if (magnitudes[i] > 0.0F && magnitudes[j] > 0.0F)
                {
                    const float cosine =
                        (p[i].x * p[j].x + p[i].y * p[j].y) / (magnitudes[i] * magnitudes[j]);
                    // Rounding can push the cosine of nearly parallel vectors just past 1 or -1,
                    // where acos returns NaN; the clamp prevents that.
                    angle = std::acos(std::fmax(-1.0F, std::fmin(1.0F, cosine)));
                    // acos gives only the size of the angle. The sign comes from the cross
                    // product, which is negative when j lies clockwise of i with x to the right
                    // and y up.
                    if (p[i].x * p[j].y - p[i].y * p[j].x < 0.0F)
                        angle = -angle;
                }
                v = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * f);
            }
            m_Build.Values(neighbours[i].m_NeighborCount, neighbours[i].m_NeighborArray, others);
        }
        m_Build.Values(data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray, magnitudes);
        m_Build.Values(data.m_ChildPairVectorCount, data.m_ChildPairVectorArray, vectors);
        m_Build.Values(data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray, inverses);
        data.m_ChildNeighborListCount = uint32_t(n);
        data.m_ChildNeighborListArray.Set(neighbours);
    }

    // Makes a tree of at most two levels: a blend root at node 0 with its clips behind it, or for
    // a single clip just the leaf at node 0. The id of each leaf's clip is appended to leafIds,
    // which BuildMachine stores with the state. Returns null if a blend parameter is missing or
    // not a float.
    BlendTreeConstant* BuildTree(const State& state, uint32_t& leafCount, std::vector<uint32_t>& leafIds)
    {
        std::vector<BlendTreeNodeConstant*> nodes;
        const bool blend = state.kind != kNoMotion && state.kind != kSingleClip;
        if (blend)
        {
            if (!NeedParameter(state.parameterX, true, true) ||
                (state.kind != kLine && !NeedParameter(state.parameterY, true, true)))
                return nullptr;
            BlendTreeNodeConstant* root = m_Build.New<BlendTreeNodeConstant>();
            root->m_BlendType = BlendTypeOf(state.kind);
            root->m_BlendEventID = Id(state.parameterX);
            if (state.kind != kLine)
                root->m_BlendEventYID = Id(state.parameterY);
            std::vector<uint32_t> children;
            std::vector<float> thresholds;
            std::vector<Vector2f> positions;
            for (size_t c = 0; c < state.children.size(); ++c)
            {
                // The root takes node 0, so child c is node c + 1; three children get the indices
                // 1, 2 and 3. This holds only while the root is pushed before the leaves.
                children.push_back(uint32_t(c + 1));
                thresholds.push_back(state.children[c].threshold);
                positions.push_back(Vector2f(state.children[c].x, state.children[c].y));
            }
            m_Build.Values(root->m_ChildCount, root->m_ChildIndices, children);
            // Both records are made for each node, so neither pointer is left unset; only the one
            // matching the blend kind is filled.
            root->m_Blend1dData.Set(m_Build.New<Blend1dDataConstant>());
            root->m_Blend2dData.Set(m_Build.New<Blend2dDataConstant>());
            if (state.kind == kLine)
                m_Build.Values(root->m_Blend1dData->m_ChildThresholdCount,
                               root->m_Blend1dData->m_ChildThresholdArray, thresholds);
            else
                m_Build.Values(root->m_Blend2dData->m_ChildPositionCount,
                               root->m_Blend2dData->m_ChildPositionArray, positions);
            if (state.kind == kFreeformDirections || state.kind == kFreeformCartesian)
                FreeformPairs(state.kind == kFreeformDirections, positions, *root->m_Blend2dData);
            nodes.push_back(root);
        }
        for (const Child& child : state.children)
        {
            BlendTreeNodeConstant* leaf = m_Build.New<BlendTreeNodeConstant>();
            leaf->m_ClipID = Id(child.clip);
            // Counts within this state, and must be taken before the id is pushed. Compile assigns
            // the state's offset in the whole clip list later. A clip used by two children gets
            // two leaves and two indices.
            leaf->m_ClipIndex = uint32_t(leafIds.size());
            leaf->m_Duration = blend ? 1.0F : state.duration;
            leaf->m_Blend1dData.Set(m_Build.New<Blend1dDataConstant>());
            leaf->m_Blend2dData.Set(m_Build.New<Blend2dDataConstant>());
            leafIds.push_back(leaf->m_ClipID);
            nodes.push_back(leaf);
        }
        leafCount = uint32_t(state.children.size());
        BlendTreeConstant* tree = m_Build.New<BlendTreeConstant>();
        m_Build.Pointers(tree->m_NodeCount, tree->m_NodeArray, nodes);
        return tree;
    }

    // The destination must be a state of the same machine. The source is used only for the
    // transition's id here; BuildMachine checks it and decides which list receives the record.
    TransitionConstant* BuildTransition(const Machine& machine, const Transition& transition)
    {
        const std::string where = "line " + std::to_string(transition.line) + ": ";
        int destination = -1;
        for (size_t s = 0; s < machine.states.size(); ++s)
            if (machine.states[s].name == transition.to)
                destination = int(s);
        if (destination < 0)
        {
            Refuse(where + "unknown state '" + transition.to + "'");
            return nullptr;
        }
        std::vector<ConditionConstant*> conditions;
        for (const Condition& condition : transition.conditions)
        {
            ConditionConstant* built = m_Build.New<ConditionConstant>();
            built->m_ConditionMode = condition.mode;
            built->m_ExitTime = condition.exitTime;
            built->m_EventThreshold = condition.threshold;
            // An exit time condition has no parameter, so there is nothing to look up and
            // m_EventID keeps its initial value.
            if (condition.mode != 5)
            {
                // Modes 1 and 2 need a bool or trigger, while the comparisons need a float or int.
                const bool numeric = condition.mode >= 3;
                if (!NeedParameter(condition.parameter, numeric, false))
                {
                    // NeedParameter does not know the statement, so the line is put in front of
                    // its message here.
                    m_Error = where + m_Error;
                    return nullptr;
                }
                built->m_EventID = Id(condition.parameter);
            }
            conditions.push_back(built);
        }
        TransitionConstant* built = m_Build.New<TransitionConstant>();
        m_Build.Pointers(built->m_ConditionConstantCount, built->m_ConditionConstantArray, conditions);
        built->m_DestinationState = uint32_t(destination);
        // The id comes from text such as "Base.Idle -> Base.Run"; for an any transition the source
        // part reads "Base.any".
        built->m_ID = Id(machine.name + "." + transition.from + " -> " + machine.name + "." + transition.to);
        built->m_TransitionDuration = transition.duration;
        built->m_TransitionOffset = transition.offset;
        built->m_Atomic = transition.atomic;
        built->m_CanTransitionToSelf = transition.self;
        return built;
    }

    // States come first, then the default, then the transitions, because the last two refer to
    // states by index. Returns null with the error set on a duplicate state, a name it cannot
    // resolve or a wrong parameter type.
    StateMachineConstant* BuildMachine(const Machine& machine)
    {
        StateMachineConstant* built = m_Build.New<StateMachineConstant>();
        built->m_MotionSetCount = machine.motionSets;
        std::vector<StateConstant*> states;
        for (const State& state : machine.states)
        {
            // Compares hashes, not text, since states are known by id in the constant. Two
            // different names with the same hash would be refused as well.
            for (const StateConstant* earlier : states)
                if (earlier->m_NameID == AnimationCRC32(state.name.data(), state.name.size()))
                {
                    Refuse("state " + state.name + " is declared twice");
                    return nullptr;
                }
            StateConstant* record = m_Build.New<StateConstant>();
            record->m_NameID = Id(state.name);
            record->m_PathID = Id(machine.name + "." + state.name);
            // A state without a tag gets 0 instead of the hash of an empty name, and adds nothing
            // to the name table.
            record->m_TagID = state.tag.empty() ? 0 : Id(state.tag);
            record->m_Speed = state.speed;
            record->m_CycleOffset = state.cycleOffset;
            record->m_Loop = state.loop;
            record->m_Mirror = state.mirror;
            record->m_IKOnFeet = state.ikOnFeet;
            // The state's motion plays in motion set 0; other sets have none.
            record->m_BlendTreeCount = machine.motionSets;
            int32_t* indices = m_Build.Elements<int32_t>(machine.motionSets);
            LeafInfoConstant* leaves = m_Build.Elements<LeafInfoConstant>(machine.motionSets);
            // -1 marks a motion set without a tree. With motionsets 3, a state that has motion
            // ends up with 0, -1, -1.
            for (uint32_t m = 0; m < machine.motionSets; ++m)
                indices[m] = -1;
            std::vector<BlendTreeConstant*> trees;
            if (state.kind != kNoMotion && machine.motionSets > 0)
            {
                uint32_t leafCount = 0;
                std::vector<uint32_t> ids;
                BlendTreeConstant* tree = BuildTree(state, leafCount, ids);
                if (tree == nullptr)
                    return nullptr;
                trees.push_back(tree);
                indices[0] = 0;
                // This also sets m_IDCount, which Compile uses to number the clips; the other sets
                // get no ids.
                m_Build.Values(leaves[0].m_IDCount, leaves[0].m_IDArray, ids);
            }
            record->m_BlendTreeConstantIndexArray.Set(indices);
            record->m_LeafInfoArray.Set(leaves);
            m_Build.Pointers(record->m_BlendTreeConstantCount, record->m_BlendTreeConstantArray, trees);
            states.push_back(record);
        }
        m_Build.Pointers(built->m_StateConstantCount, built->m_StateConstantArray, states);
        // Without a default line any machine that has states passes, and m_DefaultState keeps the
        // value it was constructed with. A named default has to be found in the loop below.
        bool foundDefault = machine.defaultState.empty() && !machine.states.empty();
        for (size_t s = 0; s < machine.states.size(); ++s)
            if (machine.states[s].name == machine.defaultState)
            {
                built->m_DefaultState = uint32_t(s);
                foundDefault = true;
            }
        // A machine without states is let through even if it names a default.
        if (!foundDefault && !machine.states.empty())
        {
            Refuse("machine " + machine.name + " has no state '" + machine.defaultState + "'");
            return nullptr;
        }

        // Transitions are gathered per source state first, because the count and array of a state
        // are written in one go after all lines have been sorted. Within each state they keep the
        // order of the description.
        std::vector<std::vector<TransitionConstant*>> outgoing(machine.states.size());
        std::vector<TransitionConstant*> fromAny;
        for (const Transition& transition : machine.transitions)
        {
            TransitionConstant* record = BuildTransition(machine, transition);
            if (record == nullptr)
                return nullptr;
            // any is tested before the state names, so a state with that name could be a
            // destination but never a source.
            if (transition.from == "any")
            {
                fromAny.push_back(record);
                continue;
            }
            bool found = false;
            for (size_t s = 0; s < machine.states.size(); ++s)
                if (machine.states[s].name == transition.from)
                {
                    outgoing[s].push_back(record);
                    found = true;
                }
            if (!found)
            {
                Refuse("line " + std::to_string(transition.line) + ": unknown state '" + transition.from +
                       "'");
                return nullptr;
            }
        }
        for (size_t s = 0; s < states.size(); ++s)
            m_Build.Pointers(states[s]->m_TransitionConstantCount, states[s]->m_TransitionConstantArray,
                             outgoing[s]);
        m_Build.Pointers(built->m_AnyStateTransitionConstantCount, built->m_AnyStateTransitionConstantArray,
                         fromAny);
        return built;
    }

    const Description& m_Description;
    AnimatorController& m_Controller;
    Builder m_Build;
    memory::Allocator& m_Allocator;
    std::string& m_Error;
};
} // namespace

// Stops at the first line that fails to parse. The constant is installed only after everything has
// compiled; a failure during compilation leaves the controller with its new name but without the
// new constant.
bool CompileController(const std::string& text, AnimatorController& controller, std::string& error)
{
    Description description;
    Parser parser(description, error);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so that the numbers in messages
        // match the text.
        ++number;
        // Cuts at the first # wherever it stands, even inside a word. Words are then split at
        // whitespace alone, so names in this description cannot contain spaces.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;)
            words.push_back(word);
        if (!words.empty() && !parser.Line(number, words))
            return false;
    }
    if (description.name.empty())
    {
        error = "the description names no controller";
        return false;
    }
    controller.SetName(description.name.c_str());
    // Must outlive the compiler, which keeps references to it. An allocation for the constant made
    // directly on the controller's allocator would be missing from the size passed on below.
    MeasuringAllocator measuring(controller.GetAllocator());
    Compiler compiler(description, controller, measuring, error);
    ControllerConstant* constant = compiler.Compile();
    if (constant == nullptr)
        return false;
    // The size is read only now because it keeps growing until Compile has finished. It is an
    // upper bound that includes the padding allowed for each allocation.
    controller.SetControllerConstant(constant, uint32_t(measuring.GetBytes()));
    return true;
}
