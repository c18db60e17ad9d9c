// The skinned cloth through the cloth step on the real OpenGL ES devices of both levels: the
// skinning pass 0 skins the cloth-linked renderer on the CPU and hands its vertices to the cloth,
// the cloth job simulates and reads back, and the result goes into the renderer's skin buffer.
#include <cstring>
#include <vector>

#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/SkinnedCloth.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/meshes/renderers/SkinnedMeshTestSupport.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
float s_Delta = 0.02F;
float FixedDelta()
{
    return 0.02F;
}
float Delta()
{
    return s_Delta;
}
const PhysicsHost kHost = {nullptr, nullptr, &FixedDelta, nullptr, nullptr, nullptr, &Delta};

class SkinnedClothGLTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        physics_test::EnsurePhysicsEngine();
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        SetPhysicsHost(&kHost);
        ResetClothSmoothedFrameTime();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObjectHierarchy(**it);
        PhysicsStepClothScenes();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        SetPhysicsHost(nullptr);
        DrawTest::TearDown();
    }
    std::vector<Velto::GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

Vector3f VertexAt(const DynamicArray<uint8_t>& bytes, uint32_t stride, uint32_t index)
{
    Vector3f v;
    std::memcpy(&v, bytes.Data() + size_t(stride) * index, sizeof(v));
    return v;
}

TEST_P(SkinnedClothGLTest, TheClothStepSkinsHandsOverSimulatesAndReadsBackIntoTheRenderer)
{
    renderer_test::SkinnedMeshOptions options;
    options.normals = true;
    renderer_test::SkinnedRig rig =
        renderer_test::MakeSkinnedRig(m_Objects, renderer_test::MakeSkinnedMesh(m_Meshes, options));
    // The bone objects go with the rig's root.
    m_Objects.resize(1);
    rig.renderer->OnLoaded(0);
    rig.renderer->OnBecameVisibleMessage();
    ASSERT_TRUE(rig.renderer->IsInSkinList());
    Velto::GameObject* gameObject = rig.renderer->GetGameObject();
    SkinnedCloth* cloth =
        static_cast<SkinnedCloth*>(AddComponent(*gameObject, kClassIDSkinnedCloth, nullptr, nullptr));
    cloth->SetEnabled(true);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(rig.renderer->GetClothLink(), cloth);
    s_Delta = 0.1F;
    cloth->LateUpdate(); // faded in
    s_Delta = 0.02F;
    PhysicsStepClothScenes();
    // The skinned pose (bone 1 at y = 1 over its bind pose: the mesh as it is) reached the cloth,
    // gravity pulled it down within each vertex's max distance, and the renderer's vertices are
    // the cloth's.
    const DynamicArray<uint8_t>& bytes = rig.renderer->GetCPUSkinBuffer();
    ASSERT_FALSE(bytes.Empty());
    const uint32_t stride = uint32_t(bytes.Size() / 6);
    const Vector3f top = VertexAt(bytes, stride, 4);
    EXPECT_NEAR(top.x, 0.5F, 1e-3F);
    EXPECT_LT(top.y, 2.0F);
    EXPECT_GE(top.y, 2.0F - 0.05F - 1e-4F);
    std::vector<Vector3f> kit(cloth->GetKitCloth()->getNumberOfParticles());
    cloth->GetKitCloth()->getPositions(kit.data());
    EXPECT_EQ(kit.size(), 6u);
    // Without the cloth the renderer skins as usual again.
    cloth->SetEnabled(false);
    EXPECT_EQ(rig.renderer->GetClothLink(), nullptr);
    rig.renderer->OnBecameInvisibleMessage();
}

INSTANTIATE_TEST_SUITE_P(Levels, SkinnedClothGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
