#pragma once
// Canvas UI tests: game objects with rect transforms made in code under a 1024 x 768 window, quad
// geometry for canvas renderers, and clean-up of everything a test made.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasGroup.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/shaders/Material.h"
#include "tests/gui/GUITestSupport.h"

// One quad from (x0, y0) to (x1, y1), counter-clockwise from the lower left.
inline std::vector<UIVertex> MakeQuad(float x0, float y0, float x1, float y1, ColorRGBAByte color)
{
    std::vector<UIVertex> quad(4);
    const Vector3f corners[4] = {Vector3f(x0, y0, 0.0F), Vector3f(x0, y1, 0.0F), Vector3f(x1, y1, 0.0F),
                                 Vector3f(x1, y0, 0.0F)};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)] = UIVertex();
        quad[size_t(i)].position = corners[i];
        quad[size_t(i)].normal = Vector3f(0.0F, 0.0F, -1.0F);
        quad[size_t(i)].color = color;
        quad[size_t(i)].uv0 = Vector2f(i >= 2 ? 1.0F : 0.0F, (i == 1 || i == 2) ? 1.0F : 0.0F);
        quad[size_t(i)].tangent = Vector4f(1.0F, 0.0F, 0.0F, -1.0F);
    }
    return quad;
}

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGUIClassesInitialized();
        ASSERT_NE(nullptr, GetCanvasManagerPtr());
        SetWindow(1024.0F, 768.0F);
        DimensionsChangeLog().clear();
    }
    void TearDown() override
    {
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectChecked(object);
        m_Roots.clear();
    }

    static void SetWindow(float width, float height)
    {
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, width, height));
    }

    // A game object with a rect transform (and the named components), under parent when given.
    Velto::GameObject* NewObject(const char* name, Transform* parent, const char* component = nullptr,
                                 const char* second = nullptr)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents(name, "RectTransform", component, second, nullptr);
        EXPECT_NE(nullptr, gameObject);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent, kSetParentKeepLocalValues);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    static RectTransform* RectOf(Velto::GameObject* gameObject)
    {
        return static_cast<RectTransform*>(gameObject->GetTransform());
    }
    template <class T> static T* Get(Velto::GameObject* gameObject)
    {
        return static_cast<T*>(gameObject->FindComponentOfExactClass(T::GetClassIDStatic()));
    }
    Canvas* NewCanvas(const char* name, Transform* parent, int mode)
    {
        Canvas* canvas = Get<Canvas>(NewObject(name, parent, "Canvas"));
        if (parent == nullptr)
            canvas->SetRenderMode(mode);
        return canvas;
    }
    // A renderer with one quad from (x0, y0) to (x1, y1) in its own space.
    CanvasRenderer* NewRenderer(const char* name, Transform* parent, int material, float x0, float y0,
                                float x1, float y1, ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255))
    {
        CanvasRenderer* renderer = Get<CanvasRenderer>(NewObject(name, parent, "CanvasRenderer"));
        const std::vector<UIVertex> quad = Quad(x0, y0, x1, y1, color);
        renderer->SetVertices(quad.data(), int(quad.size()));
        renderer->SetMaterial(material, 0);
        return renderer;
    }
    static std::vector<UIVertex> Quad(float x0, float y0, float x1, float y1, ColorRGBAByte color)
    {
        return MakeQuad(x0, y0, x1, y1, color);
    }
    // A material of its own and the shader made from the text (both destroyed with the test); the
    // material's instance id.
    int NewMaterial(const std::string& shaderText)
    {
        Velto::Material* material =
            Velto::Material::CreateMaterialWithShaderText(core::string(shaderText.c_str()), 0);
        EXPECT_NE(nullptr, material);
        if (material == nullptr)
            return 0;
        m_Roots.insert(m_Roots.begin(), material->GetShader()->GetInstanceID());
        m_Roots.insert(m_Roots.begin(), material->GetInstanceID());
        return material->GetInstanceID();
    }

    std::vector<int> m_Roots;
};
