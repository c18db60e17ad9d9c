// Joints and forces of the kit over Bullet: descriptors' validity, the fixed D6 joint, the
// revolute joint's limit and motor, the distance joint's range, breaking by force, save and load,
// and the force modes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Host/physicskit/PhysicsKit.h"

namespace
{
class KitJointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0F, -10.0F, 0.0F);
        scene = sdk->createScene(desc);
    }
    void TearDown() override { sdk->release(); }

    NxActor* Ball(const NxVec3& position, float mass = 1.0F)
    {
        NxSphereShapeDesc sphere;
        sphere.radius = 0.25F;
        NxBodyDesc body;
        body.mass = mass;
        NxActorDesc actor;
        actor.globalPose.t = position;
        actor.body = &body;
        actor.shapes.push_back(&sphere);
        return scene->createActor(actor);
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            scene->simulate(1.0F / 60.0F);
    }

    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
} // namespace

TEST_F(KitJointTest, DescriptorsNeedAMovingActorFiniteFramesAndSaneLimits)
{
    NxActor* ball = Ball(NxVec3(0, 0, 0));
    NxD6JointDesc d6;
    EXPECT_FALSE(d6.isValid()); // no moving actor
    d6.actor[0] = ball;
    EXPECT_TRUE(d6.isValid());
    d6.maxForce = -1.0F;
    EXPECT_FALSE(d6.isValid());
    NxRevoluteJointDesc revolute;
    revolute.actor[0] = ball;
    revolute.limit.low.restitution = 1.5F;
    EXPECT_FALSE(revolute.isValid());
    revolute.limit.low.restitution = 0.5F;
    revolute.limit.high.hardness = -0.1F;
    EXPECT_FALSE(revolute.isValid());
    NxDistanceJointDesc distance;
    distance.actor[0] = ball;
    distance.minDistance = 3.0F;
    distance.maxDistance = 2.0F;
    distance.flags = NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_MAX_DISTANCE_ENABLED;
    EXPECT_FALSE(distance.isValid());
    EXPECT_EQ(scene->createJoint(distance), nullptr);
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

TEST_F(KitJointTest, ALockedD6JointHoldsABallAgainstGravityUntilItBreaks)
{
    NxActor* ball = Ball(NxVec3(0, 5, 0));
    NxD6JointDesc desc;
    desc.actor[0] = ball;
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.setGlobalAnchor(NxVec3(0, 5, 0));
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
    EXPECT_EQ(scene->getNbJoints(), 1u);
    Run(60);
    EXPECT_NEAR(ball->getGlobalPosition().y, 5.0F, 0.01F);
    // Holding 1 kg against 10 m/s^2 takes about 10 N: a limit of 5 N breaks.
    joint->setBreakable(5.0F, NX_MAX_F32);
    Run(2);
    EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
    Run(30);
    EXPECT_LT(ball->getGlobalPosition().y, 4.5F);
    // The largest float never breaks.
    NxActor* other = Ball(NxVec3(3, 5, 0));
    desc.actor[0] = other;
    desc.setGlobalAnchor(NxVec3(3, 5, 0));
    NxJoint* strong = scene->createJoint(desc);
    Run(30);
    EXPECT_EQ(strong->getState(), NX_JS_SIMULATING);
    // Releasing an actor takes its joints.
    scene->releaseActor(*other);
    EXPECT_EQ(scene->getNbJoints(), 1u);
}

TEST_F(KitJointTest, RevoluteJointsTurnAboutTheirAxisWithinLimitsAndUnderTheirMotor)
{
    scene->setGravity(NxVec3());
    NxActor* wheel = Ball(NxVec3(0, 0, 0));
    NxRevoluteJointDesc desc;
    desc.actor[0] = wheel;
    desc.setGlobalAnchor(NxVec3(0, 0, 0));
    desc.setGlobalAxis(NxVec3(0, 0, 1));
    desc.flags = NX_RJF_MOTOR_ENABLED;
    desc.motor.velTarget = 2.0F;
    desc.motor.maxForce = 1000.0F;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Run(30);
    EXPECT_NEAR(std::fabs(wheel->getAngularVelocity().z), 2.0F, 0.05F);
    EXPECT_NEAR(wheel->getAngularVelocity().x, 0.0F, 1e-3F);
    EXPECT_NEAR(std::fabs(joint->getVelocity()), 2.0F, 0.05F);
    // A limit stops it at the end it turns to.
    scene->releaseJoint(*joint);
    wheel->setGlobalOrientationQuat(NxQuat());
    wheel->setAngularVelocity(NxVec3());
    desc.flags = NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED;
    desc.limit.low.value = -0.5F;
    desc.limit.high.value = 0.5F;
    joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Run(120);
    EXPECT_NEAR(std::fabs(joint->getAngle()), 0.5F, 0.05F);
    // Save and load keep the descriptor.
    NxRevoluteJointDesc saved;
    joint->saveToDesc(saved);
    EXPECT_EQ(saved.flags, uint32_t(NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED));
    EXPECT_EQ(saved.limit.high.value, 0.5F);
    saved.limit.high.restitution = 2.0F;
    EXPECT_FALSE(joint->loadFromDesc(saved));
    NxD6JointDesc other;
    EXPECT_FALSE(joint->loadFromDesc(other));
}

TEST_F(KitJointTest, DistanceJointsKeepTheirRange)
{
    NxActor* a = Ball(NxVec3(0, 10, 0));
    NxDistanceJointDesc desc;
    desc.actor[0] = a;
    desc.localAnchor[1] = NxVec3(0, 12, 0); // the world point
    desc.maxDistance = 3.0F;
    desc.flags = NX_DJF_MAX_DISTANCE_ENABLED;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Run(120);
    // It falls until the rope is taut, 3 below the world anchor.
    EXPECT_NEAR(a->getGlobalPosition().y, 9.0F, 0.05F);
}

// An actor released takes exactly the joints that name it, those it was given by a reload
// included, and leaves the others; a joint released is no longer the scene's.
TEST_F(KitJointTest, ReleasingAnActorTakesTheJointsThatNameItNowAndNoOthers)
{
    scene->setGravity(NxVec3());
    NxActor* balls[5];
    for (int i = 0; i < 5; ++i)
        balls[i] = Ball(NxVec3(2.0F * float(i), 0, 0));
    NxDistanceJointDesc desc;
    desc.maxDistance = 3.0F;
    desc.flags = NX_DJF_MAX_DISTANCE_ENABLED;
    const auto join = [&](NxActor* a, NxActor* b)
    {
        desc.actor[0] = a;
        desc.actor[1] = b;
        return scene->createJoint(desc);
    };
    NxJoint* ab = join(balls[0], balls[1]);
    NxJoint* bc = join(balls[1], balls[2]);
    NxJoint* cWorld = join(balls[2], nullptr);
    NxJoint* moved = join(balls[0], balls[2]);
    ASSERT_TRUE(ab && bc && cWorld && moved);
    // Reloaded onto another pair of actors, the joint follows them.
    desc.actor[0] = balls[0];
    desc.actor[1] = balls[3];
    ASSERT_TRUE(moved->loadFromDesc(desc));
    EXPECT_EQ(scene->getNbJoints(), 4u);

    scene->releaseActor(*balls[4]); // in no joint
    EXPECT_EQ(scene->getNbJoints(), 4u);
    scene->releaseActor(*balls[1]);
    EXPECT_FALSE(scene->hasJoint(ab));
    EXPECT_FALSE(scene->hasJoint(bc));
    EXPECT_TRUE(scene->hasJoint(cWorld));
    EXPECT_TRUE(scene->hasJoint(moved));
    scene->releaseActor(*balls[2]);
    EXPECT_FALSE(scene->hasJoint(cWorld));
    EXPECT_TRUE(scene->hasJoint(moved));
    scene->releaseActor(*balls[3]);
    EXPECT_FALSE(scene->hasJoint(moved));
    EXPECT_EQ(scene->getNbJoints(), 0u);
    // The last ball was in joints that are all gone: it leaves alone.
    Run(2);
    scene->releaseActor(*balls[0]);
    EXPECT_EQ(scene->getNbActors(), 0u);
}

TEST_F(KitJointTest, ForceModesScaleByMassOrNot)
{
    scene->setGravity(NxVec3());
    struct
    {
        int mode;
        float velocityAfterOneStep; // 2 kg, value 4, a step of 0.5 s
    } cases[] = {{NX_FORCE, 1.0F}, {NX_IMPULSE, 2.0F}, {NX_VELOCITY_CHANGE, 4.0F}, {NX_ACCELERATION, 2.0F}};
    for (const auto& c : cases)
    {
        NxActor* ball = Ball(NxVec3(0, 0, 0), 2.0F);
        ball->addForce(NxVec3(4.0F, 0.0F, 0.0F), c.mode);
        scene->simulate(0.5F);
        EXPECT_NEAR(ball->getLinearVelocity().x, c.velocityAfterOneStep, 1e-4F) << c.mode;
        scene->releaseActor(*ball);
    }
    NxActor* spinner = Ball(NxVec3(0, 0, 0), 2.0F);
    spinner->addTorque(NxVec3(0.0F, 3.0F, 0.0F), NX_VELOCITY_CHANGE);
    EXPECT_NEAR(spinner->getAngularVelocity().y, 3.0F, 1e-3F);
}

TEST_F(KitJointTest, SdkParametersReachBodiesAngularClampSleepAndContinuousCollision)
{
    scene->setGravity(NxVec3());
    sdk->setParameter(NX_MAX_ANGULAR_VELOCITY, 7.0F);
    NxActor* spinner = Ball(NxVec3(0, 0, 0));
    spinner->setAngularVelocity(NxVec3(0, 50, 0));
    Run(1);
    EXPECT_NEAR(spinner->getAngularVelocity().y, 7.0F, 1e-3F);
    // A body's own limit wins over the parameter.
    spinner->setMaxAngularVelocity(20.0F);
    spinner->setAngularVelocity(NxVec3(0, 50, 0));
    Run(1);
    EXPECT_NEAR(spinner->getAngularVelocity().y, 20.0F, 1e-3F);
    // Sleep thresholds are the square roots of the stored squares.
    sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.25F);
    EXPECT_NEAR(spinner->getBulletBody()->getLinearSleepingThreshold(), 0.5F, 1e-6F);
    // A shape with a skeleton makes the body sweep while parameter 8 is on.
    const float points[] = {0.3F, 0, 0, -0.3F, 0, 0, 0, 0.3F, 0};
    const uint32_t triangle[] = {0, 1, 2};
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = 3;
    mesh.numTriangles = 1;
    mesh.points = points;
    mesh.triangles = triangle;
    NxCCDSkeleton* skeleton = sdk->createCCDSkeleton(mesh);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_NEAR(skeleton->getSweptSphereRadius(), 0.3F, 1e-6F);
    NxSphereShapeDesc sphere;
    sphere.radius = 0.3F;
    sphere.ccdSkeleton = skeleton;
    sdk->setParameter(NX_CONTINUOUS_CD, 1.0F);
    spinner->createShape(sphere);
    EXPECT_NEAR(spinner->getBulletBody()->getCcdSweptSphereRadius(), 0.3F, 1e-6F);
    sdk->setParameter(NX_CONTINUOUS_CD, 0.0F);
    EXPECT_EQ(spinner->getBulletBody()->getCcdSweptSphereRadius(), 0.0F);
    sdk->releaseCCDSkeleton(*skeleton);
}

TEST_F(KitJointTest, KinematicMovesArriveAtTheEndOfTheStepAndPushOthers)
{
    scene->setGravity(NxVec3());
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    NxBodyDesc body;
    body.mass = 1.0F;
    body.flags = NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.body = &body;
    desc.shapes.push_back(&box);
    NxActor* pusher = scene->createActor(desc);
    ASSERT_NE(pusher, nullptr);
    NxActor* ball = Ball(NxVec3(1.0F, 0, 0));
    NxMat34 target;
    target.t = NxVec3(0.5F, 0, 0);
    pusher->moveGlobalPose(target);
    // Not before the step.
    EXPECT_EQ(pusher->getGlobalPosition().x, 0.0F);
    scene->simulate(0.1F);
    EXPECT_NEAR(pusher->getGlobalPosition().x, 0.5F, 1e-5F);
    // Bullet derived the velocity of the move, and the ball was pushed away.
    EXPECT_NEAR(pusher->getLinearVelocity().x, 5.0F, 1e-3F);
    Run(10);
    EXPECT_GT(ball->getGlobalPosition().x, 1.0F);
    // Dynamic again, it moves by itself; moves no longer apply.
    pusher->setKinematic(false);
    EXPECT_FALSE(pusher->readBodyFlag(NX_BF_KINEMATIC));
    pusher->moveGlobalPosition(NxVec3(9, 9, 9));
    scene->simulate(0.1F);
    EXPECT_LT(pusher->getGlobalPosition().x, 5.0F);
    EXPECT_NEAR(pusher->getMass(), 1.0F, 1e-6F);
    pusher->setMass(4.0F);
    EXPECT_EQ(pusher->getMass(), 4.0F);
}

TEST_F(KitJointTest, BodyFlagsFreezeAxesDampingHasAnySizeAndAZeroStepOnlyFindsContacts)
{
    scene->setGravity(NxVec3(0.0F, -10.0F, 0.0F));
    NxActor* frozen = Ball(NxVec3(0, 10, 0));
    frozen->raiseBodyFlag(NX_BF_FROZEN_POS_Y);
    frozen->setLinearVelocity(NxVec3(1, 0, 0));
    Run(30);
    EXPECT_NEAR(frozen->getGlobalPosition().y, 10.0F, 1e-4F);
    EXPECT_GT(frozen->getGlobalPosition().x, 0.4F);
    frozen->clearBodyFlag(NX_BF_FROZEN_POS_Y);
    frozen->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    frozen->setLinearVelocity(NxVec3());
    Run(30);
    EXPECT_NEAR(frozen->getGlobalPosition().y, 10.0F, 1e-4F);

    // Damping past 1 (which Bullet would clamp) still acts as v / (1 + d dt).
    scene->setGravity(NxVec3());
    NxActor* damped = Ball(NxVec3(5, 0, 0));
    damped->setLinearDamping(30.0F);
    damped->setLinearVelocity(NxVec3(10, 0, 0));
    scene->simulate(0.1F);
    EXPECT_NEAR(damped->getLinearVelocity().x, 10.0F / 4.0F, 1e-3F);

    // A zero step moves nothing, and contacts of overlapping shapes appear.
    damped->setLinearVelocity(NxVec3());
    NxActor* overlapping = Ball(NxVec3(damped->getGlobalPosition().x + 0.2F, 0, 0));
    const float before = overlapping->getGlobalPosition().x;
    scene->simulate(0.0F);
    EXPECT_EQ(overlapping->getGlobalPosition().x, before);
    int touching = 0;
    btDispatcher* dispatcher = scene->getBulletWorld()->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        touching += dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
    EXPECT_GT(touching, 0);

    // An actor without collision passes through others but is still found by queries.
    NxActor* ghost = Ball(NxVec3(0.0F, 0.0F, 0.0F));
    ghost->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    NxRay ray;
    ray.orig = NxVec3(0.0F, 0, 10);
    ray.dir = NxVec3(0, 0, -1);
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, NX_MAX_F32),
              ghost->getShapes()[0]);
}

// Two hanging chains, light links above heavy ones, one solved with a single iteration and one
// with sixty: the count each body carries decides how well its island holds together, and a
// changed count takes effect at the next step.
TEST_F(KitJointTest, EachIslandIsSolvedWithTheIterationCountOfItsBodies)
{
    const int kLinks = 8;
    auto chain = [&](float x, uint32_t iterations)
    {
        std::vector<NxActor*> links;
        NxActor* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            NxActor* link = Ball(NxVec3(x, 10.0F - float(i), 0), 1.0F + 20.0F * float(i));
            link->setSolverIterationCount(iterations);
            EXPECT_EQ(link->getSolverIterationCount(), iterations);
            NxD6JointDesc desc;
            desc.actor[0] = link;
            desc.actor[1] = previous;
            desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
            desc.setGlobalAnchor(NxVec3(x, 10.5F - float(i), 0));
            EXPECT_NE(scene->createJoint(desc), nullptr);
            links.push_back(link);
            previous = link;
        }
        return links;
    };
    // How far the chain has stretched beyond its rest length.
    auto stretch = [&](const std::vector<NxActor*>& links)
    {
        float total = 10.5F - links.back()->getGlobalPosition().y - (float(kLinks) - 0.5F);
        return std::fabs(total);
    };
    const std::vector<NxActor*> loose = chain(0.0F, 1);
    const std::vector<NxActor*> tight = chain(5.0F, 60);
    Run(60);
    const float looseStretch = stretch(loose);
    const float tightStretch = stretch(tight);
    EXPECT_GT(looseStretch, 4.0F * tightStretch) << looseStretch << " " << tightStretch;
    // Given the same count, the loose chain pulls itself together.
    for (NxActor* link : loose)
        link->setSolverIterationCount(60);
    Run(120);
    EXPECT_LT(stretch(loose), 2.0F * tightStretch + 1e-3F) << stretch(loose) << " " << tightStretch;
}
