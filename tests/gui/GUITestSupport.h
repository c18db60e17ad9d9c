/*
 * Starts the engine classes once per process and gives each GUI test a camera with a layer on a
 * window of known size. The fixture's set-up runs the class start-up, sets the window and creates
 * the camera object; tests then add elements, which are kept in one list. Tear-down destroys that
 * list and renders a temporary layer once, because element removals take effect only during a
 * render. A separate log records the dimension-change messages that canvas groups receive.
 */
#pragma once
// Shared by the GUI tests: the class table with the text, camera and GUI classes started as at
// start-up, and a fixture with a camera carrying a GUILayer on a 1024 x 768 window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/gui/GUIClasses.h"
#include "Runtime/gui/GUIElement.h"
#include "Runtime/gui/GUIText.h"
#include "Runtime/gui/GUITexture.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/core/log/LogCapture.h"

// Names of the game objects that heard "OnRectTransformDimensionsChange" through a CanvasGroup
// they carry, in order (the canvas tests' probe).
inline std::vector<std::string>& DimensionsChangeLog()
{
    // One list serves the whole process and nothing here empties it, so a test that reads it
    // should clear it first.
    static std::vector<std::string> s_Log;
    return s_Log;
}

inline void RecordDimensionsChange(Object* receiver, int, MessageData*)
{
    // The cast holds because the callback is registered for canvas groups, which are components.
    // One without a game object has no name to record and is skipped.
    if (Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject())
        DimensionsChangeLog().push_back(gameObject->GetName());
}

inline void EnsureGUIClassesInitialized()
{
    // The static's initialiser runs on the first call only, so every fixture can call this
    // function without registering classes twice.
    static const bool s_Initialized = []
    {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterMeshClasses();
        RegisterCameraClasses();
        RegisterTextClasses();
        RegisterGUIClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        Object::InitializeAllClasses();
        // The probe is registered after the classes and message identifiers exist and before the
        // message handlers are initialised from the registrations.
        Velto::GameObject::RegisterMessageCallback(kClassIDCanvasGroup, kOnRectTransformDimensionsChange,
                                                   &RecordDimensionsChange, kMessageParameterNone);
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Initialized;
}

class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, since the objects below are created from class names that must
        // already be registered.
        EnsureGUIClassesInitialized();
        ASSERT_NE(nullptr, GetRenderManager());
        // Fixes the pixel numbers the tests use: an element at (0.5, 0.5) is centred on (512,
        // 384).
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents("Camera", "Camera", "GUILayer", nullptr);
        m_GameObjects.push_back(gameObject);
        m_Camera = static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
        m_Layer = static_cast<GUILayer*>(gameObject->FindComponentOfExactClass(GUILayer::GetClassIDStatic()));
    }
    void TearDown() override
    {
        // Covers the camera object and whatever the test added, so m_Layer dangles from here until
        // it is nulled below.
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
        m_Layer = nullptr;
        // Apply the removals.
        Velto::GameObject* cleanup = CreateGameObjectWithComponents("Camera", "Camera", "GUILayer", nullptr);
        // Additions and removals wait for a render, and the test's own layer is already gone.
        // Without this pass the pending removals would reach into the next test.
        static_cast<GUILayer*>(cleanup->FindComponentOfExactClass(GUILayer::GetClassIDStatic()))
            ->RenderGUILayer();
        DestroyObjectChecked(cleanup);
    }
    // A GUITexture at (x, y, z) with the scale (sx, sy) of the viewport.
    GUITexture* NewTexture(float x, float y, float z, float sx, float sy, uint32_t layer = 0)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Element", "GUITexture", nullptr);
        m_GameObjects.push_back(gameObject);
        // Layer 0 by default; the hit tests use another value to get an element that is drawn but
        // ignored.
        gameObject->SetLayer(layer);
        Transform* transform = gameObject->GetTransform();
        // x and y are fractions of the viewport, while z decides the drawing order.
        transform->SetLocalPosition(Vector3f(x, y, z));
        transform->SetLocalScale(Vector3f(sx, sy, 1.0F));
        return static_cast<GUITexture*>(
            gameObject->FindComponentOfExactClass(GUITexture::GetClassIDStatic()));
    }

    // Objects destroyed by TearDown. A test that creates its own game object adds it here, or it
    // would outlive the test.
    std::vector<Velto::GameObject*> m_GameObjects;
    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
};
