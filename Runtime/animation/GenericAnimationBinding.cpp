#include "Runtime/animation/GenericAnimationBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/GenerateTypeTree.h"

namespace
{
struct FieldBindingEntry
{
    uint32_t key;
    int32_t offset;
    int32_t kind;
};
typedef std::vector<FieldBindingEntry> FieldBindingTable;

// Built once from the first target of a class, shared by every later one.
FieldBindingTable* s_ClassTables[kGenericBindingClassCount] = {};

uint32_t ContinueCRC(uint32_t crc, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= uint8_t(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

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

void CollectFields(const TypeTreeNode& node, uint32_t state, bool topLevel, FieldBindingTable& table)
{
    if (!topLevel)
        state = ContinueCRC(state, ".", 1);
    state = ContinueCRC(state, node.m_Name.c_str(), node.m_Name.size());
    const int kind = FieldKind(node);
    if (kind != 0 && node.m_ByteOffset != -1)
        table.push_back({~state, node.m_ByteOffset, kind});
    for (const TypeTreeNode& child : node.m_Children)
        CollectFields(child, state, false, table);
}

FieldBindingTable* BuildClassTable(Object& target)
{
    TypeTree tree;
    GenerateTypeTree(target, tree);
    FieldBindingTable* table = new FieldBindingTable();
    for (const TypeTreeNode& child : tree.m_Children)
        CollectFields(child, 0xFFFFFFFFu, true, *table);
    std::stable_sort(table->begin(), table->end(),
                     [](const FieldBindingEntry& a, const FieldBindingEntry& b) { return a.key < b.key; });
    return table;
}

Velto::Component* FindDerivedComponent(Velto::GameObject& gameObject, int classID)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Velto::Component* component = gameObject.GetComponentAtIndex(i))
            if (component->IsDerivedFrom(classID))
                return component;
    return nullptr;
}
} // namespace

uint32_t AnimationCRC32(const char* bytes, size_t length)
{
    return ~ContinueCRC(0xFFFFFFFFu, bytes, length);
}

void ClearGenericBindingTables()
{
    for (FieldBindingTable*& table : s_ClassTables)
    {
        delete table;
        table = nullptr;
    }
}

int BindGenericFloatValue(const ClipGenericBinding& binding, Velto::Component& target, BoundValue& out)
{
    out = BoundValue();
    // The two numbers come from files and bundles: refuse what the tables cannot hold.
    if (binding.classID >= kGenericBindingClassCount || binding.customType >= kGenericBindingCustomTypeCount)
        return -1;
    Velto::GameObject* gameObject = target.GetGameObject();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
    {
        IAnimationBinding* custom = GetAnimationBindingRegistry().GetBinding(binding.customType);
        Velto::Component* component = FindDerivedComponent(*gameObject, binding.classID);
        if (custom == nullptr || component == nullptr)
            return -1;
        GenericBinding generic;
        generic.path = binding.path;
        generic.attribute = binding.attribute;
        generic.classID = binding.classID;
        generic.bindingType = binding.customType;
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
    if (binding.classID == kClassIDMonoBehaviour)
        return -1; // script fields are bound by the animator's script tables
    if (binding.classID == kClassIDAnimator)
        return kBoundFloatValueType;
    if (binding.classID == kClassIDGameObject)
    {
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
    FieldBindingTable*& table = s_ClassTables[binding.classID];
    if (table == nullptr)
        table = BuildClassTable(*component);
    auto found = std::lower_bound(table->begin(), table->end(), binding.attribute,
                                  [](const FieldBindingEntry& e, uint32_t key) { return e.key < key; });
    if (found == table->end() || found->key != binding.attribute || binding.isPPtrCurve != 0)
        return -1;
    out.pointer = reinterpret_cast<uint8_t*>(component) + found->offset;
    out.kind = found->kind;
    out.target = component;
    return found->kind == BoundValue::kBoolField ? kBoundBoolValueType : kBoundFloatValueType;
}

bool SetBoundFloatValue(const BoundValue& bound, float value)
{
    switch (bound.kind)
    {
    case BoundValue::kActiveFlag:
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
        const bool changed = field != value;
        field = value;
        return changed;
    }
    default:
        if (bound.binding != nullptr)
        {
            BoundCurve curve;
            curve.targetObject = bound.target;
            curve.boundAttribute = bound.customAttribute;
            bound.binding->SetFloatValue(curve, value);
        }
        return false;
    }
}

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
        {
            BoundCurve curve;
            curve.targetObject = bound.target;
            curve.boundAttribute = bound.customAttribute;
            return bound.binding->GetFloatValue(curve);
        }
        return 0.0F;
    }
}
