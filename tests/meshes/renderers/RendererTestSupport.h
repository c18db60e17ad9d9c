#pragma once
// The renderer tests: the class table with meshes, renderers and the camera library's renderer
// scene (the real scene hooks, installed by the camera classes' start-up), game objects made per
// test, and a record of the visibility messages and events renderers send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/RendererScene.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/meshes/MeshTestSupport.h"

namespace renderer_test
{
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

inline void RecordBecameVisible(Object*, int, MessageData*)
{
    Events().push_back("OnBecameVisible");
}

inline void RecordBecameInvisible(Object*, int, MessageData*)
{
    Events().push_back("OnBecameInvisible");
}

inline void RecordEvent(void*, Object*, int eventKind)
{
    Events().push_back("event " + std::to_string(eventKind));
}

inline void EnsureRendererClassesInitialized()
{
    static const bool s_Initialized = []
    {
        // As the camera tests start up, with two handlers of this binary before the handler table
        // is built: the mesh renderer hears its own visibility messages, so tests see their order.
        EnsureMeshClassesRegistered();
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterCameraClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        Object::InitializeAllClasses();
        Velto::GameObject::RegisterMessageCallback(kClassIDMeshRenderer, kOnBecameVisible,
                                                   &RecordBecameVisible, 0);
        Velto::GameObject::RegisterMessageCallback(kClassIDMeshRenderer, kOnBecameInvisible,
                                                   &RecordBecameInvisible, 0);
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Initialized;
}

// Children go with their parents: each object is looked up again before it is destroyed.
inline void DestroyGameObjects(std::vector<Velto::GameObject*>& gameObjects)
{
    std::vector<int> instanceIDs;
    for (Velto::GameObject* gameObject : gameObjects)
        instanceIDs.push_back(gameObject->GetInstanceID());
    for (int instanceID : instanceIDs)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectChecked(object);
    }
    gameObjects.clear();
}

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRendererClassesInitialized();
        ASSERT_NE(GetRendererScene(), nullptr);
        Events().clear();
    }
    void TearDown() override
    {
        DestroyGameObjects(m_GameObjects);
        Renderer::UpdateQueuedRenderers();
        Events().clear();
    }

    // An active game object with a mesh filter and a mesh renderer.
    MeshRenderer* NewMeshRenderer(const char* name = "Drawn")
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents(name, "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(gameObject);
        return static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
    }
    static Transform& TransformOf(Renderer& renderer)
    {
        return *static_cast<Transform*>(renderer.GetGameObject()->FindComponentOfClass(kClassIDTransform));
    }

    std::vector<Velto::GameObject*> m_GameObjects;
};
} // namespace renderer_test
