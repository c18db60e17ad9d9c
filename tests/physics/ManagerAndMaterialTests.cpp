// PhysicsManager settings, the layer matrix, the serialized round trips and renames, and
// PhysicMaterial's checks, combine mapping, default refresh and instances.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include <btBulletDynamicsCommon.h>

#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace
{
template <class T> void Reload(T& source, T& target)
{
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source.TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    target.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}

// The two fixtures add nothing to PhysicsTest. They exist so that gtest reports manager and
// material tests as separate suites over the same set-up.
class ManagerTest : public PhysicsTest
{
};
class MaterialTest : public PhysicsTest
{
};
} // namespace

TEST_F(ManagerTest, ADefaultProjectHasEarthGravitySixIterationsTriggerHitsAndEveryPairColliding)
{
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(Manager().GetGravity().y, -9.81F);
    EXPECT_EQ(Manager().GetGravity().x, 0.0F);
    EXPECT_EQ(Manager().GetSolverIterationCount(), 6);
    EXPECT_TRUE(Manager().GetRaycastsHitTriggers());
    EXPECT_NEAR(Manager().GetMinPenetrationForPenalty(), 0.01F, 1e-7F);
    EXPECT_EQ(Manager().GetPenetrationPenaltyForce(), 0.0F);
    // All 1024 ordered pairs are checked, including a layer against itself and both orders of a
    // pair. ASSERT ends the test at the first bad pair, so a broken matrix gives one message
    // naming i and j instead of hundreds.
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            ASSERT_FALSE(Manager().GetIgnoreLayerCollision(i, j)) << i << " " << j;
    // The scene's own extra materials follow the default one.
    EXPECT_NE(GetPhysicsScene()->getMaterialFromIndex(1), nullptr);
    NxMaterial* wheels = GetPhysicsScene()->getMaterialFromIndex(2);
    ASSERT_NE(wheels, nullptr);
    // The mask picks out one bit, so other flags on this material do not affect the check.
    EXPECT_EQ(wheels->getFlags() & NX_MF_DISABLE_FRICTION, uint32_t(NX_MF_DISABLE_FRICTION));
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->getDynamicFriction(), 0.6F);
}

// The stored count stays within 1 to 100: 0 and -3 come back as 1, 250 comes back as 100, and 7
// and 100 pass unchanged. The first half goes through the setter, the second through a settings
// record, since a loaded value does not have to pass through the setter.
TEST_F(ManagerTest, SolverIterationsAreClampedOnSetAndOnRead)
{
    struct
    {
        int set;
        int stored;
    } cases[] = {{0, 1}, {-3, 1}, {7, 7}, {100, 100}, {250, 100}};
    for (const auto& c : cases)
    {
        Manager().SetSolverIterationCount(c.set);
        EXPECT_EQ(Manager().GetSolverIterationCount(), c.stored) << c.set;
    }
    ContentBuilder builder;
    // A stored -5 must come out as 1, the same lower bound that the setter applies.
    builder.AddText("globalgamemanagers", "PhysicsManager 9 { m_SolverIterationCount = -5 }\n",
                    "settings.records");
    ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
    PhysicsManager* loaded = static_cast<PhysicsManager*>(builder.FindObject("globalgamemanagers", 9));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSolverIterationCount(), 1);
    // Loading another manager can change values that Manager() reads too, as the bounce threshold
    // in OlderFieldNamesLoadIntoTheNewOnes shows. The fixture's manager therefore runs its load
    // step again before the test ends.
    Manager().OnLoaded(kLoadModeDefault);
}

TEST_F(ManagerTest, IgnoreLayerCollisionKeepsTheMatrixSymmetricAndRefusesBadLayers)
{
    Manager().IgnoreLayerCollision(3, 5, true);
    // Each row of the matrix is a bit mask in which a set bit means the two layers collide.
    // Ignoring 3 and 5 must clear bit 5 in row 3 and bit 3 in row 5, or the answer would depend on
    // the order of the arguments.
    EXPECT_EQ(Manager().GetLayerCollisionMatrix()[3] & (1u << 5), 0u);
    EXPECT_EQ(Manager().GetLayerCollisionMatrix()[5] & (1u << 3), 0u);
    // Putting bit 5 back must give all ones, which proves that no other bit was lost: the row
    // itself is 0xFFFFFFDF.
    EXPECT_EQ(Manager().GetLayerCollisionMatrix()[3] | (1u << 5), 0xFFFFFFFFu);
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(5, 3));
    // The kit's flag has the opposite sense to GetIgnoreLayerCollision: true means the groups
    // collide. Pair 3 and 4 shows that a neighbouring layer is untouched, and 5 and 3 is asked in
    // the reverse of the order it was set in.
    EXPECT_TRUE(GetPhysicsScene()->getGroupCollisionFlag(3, 4));
    EXPECT_FALSE(GetPhysicsScene()->getGroupCollisionFlag(5, 3));
    Manager().IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(3, 5));

    // Declared as an array of its own, not a reference, so that the loop at the end compares the
    // live matrix with its earlier state and not with itself.
    const DynamicArray<uint32_t> before = Manager().GetLayerCollisionMatrix();
    // 32 is one past the last layer and -1 one before the first. Each sits in a different
    // argument, so both parameters have their range checked.
    for (const auto& layers : {std::make_pair(32, 0), std::make_pair(0, -1)})
    {
        LogCapture log;
        Manager().IgnoreLayerCollision(layers.first, layers.second, true);
        EXPECT_TRUE(log.Contains("layer numbers must be between 0 and 31")) << log.Text();
        // Asking about a bad layer answers false, meaning not ignored.
        EXPECT_FALSE(Manager().GetIgnoreLayerCollision(layers.first, layers.second));
    }
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(Manager().GetLayerCollisionMatrix()[i], before[i]);
}

TEST_F(ManagerTest, IgnoreCollisionNeedsTwoLiveShapesAndStopsThePairInTheKit)
{
    BoxCollider* a = Add<BoxCollider>(MakeObject("a"));
    BoxCollider* b = Add<BoxCollider>(MakeObject("b", Vector3f(0.5F, 0.0F, 0.0F)));
    // The pair flags are looked up by dereferencing both kit shapes, so the test has to stop here
    // if either is missing.
    ASSERT_NE(a->GetKitShape(), nullptr);
    ASSERT_NE(b->GetKitShape(), nullptr);
    Manager().IgnoreCollision(a, b, true);
    // An ignored pair reads back as 1 and a restored one as 0, so turning the ignore off leaves no
    // flag behind.
    EXPECT_EQ(GetPhysicsScene()->getShapePairFlags(*a->GetKitShape(), *b->GetKitShape()), 1u);
    Manager().IgnoreCollision(a, b, false);
    EXPECT_EQ(GetPhysicsScene()->getShapePairFlags(*a->GetKitShape(), *b->GetKitShape()), 0u);
    // Disabling one of the two colliders is enough for the call to be refused with a message.
    b->SetEnabled(false);
    LogCapture log;
    Manager().IgnoreCollision(a, b, true);
    EXPECT_TRUE(log.Contains(
        "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision"))
        << log.Text();
}

TEST_F(ManagerTest, KitParametersRoundTripThroughTheirStoredForms)
{
    Manager().SetBounceThreshold(3.0F);
    Manager().SetSleepVelocity(0.15F);
    Manager().SetSleepAngularVelocity(0.3F);
    Manager().SetMaxAngularVelocity(11.0F);
    // The kit holds the threshold negated and the sleep velocities squared.
    EXPECT_EQ(GetPhysicsSDK()->getParameter(NX_BOUNCE_THRESHOLD), -3.0F);
    // 0.15 squared is 0.0225. The checks on sleep velocities use a tolerance because squaring and
    // taking the root again need not return the exact float, while the negated threshold can be
    // compared exactly.
    EXPECT_NEAR(GetPhysicsSDK()->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.0225F, 1e-7F);
    // This second manager only receives the read. The checks further down ask Manager() instead,
    // and they can pass only because both managers work on the same kit parameters.
    PhysicsManager* copy = static_cast<PhysicsManager*>(Object::CreateByClassID(kClassIDPhysicsManager));
    // Change the kit between writing and reading: the read must push the written values back.
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        Manager().TransferEntry(transfer);
        // Writing has to be completed before the bytes are read. The inner scope also ends the
        // writer's life before the reader opens the same array.
        transfer.GetCachedWriter().CompleteWriting();
    }
    Manager().SetBounceThreshold(1.0F);
    Manager().SetSleepVelocity(1.0F);
    {
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        copy->TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
    }
    EXPECT_EQ(Manager().GetBounceThreshold(), 3.0F);
    EXPECT_NEAR(Manager().GetSleepVelocity(), 0.15F, 1e-6F);
    EXPECT_NEAR(Manager().GetSleepAngularVelocity(), 0.3F, 1e-6F);
    EXPECT_EQ(Manager().GetMaxAngularVelocity(), 11.0F);
    DeleteObject(copy);
    // The threshold reaches Bullet's solver as a positive velocity.
    EXPECT_EQ(GetPhysicsScene()->getBulletWorld()->getSolverInfo().m_restitutionVelocityThreshold, 3.0F);
}

TEST_F(ManagerTest, OlderFieldNamesLoadIntoTheNewOnes)
{
    ContentBuilder builder;
    // The record uses the older spelling m_BounceTreshold, and the material record below uses
    // bouncyness. Both values must still arrive, so projects saved with these keys keep their
    // settings.
    builder.AddText("globalgamemanagers", "PhysicsManager 9 { m_BounceTreshold = 4.5 }\n",
                    "settings.records");
    builder.AddText("assets", "PhysicMaterial 5 { m_Name = \"Rubber\" bouncyness = 0.75 }\n",
                    "assets.records");
    ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
    // The value was loaded into the built manager object but is visible through Manager(), because
    // the threshold is held in the kit.
    EXPECT_EQ(Manager().GetBounceThreshold(), 4.5F);
    PhysicMaterial* material = static_cast<PhysicMaterial*>(builder.FindObject("assets", 5));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetBounciness(), 0.75F);
    Manager().OnLoaded(kLoadModeDefault);
}

TEST_F(ManagerTest, GravityChangesWakeBodiesOnlyWhenTheValueChanges)
{
    // A sleeping dynamic actor, as a rigid body will make one.
    NxSphereShapeDesc sphere;
    NxBodyDesc body;
    NxActorDesc desc;
    // The body is what makes the actor dynamic; without it the actor would be static and have no
    // sleep state to test. The descriptor holds pointers to the body and the sphere, so both must
    // outlive createActor.
    desc.body = &body;
    desc.density = 1.0F;
    desc.shapes.push_back(&sphere);
    NxActor* actor = GetPhysicsScene()->createActor(desc);
    ASSERT_NE(actor, nullptr);
    actor->putToSleep();
    // This is the gravity already in force, so the call must leave the sleeping actor alone. The
    // next call changes y to -5 and has to wake it, since a sleeping body would otherwise hang in
    // place under the new gravity.
    Manager().SetGravity(Vector3f(0.0F, -9.81F, 0.0F));
    EXPECT_TRUE(actor->isSleeping());
    Manager().SetGravity(Vector3f(0.0F, -5.0F, 0.0F));
    EXPECT_FALSE(actor->isSleeping());
    NxVec3 gravity;
    GetPhysicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity.y, -5.0F);
    // The actor was created directly in the scene and no component owns it, so the test releases
    // it itself.
    GetPhysicsScene()->releaseActor(*actor);
}

TEST_F(ManagerTest, RecreateSceneWaitsForAnEmptySceneAndKeepsMaterials)
{
    PhysicMaterial* ice = NewMaterial("Ice");
    ice->SetDynamicFriction(0.05F);
    ice->SetBounciness(0.25F);
    BoxCollider* box = Add<BoxCollider>(MakeObject("box"));
    NxScene* before = GetPhysicsScene();
    // The enabled box still has a shape in the scene, so this call must do nothing and the scene
    // pointer stays the same. Once the box is disabled, the second call goes ahead.
    Manager().RecreateScene();
    EXPECT_EQ(GetPhysicsScene(), before);
    box->SetEnabled(false);
    Manager().RecreateScene();
    ASSERT_NE(GetPhysicsScene(), nullptr);
    ASSERT_NE(ice->GetKitMaterial(), nullptr);
    // After the recreation the material's index and its kit pointer must agree in the new scene.
    // The friction of 0.05 and restitution of 0.25 must be carried over as well, or the material
    // would fall back to other values without notice.
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(uint16_t(ice->GetMaterialIndex())),
              ice->GetKitMaterial());
    EXPECT_EQ(ice->GetKitMaterial()->getDynamicFriction(), 0.05F);
    EXPECT_EQ(ice->GetKitMaterial()->getRestitution(), 0.25F);
    // Enabling the collider again must build a shape in the new scene.
    box->SetEnabled(true);
    EXPECT_NE(box->GetKitShape(), nullptr);
}

TEST_F(ManagerTest, TheLevelCleanupGroupRecreatesAnEmptyScene)
{
    ASSERT_NE(GetPhysicsScene(), nullptr);
    // Set on the kit scene behind the manager's back: only a new scene has the manager's gravity.
    GetPhysicsScene()->setGravity(NxVec3(0.0F, 3.0F, 0.0F));
    // No collider has been added, so the scene is empty and the recreation is not held back. If
    // the old scene survived, gravity would still read 3.
    GetCallbackTable().Invoke(2);
    ASSERT_NE(GetPhysicsScene(), nullptr);
    NxVec3 gravity;
    GetPhysicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity.y, Manager().GetGravity().y);
}

TEST_F(MaterialTest, SettersCheckTheirValuesAndReportWithTheMaterialName)
{
    PhysicMaterial* material = NewMaterial("M");
    // Each row pairs a setter with its getter through member pointers, so one loop covers all of
    // them. Bounciness is held within 0 to 1, and the friction rows show negative values stored as
    // 0. The message quotes the rejected value, not the stored one: 1.5 is reported as 1.500000
    // while 1.0 is kept.
    struct Case
    {
        void (PhysicMaterial::*set)(float);
        float (PhysicMaterial::*get)() const;
        float value;
        float stored;
        const char* message;
    } cases[] = {
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.5F, 1.0F,
         "Physics material M cannot have bounciness = 1.500000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, -1.0F, 0.0F,
         "Physics material M cannot have bounciness = -1.000000"},
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, -2.0F, 0.0F,
         "Physics material M cannot have dynamicFriction = -2.000000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, -0.5F, 0.0F,
         "Physics material M cannot have staticFriction = -0.500000"},
        {&PhysicMaterial::SetDynamicFriction2, &PhysicMaterial::GetDynamicFriction2, -1.0F, 0.0F,
         "Physics material M cannot have dynamicFriction2 = -1.000000"},
        {&PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, -1.0F, 0.0F,
         "Physics material M cannot have staticFriction2 = -1.000000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 0.5F, 0.5F, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps an earlier row's message from satisfying a later check,
        // and lets the valid row demand an empty log.
        LogCapture log;
        (material->*c.set)(c.value);
        EXPECT_EQ((material->*c.get)(), c.stored);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_TRUE(log.Lines().empty()) << log.Text();
    }
    // This relies on the valid bounciness of 0.5 being the last row of the table.
    EXPECT_EQ(material->GetKitMaterial()->getRestitution(), 0.5F);
}

TEST_F(MaterialTest, CombineModesMapBetweenTheScriptAndKitNumberings)
{
    PhysicMaterial* material = NewMaterial("M");
    // Values 1 and 2 swap places between the two numberings, while 0 and 3 are the same in both.
    // Setting 1 stores 2 and reads back as 1. Values outside the range, such as 7 and -1, fall
    // back to 0.
    struct
    {
        int script;
        int stored;
        int readBack;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 1, 2}, {3, 3, 3}, {7, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases)
    {
        material->SetFrictionCombine(c.script);
        EXPECT_EQ(material->GetStoredFrictionCombine(), c.stored) << c.script;
        EXPECT_EQ(material->GetFrictionCombine(), c.readBack) << c.script;
        // The kit receives the stored numbering, not the script's.
        EXPECT_EQ(material->GetKitMaterial()->getFrictionCombineMode(), c.stored);
        material->SetBounceCombine(c.script);
        EXPECT_EQ(material->GetStoredBounceCombine(), c.stored) << c.script;
        EXPECT_EQ(material->GetBounceCombine(), c.readBack) << c.script;
    }
}

TEST_F(MaterialTest, AnisotropyFollowsTheDirectionsLength)
{
    PhysicMaterial* material = NewMaterial("M");
    // A direction of length 0.05 counts as no direction: the flag stays clear and the kit's vector
    // stays zero. The length of 2 below switches anisotropy on, and the kit gets the direction
    // scaled to length 1.
    material->SetFrictionDirection2(Vector3f(0.05F, 0.0F, 0.0F));
    EXPECT_EQ(material->GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC, 0u);
    EXPECT_EQ(material->GetKitMaterial()->getDirOfAnisotropy().x, 0.0F);
    material->SetFrictionDirection2(Vector3f(0.0F, 2.0F, 0.0F));
    EXPECT_EQ(material->GetKitMaterial()->getFlags() & NX_MF_ANISOTROPIC, uint32_t(NX_MF_ANISOTROPIC));
    EXPECT_NEAR(material->GetKitMaterial()->getDirOfAnisotropy().y, 1.0F, 1e-6F);
}

TEST_F(MaterialTest, TheDefaultMaterialRefreshesSceneMaterialZeroOnlyFromSomeSetters)
{
    PhysicMaterial* material = NewMaterial("Default");
    material->SetStaticFriction(0.3F);
    material->SetBounciness(0.2F);
    // Making a material the default copies its present values into scene material zero, which is
    // why 0.3 and 0.2 appear there at once.
    Manager().SetDefaultMaterial(material);
    // This pointer is kept across the setters below, so a refresh has to change material zero in
    // place, not replace it.
    NxMaterial* zero = GetPhysicsScene()->getMaterialFromIndex(0);
    EXPECT_EQ(zero->getStaticFriction(), 0.3F);
    EXPECT_EQ(zero->getRestitution(), 0.2F);
    // Static friction reaches the material's own kit material but does not refresh zero, which
    // keeps 0.3 until a setter that does refresh, here SetBounciness, copies everything.
    material->SetStaticFriction(0.9F);
    EXPECT_EQ(material->GetKitMaterial()->getStaticFriction(), 0.9F);
    EXPECT_EQ(zero->getStaticFriction(), 0.3F);
    material->SetBounciness(0.7F);
    EXPECT_EQ(material->GetKitMaterial()->getRestitution(), 0.7F);
    EXPECT_EQ(zero->getRestitution(), 0.7F);
    // Both changes reach zero together at the refresh.
    EXPECT_EQ(zero->getStaticFriction(), 0.9F);
}

TEST_F(MaterialTest, InstancesAreMadeOncePerOwnerAndNamedAfterTheShared)
{
    BoxCollider* box = Add<BoxCollider>(MakeObject("box"));
    PhysicMaterial* first = PhysicMaterial::GetInstance(nullptr, box);
    ASSERT_NE(first, nullptr);
    m_Assets.push_back(first);
    EXPECT_STREQ(first->GetName(), "Default (Instance)");
    // An instance made from no shared material starts at 0.4, not at the 0.6 that the default
    // project's scene material zero has.
    EXPECT_EQ(first->GetDynamicFriction(), 0.4F);
    EXPECT_NE(first->GetKitMaterial(), nullptr);
    // Passing in an instance the box already owns returns that same object, so repeated calls do
    // not pile up copies.
    EXPECT_EQ(PhysicMaterial::GetInstance(first, box), first);

    PhysicMaterial* shared = NewMaterial("Rubber");
    shared->SetBounciness(0.8F);
    shared->SetFrictionCombine(3);
    PhysicMaterial* copy = PhysicMaterial::GetInstance(shared, box);
    m_Assets.push_back(copy);
    ASSERT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Rubber (Instance)");
    EXPECT_EQ(copy->GetBounciness(), 0.8F);
    EXPECT_EQ(copy->GetFrictionCombine(), 3);
    EXPECT_EQ(copy->GetInstanceOwner(), box->GetInstanceID());
    // The copy has a kit material slot of its own, so colliders using the shared material do not
    // follow later changes to the copy.
    EXPECT_NE(copy->GetMaterialIndex(), shared->GetMaterialIndex());
}

TEST_F(MaterialTest, SettersWithoutAKitMaterialStoreAndSkipTheKit)
{
    // As after a material the kit refused at a scene recreation: index 0, no kit material.
    PhysicMaterial* material = NewMaterial("Lost");
    // Being the default matters here: setters such as SetBounciness also refresh scene material
    // zero, and that path must cope with a missing kit material too.
    Manager().SetDefaultMaterial(material);
    material->ReleaseKitMaterial();
    material->AdoptKitMaterial(nullptr);
    // Index 0 is also the index of the scene's default material, so a setter that looked up its
    // target by index would overwrite material zero. The friction remembered below shows that this
    // does not happen.
    EXPECT_EQ(material->GetMaterialIndex(), 0);
    const float zeroFriction = GetPhysicsScene()->getMaterialFromIndex(0)->getDynamicFriction();
    material->SetDynamicFriction(0.9F);
    material->SetStaticFriction(0.9F);
    material->SetBounciness(0.9F);
    material->SetDynamicFriction2(0.9F);
    material->SetStaticFriction2(0.9F);
    material->SetFrictionDirection2(Vector3f(1.0F, 0.0F, 0.0F));
    material->SetFrictionCombine(1);
    material->SetBounceCombine(3);
    // The getters answer from the material's own stored values, so they work without a kit
    // material.
    EXPECT_EQ(material->GetBounciness(), 0.9F);
    EXPECT_EQ(material->GetFrictionCombine(), 1);
    EXPECT_EQ(GetPhysicsScene()->getMaterialFromIndex(0)->getDynamicFriction(), zeroFriction);
}

TEST_F(ManagerTest, KitMessagesBecomeLogEntriesExceptTheDebugWarning)
{
    ErrorStream stream;
    LogCapture log;
    // The stream is called directly, so no scene has to provoke these messages. The debug warning
    // goes first, while the log is still empty, because the check is that nothing at all was
    // written.
    stream.reportError(NXE_DB_WARNING, "debug chatter", "kit.cpp", 1);
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
    stream.reportError(NXE_INVALID_PARAMETER, "bad parameter", "kit.cpp", 2);
    EXPECT_TRUE(log.Contains("bad parameter")) << log.Text();
    EXPECT_EQ(stream.reportAssertViolation("kit assert", "kit.cpp", 3), 0);
    EXPECT_TRUE(log.Contains("kit assert")) << log.Text();
    stream.print("kit print");
    EXPECT_TRUE(log.Contains("kit print")) << log.Text();
}

TEST_F(ManagerTest, RigidbodyDepthListsTakeNodesAtTheFrontAndCapTheDepth)
{
    PhysicsListNode a, b, deep;
    Manager().InsertRigidbodyByDepth(2, a);
    Manager().InsertRigidbodyByDepth(2, b);
    // Each depth has a circular list whose head is a node in the manager. The latest insertion
    // comes first, so inserting a and then b gives head, b, a.
    EXPECT_EQ(Manager().GetDepthList(2).next, &b);
    EXPECT_EQ(b.next, &a);
    // Moving a node takes it out of the list it was in.
    Manager().InsertRigidbodyByDepth(5, a);
    // With a gone, b is the only node and its next leads back to the head.
    EXPECT_EQ(b.next, &Manager().GetDepthList(2));
    EXPECT_EQ(Manager().GetDepthList(5).next, &a);
    {
        LogCapture log;
        // Depth 70 is past the last list, so the node goes into list 63 with a message and is not
        // dropped.
        Manager().InsertRigidbodyByDepth(70, deep);
        EXPECT_TRUE(log.Contains(
            "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"))
            << log.Text();
    }
    EXPECT_EQ(Manager().GetDepthList(63).next, &deep);
    // The nodes are locals while the list heads belong to the manager. Unlinking them takes them
    // out of the lists before their storage goes away.
    a.Unlink();
    b.Unlink();
    deep.Unlink();
}
