/*
 * Resolves a clip's hashed bindings to field addresses, active flags or registered custom
 * bindings, and reads and writes values through the result. A binding is range-checked, then
 * routed by its custom type and class; plain fields are found in tables sorted by the CRC of their
 * path. Those tables are built from a target's type tree at the first bind and kept in two
 * file-level stores until a clear function deletes them. A bound value holds raw pointers into its
 * target, so it must not be used after the target is gone.
 */
#include "Runtime/animation/GenericAnimationBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/GenerateTypeTree.h"

namespace
{
struct FieldBindingEntry
{
    // Finished CRC-32 of the dotted path, compared directly with a binding's attribute.
    uint32_t key;
    // Bytes from the start of the native object in class tables, but from the start of the managed
    // instance in script tables.
    int32_t offset;
    // One of BoundValue's field kinds; fields of kind 0 get no entry.
    int32_t kind;
    int32_t classID; // the referenced engine class of a reference field, else -1
};
typedef std::vector<FieldBindingEntry> FieldBindingTable;

// Built once from the first target of a class, shared by every later one.
FieldBindingTable* s_ClassTables[kGenericBindingClassCount] = {};

// One per script class (and domain, so that a class of an unloaded domain is never matched).
struct ScriptBindingTable
{
    MonoClass* scriptClass;
    MonoDomain* domain;
    FieldBindingTable entries;
};
// Owns its tables and is searched from end to end at each script bind.
std::vector<ScriptBindingTable*> s_ScriptTables;

// Works on the raw register, without the inversions at start and end, so a path can be hashed in
// pieces: "a", then ".", then "b" leaves the same state as "a.b" at once. Callers start from
// 0xFFFFFFFF and invert the last state.
uint32_t ContinueCRC(uint32_t crc, const char* bytes, size_t length)
{
    const uint32_t* table = GetCrc32Table();
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ uint8_t(bytes[i])) & 0xFFu] ^ (crc >> 8);
    return crc;
}

// Returns 0 for a node that is no plain float or bool. The 0x800000 flag rules a node out whatever
// its type, and a UInt8 counts as a bool only with flag 0x100.
int FieldKind(const TypeTreeNode& node)
{
    if ((node.m_MetaFlag & 0x800000) != 0)
        return 0;
    if (node.m_Type == "float")
        return BoundValue::kFloatField;
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & 0x100) != 0))
        return BoundValue::kBoolField;
    return 0;
}

Velto::Component* FindDerivedComponent(Velto::GameObject& gameObject, int classID);

// The class of the managed field stored at `offset` in instances of `klass` (or its parents).
MonoClass* FieldClassAt(MonoClass* klass, int offset)
{
    // The field iterator lists just the fields a class declares itself, so inherited ones are
    // found by climbing to the parents.
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        // Has to be null again for each class, or the iteration would not start at its first
        // field.
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
            if (int(mono_field_get_offset(field)) == offset)
                return mono_class_from_mono_type(mono_field_get_type(field));
    }
    return nullptr;
}

// The managed instance whose fields a script table indexes; null for native objects.
struct ScriptInstance
{
    const uint8_t* base = nullptr;
    // Instance size in bytes, the limit for deciding whether a field's data lies inside the
    // object.
    size_t size = 0;
    MonoClass* klass = nullptr;
};

// Walks the tree depth first and carries the CRC of the path so far, so a node hashes just its own
// name. The state is passed by value, so siblings continue from the same parent state. Nodes
// without an entry are still descended, as their children may be animatable.
void CollectFields(const TypeTreeNode& node, uint32_t state, bool topLevel, const ScriptInstance& script,
                   FieldBindingTable& table)
{
    // The dot goes between names but not before the first: field "x" inside "m_Center" is hashed
    // as "m_Center.x".
    if (!topLevel)
        state = ContinueCRC(state, ".", 1);
    state = ContinueCRC(state, node.m_Name.c_str(), node.m_Name.size());
    const int kind = FieldKind(node);
    if (script.base == nullptr)
    {
        // An offset of -1 gives no address to point at, so such a node is left out. Inverting the
        // state finishes the CRC.
        if (kind != 0 && node.m_ByteOffset != -1)
            table.push_back({~state, node.m_ByteOffset, kind, -1});
    }
    else
    {
        const uint8_t* data = static_cast<const uint8_t*>(node.m_DirectPointer);
        // Only data inside the managed instance can be reached by an offset from it. With a base
        // of 1000 and a size of 64, data at 1024 gets offset 24, while data at 1064 is outside and
        // gets no entry.
        const bool inside = data != nullptr && data >= script.base && data < script.base + script.size;
        const int offset = inside ? int(data - script.base) : -1;
        if (kind != 0 && inside)
            table.push_back({~state, offset, kind, -1});
        else if (kind == 0 && inside && topLevel && (node.m_MetaFlag & 0x800000) == 0)
        {
            // A reference to an engine object: the class the curve's objects must derive from.
            MonoClass* fieldClass = FieldClassAt(script.klass, offset);
            // The class ID later serves as the value type LookUp returns, where -1 means failure,
            // so an unresolved class gets no entry. References to script behaviours are left out
            // as well.
            const int classID = fieldClass != nullptr ? ScriptingClassToNativeClassID(fieldClass) : -1;
            if (classID != 0 && classID != -1 && classID != kClassIDMonoBehaviour)
                table.push_back({~state, offset, BoundValue::kReferenceField, classID});
        }
    }
    for (const TypeTreeNode& child : node.m_Children)
        CollectFields(child, state, false, script, table);
}

void BuildTable(Object& target, const ScriptInstance& script, FieldBindingTable& table)
{
    TypeTree tree;
    GenerateTypeTree(target, tree);
    // Starts at the root's children: the root's own name is not part of a path.
    for (const TypeTreeNode& child : tree.m_Children)
        CollectFields(child, 0xFFFFFFFFu, true, script, table);
    // LookUp's binary search depends on this order. The stable sort keeps equal keys in tree
    // order, so the field met first in the tree is the one found.
    std::stable_sort(table.begin(), table.end(),
                     [](const FieldBindingEntry& a, const FieldBindingEntry& b) { return a.key < b.key; });
}

FieldBindingTable* BuildClassTable(Object& target)
{
    FieldBindingTable* table = new FieldBindingTable();
    // The default instance has a null base, which makes CollectFields record native offsets. The
    // caller owns the table.
    BuildTable(target, ScriptInstance(), *table);
    return table;
}

// The table lookup shared by classes and scripts: the value type, or -1 with a cleared value.
int LookUp(const FieldBindingTable& table, const ClipGenericBinding& binding, Object* target, uint8_t* base,
           BoundValue& out)
{
    out = BoundValue();
    // Yields the first entry whose key is not below the wanted one, which may be a different key
    // or the end; hence the check that follows.
    auto found = std::lower_bound(table.begin(), table.end(), binding.attribute,
                                  [](const FieldBindingEntry& e, uint32_t key) { return e.key < key; });
    if (found == table.end() || found->key != binding.attribute)
        return -1;
    int type = -1;
    // The curve and the field must agree: an object curve finds no type on a float field, and a
    // float curve finds none on a reference field.
    if (binding.isPPtrCurve != 0)
        type = found->kind == BoundValue::kReferenceField ? found->classID : -1;
    else if (found->kind == BoundValue::kBoolField)
        type = kBoundBoolValueType;
    else if (found->kind == BoundValue::kFloatField)
        type = kBoundFloatValueType;
    if (type == -1)
        return -1;
    // The base must be the origin the table's offsets were measured from: the component for class
    // tables, the managed instance for script tables.
    out.pointer = base + found->offset;
    out.kind = found->kind;
    out.target = target;
    return type;
}

// The behaviour on the target's game object whose script class derives from the binding's script.
MonoBehaviour* FindScriptTarget(const ClipGenericBinding& binding, Velto::GameObject& gameObject)
{
    MonoScript* script = DynamicObjectCast<MonoScript>(Object::IDToPointer(binding.script.GetInstanceID()));
    MonoClass* wanted = script != nullptr ? script->GetClass() : nullptr;
    if (wanted == nullptr)
        return nullptr;
    // The first match in component order wins, so with two matching behaviours on one object the
    // second is not reached.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassIDMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // The last argument, 0, leaves interfaces out of the subclass test.
        if (klass != nullptr && (klass == wanted || mono_class_is_subclass_of(klass, wanted, 0)))
            return behaviour;
    }
    return nullptr;
}

int BindScriptValue(const ClipGenericBinding& binding, Velto::GameObject& gameObject, BoundValue& out)
{
    out = BoundValue();
    MonoBehaviour* behaviour = FindScriptTarget(binding, gameObject);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return -1;
    // Keyed by the instance's real class rather than the binding's script: a derived class may add
    // fields of its own.
    MonoClass* klass = mono_object_get_class(instance);
    MonoDomain* domain = mono_object_get_domain(instance);
    ScriptBindingTable* table = nullptr;
    // The loop runs on after a match, but there is at most one, because a table is added only when
    // this search found none.
    for (ScriptBindingTable* candidate : s_ScriptTables)
        if (candidate->scriptClass == klass && candidate->domain == domain)
            table = candidate;
    if (table == nullptr)
    {
        table = new ScriptBindingTable{klass, domain, FieldBindingTable()};
        ScriptInstance script;
        script.base = reinterpret_cast<const uint8_t*>(instance);
        script.size = size_t(mono_class_instance_size(klass));
        script.klass = klass;
        BuildTable(*behaviour, script, table->entries);
        // Kept even when it has no entries, so a class without animatable fields is scanned just
        // once.
        s_ScriptTables.push_back(table);
    }
    // The pointer leads into the managed instance, while the target is the native behaviour, which
    // is what NotifyBoundObject is given.
    return LookUp(table->entries, binding, behaviour, reinterpret_cast<uint8_t*>(instance), out);
}

// Hands the decision to the binding registered for the custom type. The output is filled only
// after that binding accepts the component, so a refusal leaves it as the caller cleared it.
int BindCustomValue(const ClipGenericBinding& binding, Velto::GameObject& gameObject, BoundValue& out)
{
    IAnimationBinding* custom = GetAnimationBindingRegistry().GetBinding(binding.customType);
    Object* component = binding.classID == kClassIDMonoBehaviour
                            ? static_cast<Object*>(FindScriptTarget(binding, gameObject))
                            : static_cast<Object*>(FindDerivedComponent(gameObject, binding.classID));
    if (custom == nullptr || component == nullptr)
        return -1;
    GenericBinding generic;
    generic.path = binding.path;
    generic.attribute = binding.attribute;
    generic.classID = binding.classID;
    generic.bindingType = binding.customType;
    // Starts as the attribute's hash; whatever it holds after the query is stored and passed back
    // to the binding at each read and write.
    uint32_t bound = binding.attribute;
    const int type = custom->GetPPtrReferencedClassID(component, generic, bound);
    if (type == -1)
        return -1;
    out.kind = binding.customType;
    out.binding = custom;
    out.target = component;
    out.customAttribute = bound;
    return type;
}

// Takes the first component that is of the class or derives from it, so a binding may name a base
// class. Empty component slots are skipped.
Velto::Component* FindDerivedComponent(Velto::GameObject& gameObject, int classID)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Velto::Component* component = gameObject.GetComponentAtIndex(i))
            if (component->IsDerivedFrom(classID))
                return component;
    return nullptr;
}

// The game object a binding reaches from target; null when the binding is refused.
Velto::GameObject* BindableGameObject(const ClipGenericBinding& binding, Velto::Component& target)
{
    // The two numbers come from files and bundles: refuse what the tables cannot hold.
    if (binding.classID >= kGenericBindingClassCount || binding.customType >= kGenericBindingCustomTypeCount)
        return nullptr;
    return target.GetGameObject();
}
} // namespace

const uint32_t* GetCrc32Table()
{
    struct Table
    {
        uint32_t entries[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; ++i)
            {
                uint32_t crc = i;
                // One step per bit. The subtraction gives all ones when the low bit is set and
                // zero otherwise, so the polynomial is mixed in without a branch. Entry 128 shifts
                // down to 1 in seven steps, and the eighth makes it 0xEDB88320.
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
                entries[i] = crc;
            }
        }
    };
    // A function-local static: its constructor runs once, even when first calls overlap.
    static const Table s_Table;
    return s_Table.entries;
}

uint32_t AnimationCRC32(const char* bytes, size_t length)
{
    // Same start and final inversion as the table keys, so hashing "a.b" here gives the key of
    // field "b" inside "a". A length of 0 gives 0.
    return ~ContinueCRC(0xFFFFFFFFu, bytes, length);
}

void ClearScriptBindingTables()
{
    // Values bound earlier hold addresses, not table entries, so they do not refer to what is
    // freed here. The next bind of a script class builds its table anew.
    for (ScriptBindingTable* table : s_ScriptTables)
        delete table;
    s_ScriptTables.clear();
}

void ClearGenericBindingTables()
{
    for (FieldBindingTable*& table : s_ClassTables)
    {
        delete table;
        // The loop variable refers to the slot itself. Null is what makes the next bind rebuild
        // the table; without it the slot would point at freed memory.
        table = nullptr;
    }
    ClearScriptBindingTables();
}

int GetGenericBindingTableCount()
{
    int count = int(s_ScriptTables.size());
    for (FieldBindingTable* table : s_ClassTables)
        count += table != nullptr ? 1 : 0;
    return count;
}

// A separate step for the caller: the setters below write the memory without notifying, and their
// result tells whether a field changed.
void NotifyBoundObject(Object* target)
{
    if (target != nullptr)
        target->OnLoaded(16);
}

// Tries the routes in a fixed order: custom binding, script, Animator, game object, then the field
// table of a native component. The output is cleared first, so a refused binding leaves nothing
// from an earlier use.
int BindGenericFloatValue(const ClipGenericBinding& binding, Velto::Component& target, BoundValue& out)
{
    out = BoundValue();
    Velto::GameObject* gameObject = BindableGameObject(binding, target);
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustomValue(binding, *gameObject, out);
    if (binding.classID == kClassIDMonoBehaviour)
        return BindScriptValue(binding, *gameObject, out);
    // Reports a float type but leaves the value unbound: writing through it does nothing and
    // reading gives 0.
    if (binding.classID == kClassIDAnimator)
        return kBoundFloatValueType;
    if (binding.classID == kClassIDGameObject)
    {
        // Hashed once and kept; 10 is the length of the name.
        static const uint32_t kActiveKey = AnimationCRC32("m_IsActive", 10);
        // The root's own active flag is not animatable.
        if (binding.attribute != kActiveKey || binding.path == 0)
            return -1;
        out.kind = BoundValue::kActiveFlag;
        out.target = gameObject;
        return kBoundBoolValueType;
    }
    Velto::Component* component = FindDerivedComponent(*gameObject, binding.classID);
    if (component == nullptr)
        return -1;
    // One table per class of the component itself: a binding naming a base class may meet several
    // derived classes, whose fields lie at different offsets.
    const int tableClassID = component->GetClassID();
    if (tableClassID < 0 || tableClassID >= kGenericBindingClassCount)
        return -1;
    // Refers to the slot, so the table built below is stored for later binds of the same class.
    FieldBindingTable*& table = s_ClassTables[tableClassID];
    if (table == nullptr)
        table = BuildClassTable(*component);
    return LookUp(*table, binding, component, reinterpret_cast<uint8_t*>(component), out);
}

int BindGenericPPtrValue(const ClipGenericBinding& binding, Velto::Component& target, BoundValue& out)
{
    out = BoundValue();
    Velto::GameObject* gameObject = BindableGameObject(binding, target);
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustomValue(binding, *gameObject, out);
    if (binding.classID == kClassIDMonoBehaviour)
        return BindScriptValue(binding, *gameObject, out);
    // Native components end here: reference entries are recorded for script instances only, so a
    // class table could not answer.
    return -1;
}

bool SetBoundPPtrValue(const BoundValue& bound, int instanceID)
{
    if (bound.kind == BoundValue::kReferenceField)
    {
        // The pointer leads into the managed instance, so that instance must still exist, and the
        // barrier needs it as the owner of the field.
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(bound.target);
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr)
            return false;
        MonoObject* value = instanceID != 0 ? GetScriptingWrapperForReference(instanceID) : nullptr;
        MonoObject** field = static_cast<MonoObject**>(bound.pointer);
        // Compared before the store, since afterwards the old reference is gone.
        const bool changed = *field != value;
        // A reference inside a managed object: stored through the collector's barrier.
        mono_gc_wbarrier_set_field(instance, field, value);
        return changed;
    }
    if (bound.binding != nullptr)
        bound.binding->SetPPtrValue(BoundCurve{bound.target, bound.customAttribute}, instanceID);
    return false;
}

int GetBoundPPtrValue(const BoundValue& bound)
{
    if (bound.kind == BoundValue::kReferenceField)
    {
        // Reads the field directly, without asking the behaviour for its instance as the setter
        // does.
        MonoObject* value = *static_cast<MonoObject* const*>(bound.pointer);
        return value != nullptr ? ScriptingObjectInstanceID(value) : 0;
    }
    if (bound.binding != nullptr)
        return bound.binding->GetPPtrValue(BoundCurve{bound.target, bound.customAttribute});
    return 0;
}

bool SetBoundFloatValue(const BoundValue& bound, float value)
{
    switch (bound.kind)
    {
    case BoundValue::kActiveFlag:
        // Values within 0.001 of zero mean off: 0.0005 switches the object off, -0.5 switches it
        // on.
        if (Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(bound.target))
            gameObject->SetActive(std::fabs(value) > 0.001F);
        return false;
    case BoundValue::kBoolField:
    {
        uint8_t& field = *static_cast<uint8_t*>(bound.pointer);
        const uint8_t next = (value > 0.001F || value < -0.001F) ? 1 : 0;
        const bool changed = field != next;
        field = next;
        return changed;
    }
    case BoundValue::kFloatField:
    {
        float& field = *static_cast<float*>(bound.pointer);
        // An exact comparison: writing the same number again reports no change, while a NaN
        // reports one each time.
        const bool changed = field != value;
        field = value;
        return changed;
    }
    // Takes the custom kinds. Unbound values and reference fields arrive here too, but carry no
    // binding, so nothing is written.
    default:
        if (bound.binding != nullptr)
            bound.binding->SetFloatValue(BoundCurve{bound.target, bound.customAttribute}, value);
        return false;
    }
}

// Flags come back as exactly 1 or 0, so a bool field written with 0.5 reads as 1.
float GetBoundFloatValue(const BoundValue& bound)
{
    switch (bound.kind)
    {
    case BoundValue::kActiveFlag:
    {
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(bound.target);
        return gameObject != nullptr && gameObject->IsSelfActive() ? 1.0F : 0.0F;
    }
    case BoundValue::kBoolField:
        return *static_cast<const uint8_t*>(bound.pointer) != 0 ? 1.0F : 0.0F;
    case BoundValue::kFloatField:
        return *static_cast<const float*>(bound.pointer);
    default:
        if (bound.binding != nullptr)
            return bound.binding->GetFloatValue(BoundCurve{bound.target, bound.customAttribute});
        return 0.0F;
    }
}
