/*
 * Binds curves named by path, class and attribute to objects below a root, and writes floats
 * through the result. BindCurve walks the path, picks the object for the class and lets
 * CalculateTargetPtr try the special properties before plain fields. CurveIDTable gives each
 * distinct curve a dense index, and BindCurves uses that index as the curve's place in its output.
 * One shared binder keeps the type trees of native classes between calls, from its first use until
 * it is cleaned up.
 */
#include "Runtime/animation/LegacyCurveBinder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "Runtime/shaders/Material.h"

namespace
{
LegacyCurveBinder* s_Binder = nullptr;

// The ELF hash with the bytes taken as signed values.
uint32_t HashString(const char* text)
{
    uint32_t h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        // The sign is carried into the sum: byte 0xE9 adds -23, not 233. Reading bytes as unsigned
        // would change the hash of names outside ASCII.
        h = (h << 4) + uint32_t(int32_t(*c));
        // The top four bits are folded back and cleared, so the hash stays below 2^28. Short text
        // never reaches them: "ab" gives 97 * 16 + 98 = 1650.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
        {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    return h;
}

// The smallest power of two from 32 whose half exceeds `count`.
size_t BucketCountFor(size_t count)
{
    // A count of 15 gives 32 buckets and 16 gives 64. The size has to be a power of two, because
    // FindBucket uses size - 1 as a mask.
    size_t buckets = 32;
    while (buckets / 2 <= count)
        buckets *= 2;
    return buckets;
}

// Material and sprite references get a kind, so they bind, but the float writer stores nothing
// through them.
int FieldKind(const TypeTreeNode& node)
{
    const core::string& type = node.m_Type;
    if (type == "float")
        return BoundAnimationCurve::kFloatField;
    if (type == "bool" || (type == "UInt8" && (node.m_MetaFlag & 0x100) != 0))
        return BoundAnimationCurve::kBoolField;
    // Script fields name their reference type with a "$" before the class.
    if (type == "PPtr<Material>" || type == "PPtr<$Material>")
        return BoundAnimationCurve::kMaterialReference;
    if (type == "PPtr<Sprite>" || type == "PPtr<$Sprite>")
        return BoundAnimationCurve::kSpriteReference;
    return BoundAnimationCurve::kUnbound;
}

MonoBehaviour* FindScriptBehaviour(Velto::GameObject& gameObject, MonoScript* script)
{
    MonoClass* wanted = script != nullptr ? script->GetClass() : nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassIDMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // A missing script leaves no wanted class, so nothing matches and the result is null.
        // Interfaces do not count as base classes here.
        if (klass != nullptr && wanted != nullptr &&
            (klass == wanted || mono_class_is_subclass_of(klass, wanted, 0)))
            return behaviour;
    }
    return nullptr;
}

void CollectAffected(Transform& transform, const std::vector<Transform*>& animated,
                     std::vector<Transform*>& out)
{
    if (std::find(animated.begin(), animated.end(), &transform) != animated.end())
    {
        // Stops at the first animated transform of a branch: with both A and its child B animated,
        // only A is listed.
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAffected(*child, animated, out);
}

// Works out the address at each access from the behaviour's current managed instance, so the bound
// curve keeps just an offset. Null when the behaviour or its instance is gone.
void* ScriptFieldAddress(const BoundAnimationCurve& bound)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(bound.target);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    return instance != nullptr ? reinterpret_cast<uint8_t*>(instance) + bound.fieldOffset : nullptr;
}
} // namespace

void CurveID::CalculateHash()
{
    hash = HashString(path) ^ 4u ^ HashString(attribute);
    // In the table a hash of 0 marks an empty bucket and 1 a deleted one, so a real ID must be at
    // least 2. Run this before an ID is looked up or inserted.
    if (hash < 2)
        hash = 2;
}

bool CurveID::operator==(const CurveID& other) const
{
    // Class and script are not part of the hash, so IDs that differ only there share one and are
    // told apart here. Comparing the hashes first avoids most of the string work.
    return hash == other.hash && classID == other.classID && script == other.script &&
           std::strcmp(path, other.path) == 0 && std::strcmp(attribute, other.attribute) == 0;
}

void CurveIDTable::Init()
{
    m_Count = 0;
    // Asking for 1024 gives 4096 buckets, so 2048 IDs fit before Insert has to grow the table.
    m_Buckets.assign(BucketCountFor(1024), Bucket());
}

// Returns the bucket that holds the ID or, failing that, the one where it should go. Steps grow by
// one each time, so a search from bucket 5 visits 6, 8 and 11. In a table whose size is a power of
// two this reaches every bucket, so the loop ends as long as one is empty.
size_t CurveIDTable::FindBucket(const CurveID& id) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t at = id.hash & mask;
    // The table size stands for "no deleted bucket seen".
    size_t firstDeleted = m_Buckets.size();
    for (size_t step = 1;; ++step)
    {
        const Bucket& bucket = m_Buckets[at];
        // An empty bucket proves the ID is absent. A deleted one does not, as the ID may lie
        // further along, so it is only remembered for reuse.
        if (bucket.key.hash == 0)
            return firstDeleted != m_Buckets.size() ? firstDeleted : at;
        if (bucket.key.hash == 1)
        {
            if (firstDeleted == m_Buckets.size())
                firstDeleted = at;
        }
        else if (bucket.key == id)
            return at;
        at = (at + step) & mask;
    }
}

int CurveIDTable::Find(const CurveID& id) const
{
    const Bucket& bucket = m_Buckets[FindBucket(id)];
    // FindBucket also returns free buckets, so being filled is what tells a hit from a miss.
    return IsFilled(bucket) ? bucket.index : -1;
}

int CurveIDTable::Insert(const CurveID& id)
{
    size_t at = FindBucket(id);
    // A known ID keeps its index. New ones get the current count, so indices run 0, 1, 2 without
    // gaps, which BindCurves needs when it sizes its output by the table.
    if (IsFilled(m_Buckets[at]))
        return m_Buckets[at].index;
    if (size_t(m_Count) + 1 > m_Buckets.size() / 2)
    {
        Rehash(BucketCountFor(size_t(m_Count) + 1));
        // The earlier position belonged to the old bucket array, so the search is repeated.
        at = FindBucket(id);
    }
    m_Buckets[at].key = id;
    m_Buckets[at].index = m_Count;
    return m_Count++;
}

void CurveIDTable::Rehash(size_t bucketCount)
{
    std::vector<Bucket> old(bucketCount, Bucket());
    // The swap comes first because FindBucket searches the member array. Moving only filled
    // buckets drops the deleted marks, and the indices travel unchanged.
    old.swap(m_Buckets);
    for (const Bucket& bucket : old)
        if (IsFilled(bucket))
            m_Buckets[FindBucket(bucket.key)] = bucket;
}

LegacyCurveBinder& GetLegacyCurveBinder()
{
    // Made on demand, so a call after the cleanup starts with a new binder and no kept trees.
    if (s_Binder == nullptr)
        s_Binder = new LegacyCurveBinder();
    return *s_Binder;
}

void CleanupLegacyCurveBinder()
{
    delete s_Binder;
    s_Binder = nullptr;
}

void LegacyCurveBinder::Clear()
{
    for (auto& entry : m_TypeTrees)
        delete entry.second;
    // Emptied after the deletes, so the next bind generates a tree instead of using a freed one.
    m_TypeTrees.clear();
}

// Follows one name per pass. An empty path gives the root itself and a missing name gives null.
// The first child with a matching name is taken without going back: if two children are called "A"
// and only the second has a "B", "A/B" is not found.
Transform* FindTransformByPath(Transform& root, const core::string& path)
{
    Transform* current = &root;
    size_t start = 0;
    while (current != nullptr && start < path.size())
    {
        size_t slash = path.find('/', start);
        // The last name has no slash after it; using the path's end moves the start past it and
        // finishes the loop.
        if (slash == core::string::npos)
            slash = path.size();
        const core::string name = path.substr(start, slash - start);
        Transform* next = nullptr;
        for (int i = 0; i < current->GetChildCount() && next == nullptr; ++i)
        {
            Transform* child = current->GetChild(i);
            if (child != nullptr && child->GetGameObject() != nullptr &&
                name == child->GetGameObject()->GetName())
                next = child;
        }
        current = next;
        start = slash + 1;
    }
    return current;
}

bool LegacyCurveBinder::CalculateFieldPtr(int classID, Object& target, const core::string& attribute,
                                          BoundAnimationCurve& out)
{
    const bool script = classID == kClassIDMonoBehaviour;
    MonoObject* instance = nullptr;
    size_t instanceSize = 0;
    if (script)
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&target);
        instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr)
            return false;
        // Needed below to tell data inside the managed object from data elsewhere.
        instanceSize = size_t(mono_class_instance_size(mono_object_get_class(instance)));
    }
    // A script's layout depends on its instance: made for this binding and dropped after it.
    TypeTreeNode scriptTree;
    TypeTreeNode* tree = &scriptTree;
    if (script)
        GenerateTypeTree(target, scriptTree);
    else
    {
        // Kept per class of the object itself: a curve naming a base class may meet several derived
        // classes, whose fields lie at different offsets.
        TypeTreeNode*& kept = m_TypeTrees[target.GetClassID()];
        if (kept == nullptr)
        {
            // Stored through the reference into the map, so later binds of this class reuse the
            // tree.
            kept = new TypeTreeNode();
            GenerateTypeTree(target, *kept);
        }
        tree = kept;
    }
    const TypeTreeNode* node = FindTypeTreeChild(*tree, attribute.c_str());
    if (node == nullptr)
        return false;
    const int kind = FieldKind(*node);
    if (kind == BoundAnimationCurve::kUnbound)
        return false;
    // There are two ways to record the place: an address for data in the native object, or an
    // offset for data in the managed instance. The writer tells them apart by whether the offset
    // is negative.
    if (node->m_ByteOffset != -1)
        out.value = reinterpret_cast<uint8_t*>(&target) + node->m_ByteOffset;
    else if (script && node->m_DirectPointer != nullptr)
    {
        const uint8_t* data = static_cast<const uint8_t*>(node->m_DirectPointer);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(instance);
        // Data outside the instance cannot be expressed as an offset from it, so the binding is
        // refused.
        if (data < base || data >= base + instanceSize)
            return false;
        out.fieldOffset = int(data - base);
    }
    else
        return false;
    out.kind = kind;
    return true;
}

// Tries the cases from special to general: active flag, transform parts, materials, blend shapes,
// the enabled flag, registered bindings, and plain fields last. The order matters, since an
// attribute caught early does not reach the field lookup.
bool LegacyCurveBinder::CalculateTargetPtr(int classID, Object& target, const core::string& attribute,
                                           BoundAnimationCurve& out)
{
    out.value = nullptr;
    out.kind = BoundAnimationCurve::kUnbound;
    out.fieldOffset = -1;
    // Set before success is known; BindCurve clears the whole result again when this method fails.
    out.target = &target;
    if (classID == kClassIDGameObject && attribute == "m_IsActive")
    {
        out.kind = BoundAnimationCurve::kActiveFlag;
        return true;
    }
    // The cast relies on the caller having found the target by this class ID. The float writer has
    // no case of its own for these three kinds, so SampleClipOnGameObject uses the target's
    // setters. Other attributes fall through to the checks below.
    if (classID == kClassIDTransform)
    {
        Transform& transform = static_cast<Transform&>(target);
        if (attribute == "m_LocalPosition")
        {
            out.kind = BoundAnimationCurve::kPosition;
            out.value = const_cast<Vector3f*>(&transform.GetLocalPosition());
            return true;
        }
        if (attribute == "m_LocalScale")
        {
            out.kind = BoundAnimationCurve::kScale;
            out.value = const_cast<Vector3f*>(&transform.GetLocalScale());
            return true;
        }
        if (attribute == "m_LocalRotation")
        {
            out.kind = BoundAnimationCurve::kRotation;
            out.value = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            return true;
        }
    }
    if (classID == kClassIDMaterial)
    {
        // A property of one of the renderer's materials: the slot is checked when written.
        core::string property;
        if (!ParseMaterialCurveAttribute(attribute, out.kind, out.index, property, out.component))
        {
            // The parser writes straight into the result and may have set a kind before it failed,
            // as it does for "_Color.q".
            out.kind = BoundAnimationCurve::kUnbound;
            return false;
        }
        out.propertyID = ShaderLab::FastPropertyName(property.c_str()).index;
        return true;
    }
    static const char kBlendShapePrefix[] = "blendShape.";
    if (classID == kClassIDSkinnedMeshRenderer && std::strncmp(attribute.c_str(), kBlendShapePrefix, 11) == 0)
    {
        const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        // The prefix has 11 characters, and what follows it is the channel's name. An unknown
        // channel is not refused here but goes on to the checks below.
        const int channel =
            mesh != nullptr ? mesh->GetBlendShapeData().FindChannel(attribute.c_str() + 11) : -1;
        if (channel >= 0)
        {
            out.kind = BoundAnimationCurve::kBlendShape;
            out.index = channel;
            return true;
        }
    }
    // A behaviour's enabled flag goes through the behaviour so that its managers follow.
    if (attribute == "m_Enabled" && target.IsDerivedFrom(kClassIDBehaviour))
    {
        // No address and no offset are set; that combination is how SetBoundCurveFloatValue knows
        // to call the behaviour.
        out.kind = BoundAnimationCurve::kBoolField;
        return true;
    }
    // Properties that are not plain fields: the bindings the subsystems registered for the
    // target's class or a base of it (a class may register several, each for its own attributes).
    if (classID != kClassIDMonoBehaviour)
    {
        const AnimationBindingRegistry& registry = GetAnimationBindingRegistry();
        // Remembers that some binding recognised the attribute, even if each one then turned the
        // target down. In that case the plain field lookup is skipped.
        bool generated = false;
        for (int type = 0; type < kAnimationBindingTypeCount; ++type)
        {
            IAnimationBinding* binding = registry.GetBinding(type);
            const int bindingClassID = registry.GetBindingClassID(type);
            GenericBinding generic;
            if (binding == nullptr || !target.IsDerivedFrom(bindingClassID) ||
                !binding->GenerateBinding(attribute, false, generic))
                continue;
            generated = true;
            // Recognising the name is not enough: the binding is then asked about this target, and
            // -1 passes the turn to the next type.
            uint32_t bound = generic.attribute;
            if (binding->GetPPtrReferencedClassID(&target, generic, bound) == -1)
                continue;
            out.kind = BoundAnimationCurve::kCustom + type;
            out.custom = binding;
            out.customAttribute = bound;
            return true;
        }
        if (generated)
            return false;
    }
    return CalculateFieldPtr(classID, target, attribute, out);
}

bool LegacyCurveBinder::BindCurve(const CurveID& id, BoundAnimationCurve& out, Transform& root)
{
    // The state mask belongs to the caller and survives both the reset here and the one after a
    // failure.
    const uint32_t mask = out.stateMask;
    out = BoundAnimationCurve();
    out.stateMask = mask;
    Transform* transform = FindTransformByPath(root, id.path);
    Velto::GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
    if (gameObject == nullptr)
        return false;
    Object* target = nullptr;
    // The class picks the object to bind. Material curves are the odd case: their target is the
    // renderer, and the material slot comes from the attribute.
    if (id.classID == kClassIDGameObject)
    {
        // The root's own active flag is not animatable: it would switch the component off.
        if (id.path[0] == 0)
            return false;
        target = gameObject;
    }
    else if (id.classID == kClassIDMaterial)
        target = gameObject->FindComponentOfClass(kClassIDRenderer);
    else if (id.classID == kClassIDMonoBehaviour)
        target = FindScriptBehaviour(*gameObject, id.script);
    else
        target = gameObject->FindComponentOfClass(id.classID);
    if (target == nullptr || !CalculateTargetPtr(id.classID, *target, id.attribute, out))
    {
        // Takes back the target and whatever else the failed attempt had already filled in.
        out = BoundAnimationCurve();
        out.stateMask = mask;
        return false;
    }
    out.targetInstanceID = target->GetInstanceID();
    return true;
}

void LegacyCurveBinder::BindCurves(const CurveIDTable& table, Transform& root,
                                   std::vector<BoundAnimationCurve>& curves,
                                   std::vector<Transform*>& affected, int& changeMask)
{
    curves.resize(size_t(table.GetSize()));
    affected.clear();
    changeMask = 0;
    std::vector<Transform*> animated;
    // Buckets come in hash order, so the stored index, not the loop position, decides where a
    // curve goes.
    for (const CurveIDTable::Bucket& bucket : table.GetBuckets())
    {
        if (!CurveIDTable::IsFilled(bucket))
            continue;
        BoundAnimationCurve& bound = curves[size_t(bucket.index)];
        // A failed curve stays reset in its place so the other indices still fit; only bound
        // transform curves continue.
        if (!BindCurve(bucket.key, bound, root) || bucket.key.classID != kClassIDTransform)
            continue;
        animated.push_back(static_cast<Transform*>(bound.target));
        const char* attribute = bucket.key.attribute;
        // The lengths compare the name as a prefix, so "m_LocalRotation.x" would count as well.
        // The bits add up over the curves: position and scale together give 9.
        if (std::strncmp(attribute, "m_LocalRotation", 15) == 0)
            changeMask |= 2;
        else if (std::strncmp(attribute, "m_LocalPosition", 15) == 0)
            changeMask |= 1;
        else if (std::strncmp(attribute, "m_LocalScale", 12) == 0)
            changeMask |= 8;
    }
    // Only the topmost animated transforms are listed: their change reaches the descendants.
    if (!animated.empty())
        CollectAffected(root, animated, affected);
}

bool BindAnimationCurve(Transform& root, const core::string& path, int classID, int scriptInstanceID,
                        const core::string& attribute, BoundAnimationCurve& out)
{
    CurveID id(path.c_str(), classID, attribute.c_str(),
               DynamicObjectCast<MonoScript>(Object::IDToPointer(scriptInstanceID)), 0);
    // Binds a single curve without the table, through the shared binder. The output's state mask
    // is read and kept, so it must hold a value before the call.
    id.CalculateHash();
    return GetLegacyCurveBinder().BindCurve(id, out, root);
}

void NotifyBoundCurveTarget(const BoundAnimationCurve& bound)
{
    // Active flags, blend shapes and material properties are written through methods of their
    // objects, so just the field kinds are announced.
    if ((bound.kind == BoundAnimationCurve::kFloatField || bound.kind == BoundAnimationCurve::kBoolField) &&
        bound.target != nullptr)
        bound.target->OnLoaded(16);
}

bool SetBoundCurveFloatValue(const BoundAnimationCurve& bound, float value)
{
    switch (bound.kind)
    {
    case BoundAnimationCurve::kFloatField:
    {
        // An offset of 0 or more marks a field of the managed instance; otherwise the address
        // taken at binding time is used.
        void* address = bound.fieldOffset >= 0 ? ScriptFieldAddress(bound) : bound.value;
        if (address == nullptr)
            return false;
        float& field = *static_cast<float*>(address);
        const bool changed = field != value;
        field = value;
        return changed;
    }
    case BoundAnimationCurve::kBoolField:
    {
        // A behaviour's enabled flag goes through the behaviour so that its managers follow.
        const bool on = value > 0.001F || value < -0.001F;
        void* address = bound.fieldOffset >= 0 ? ScriptFieldAddress(bound) : bound.value;
        // Neither an address nor an offset means the enabled flag bound by CalculateTargetPtr.
        Behaviour* behaviour = bound.value == nullptr && bound.fieldOffset < 0
                                   ? DynamicObjectCast<Behaviour>(bound.target)
                                   : nullptr;
        if (behaviour != nullptr)
        {
            const bool changed = behaviour->GetEnabled() != on;
            // The setter is called only for a real change, so sampling the same value again does
            // not disturb the behaviour.
            if (changed)
                behaviour->SetEnabled(on);
            return changed;
        }
        if (address == nullptr)
            return false;
        uint8_t& field = *static_cast<uint8_t*>(address);
        const bool changed = field != uint8_t(on);
        field = uint8_t(on);
        return changed;
    }
    case BoundAnimationCurve::kActiveFlag:
        if (Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(bound.target))
            gameObject->SetActive(value > 0.001F || value < -0.001F);
        return false;
    case BoundAnimationCurve::kBlendShape:
        if (SkinnedMeshRenderer* skinned = DynamicObjectCast<SkinnedMeshRenderer>(bound.target))
        {
            skinned->SetBlendShapeWeight(bound.index, value);
            // Nothing is compared here, so true means the weight was handed over, not that it
            // differed. The material branch reports in the same way.
            return true;
        }
        return false;
    case BoundAnimationCurve::kUnbound:
    case BoundAnimationCurve::kMaterialReference:
    case BoundAnimationCurve::kSpriteReference:
        // Reference curves carry objects, not floats.
        return false;
    case BoundAnimationCurve::kMaterialFloat:
    case BoundAnimationCurve::kMaterialVector:
    case BoundAnimationCurve::kMaterialTexture:
    {
        Renderer* renderer = DynamicObjectCast<Renderer>(bound.target);
        // The index came from text and the renderer's slots may have changed since, so it is
        // checked at each write.
        if (renderer == nullptr || bound.index < 0 || bound.index >= renderer->GetMaterialCount())
            return false;
        // The renderer's own copy, so the shared material stays as it was.
        Velto::Material* material = renderer->GetMaterialInstance(bound.index);
        if (material == nullptr)
            return false;
        ShaderLab::FastPropertyName property;
        // Rebuilt from the number stored at binding time, so the name need not be looked up again
        // for each write.
        property.index = bound.propertyID;
        if (bound.kind == BoundAnimationCurve::kMaterialTexture)
            material->SetTexturePlacementComponent(property, bound.component, value);
        else if (bound.kind == BoundAnimationCurve::kMaterialVector)
            material->SetColorIndexed(property, bound.component, value);
        else
            material->SetFloat(property, value);
        return true;
    }
    default:
        // Kinds without a case above end here. Transform parts carry no custom binding, so nothing
        // is written for them.
        if (bound.custom != nullptr)
            bound.custom->SetFloatValue(BoundCurve{bound.target, bound.customAttribute}, value);
        return false;
    }
}

// Splits an attribute into slot, property and component. "_Cutoff" is a float in slot 0,
// "_Color.g" is component 1 of a vector, and "[2]._MainTex.offset.x" is slot 2 with texture
// component 2. After a failure the outputs may be partly filled.
bool ParseMaterialCurveAttribute(const core::string& attribute, int& kind, int& materialIndex,
                                 core::string& property, int& component)
{
    core::string part = attribute;
    materialIndex = 0;
    component = 0;
    if (!attribute.empty() && attribute[0] == '[')
    {
        const size_t dot = attribute.find('.');
        if (dot == core::string::npos)
            return false;
        long index = 0;
        // Reads digits up to the first other character, so "[]" means slot 0.
        for (size_t i = 1; i < attribute.size() && attribute[i] >= '0' && attribute[i] <= '9'; ++i)
            index = std::min(index * 10 + (attribute[i] - '0'), long(std::numeric_limits<int>::max()));
        materialIndex = int(index);
        part = attribute.substr(dot + 1);
    }
    const size_t dot = part.find('.');
    if (dot == core::string::npos)
    {
        kind = BoundAnimationCurve::kMaterialFloat;
        property = part;
        return true;
    }
    // A dot at the very end leaves no letter to choose a component by.
    if (dot + 1 >= part.size())
        return false;
    property = part.substr(0, dot);
    const char last = part[part.size() - 1];
    kind = BoundAnimationCurve::kMaterialVector;
    // The first letter after the dot decides, and most cases do not look at what follows it.
    switch (part[dot + 1])
    {
    case 'r':
        // Here the letter must stand alone: "_Color.r" passes and "_Color.red" is refused.
        if (dot + 2 != part.size())
            return false;
        component = 0;
        return true;
    case 'x':
        component = 0;
        return true;
    case 'g':
    case 'y':
        component = 1;
        return true;
    case 'b':
    case 'z':
        component = 2;
        return true;
    case 'a':
    case 'w':
        component = 3;
        return true;
    case 'o':
        kind = BoundAnimationCurve::kMaterialTexture;
        // Scale takes components 0 and 1 and offset takes 2 and 3. The final letter picks the
        // axis, and anything but "x" counts as the second.
        component = last == 'x' ? 2 : 3;
        return true;
    case 's':
        kind = BoundAnimationCurve::kMaterialTexture;
        component = last == 'x' ? 0 : 1;
        return true;
    default:
        return false;
    }
}
