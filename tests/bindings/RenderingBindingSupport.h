/*
 * Gives tests a fixture with a graphics device, the script runtime and the shader runtime ready,
 * and cleans up by comparing the live objects before and after a test. SetUp stores the IDs of the
 * objects alive at its end, and TearDown destroys the tracked ones that have appeared since. In
 * between, a test calls probe methods by name and compares the text they return. A derived fixture
 * should call this SetUp before its own work and this TearDown after its own cleanup.
 */
#pragma once
// Rendering bindings on the OpenGL ES device of each level, driven from the RenderingProbes of the
// BindingProbes assembly. Every material, shader, mesh and texture a probe made is destroyed
// before the device goes away.
#include <set>
#include <string>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/MatrixStack.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "bindings/SetPassState.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

namespace bindings_test
{
// One colour, vector, float and texture property and one fixed-function pass.
const char kProbeShader[] = "Shader \"Test/Probe\" {\n"
                            "Properties {\n"
                            "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                            "    _Vec (\"A vector\", Vector) = (0.5, 0.5, 0.5, 0.5)\n"
                            "    _Shininess (\"Shininess\", Float) = 0.25\n"
                            "    _MainTex (\"Base\", 2D) = \"white\" { }\n"
                            "}\n"
                            "SubShader { Pass { ZWrite Off Cull Off Color [_Color] } }\n"
                            "}";

class RenderingBindingGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        mono_test::GetLoadedMonoManager();
        message_test::EnsureEngineClassesInitialized();
        EnsurePlayerState();
        InitializeShaderRuntime();
        ResetScriptSetPassState();
        ResetDeviceMatrixStacks();
        // Taken last, so that objects made by the steps above count as old and survive TearDown.
        m_Before = LiveObjects();
    }

    void TearDown() override
    {
        for (int id : LiveObjects())
        {
            // Looked up again for each ID, because destroying one object can take others from the
            // list with it; those give null and are skipped.
            Object* object = m_Before.count(id) == 0 ? Object::IDToPointer(id) : nullptr;
            if (object != nullptr && object->GetClassID() == kClassIDGameObject)
                DestroyObjectChecked(object);
            else if (object != nullptr)
                DestroyObjectByInstanceID(id);
        }
        ResetScriptSetPassState();
        ResetDeviceMatrixStacks();
        GLESDeviceTest::TearDown();
    }

    // Returns a fresh set, so TearDown can destroy objects while walking it. An ID found under two
    // classes is kept once.
    static std::set<int> LiveObjects()
    {
        std::set<int> ids;
        for (int classID :
             {kClassIDMaterial, kClassIDShader, kClassIDMesh, kClassIDTexture, kClassIDGameObject})
        {
            DynamicArray<int> found;
            Object::FindAllDerivedObjects(classID, &found, false);
            for (size_t i = 0; i < found.Size(); ++i)
                ids.insert(found[i]);
        }
        return ids;
    }

    // A null text calls a probe without parameters; an empty string still counts as one argument.
    static std::string CallRendering(const char* method, const char* text = nullptr)
    {
        MonoString* argument = text != nullptr ? mono_string_new(mono_domain_get(), text) : nullptr;
        void* arguments[] = {argument};
        return Invoke(ProbeClass("RenderingProbes"), nullptr, method, text != nullptr ? arguments : nullptr,
                      text != nullptr ? 1 : 0);
    }

    std::set<int> m_Before;
};
} // namespace bindings_test
