/*
 * Hooks the will-render message for the Tree class and answers it by rewriting the property block
 * of the MeshRenderer on the same game object. The callback registered in InitializeClass forwards
 * to OnWillRenderObject, which keeps no state between calls and works the wind out afresh each
 * time.
 */
#include "Runtime/terrain/Tree.h"

#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/WindZone.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
// The cast relies on this callback being registered for kClassIDTree alone.
void HandleWillRenderObject(Object* receiver, int, MessageData*)
{
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}
} // namespace

Tree::Tree(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

Tree::~Tree() {}

void Tree::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDTree, kOnWillRenderObject, &HandleWillRenderObject,
                                               kMessageParameterNone);
}

void Tree::OnWillRenderObject()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
    if (renderer == nullptr)
        return;
    AABB box;
    renderer->GetWorldAABB(box);
    Vector4f wind = GetWindManager().WindForBounds(box);
    if (Transform* transform = gameObject->GetTransform())
    {
        // Only the direction in x, y and z is rotated into local space; w passes through
        // unchanged.
        const Vector3f local = transform->InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
        wind = Vector4f(local.x, local.y, local.z, wind.w);
    }
    static const ShaderLab::FastPropertyName windName("_Wind");
    MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    // Clearing first keeps repeated calls from piling up "_Wind" entries, but also drops whatever
    // else the block held.
    block.Clear();
    block.AddVector(windName, wind);
    renderer->UpdatePropertyBlockHash();
}

template <class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(Tree)
