// The renderer animation bindings through the binding registry their classes fill at start-up:
// attribute texts and what they bind, material slots, properties in the renderer's block, and
// blend-shape weights with their serialized paths.
#include "Runtime/meshes/renderers/RendererAnimationBindings.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "tests/meshes/renderers/SkinnedMeshTestSupport.h"

namespace renderer_test
{
namespace
{
// Fetches the renderer bindings from the animation binding registry and takes each through the
// steps that lead from a text to a value. GenerateBinding turns an attribute text into a number,
// GetPPtrReferencedClassID resolves that number against a renderer and fills in boundAttribute,
// and the getters and setters then work on a BoundCurve. A curve therefore needs its target object
// and its resolved attribute before a value is read or written. The fixture adds a list of meshes
// to the game objects that its base class already looks after.
class RendererAnimationBindingTest : public RendererTest
{
protected:
    void TearDown() override
    {
        // The base goes first, so the renderers are destroyed before the meshes they use are
        // deleted.
        RendererTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        m_Meshes.clear();
    }
    static IAnimationBinding& Binding(int type)
    {
        IAnimationBinding* binding = GetAnimationBindingRegistry().GetBinding(type);
        EXPECT_NE(nullptr, binding) << "type " << type;
        return *binding;
    }
    std::vector<Mesh*> m_Meshes;
};

TEST_F(RendererAnimationBindingTest, TheClassesRegisterTheirBindings)
{
    EXPECT_EQ(kBlendShapeBindingType,
              GetAnimationBindingRegistry().GetBindingTypeForClass(kClassIDSkinnedMeshRenderer));
    EXPECT_NE(nullptr, GetAnimationBindingRegistry().GetBinding(kRendererMaterialSlotBindingType));
    EXPECT_NE(nullptr, GetAnimationBindingRegistry().GetBinding(kRendererMaterialPropertyBindingType));
}

TEST_F(RendererAnimationBindingTest, MaterialPropertyTexts)
{
    IAnimationBinding& binding = Binding(kRendererMaterialPropertyBindingType);
    const uint32_t color = ShaderLab::GetPropertyNameHash("_Color");
    const uint32_t offset = ShaderLab::GetPropertyNameHash("_Offset");
    // The attribute is the name hash with flags in its top four bits. Bits 28 and 29 hold the
    // component, bit 30 marks a colour letter, and bit 31 marks a property without a component. So
    // ".a" is component 3 plus the colour bit, 0x30000000 | 0x40000000 = 0x70000000, while ".z" is
    // component 2 alone, 0x20000000. The rejected texts have an empty, long, unknown or doubled
    // component, a reference curve, or the wrong prefix.
    const struct
    {
        const char* text;
        bool reference;
        bool ok;
        uint32_t attribute;
    } cases[] = {
        {"material._Color.a", false, true, color | 0x70000000u},
        {"material._Color.r", false, true, color | 0x40000000u},
        {"material._Offset.z", false, true, offset | 0x20000000u},
        {"material._Cutoff", false, true, ShaderLab::GetPropertyNameHash("_Cutoff") | 0x80000000u},
        {"material._Color.", false, false, 0},
        {"material._Color.ab", false, false, 0},
        {"material._Color.q", false, false, 0},
        {"material._Color.a.b", false, false, 0},
        {"material._Color.a", true, false, 0},
        {"materials._Color", false, false, 0},
    };
    for (const auto& c : cases)
    {
        GenericBinding generic;
        // The 7 is a marker: a rejected text must leave the binding as it was, which the second
        // expectation in this loop checks.
        generic.attribute = 7;
        EXPECT_EQ(c.ok, binding.GenerateBinding(c.text, c.reference, generic)) << c.text;
        EXPECT_EQ(c.ok ? c.attribute : 7u, generic.attribute) << c.text;
    }
}

TEST_F(RendererAnimationBindingTest, MaterialSlotsNeverGrow)
{
    IAnimationBinding& binding = Binding(kRendererMaterialSlotBindingType);
    GenericBinding generic;
    // Slots hold references, so the same text that succeeds below fails for a float curve. A
    // negative index and a missing closing bracket are refused as well.
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[2]", false, generic)) << "float curve";
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[-1]", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[2", true, generic));
    ASSERT_TRUE(binding.GenerateBinding("m_Materials.Array.data[2]", true, generic));
    // For slots the attribute is the index itself, not a hash.
    EXPECT_EQ(2u, generic.attribute);

    MeshRenderer* renderer = NewMeshRenderer();
    // Two materials fill slots 0 and 1, so slot 2 is the first one past the end.
    renderer->SetMaterialCount(2);
    BoundCurve curve;
    curve.targetObject = renderer;
    // Resolving does not check the slot against the material count: it still answers with the
    // material class and passes the 2 through. The range matters only when a value is set or read.
    EXPECT_EQ(int(kClassIDMaterial),
              binding.GetPPtrReferencedClassID(renderer, generic, curve.boundAttribute));
    EXPECT_EQ(2u, curve.boundAttribute);
    // The renderer's own instance ID serves as a value that would be noticed if it were stored.
    // The write is dropped: the count stays at 2 and the slot reads as 0.
    binding.SetPPtrValue(curve, renderer->GetInstanceID());
    EXPECT_EQ(2, renderer->GetMaterialCount());
    EXPECT_EQ(0, binding.GetPPtrValue(curve));
}

TEST_F(RendererAnimationBindingTest, AnimatedPropertiesLiveInTheRenderersBlock)
{
    IAnimationBinding& binding = Binding(kRendererMaterialPropertyBindingType);
    // Both names are interned before any binding is resolved, because resolving goes from the hash
    // back to a known name. The end of this test shows what happens without one.
    ShaderLab::FastPropertyName cutoff("_AnimatedCutoff");
    ShaderLab::FastPropertyName tint("_AnimatedTint");
    MeshRenderer* renderer = NewMeshRenderer();
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());
    for (const char* text : {"material._AnimatedCutoff", "material._AnimatedTint.g"})
    {
        GenericBinding generic;
        ASSERT_TRUE(binding.GenerateBinding(text, false, generic));
        BoundCurve curve;
        curve.targetObject = renderer;
        EXPECT_EQ(kFloatCurveClassID,
                  binding.GetPPtrReferencedClassID(renderer, generic, curve.boundAttribute));
        // Reading before the first write gives 0 and does not fail, even while the renderer has no
        // property block.
        EXPECT_EQ(0.0F, binding.GetFloatValue(curve)) << text;
        binding.SetFloatValue(curve, 0.25F);
        EXPECT_EQ(0.25F, binding.GetFloatValue(curve)) << text;
    }
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    EXPECT_NE(0u, renderer->GetPropertyBlockHash());
    ASSERT_NE(nullptr, renderer->GetCustomProperties()->GetFloat(cutoff));
    EXPECT_EQ(0.25F, *renderer->GetCustomProperties()->GetFloat(cutoff));
    ColorRGBAf color;
    // Only the "g" component was animated, yet the block now holds a complete colour property.
    EXPECT_TRUE(renderer->GetCustomProperties()->GetColor(tint, color));
    // A hash that no interned name has binds to an id that names nothing.
    GenericBinding unknown;
    // Generating succeeds for an unknown name, since it needs only the hash of the text. The
    // missing name shows when the binding is resolved.
    ASSERT_TRUE(binding.GenerateBinding("material._NeverInternedAnywhere", false, unknown));
    uint32_t bound = 0;
    binding.GetPPtrReferencedClassID(renderer, unknown, bound);
    // The top bit is the same "no component" flag as in the table of texts above, and the 28 bits
    // below it, all set, are the id that names nothing.
    EXPECT_EQ(0x8FFFFFFFu, bound);
}

TEST_F(RendererAnimationBindingTest, BlendShapeWeightsAndTheirSerializedPaths)
{
    IAnimationBinding& binding = Binding(kBlendShapeBindingType);
    SkinnedMeshOptions options;
    options.channels = {"blink", "smile"};
    Mesh* mesh = MakeSkinnedMesh(m_Meshes, options);
    // The binding finds a channel by its name hash, so the hashes are filled in from the names
    // before anything is resolved.
    for (MeshBlendShapeChannel& channel : mesh->GetBlendShapeData().channels)
        channel.nameHash = ComputeNameCRC32(channel.name.data(), channel.name.size());
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, mesh);

    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("blendShape.smile", true, generic)) << "a reference curve";
    ASSERT_TRUE(binding.GenerateBinding("blendShape.smile", false, generic));
    // The "blendShape." prefix is not part of the hash: only the five characters of the channel
    // name are.
    EXPECT_EQ(ComputeNameCRC32("smile", 5), generic.attribute);
    EXPECT_EQ(0xCBF43926u, ComputeNameCRC32("123456789", 9)) << "the standard check value";
    BoundCurve curve;
    curve.targetObject = rig.renderer;
    EXPECT_EQ(kFloatCurveClassID,
              binding.GetPPtrReferencedClassID(rig.renderer, generic, curve.boundAttribute));
    // Resolving replaces the hash by the channel's index. "smile" is the second channel, so the
    // curve reads and writes weight 1.
    EXPECT_EQ(1u, curve.boundAttribute);
    binding.SetFloatValue(curve, 40.0F);
    EXPECT_EQ(40.0F, rig.renderer->GetBlendShapeWeight(1));
    EXPECT_EQ(40.0F, binding.GetFloatValue(curve));

    EXPECT_EQ("blendShape.smile",
              binding.SerializedPathToAttribute(rig.renderer, "m_BlendShapeWeights.Array.data[1]"));
    // The mesh has channels 0 and 1, so index 2 is one past the end. That path and the path of
    // another array both give no attribute.
    EXPECT_EQ("", binding.SerializedPathToAttribute(rig.renderer, "m_BlendShapeWeights.Array.data[2]"));
    EXPECT_EQ("", binding.SerializedPathToAttribute(rig.renderer, "m_Materials.Array.data[1]"));
    // The way back needs only the curve, as the index in the path comes from its boundAttribute.
    EXPECT_EQ("m_BlendShapeWeights.Array.data[1]", binding.AttributeToSerializedPath(curve));

    SkinnedRig empty = MakeSkinnedRig(m_GameObjects, nullptr);
    uint32_t bound = 0;
    // The same binding resolved to channel 1 above; without a mesh there are no channels to
    // search, and the result is -1.
    EXPECT_EQ(-1, binding.GetPPtrReferencedClassID(empty.renderer, generic, bound)) << "no mesh";
}
} // namespace
} // namespace renderer_test
