/*
 * Pairs a fixed list of names with the CRC-32 of their text and hands the pairs out by position.
 * The first call of GetPlugNameTable hashes the whole list into a function-local static, and later
 * calls return the same array. PlugId goes through that getter, so no separate set-up call is
 * needed. Entries keep the order of the list rather than the order of their ids, so finding a name
 * by its id takes a scan.
 */
#include "Runtime/animator/PlugNames.h"

#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"

namespace tarvel
{
namespace
{
// The position of a name matters: the PlugIndex constants in the header are indices into this
// list, such as Result at 12, DampTime at 40, RootX at 66 and DynamicCurve at 102. Inserting a
// name shifts those after it and calls for new constants and a new kPlugNameCount. A surplus name
// fails to compile, but a shortfall compiles and leaves null pointers at the end, which the strlen
// in Table must not meet. Changing the spelling changes the id, which is hashed from the text.
const char* const kNames[kPlugNameCount] = {"T",
                                            "Q",
                                            "S",
                                            "A",
                                            "B",
                                            "C",
                                            "D",
                                            "E",
                                            "X",
                                            "Y",
                                            "Z",
                                            "W",
                                            "Result",
                                            "Min",
                                            "Max",
                                            "Value",
                                            "MinMin",
                                            "MinMax",
                                            "MaxMin",
                                            "MaxMax",
                                            "In",
                                            "Out",
                                            "RangeA",
                                            "RangeB",
                                            "RangeC",
                                            "RangeD",
                                            "RangeE",
                                            "WeightA",
                                            "WeightB",
                                            "WeightC",
                                            "WeightD",
                                            "WeightE",
                                            "OutA",
                                            "OutB",
                                            "OutC",
                                            "OutD",
                                            "OutE",
                                            "Num",
                                            "Den",
                                            "Rem",
                                            "DampTime",
                                            "DeltaTime",
                                            "PreviousValue",
                                            "GravityWeight",
                                            "SrcRefX",
                                            "DstRefX",
                                            "SrcPivotX",
                                            "DstPivotX",
                                            "RefWeight",
                                            "PivotWeight",
                                            "XI",
                                            "XO",
                                            "Condition",
                                            "StateTime",
                                            "StateSpeed",
                                            "StateExitTime",
                                            "DoTransition",
                                            "NextStateStartTime",
                                            "TransitionDuration",
                                            "TransitionOffset",
                                            "TransitionStartTime",
                                            "StateMachineWeight",
                                            "TransitionTime",
                                            "BlendWeight",
                                            "StateWeight",
                                            "StabilizeFeet",
                                            "RootX",
                                            "LeftFoot.WeightT",
                                            "LeftFoot.WeightR",
                                            "RightFoot.WeightT",
                                            "RightFoot.WeightR",
                                            "ComputeSource",
                                            "LookAt",
                                            "LeftFootX",
                                            "RightFootX",
                                            "LeftFootSpeedT",
                                            "LeftFootSpeedQ",
                                            "RightFootSpeedT",
                                            "RightFootSpeedQ",
                                            "LeftFootStableT",
                                            "LeftFootStableQ",
                                            "RightFootStableT",
                                            "RightFootStableQ",
                                            "RootSpeedT",
                                            "RootSpeedQ",
                                            "RootStableT",
                                            "RootStableQ",
                                            "LeftFootProjX",
                                            "RightFootProjX",
                                            "PlantFeet",
                                            "LeftFootSafeX",
                                            "RightFootSafeX",
                                            "PositionX",
                                            "PositionY",
                                            "PositionZ",
                                            "QuaternionX",
                                            "QuaternionY",
                                            "QuaternionZ",
                                            "QuaternionW",
                                            "ScaleX",
                                            "ScaleY",
                                            "ScaleZ",
                                            "DynamicCurve"};

// Wrapping the array in a struct lets the constructor fill it as part of one static's
// initialisation, so no caller of the getter sees a half-filled table.
struct Table
{
    // Each name pointer refers to a string literal in kNames, which lives as long as the program,
    // so the entries own nothing and need no clean-up.
    PlugName entries[kPlugNameCount];
    Table() : entries()
    {
        // The length passed is strlen, so the terminating zero is left out of the hash; ids
        // compared with these must be computed the same way. Entry 0 gets the id of the single
        // character T.
        for (int i = 0; i < kPlugNameCount; ++i)
            entries[i] = {AnimationCRC32(kNames[i], std::strlen(kNames[i])), kNames[i]};
    }
};
} // namespace

// The pointer stays valid for the rest of the program and leads to kPlugNameCount consecutive
// entries with no end marker, so callers must bound their own loops.
const PlugName* GetPlugNameTable()
{
    // The initialisation guard builds it exactly once, whichever thread comes first.
    static const Table s_Table;
    return s_Table.entries;
}

// Passing a PlugIndex constant gives the id of that name: PlugId(kPlugRootX) reads entry 66 and
// returns the hash of RootX.
uint32_t PlugId(int index)
{
    // The range is tested before the table is touched, so an index of -1 or 103 gives 0 without
    // reading past either end.
    return index >= 0 && index < kPlugNameCount ? GetPlugNameTable()[index].id : 0;
}
} // namespace tarvel
