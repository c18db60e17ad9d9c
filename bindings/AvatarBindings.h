/*
 * Mirrors the managed structs field for field, so that NativeDescription can read array elements
 * straight from managed memory; order, types and sizes must match the script side.
 */
#pragma once
// The managed records of the avatar builder's description, read in place by its body.
#include <cstdint>

typedef struct _MonoArray MonoArray;
typedef struct _MonoString MonoString;

struct ScriptingHumanLimit
{
    float min[3];
    float max[3];
    float center[3];
    float axisLength;
    // Exactly 1 means the limits above are not used.
    int32_t useDefaultValues;
};

struct ScriptingHumanBone
{
    MonoString* boneName;
    MonoString* humanName;
    ScriptingHumanLimit limit;
};

struct ScriptingSkeletonBone
{
    MonoString* name;
    float position[3];
    float rotation[4];
    float scale[3];
    int32_t transformModified;
};

struct ScriptingHumanDescription
{
    // Elements are ScriptingHumanBone; null reads as empty.
    MonoArray* human;
    MonoArray* skeleton;
    float armTwist;
    float foreArmTwist;
    float upperLegTwist;
    float legTwist;
    float armStretch;
    float legStretch;
    float feetSpacing;
};
