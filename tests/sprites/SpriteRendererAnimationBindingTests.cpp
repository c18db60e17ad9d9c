// The sprite renderer's animation binding: only a reference curve named exactly "m_Sprite" binds,
// and its values set and read the renderer's sprite.
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/sprites/SpriteRendererAnimationBinding.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace
{
TEST(SpriteRendererAnimationBinding, OnlyTheSpriteReferenceCurveBinds)
{
    // The order matters: the classes must be registered before a renderer or sprite can be created
    // by class ID further down.
    EnsureSpriteClassesRegistered();
    // The registry outlives this test, so it remembers whether slot 23 was empty beforehand. The
    // cleanup at the end runs only in that case, and a binding that was already there stays.
    const bool madeHere = GetAnimationBindingRegistry().GetBinding(23) == nullptr;
    InitializeSpriteRendererAnimationBinding();
    IAnimationBinding* binding = GetAnimationBindingRegistry().GetBinding(23);
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(23, GetAnimationBindingRegistry().GetBindingTypeForClass(kClassIDSpriteRenderer));
    const struct
    {
        const char* text;
        bool reference;
        bool ok;
    } cases[] = {{"m_Sprite", true, true},
                 {"m_Sprite", false, false},
                 {"m_SpriteX", true, false},
                 {"m_Sprit", true, false}};
    for (const auto& c : cases)
    {
        GenericBinding generic;
        // 9 is a marker. An accepted name must overwrite it with 0, while a refused one must leave
        // the caller's binding as it was.
        generic.attribute = 9;
        EXPECT_EQ(c.ok, binding->GenerateBinding(c.text, c.reference, generic))
            << c.text << " " << c.reference;
        EXPECT_EQ(c.ok ? 0u : 9u, generic.attribute);
    }

    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(Object::CreateByClassID(kClassIDSpriteRenderer));
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassIDSprite));
    BoundCurve curve;
    curve.targetObject = renderer;
    GenericBinding generic;
    uint32_t bound = 5;
    EXPECT_EQ(213, binding->GetPPtrReferencedClassID(renderer, generic, bound));
    EXPECT_EQ(5u, bound) << "not written";
    // A new renderer has no sprite, which reads as instance ID 0. After the set, the same ID must
    // come back from the curve's target.
    EXPECT_EQ(0, binding->GetPPtrValue(curve));
    binding->SetPPtrValue(curve, sprite->GetInstanceID());
    EXPECT_EQ(sprite, renderer->GetSprite());
    EXPECT_EQ(sprite->GetInstanceID(), binding->GetPPtrValue(curve));
    DeleteObject(renderer);
    DeleteObject(sprite);
    if (madeHere)
        CleanupSpriteRendererAnimationBinding();
}
} // namespace
