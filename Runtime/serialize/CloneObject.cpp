/*
 * Clones an object, or a whole game object hierarchy, in passes over one table of id pairs. Empty
 * shells are created and paired with their originals first, then each original is serialized
 * through memory into its shell, and last the references held by the shells are redirected to the
 * copies. A shell that cannot be made or recorded marks the table incomplete, and every shell made
 * so far is then deleted. Waking the clones is a separate last step over the same table, which
 * InstantiateObjectAt leaves to its caller. The delayed destruction at the end shares nothing with
 * the cloning.
 */
#include "Runtime/serialize/CloneObject.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/BlockMemoryCacheWriter.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TransferBase.h"

namespace
{
CopyScriptBindingFunction s_CopyScriptBinding = nullptr;

// Starting sizes, not limits: Insert still grows the table beyond 64 pairs.
const uint32_t kReservedPairs = 64;
const uint32_t kReservedBlockPointers = 256;

// The argument order is the one std::lower_bound needs: the element on the left, the searched id
// on the right.
bool LessOriginal(const TempRemapPair& pair, int32_t originalID)
{
    return pair.originalID < originalID;
}

// Records the pair; a shell that cannot be recorded is deleted at once, as nothing else would.
bool RecordShell(TempRemapTable& table, Object& original, Object& shell)
{
    // Insert refuses an original that already has a pair as well as a table that cannot grow.
    // Either one ends the whole operation, so callers test for duplicates with Find before they
    // make a shell.
    if (table.Insert(original.GetInstanceID(), shell.GetInstanceID()))
        return true;
    DeleteObject(&shell);
    table.MarkIncomplete();
    return false;
}

void ReportCloneFailure(Object& original)
{
    const std::string message = FormatString("Cloning %s failed: no object of class %s could be created",
                                             original.GetName(), original.GetClassName());
    VELTO_LOG_ERROR(message.c_str());
}

// Deletes every shell of an abandoned operation and empties the table. The shells were never
// woken and nothing outside the table points at them.
void AbandonClone(TempRemapTable& table)
{
    // Deletion waits for a second loop. Deleting inside the first one would free shells that
    // others, not yet reached, still link to. The pointers are gathered here so that the second
    // loop needs no lookups.
    DynamicArray<Object*> shells(kMemTempAlloc);
    shells.Reserve(table.Size());
    for (const TempRemapPair& pair : table)
    {
        Object* shell = Object::IDToPointer(pair.cloneID);
        if (shell == nullptr)
            continue;
        // Their links point at one another; cut them so no destructor follows one.
        if (Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(shell))
            gameObject->GetComponentContainerInternal().Clear();
        else if (Transform* transform = DynamicObjectCast<Transform>(shell))
        {
            transform->GetChildrenInternal().Clear();
            transform->SetFatherInternal(nullptr);
        }
        // Not an else branch: a transform is a component too, so its link to the game object has
        // to be cut as well as its father and children.
        if (Velto::Component* component = DynamicObjectCast<Velto::Component>(shell))
            component->SetGameObjectInternal(nullptr);
        shells.PushBack(shell);
    }
    for (Object* shell : shells)
        DeleteObject(shell);
    // Only the pairs go. The incomplete mark stays set, so another clone needs a fresh table.
    table.Clear();
}

// Null has two meanings here: the object is neither a game object nor a component, or it is a
// component without an owner. CloneObjectData copies such an object alone.
Velto::GameObject* OwningGameObject(Object& object)
{
    if (Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(&object))
        return gameObject;
    if (Velto::Component* component = DynamicObjectCast<Velto::Component>(&object))
        return component->GetGameObject();
    return nullptr;
}

// Copies one original into its shell through the shared block writer.
void CopyIntoShell(Object& original, Object& shell, BlockMemoryCacheWriter& blocks)
{
    // Writer and reader carry the same kInMemoryObjectCopy flag, so the object's transfer code
    // takes the same view of its fields in both directions.
    BinaryWriteTransfer write;
    write.SetFlagsAndTargetPlatform(kInMemoryObjectCopy, BinaryWriteTransfer::kNativeTargetPlatform);
    write.GetCachedWriter().Init(&blocks);
    original.TransferEntry(write);
    // The exact byte count is what bounds the reader below. The blocks have a fixed size and are
    // shared by all objects of the operation, so their extent says nothing about where this
    // object's data ends.
    const size_t length = write.GetCachedWriter().GetPosition();
    if (!write.GetCachedWriter().CompleteWriting())
        VELTO_LOG_ERROR("Error while writing serialized data.");

    MemoryCacherReadBlocks source(blocks.GetBlocks(), length, BlockMemoryCacheWriter::kBlockSize);
    BinaryReadTransfer read;
    read.SetFlags(kInMemoryObjectCopy);
    read.GetCachedReader().Init(&source, 0, length);
    shell.TransferEntry(read);
    read.GetCachedReader().EndReading();
    if (read.GetCachedReader().IsOutOfBounds())
        VELTO_LOG_ERROR("Error while reading serialized data.");
}

// Collection, copy and remap; the original's clone, or null (table emptied) when any shell failed.
Object* CloneObjectData(Object& object, TempRemapTable& table)
{
    table.Reserve(kReservedPairs);
    // A component is never cloned apart from its owner: asking for one collects the entire game
    // object and its subtree.
    if (Velto::GameObject* gameObject = OwningGameObject(object))
        ProduceGameObjectHierarchyClone(*gameObject, gameObject->GetTransform(), table);
    else if (Object* shell = ProduceCloneShell(object))
        RecordShell(table, object, *shell);
    else
    {
        ReportCloneFailure(object);
        table.MarkIncomplete();
    }
    // Tested before any data is copied, so an abandoned shell holds only the links that the
    // collection gave it, and those are the ones AbandonClone cuts.
    if (table.IsIncomplete())
    {
        AbandonClone(table);
        return nullptr;
    }
    table.Sort();

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    blocks.ReserveBlockPointers(kReservedBlockPointers);
    // The functor keeps a pointer to the table, which therefore has to outlive it and keep its
    // pairs unchanged until the remap loop is done.
    RemapFunctorTempRemapTable functor(table);
    ReferenceRemapTransfer remap(kInMemoryObjectCopy, true);
    remap.SetGenerateIDFunctor(&functor);

    for (const TempRemapPair& pair : table)
    {
        Object* original = ResolveInstanceID(pair.originalID);
        Object* shell = ResolveInstanceID(pair.cloneID);
        // An object that has gone since the collection is passed over; it does not fail the
        // operation.
        if (original == nullptr || shell == nullptr)
            continue;
        CopyIntoShell(*original, *shell, blocks);
    }
    // References are redirected once every shell holds its copy: a script's reference to another
    // copied behaviour needs that copy's script instance, whichever of the two was copied first.
    for (const TempRemapPair& pair : table)
    {
        if (Object* shell = ResolveInstanceID(pair.cloneID))
            shell->TransferEntry(remap);
    }

    // The result matches the object passed in, not the root of the copied set. With the pairs (10,
    // -4) for a game object and (12, -6) for its component, cloning object 12 returns object -6.
    return ResolveInstanceID(table.Find(object.GetInstanceID()));
}

// An existing suffix is not looked for: "Lamp" becomes "Lamp(Clone)", and a clone of that becomes
// "Lamp(Clone)(Clone)". The new name is built in a string of its own before SetName replaces the
// old one.
void AppendCloneSuffix(Object& clone)
{
    core::string name(clone.GetName());
    name += "(Clone)";
    clone.SetName(name.c_str());
}

// For a component's clone this is the transform of its game object. Null means there is nothing to
// place.
Transform* TransformOfClone(Object& clone)
{
    Velto::GameObject* gameObject = OwningGameObject(clone);
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

void DestroyDelayedCallback(Object* target, void*)
{
    if (target != nullptr)
        DestroyObjectChecked(target, false);
}
} // namespace

TempRemapTable::TempRemapTable(int memLabel) : m_Pairs(memLabel), m_Incomplete(false) {}

bool TempRemapTable::Insert(int32_t originalID, int32_t cloneID)
{
    TempRemapPair* position = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), originalID, &LessOriginal);
    if (position != m_Pairs.end() && position->originalID == originalID)
        return false;
    // Kept as an index because PushBack may move the array, which would leave the position pointer
    // dangling.
    const size_t index = size_t(position - m_Pairs.begin());
    if (!m_Pairs.PushBack(TempRemapPair{originalID, cloneID}))
        return false;
    // The new pair was appended and is now rotated into its sorted place. Inserting 30 into 10,
    // 20, 40 gives index 2, then 10, 20, 40, 30 after the append and 10, 20, 30, 40 after the
    // rotation.
    std::rotate(m_Pairs.begin() + index, m_Pairs.end() - 1, m_Pairs.end());
    return true;
}

int32_t TempRemapTable::Find(int32_t originalID) const
{
    const TempRemapPair* position =
        std::lower_bound(m_Pairs.begin(), m_Pairs.end(), originalID, &LessOriginal);
    return (position != m_Pairs.end() && position->originalID == originalID) ? position->cloneID : 0;
}

void TempRemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(),
              [](const TempRemapPair& a, const TempRemapPair& b) { return a.originalID < b.originalID; });
}

// The meta flags are ignored, so strong and other references are redirected alike. An id without a
// pair, which Find reports as 0, is handed back as it came.
int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, int)
{
    const int32_t clone = m_Table->Find(instanceID);
    return clone != 0 ? clone : instanceID;
}

void SetCloneScriptBindingCopier(CopyScriptBindingFunction copier)
{
    s_CopyScriptBinding = copier;
}

// The shell is neither recorded nor woken here. The caller has to pass it to RecordShell, or
// nothing will delete it if the clone is abandoned.
Object* ProduceCloneShell(Object& object)
{
    const int classID = object.GetClassID();
    Object* shell = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (shell == nullptr)
        return nullptr;
    if (Object::IsDerivedFromClassID(classID, kClassIDMonoBehaviour) && s_CopyScriptBinding != nullptr)
        s_CopyScriptBinding(*shell, object);
    return shell;
}

// Works from the top down: the game object's shell, then its components, then one recursive call
// for each child. A null result alone is no failure, as a repeated game object or a missing
// transform gives it too; only the table's incomplete mark tells. The father link of the returned
// transform is left to the caller, so the topmost clone gets none here.
Transform* ProduceGameObjectHierarchyClone(Velto::GameObject& gameObject, Transform* transform,
                                           TempRemapTable& table)
{
    // A game object met twice would mean a cycle in the hierarchy: it is not entered again.
    if (table.Find(gameObject.GetInstanceID()) != 0)
        return nullptr;
    Velto::GameObject* clone = static_cast<Velto::GameObject*>(
        Object::CreateByClassID(kClassIDGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (clone == nullptr)
    {
        ReportCloneFailure(gameObject);
        table.MarkIncomplete();
        return nullptr;
    }
    // Recorded before anything below is visited, so that the check at the top recognises this game
    // object if the walk comes back to it, and AbandonClone can find its shell.
    if (!RecordShell(table, gameObject, *clone))
        return nullptr;

    Velto::GameObject::Container& entries = gameObject.GetComponentContainerInternal();
    Velto::GameObject::Container& cloneEntries = clone->GetComponentContainerInternal();
    // Room for all entries is made up front, so the PushBack calls in the loop need no check of
    // their own.
    if (!cloneEntries.Reserve(entries.Size()))
    {
        table.MarkIncomplete();
        return nullptr;
    }
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        Velto::Component* component = entries[i].component.Get();
        // An entry that no longer resolves has nothing to copy, and one listed twice is copied once.
        if (component == nullptr || table.Find(component->GetInstanceID()) != 0)
            continue;
        Object* shell = ProduceCloneShell(*component);
        if (shell == nullptr)
        {
            ReportCloneFailure(*component);
            table.MarkIncomplete();
            // Shells made earlier are already in the table and are deleted from there by
            // AbandonClone, so returning at once leaks nothing.
            return nullptr;
        }
        if (!RecordShell(table, *component, *shell))
            return nullptr;
        Velto::Component* componentClone = static_cast<Velto::Component*>(shell);
        Velto::GameObject::ComponentPair entry;
        entry.classID = entries[i].classID;
        entry.component = componentClone;
        cloneEntries.PushBack(entry);
        componentClone->SetGameObjectInternal(clone);
    }

    if (transform == nullptr)
        return nullptr;
    // The transform's shell was made in the loop above as one of the components, so it can be
    // found only now.
    Transform* transformClone = clone->GetTransform();
    if (transformClone == nullptr)
        return nullptr;
    Transform::TransformList& children = transformClone->GetChildrenInternal();
    children.Clear();
    if (!children.Reserve(uint32_t(transform->GetChildCount())))
    {
        table.MarkIncomplete();
        return nullptr;
    }
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Velto::GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject == nullptr)
            continue;
        Transform* childClone = ProduceGameObjectHierarchyClone(*childObject, child, table);
        // Has to come before the null test: null after a failure must stop the walk, while null
        // without one only skips this child.
        if (table.IsIncomplete())
            return nullptr;
        if (childClone == nullptr)
            continue;
        childClone->SetFatherInternal(transformClone);
        children.PushBack(Transform::TransformRef(childClone));
    }
    return transformClone;
}

Object* InstantiateObjectAt(Object& object, const Vector3f& position, const Quaternionf& rotation,
                            TempRemapTable& table)
{
    Object* clone = CloneObjectData(object, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    Transform* transform = TransformOfClone(*clone);
    if (transform == nullptr)
        return clone;
    if (transform->GetClassID() == kClassIDRectTransform)
        transform->OnLoaded(kLoadModeDefault);
    // Placed before the clones are woken, so their awake code already finds the final position and
    // rotation.
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    return clone;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = InstantiateObjectAt(object, position, rotation, table);
    // After a failure the table is empty and there is nothing to wake.
    if (clone != nullptr)
        AwakeClonedObjects(table);
    return clone;
}

Object* CloneObject(Object& object)
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectData(object, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    AwakeClonedObjects(table);
    return clone;
}

// All clones are queued before the first one wakes, so that the queue can order scripts across the
// whole set and not just within one game object.
void AwakeClonedObjects(TempRemapTable& table)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(table.Size());
    for (const TempRemapPair& pair : table)
    {
        Object* clone = ResolveInstanceID(pair.cloneID);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(clone);
    }
    queue.AwakeInScriptOrder(kLoadModeCreatedFromCode);
}

void ScheduleObjectDestruction(Object* object, float delay)
{
    // Passed as a PPtr and not as a raw pointer, so that the callback can receive null when the
    // object is gone by then.
    ScheduleDelayedCall(&DestroyDelayedCallback, PPtr<Object>(object), delay, nullptr, 0.0F, nullptr,
                        kRunFixedFrameRate | kRunDynamicFrameRate);
}
