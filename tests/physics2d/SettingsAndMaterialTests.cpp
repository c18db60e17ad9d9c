// Physics2DSettings and PhysicsMaterial2D: reset values, clamps, the layer matrix, the field
// rename, and what a material gives the fixtures of a collider.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/PhysicsMaterial2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics2d/Physics2DTestSupport.h"

using namespace physics2d_test;

namespace
{
// Checks which values the 2D physics settings and materials accept, and when those values reach
// Box2D. One table of setter and getter pointers drives the reset and clamp checks of the float
// settings, while other tests look at live fixtures, contacts, bodies and the world. Order matters
// there: a new threshold, skin or material shows on a fixture only once its collider has rebuilt
// it, so those tests read before and after a change that forces the rebuild. Gravity is different
// and acts on the world and its bodies at once.
class SettingsTest : public Physics2DTest
{
};

// One row per float setting. The accessors are member pointers, so a single loop can run the same
// checks on all of them.
struct FloatSetting
{
    // Printed when a check fails, since the loop would otherwise not tell which setting it was on.
    const char* name;
    float resetValue;
    void (Physics2DSettings::*set)(float);
    float (Physics2DSettings::*get)() const;
    // The upper clamp. The lower one is 0.0001 for all rows, so the clamp test holds it instead of
    // the table.
    float high;
};

// Both the reset test and the clamp test walk this table, so a row added here is covered by both.
// The penetration value is the one row with an upper clamp of 1; the rest stop at 1000000.
const FloatSetting kFloatSettings[] = {
    {"velocityThreshold", 1.0F, &Physics2DSettings::SetVelocityThreshold,
     &Physics2DSettings::GetVelocityThreshold, 1000000.0F},
    {"maxLinearCorrection", 0.2F, &Physics2DSettings::SetMaxLinearCorrection,
     &Physics2DSettings::GetMaxLinearCorrection, 1000000.0F},
    {"maxAngularCorrection", 8.0F, &Physics2DSettings::SetMaxAngularCorrection,
     &Physics2DSettings::GetMaxAngularCorrection, 1000000.0F},
    {"maxTranslationSpeed", 100.0F, &Physics2DSettings::SetMaxTranslationSpeed,
     &Physics2DSettings::GetMaxTranslationSpeed, 1000000.0F},
    {"maxRotationSpeed", 360.0F, &Physics2DSettings::SetMaxRotationSpeed,
     &Physics2DSettings::GetMaxRotationSpeed, 1000000.0F},
    {"minPenetrationForPenalty", 0.01F, &Physics2DSettings::SetMinPenetrationForPenalty,
     &Physics2DSettings::GetMinPenetrationForPenalty, 1.0F},
    {"baumgarteScale", 0.2F, &Physics2DSettings::SetBaumgarteScale, &Physics2DSettings::GetBaumgarteScale,
     1000000.0F},
    {"baumgarteTOIScale", 0.75F, &Physics2DSettings::SetBaumgarteTimeOfImpactScale,
     &Physics2DSettings::GetBaumgarteTimeOfImpactScale, 1000000.0F},
    {"timeToSleep", 0.5F, &Physics2DSettings::SetTimeToSleep, &Physics2DSettings::GetTimeToSleep, 1000000.0F},
    {"linearSleepTolerance", 0.01F, &Physics2DSettings::SetLinearSleepTolerance,
     &Physics2DSettings::GetLinearSleepTolerance, 1000000.0F},
    {"angularSleepTolerance", 2.0F, &Physics2DSettings::SetAngularSleepTolerance,
     &Physics2DSettings::GetAngularSleepTolerance, 1000000.0F},
};
} // namespace

TEST_F(SettingsTest, ResetValuesAndMatrix)
{
    Physics2DSettings& settings = Settings();
    EXPECT_EQ(0.0F, settings.GetGravity().x);
    EXPECT_FLOAT_EQ(-9.81F, settings.GetGravity().y);
    EXPECT_EQ(8, settings.GetVelocityIterations());
    EXPECT_EQ(3, settings.GetPositionIterations());
    for (const FloatSetting& value : kFloatSettings)
        EXPECT_FLOAT_EQ(value.resetValue, (settings.*value.get)()) << value.name;
    EXPECT_TRUE(settings.GetRaycastsHitTriggers());
    EXPECT_TRUE(settings.GetRaycastsStartInColliders());
    EXPECT_FALSE(settings.GetChangeStopsCallbacks());
    // One 32-bit word per layer, where a set bit means that the two layers collide, so after a
    // reset everything meets everything.
    ASSERT_EQ(32u, settings.GetLayerCollisionMatrix().Size());
    for (uint32_t entry : settings.GetLayerCollisionMatrix())
        EXPECT_EQ(0xFFFFFFFFu, entry);
}

// The nine values this host's Box2D fixes are stored and reported as set, each with its clamp.
TEST_F(SettingsTest, TuningSettersStoreAndClamp)
{
    Physics2DSettings& settings = Settings();
    for (const FloatSetting& value : kFloatSettings)
    {
        (settings.*value.set)(0.5F);
        // 0.5 lies inside the range of all rows, even the one that ends at 1, so it must come back
        // unchanged.
        EXPECT_FLOAT_EQ(0.5F, (settings.*value.get)()) << value.name;
        (settings.*value.set)(0.0F);
        EXPECT_FLOAT_EQ(0.0001F, (settings.*value.get)()) << value.name;
        (settings.*value.set)(5000000.0F);
        EXPECT_FLOAT_EQ(value.high, (settings.*value.get)()) << value.name;
        (settings.*value.set)(NAN);
        // NaN fails every ordered comparison, so a clamp can easily let it through; here it has to
        // end at the lower bound.
        EXPECT_FLOAT_EQ(0.0001F, (settings.*value.get)()) << value.name;
    }
    settings.SetMinPenetrationForPenalty(5.0F);
    EXPECT_EQ(1.0F, settings.GetMinPenetrationForPenalty());
    settings.SetTimeToSleep(0.0F);
    EXPECT_FLOAT_EQ(0.0001F, settings.GetTimeToSleep());

    // Each pair is the value set and the value expected. Anything below 1 becomes 1, as with 0 and
    // -4, while 20 passes unchanged.
    for (const auto& pair : {std::pair<int, int>(0, 1), {1, 1}, {2, 2}, {-4, 1}, {20, 20}})
    {
        settings.SetVelocityIterations(pair.first);
        settings.SetPositionIterations(pair.first);
        EXPECT_EQ(pair.second, settings.GetVelocityIterations()) << pair.first;
        EXPECT_EQ(pair.second, settings.GetPositionIterations()) << pair.first;
    }
}

// The two values that reach Box2D here: new fixtures take the threshold, new polygons the skin.
TEST_F(SettingsTest, ThresholdAndSkinReachNewShapesOnly)
{
    Velto::GameObject* box = MakeObject("Box");
    BoxCollider2D* collider = Add<BoxCollider2D>(box);
    ASSERT_EQ(1, collider->GetShapeCount());
    // The radius of a Box2D polygon is the skin around it, taken here from the minimum penetration
    // setting, 0.01 after a reset.
    EXPECT_FLOAT_EQ(0.01F, collider->GetFixtures()[0]->GetShape()->m_radius);
    EXPECT_FLOAT_EQ(1.0F, collider->GetFixtures()[0]->GetRestitutionThreshold());

    Settings().SetMinPenetrationForPenalty(0.05F);
    Settings().SetVelocityThreshold(3.0F);
    // The existing fixture keeps the old skin, because the setters do not touch shapes already
    // made.
    EXPECT_FLOAT_EQ(0.01F, collider->GetFixtures()[0]->GetShape()->m_radius);
    // A new size makes the fixture again, and the new one takes both settings. The fixture is
    // fetched anew for each check, since a pointer kept from before this call would refer to a
    // destroyed one.
    collider->SetSize(Vector2f(2.0F, 2.0F));
    EXPECT_FLOAT_EQ(0.05F, collider->GetFixtures()[0]->GetShape()->m_radius);
    EXPECT_FLOAT_EQ(3.0F, collider->GetFixtures()[0]->GetRestitutionThreshold());
}

TEST_F(SettingsTest, LayerMatrixStaysSymmetricAndRejectsBadLayers)
{
    Physics2DSettings& settings = Settings();
    // The pair is stored in the rows of both layers, so setting it as (3, 5) must also answer for
    // (5, 3), and clearing it as (5, 3) below must free both.
    settings.IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(5, 3));
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 4));
    settings.IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 5));

    // A copy and not a reference, so the loop at the end compares with the matrix as it was before
    // the rejected calls.
    const DynamicArray<uint32_t> before = settings.GetLayerCollisionMatrix();
    {
        LogCapture log;
        // Layer 32 is one past the last valid index.
        settings.IgnoreLayerCollision(0, 32, true);
        EXPECT_TRUE(log.Contains("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31"))
            << log.Text();
    }
    {
        LogCapture log;
        // A bad layer answers false, as a colliding pair would, and the log message is what tells
        // the two apart.
        EXPECT_FALSE(settings.GetIgnoreLayerCollision(-1, 2));
        EXPECT_TRUE(log.Contains("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"))
            << log.Text();
    }
    for (uint32_t i = 0; i < before.Size(); ++i)
        EXPECT_EQ(before[i], settings.GetLayerCollisionMatrix()[i]);
}

// A file may hold a matrix of any length; the loaded settings always index 32 entries, and a
// non-finite gravity is not handed to the world.
TEST_F(SettingsTest, ConsistencyRepairsIterationsTuningMatrixAndGravity)
{
    Physics2DSettings& settings = Settings();
    // Writing through the const getter goes past the setters, which puts the matrix in a state
    // that loaded content could have.
    DynamicArray<uint32_t>& matrix = const_cast<DynamicArray<uint32_t>&>(settings.GetLayerCollisionMatrix());
    matrix.ResizeFill(3, 0u);
    settings.SetGravity(Vector2f(NAN, 2.0F));
    // The components are treated one by one: the NaN becomes 0 and the finite 2 is kept.
    EXPECT_EQ(0.0F, settings.GetGravity().x);
    EXPECT_EQ(2.0F, settings.GetGravity().y);
    settings.CheckConsistency();
    ASSERT_EQ(32u, settings.GetLayerCollisionMatrix().Size());
    // Layer 31 lies beyond the three entries left above, so its row was added by the repair. Rows
    // filled with zeros would make the layer ignore itself.
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(31, 31));
    EXPECT_TRUE(std::isfinite(GetPhysics2DWorld()->GetGravity().x));
}

TEST_F(SettingsTest, GravityWakesSleepingDynamicBodiesUnlessZero)
{
    Velto::GameObject* a = MakeObject("Sleeper");
    Rigidbody2D* sleeper = Add<Rigidbody2D>(a);
    Velto::GameObject* b = MakeObject("Floater");
    Rigidbody2D* floater = Add<Rigidbody2D>(b);
    // Gravity has no effect on this body, so a change of gravity gives no reason to wake it.
    floater->SetGravityScale(0.0F);
    sleeper->Sleep();
    floater->Sleep();
    // Zero gravity sets nothing in motion, so the sleeper is left asleep.
    Settings().SetGravity(Vector2f(0.0F, 0.0F));
    EXPECT_TRUE(sleeper->IsSleeping());
    Settings().SetGravity(Vector2f(1.0F, 0.0F));
    // Box2D does not move sleeping bodies, so without this wake the sleeper would hang in place
    // under the new gravity.
    EXPECT_FALSE(sleeper->IsSleeping());
    EXPECT_TRUE(floater->IsSleeping());
    EXPECT_EQ(1.0F, GetPhysics2DWorld()->GetGravity().x);
}

// Settings content that still names the old field loads into the new one.
TEST_F(SettingsTest, OldCallbackFieldNameLoadsIntoTheNewField)
{
    ContentBuilder builder;
    // The record names its class, the id that FindObject asks for below, and the old field name.
    builder.AddText("globalgamemanagers", "Physics2DSettings 17 { m_DeleteStopsCallbacks = true }\n",
                    "settings.records");
    ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
    // The cast does not check the type, but a null result stays null through it and is caught by
    // the next assertion.
    Physics2DSettings* loaded = static_cast<Physics2DSettings*>(builder.FindObject("globalgamemanagers", 17));
    ASSERT_NE(nullptr, loaded);
    // The reset value is false, so true here must have come from the old field.
    EXPECT_TRUE(loaded->GetChangeStopsCallbacks());
}

class MaterialTest : public Physics2DTest
{
};

TEST_F(MaterialTest, ClampsFrictionAndBounciness)
{
    PhysicsMaterial2D* material =
        static_cast<PhysicsMaterial2D*>(Object::CreateByClassID(kClassIDPhysicsMaterial2D));
    // The defaults checked next, friction 0.4 and bounciness 0, are read after this reset.
    material->Reset();
    EXPECT_FLOAT_EQ(0.4F, material->GetFriction());
    EXPECT_EQ(0.0F, material->GetBounciness());
    // Input and expected value, the same for friction and bounciness: negative and NaN give 0,
    // 250000 stops at 100000, and 0.7 passes unchanged.
    const std::pair<float, float> cases[] = {
        {-1.0F, 0.0F}, {250000.0F, 100000.0F}, {0.7F, 0.7F}, {NAN, 0.0F}};
    for (const auto& c : cases)
    {
        material->SetFriction(c.first);
        material->SetBounciness(c.first);
        EXPECT_EQ(c.second, material->GetFriction()) << c.first;
        EXPECT_EQ(c.second, material->GetBounciness()) << c.first;
    }
    DeleteObject(material);
}

// A material reaches the fixtures only when they are rebuilt; Box2D mixes the two sides.
TEST_F(MaterialTest, SharedMaterialAppliesAtRebuildAndMixesLikeBox2D)
{
    PhysicsMaterial2D* rough =
        static_cast<PhysicsMaterial2D*>(Object::CreateByClassID(kClassIDPhysicsMaterial2D));
    rough->Reset();
    rough->SetFriction(0.9F);
    rough->SetBounciness(0.5F);

    // One unit high around y -0.5, so its top is at 0, right under the box.
    Velto::GameObject* ground = MakeObject("Ground", Vector3f(0.0F, -0.5F, 0.0F));
    BoxCollider2D* groundCollider = Add<BoxCollider2D>(ground);
    groundCollider->SetSize(Vector2f(20.0F, 1.0F));
    Velto::GameObject* box = MakeObject("Box", Vector3f(0.0F, 0.5F, 0.0F));
    // Box2D makes no contact between two static bodies, so the box needs a body of its own for the
    // mixing to be seen.
    Add<Rigidbody2D>(box);
    BoxCollider2D* boxCollider = Add<BoxCollider2D>(box);

    groundCollider->SetMaterial(rough);
    // The fixture still has the default friction, as setting the material alone does not rebuild
    // it.
    EXPECT_FLOAT_EQ(0.4F, groundCollider->GetFixtures()[0]->GetFriction());
    EXPECT_EQ(0.0F, groundCollider->GetFixtures()[0]->GetRestitution());
    // A shift of 0.0001 is enough to force the rebuild and leaves the ground practically where it
    // was.
    groundCollider->SetCenter(Vector2f(0.0F, 0.0001F));
    EXPECT_FLOAT_EQ(0.9F, groundCollider->GetFixtures()[0]->GetFriction());
    EXPECT_FLOAT_EQ(0.5F, groundCollider->GetFixtures()[0]->GetRestitution());

    // Friction sqrt(0.4 * 0.9) = 0.6, restitution max(0, 0.5) = 0.5.
    Step(3);
    // The contact exists only after the world has stepped, and the mixed values are stored on it
    // and not on either fixture.
    b2ContactEdge* edge = boxCollider->GetFixtures()[0]->GetBody()->GetContactList();
    ASSERT_NE(nullptr, edge);
    EXPECT_NEAR(0.6F, edge->contact->GetFriction(), 1e-6F);
    EXPECT_FLOAT_EQ(0.5F, edge->contact->GetRestitution());

    // Without a material of its own, the settings' default material.
    Settings().SetDefaultMaterial(rough);
    // The small shift rebuilds the box's fixture, which has no material of its own and so takes
    // the default's 0.9.
    boxCollider->SetCenter(Vector2f(0.0F, 0.001F));
    EXPECT_FLOAT_EQ(0.9F, boxCollider->GetFixtures()[0]->GetFriction());
    // The default is cleared before the material is deleted, so the settings do not go on
    // referring to a destroyed object.
    Settings().SetDefaultMaterial(nullptr);
    DeleteObject(rough);
}
