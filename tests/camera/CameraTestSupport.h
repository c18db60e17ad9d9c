#pragma once
// Shared by the camera tests: the class table with the camera, texture and shader classes
// registered and initialised as at start-up (so the render manager exists), and a fixture that
// makes camera game objects on a 1024 × 768 window and destroys them afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/core/log/LogCapture.h"
#include "tests/support/ObjectsMadeDuringTest.h"

// What a camera's "OnPreCull" runs in the tests (nothing when empty).
inline std::function<void()>& CameraPreCullHook()
{
    static std::function<void()> s_Hook;
    return s_Hook;
}

inline void CallCameraPreCullHook(Object*, int, MessageData*)
{
    if (CameraPreCullHook())
        CameraPreCullHook()();
}

// What a camera's "OnPreRender" runs in the tests (nothing when empty).
inline std::function<void()>& CameraPreRenderHook()
{
    static std::function<void()> s_Hook;
    return s_Hook;
}

inline void CallCameraPreRenderHook(Object*, int, MessageData*)
{
    if (CameraPreRenderHook())
        CameraPreRenderHook()();
}

// What a camera's "OnPostRender" runs in the tests (nothing when empty).
inline std::function<void()>& CameraPostRenderHook()
{
    static std::function<void()> s_Hook;
    return s_Hook;
}

inline void CallCameraPostRenderHook(Object*, int, MessageData*)
{
    if (CameraPostRenderHook())
        CameraPostRenderHook()();
}

// The render paths keep hidden materials of their own (the copy, blur, halo and flare materials)
// for the life of the process; the player's clean-up destroys them with every other object. A GL
// fixture destroys, when it ends, the ones made since it was made (never saved: hide flag 4).
class EngineMaterialsMadeDuringTest : public ObjectsMadeDuringTest
{
public:
    EngineMaterialsMadeDuringTest() : ObjectsMadeDuringTest(kClassIDMaterial, 4) {}
};

inline void EnsureCameraClassesInitialized()
{
    static const bool s_Initialized = []
    {
        RegisterTextureClasses();
        RegisterMeshClasses();
        RegisterSpriteClasses();
        RegisterShaderClasses();
        RegisterMeshClasses();
        RegisterCameraClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        Object::InitializeAllClasses();
        Velto::GameObject::RegisterMessageCallback(Camera::GetClassIDStatic(), kOnPreCull,
                                                   &CallCameraPreCullHook, 0);
        Velto::GameObject::RegisterMessageCallback(Camera::GetClassIDStatic(), kOnPreRender,
                                                   &CallCameraPreRenderHook, 0);
        Velto::GameObject::RegisterMessageCallback(Camera::GetClassIDStatic(), kOnPostRender,
                                                   &CallCameraPostRenderHook, 0);
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Initialized;
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCameraClassesInitialized();
        ASSERT_NE(nullptr, GetRenderManager());
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
    }
    void TearDown() override
    {
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
    }

    Camera* NewCamera(float depth = 0.0F, const char* name = "Camera")
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Camera", nullptr);
        m_GameObjects.push_back(gameObject);
        Camera* camera =
            static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
        camera->SetDepth(depth);
        return camera;
    }

    std::vector<Velto::GameObject*> m_GameObjects;
};
