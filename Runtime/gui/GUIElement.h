#pragma once
// Screen-space GUI elements (GUIText, GUITexture) and the GUILayer that draws them for its camera.
// Every element of every scene sits in one registry; enabling and disabling only queue a change,
// applied at the next render, so hit tests see the set of the last render. Main thread only.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/Behaviour.h"

class Camera;

class GUIElement : public Behaviour
{
    DECLARE_ABSTRACT_OBJECT_CLASS(GUIElement, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUIElement(int memLabel, int creationMode);
    ~GUIElement() override;

    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element into the camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels, y up, relative to the camera rectangle's origin.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};

class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUILayer(int memLabel, int creationMode);
    ~GUILayer() override;

    static void InitializeClass();
    static void CleanupClass();

    void AddToManager() override {}
    void RemoveFromManager() override {}

    void RenderGUILayer();
    // The element under a screen point, or null.
    GUIElement* HitTest(const Vector2f& screenPoint);
};

template <class TransferFunction> void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction> void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The elements the last GUI-layer render drew, in drawing order.
const std::vector<int>& GetLastRenderedGUIElements();
// The camera's GUI-layer draw, installed on the camera hooks.
void RenderCameraGUILayer(Camera& camera);
