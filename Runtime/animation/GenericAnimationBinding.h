#pragma once
// The animator's side of the binding registry: one GenericBinding of a clip plus the target
// component resolve to a BoundValue, either a plain float or bool field found through the class's
// type tree (keyed by the CRC-32 of the dotted field path), the active flag of a game object, or a
// custom binding another subsystem registered. The custom bindings' slots and interface stay with
// the scripting host, below the renderers that register into them.
#include <cstddef>
#include <cstdint>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

namespace Velto
{
class Component;
}

enum
{
    // Class ids and custom binding types index fixed tables: anything beyond comes from a damaged file.
    kGenericBindingClassCount = 236,
    kGenericBindingCustomTypeCount = 25,
    kBoundFloatValueType = 100002,
    kBoundBoolValueType = 100001,
};

struct BoundValue
{
    enum
    {
        kUnbound = 0,
        kFloatField = 5,
        kBoolField = 6,
        kActiveFlag = 7,
        kReferenceField = 9,
    };
    void* pointer = nullptr;
    int kind = kUnbound;
    IAnimationBinding* binding = nullptr;
    Object* target = nullptr;
    uint32_t customAttribute = 0;
};

// CRC-32 of the bytes (reflected, polynomial 0x04C11DB7): paths, attributes, names and
// parameter ids of the animation runtime.
uint32_t AnimationCRC32(const char* bytes, size_t length);
// The shared 256-entry lookup table of that CRC-32; built at the first call, then read-only.
const uint32_t* GetCrc32Table();

// The value type (100002 float, 100001 bool), or -1 with an unbound value.
int BindGenericFloatValue(const ClipGenericBinding& binding, Velto::Component& target, BoundValue& out);
// Reference curves: the class id the referenced object must derive from, or -1.
int BindGenericPPtrValue(const ClipGenericBinding& binding, Velto::Component& target, BoundValue& out);
// Whether the stored value changed (always false for the active flag and custom bindings).
bool SetBoundFloatValue(const BoundValue& bound, float value);
float GetBoundFloatValue(const BoundValue& bound);
// Stores the object with that instance id (0: none); whether the stored reference changed (always
// false for custom bindings).
bool SetBoundPPtrValue(const BoundValue& bound, int instanceID);
int GetBoundPPtrValue(const BoundValue& bound);
// The target takes up values written into its fields (load mode 16).
void NotifyBoundObject(Object* target);
// Frees the field tables built so far (start-up and tests).
void ClearGenericBindingTables();
// Frees the script classes' tables: whenever the managed classes may change.
void ClearScriptBindingTables();
// How many tables exist: class tables and script tables.
int GetGenericBindingTableCount();
