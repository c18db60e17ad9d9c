/*
 * Exercises Transform through small hierarchies: scale classification, world-space queries and
 * setters, the world matrix cache, change notification and serialization. Expected matrices are
 * built independently with TRS and MultiplyMatrices3x4 and compared within a tolerance. In the
 * notification tests a change to a transform clears cached matrices down the subtree and sends a
 * mask to the receivers, whose records are read back through Received and MessagesOf. Message
 * callbacks are registered before FreezeMessages, and FreezeMessages comes before the objects are
 * created, an order new fixture tests should follow. Records pile up within a test, so they are
 * cleared before the step under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/objects/GameObjectTestSupport.h"

using namespace objects_test;
using Velto::GameObject;

namespace
{
// Absolute tolerance per component. Tests that chain many products or convert to Euler angles pass
// the looser 1e-3.
const float kTolerance = 1e-4F;

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = kTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = kTolerance)
{
    // The index in the failure text is the flat one that operator[] takes.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// Takes degrees and normalises the axis, so the result is a unit quaternion for any axis of
// non-zero length. For 90 degrees about y the half angle is 45 degrees, which gives y and w of
// about 0.7071 and x and z of 0.
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 0.5F * 3.14159265F / 180.0F;
    const Vector3f unit = Normalize(axis);
    return Quaternionf(unit.x * std::sin(half), unit.y * std::sin(half), unit.z * std::sin(half),
                       std::cos(half));
}

Matrix4x4f TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, scale);
    return m;
}

class TransformTest : public GameObjectTest
{
protected:
    // Builds one link of a hierarchy. The local values go in after parenting, so they are relative
    // to the given parent; the tests pass null for a transform without one.
    Transform* NewTransformChild(Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                                 const Vector3f& scale)
    {
        Transform* transform = NewChild(parent)->GetTransform();
        transform->SetLocalTRS(position, rotation, scale);
        return transform;
    }
};

TEST(TransformScaleKind, ClassificationAndChains)
{
    struct Case
    {
        Vector3f scale;
        int kind;
    };
    // Small deviations count as equal: 1.00009 is still no scale, while 1.001 is non-uniform. The
    // sign rule depends on how many axes are negative. One or three mirror the space and give 6,
    // whereas two amount to a half turn and give plain non-uniform. Zero on all axes is uniform
    // because the axes agree.
    const Case cases[] = {
        {Vector3f(1, 1, 1), SCALE_NONE},
        {Vector3f(1, 1, 1.00009F), SCALE_NONE},
        {Vector3f(1, 1, 1.001F), SCALE_NONUNIFORM},
        {Vector3f(2, 2, 2), SCALE_UNIFORM},
        {Vector3f(-1, -1, -1), 6},
        {Vector3f(-1, 1, 1), 6},
        {Vector3f(-1, -1, 1), SCALE_NONUNIFORM},
        {Vector3f(0, 0, 0), SCALE_UNIFORM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, ClassifyTransformScale(c.scale))
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;

    // Two mirrorings cancel; uniform gives way to non-uniform.
    EXPECT_EQ(SCALE_NONUNIFORM, FinishScaleKind(CombineScaleKinds(CombineScaleKinds(0, 6), 6)));
    // The mirrored kind wins over a uniform one in the chain, and two uniform scales stay uniform.
    EXPECT_EQ(6, FinishScaleKind(CombineScaleKinds(SCALE_UNIFORM, 6)));
    EXPECT_EQ(SCALE_UNIFORM, FinishScaleKind(CombineScaleKinds(SCALE_UNIFORM, SCALE_UNIFORM)));
}

TEST_F(TransformTest, ConstructionResetAndZeroRotations)
{
    FreezeMessages();
    Transform* fresh = Loose(static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform)));
    // Creation by class id leaves the scale at zero with changes already pending. Reset is what
    // brings in the usable defaults checked below.
    EXPECT_EQ(Vector3f::zero, fresh->GetLocalScale());
    EXPECT_EQ(0x0B, fresh->GetPendingChangeMask());
    fresh->Reset();
    EXPECT_EQ(Vector3f::one, fresh->GetLocalScale());
    EXPECT_EQ(Quaternionf::identity(), fresh->GetLocalRotation());
    EXPECT_TRUE(fresh->GetHasChanged());

    Transform* transform = NewChild(nullptr)->GetTransform();
    Transform* child = NewChild(transform)->GetTransform();
    const Quaternionf zero(0, 0, 0, 0);
    // A real turn is set first, so the identity seen afterwards shows that the zero quaternion
    // replaced it and was not merely ignored.
    transform->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 30));
    transform->SetLocalRotation(zero);
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation());
    // This is the world-space setter. The parent is at identity here, so the local rotation must
    // come out as identity too.
    child->SetRotation(zero);
    EXPECT_EQ(Quaternionf::identity(), child->GetLocalRotation());
    transform->SetLocalTRS(Vector3f(1, 2, 3), zero, Vector3f(2, 2, 2));
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation());
    EXPECT_EQ(SCALE_UNIFORM, transform->GetLocalScaleKind());
    // Stored normalised.
    transform->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation());

    transform->SetLocalEulerAngles(Vector3f(0, 90, 0));
    // The angles pass through a quaternion and back, hence the looser tolerance.
    ExpectNear(Vector3f(0, 90, 0), transform->GetLocalEulerAngles(), 1e-3F);
}

TEST_F(TransformTest, WorldQueriesUnderARotatedScaledParent)
{
    FreezeMessages();
    const Quaternionf quarterY = AxisAngle(Vector3f(0, 1, 0), 90);
    Transform* parent = NewTransformChild(nullptr, Vector3f(10, 0, 0), quarterY, Vector3f(2, 2, 2));
    // The child's origin is (1, 0, 0) in the parent. Scaling by 2 gives (2, 0, 0), the quarter
    // turn about y gives (0, 0, -2), and the parent's position moves it to (10, 0, -2).
    Transform* child =
        NewTransformChild(parent, Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(1, 3, 1));

    // +x of the child is -z of the world, twice as long.
    ExpectNear(Vector3f(10, 0, -2), child->GetPosition());
    ExpectNear(Vector3f(10, 0, -2), child->TransformPoint(Vector3f::zero));
    // Along y the child's scale of 3 and the parent's 2 multiply to 6, and the turn about y leaves
    // that axis alone.
    ExpectNear(Vector3f(10, 6, -2), child->TransformPoint(Vector3f(0, 1, 0)));
    // Vectors take rotation and scale but no translation. Directions take rotation only, so the
    // length of 1 survives on the next line.
    ExpectNear(Vector3f(0, 6, 0), child->TransformVector(Vector3f(0, 1, 0)));
    ExpectNear(Vector3f(0, 0, -1), child->TransformDirection(Vector3f(1, 0, 0)));
    ExpectNear(Vector3f(0, 1, 0), child->InverseTransformPoint(Vector3f(10, 6, -2)));
    ExpectNear(Vector3f(0, 1, 0), child->InverseTransformVector(Vector3f(0, 6, 0)));
    ExpectNear(Vector3f(1, 0, 0), child->InverseTransformDirection(Vector3f(0, 0, -1)));
    // Per axis, the child's scale times the parent's: 1*2, 3*2, 1*2.
    ExpectNear(Vector3f(2, 6, 2), child->GetLossyScale());

    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(SCALE_NONUNIFORM, child->GetPositionRotationAndScaleKind(position, rotation));
    ExpectNear(Vector3f(10, 0, -2), position);
    const Quaternionf world = child->GetRotation();
    // The child adds no rotation of its own, so its world rotation equals the parent's quarter
    // turn.
    EXPECT_NEAR(quarterY.y, world.y, kTolerance);
    EXPECT_NEAR(quarterY.w, world.w, kTolerance);

    const Matrix4x4f expected = [&]
    {
        Matrix4x4f product;
        // The parent's matrix goes on the left, so the child's transform is applied to a point
        // first.
        MultiplyMatrices3x4(TRS(Vector3f(10, 0, 0), quarterY, Vector3f(2, 2, 2)),
                            TRS(Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(1, 3, 1)), product);
        return product;
    }();
    ExpectNear(expected, child->GetLocalToWorldMatrix());
    Matrix4x4f roundTrip;
    MultiplyMatrices3x4(child->GetWorldToLocalMatrix(), child->GetLocalToWorldMatrix(), roundTrip);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectNear(identity, roundTrip);
    ExpectNear(Vector3f(10, 0, -2), child->GetLocalToWorldMatrixNoScale().GetPosition());
    // Without scale, only position and rotation are undone: (10, 0, -3) minus (10, 0, -2) is (0,
    // 0, -1), and turning that back by the quarter turn gives (1, 0, 0).
    ExpectNear(Vector3f(1, 0, 0), child->GetWorldToLocalMatrixNoScale().MultiplyPoint3(Vector3f(10, 0, -3)));

    // World setters land where asked.
    child->SetPosition(Vector3f(4, 5, 6));
    ExpectNear(Vector3f(4, 5, 6), child->GetPosition());
    // A quarter turn about x carries +y to +z. The parent is rotated, so the setter has to convert
    // the world rotation into a local one.
    child->SetRotation(AxisAngle(Vector3f(1, 0, 0), 90));
    ExpectNear(Vector3f(0, 0, 1), child->TransformDirection(Vector3f(0, 1, 0)));
    child->SetPositionAndRotation(Vector3f(1, 1, 1), Quaternionf::identity());
    ExpectNear(Vector3f(1, 1, 1), child->GetPosition());
    ExpectNear(Vector3f(0, 1, 0), child->TransformDirection(Vector3f(0, 1, 0)));
    // Moves the transform rather than the point: afterwards the local point (0, 1, 0) lies at the
    // world origin.
    child->PlaceLocalPointAt(Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    ExpectNear(Vector3f::zero, child->TransformPoint(Vector3f(0, 1, 0)));
}

TEST_F(TransformTest, ReciprocalScalesGuardAgainstZero)
{
    FreezeMessages();
    // A zero scale on x has no reciprocal. The inverse must use 0 there, so x collapses to exactly
    // 0 while y is still 2 / 1 = 2.
    Transform* parent =
        NewTransformChild(nullptr, Vector3f::zero, Quaternionf::identity(), Vector3f(0, 1, 1));
    Transform* child = NewTransformChild(parent, Vector3f::zero, Quaternionf::identity(), Vector3f::one);
    const Vector3f local = child->InverseTransformPoint(Vector3f(5, 2, 3));
    EXPECT_EQ(0.0F, local.x);
    EXPECT_EQ(2.0F, local.y);
    const Matrix4x4f worldToLocal = child->GetWorldToLocalMatrix();
    // An unguarded division would show up here as an infinity or NaN in the matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(worldToLocal[i]));
}

TEST_F(TransformTest, MatrixCacheOfADeepChainFillsThirtyOneAndOneMore)
{
    FreezeMessages();
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    Matrix4x4f expected;
    expected.SetIdentity();
    for (int i = 0; i < 40; ++i)
    {
        // Depths 3, 10, 17, 24, 31 and 38 stretch x by 1.5, which makes the chain as a whole
        // non-uniform.
        const Vector3f scale = (i % 7 == 3) ? Vector3f(1.5F, 1, 1) : Vector3f::one;
        parent = NewTransformChild(parent, Vector3f(0.5F, float(i % 3), 0), AxisAngle(Vector3f(0, 0, 1), 3),
                                   scale);
        chain.push_back(parent);
        Matrix4x4f product;
        // Extends the expected matrix by one link on each pass, so it ends as the product from the
        // root down to the last transform.
        MultiplyMatrices3x4(
            expected, TRS(Vector3f(0.5F, float(i % 3), 0), AxisAngle(Vector3f(0, 0, 1), 3), scale), product);
        expected = product;
    }
    // Building the chain computes no world matrix, so the fill checked below comes from the single
    // query that follows.
    for (Transform* t : chain)
        EXPECT_FALSE(t->IsWorldMatrixCacheValid());

    Matrix4x4f world;
    EXPECT_EQ(SCALE_NONUNIFORM, chain.back()->ComputeLocalToWorld(world));
    ExpectNear(expected, world, 1e-3F);
    // One query on the last transform fills 32 caches, those of depths 8 to 39. The 8 transforms
    // nearest the root take part in the result but stay uncached.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i >= 8, chain[i]->IsWorldMatrixCacheValid()) << "depth " << i;

    // Warm: answered from the cache; a change upstream makes the subtree stale again.
    ExpectNear(expected, chain.back()->GetLocalToWorldMatrix(), 1e-3F);
    // Invalidation runs downwards only: depths 20 to 39 go stale, while 8 to 19 sit above the
    // change and stay valid.
    chain[20]->SetLocalPosition(Vector3f(0, 0, 1));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i >= 8 && i < 20, chain[i]->IsWorldMatrixCacheValid()) << "depth " << i;
    Matrix4x4f scale;
    EXPECT_EQ(SCALE_NONUNIFORM, chain.back()->GetWorldScaleMatrix(scale));
    // Asking for the scale matrix has refilled the cache of the last transform, which the change
    // at depth 20 had made stale.
    EXPECT_TRUE(chain.back()->IsWorldMatrixCacheValid());
}

TEST_F(TransformTest, WorldMatrixAndScaleSplitsNonUniformScale)
{
    FreezeMessages();
    const Quaternionf turn = AxisAngle(Vector3f(0, 0, 1), 90);
    Transform* parent = NewTransformChild(nullptr, Vector3f(1, 2, 3), turn, Vector3f(2, 2, 2));
    Transform* child =
        NewTransformChild(parent, Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(3, 3, 3));

    Matrix4x4f world;
    Matrix4x4f scale;
    float uniform = 0;
    EXPECT_EQ(SCALE_UNIFORM, child->ComputeWorldMatrixAndScale(world, scale, uniform));
    // The scales multiply along the chain, 2 * 3 = 6. In the uniform case the factor is returned
    // in the float and the scale matrix is left at identity.
    EXPECT_FLOAT_EQ(6.0F, uniform);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectNear(identity, scale);
    // This computation leaves the world matrix cache unfilled, unlike GetLocalToWorldMatrix.
    EXPECT_FALSE(child->IsWorldMatrixCacheValid());

    child->SetLocalScale(Vector3f(1, 4, 1));
    EXPECT_EQ(SCALE_NONUNIFORM, child->ComputeWorldMatrixAndScale(world, scale, uniform));
    // With non-uniform scale the roles switch: the float is 1 and the scale matrix carries
    // everything, so a caller can apply both without branching.
    EXPECT_FLOAT_EQ(1.0F, uniform);
    // world * scale is the full matrix, world is rigid.
    Matrix4x4f recombined;
    MultiplyMatrices3x4(world, scale, recombined);
    ExpectNear(child->GetLocalToWorldMatrix(), recombined);
    // The quarter turn about z takes x to y at length 1, which shows that no scale is left in the
    // world matrix.
    ExpectNear(Vector3f(0, 1, 0), world.MultiplyVector3(Vector3f(1, 0, 0)));
    // The parent's 2 times the child's (1, 4, 1) gives the diagonal (2, 8, 2).
    ExpectNear(Vector3f(2, 8, 2), Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2)));
}

TEST_F(TransformTest, ChangesNotifyWithTheirMaskAndChildrenAddPosition)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChanged, &RecordMessage, 0);
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformParentChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* parentObject = NewChild(nullptr, "Parent");
    TestReceiver* parentReceiver = Add<TestReceiver>(parentObject, kClassIDTestReceiver);
    GameObject* childObject = NewChild(parentObject->GetTransform(), "Child");
    TestReceiver* childReceiver = Add<TestReceiver>(childObject, kClassIDTestReceiver);
    Transform* parent = parentObject->GetTransform();
    Transform* child = childObject->GetTransform();
    ASSERT_TRUE(parent->GetSendsChangeMessage());

    // Collects the masks one receiver got, in order of arrival. Comparing the whole list also
    // catches a message that was sent twice.
    auto masks = [](const Object* receiver)
    {
        std::vector<int> values;
        for (const ReceivedMessage& message : Received())
            if (message.receiver == receiver && message.messageID == kOnTransformChanged.messageID)
                values.push_back(message.data.GetInt());
        return values;
    };

    struct Case
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(Transform*);
        int mask;
    };
    const Case cases[] = {
        {[](Transform* t) { t->SetLocalPosition(Vector3f(1, 0, 0)); }, 0x01},
        {[](Transform* t) { t->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 10)); }, 0x02},
        {[](Transform* t) { t->SetLocalScale(Vector3f(2, 2, 2)); }, 0x0B},
        {[](Transform* t) { t->SetPositionAndRotation(Vector3f(1, 1, 1), Quaternionf::identity()); }, 0x03},
        {[](Transform* t) { t->RotateAroundLocal(Vector3f(0, 0, 1), 0.5F); }, 0x02},
        {[](Transform* t) { t->RotateAround(Vector3f(0, 0, 1), 0.5F); }, 0x02},
        {[](Transform* t) { t->NotifyTransformChanged(0x100); }, 0x100},
    };
    for (const Case& c : cases)
    {
        Received().clear();
        // Fills the child's cache first. Otherwise the check that it is invalid would pass without
        // the parent's change having done anything.
        child->GetLocalToWorldMatrix();
        c.change(parent);
        EXPECT_EQ((std::vector<int>{c.mask}), masks(parentReceiver));
        // A child also moves when its parent turns or scales, so the position bit is added on the
        // way down: 0x02 arrives as 0x03 and 0x100 as 0x101, while 0x0B already contains it.
        EXPECT_EQ((std::vector<int>{c.mask | 0x01}), masks(childReceiver));
        EXPECT_FALSE(child->IsWorldMatrixCacheValid());
        EXPECT_TRUE(child->GetHasChanged());
    }

    // Parent and sibling-order bits also announce the parent change, pre-order.
    Received().clear();
    // A single call sends two messages to each receiver, the general change first and the parent
    // change second.
    parent->NotifyTransformChanged(CHANGED_PARENT);
    EXPECT_EQ((std::vector<int>{kOnTransformChanged.messageID, kOnTransformParentChanged.messageID}),
              MessagesOf(parentReceiver));
    EXPECT_EQ((std::vector<int>{kOnTransformChanged.messageID, kOnTransformParentChanged.messageID}),
              MessagesOf(childReceiver));

    // Nothing changes along the no-op paths.
    Received().clear();
    // An axis of length 0.001 is too short to define a rotation, so the call changes nothing and
    // sends nothing.
    parent->RotateAroundLocal(Vector3f(0.001F, 0, 0), 1.0F);
    EXPECT_TRUE(Received().empty());
    MessageData none;
    // Sends a message straight down the hierarchy, without going through a change of the
    // transform. Each receiver hears it once.
    parent->DispatchMessageToHierarchy(kOnTransformParentChanged, none);
    EXPECT_EQ(1u, MessagesOf(parentReceiver).size());
    EXPECT_EQ(1u, MessagesOf(childReceiver).size());
    // Both pointers point into the same record list, so the lower address is the earlier message.
    // This checks that the parent is told before the child.
    EXPECT_LT(&*std::find_if(Received().begin(), Received().end(),
                             [&](const ReceivedMessage& m) { return m.receiver == parentReceiver; }),
              &*std::find_if(Received().begin(), Received().end(),
                             [&](const ReceivedMessage& m) { return m.receiver == childReceiver; }));
}

TEST_F(TransformTest, SiblingOrderAloneSendsNothingWithoutAHandler)
{
    // Only the parent-change message has a handler here, which separates its conditions from those
    // of the general change message.
    GameObject::RegisterMessageCallback(kClassIDTestOther, kOnTransformParentChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewChild(nullptr);
    TestOther* listener = Add<TestOther>(go, kClassIDTestOther);
    Transform* transform = go->GetTransform();
    Transform* child = NewChild(transform)->GetTransform();
    // Warm caches and cleared flags are the starting point, so the checks below can attribute each
    // difference to the notification.
    transform->GetLocalToWorldMatrix();
    child->GetLocalToWorldMatrix();
    transform->SetHasChanged(false);
    child->SetHasChanged(false);
    Received().clear();

    // The listener handles the parent change, yet a sibling-order change alone does not reach it.
    // The bookkeeping still happens on both transforms: caches are dropped and the changed flag is
    // set.
    transform->NotifyTransformChanged(CHANGED_SIBLING_ORDER);
    EXPECT_TRUE(MessagesOf(listener).empty());
    EXPECT_FALSE(transform->IsWorldMatrixCacheValid());
    EXPECT_FALSE(child->IsWorldMatrixCacheValid());
    EXPECT_TRUE(transform->GetHasChanged());
    EXPECT_TRUE(child->GetHasChanged());

    // A parent change is announced whether or not someone handles "OnTransformChanged".
    transform->NotifyTransformChanged(CHANGED_PARENT);
    EXPECT_EQ((std::vector<int>{kOnTransformParentChanged.messageID}), MessagesOf(listener));
}

// A receiver that destroys the hierarchy it is told about ends the walk: the child, destroyed
// with it, hears nothing. Without a destroy the same change reaches both.
TEST_F(TransformTest, ReceiverDestroyingTheHierarchyEndsTheNotification)
{
    // Static so that the callback can read it without a capture, which would stop the lambda from
    // converting to a function pointer. It holds an id rather than a pointer, so a lookup after
    // the destruction cannot return the dead object.
    static int s_Doomed = 0;
    GameObject::RegisterMessageCallback(
        kClassIDTestReceiver, kOnTransformChanged,
        [](Object* receiver, int messageID, MessageData* data)
        {
            // The message must be recorded before the destruction, which takes the receiver with
            // it.
            RecordMessage(receiver, messageID, data);
            if (GameObject* doomed = DynamicObjectCast<GameObject>(Object::IDToPointer(s_Doomed)))
                DestroyGameObjectHierarchy(*doomed);
        },
        0);
    FreezeMessages();
    GameObject* parentObject = NewChild(nullptr, "Parent");
    TestReceiver* parentReceiver = Add<TestReceiver>(parentObject, kClassIDTestReceiver);
    GameObject* childObject = NewChild(parentObject->GetTransform(), "Child");
    TestReceiver* childReceiver = Add<TestReceiver>(childObject, kClassIDTestReceiver);
    // Saved while the child is alive, because the transform cannot be asked for its id once it has
    // been destroyed.
    const int childID = childObject->GetTransform()->GetInstanceID();

    // Control run: with id 0 the callback destroys nothing and the change reaches both receivers.
    s_Doomed = 0;
    parentObject->GetTransform()->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(1u, MessagesOf(parentReceiver).size());
    EXPECT_EQ(1u, MessagesOf(childReceiver).size());

    Received().clear();
    s_Doomed = parentObject->GetInstanceID();
    parentObject->GetTransform()->SetLocalPosition(Vector3f(2, 0, 0));
    // Disarmed at once, so that no later message can trigger another destruction.
    s_Doomed = 0;
    // Both receivers belonged to the destroyed hierarchy. From here on their pointers can only be
    // matched against the records, not read through.
    EXPECT_EQ(1u, MessagesOf(parentReceiver).size());
    EXPECT_TRUE(MessagesOf(childReceiver).empty());
    EXPECT_EQ(nullptr, Object::IDToPointer(childID));
}

TEST_F(TransformTest, DeferredSettersRecordAndFlushOnce)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewChild(nullptr, "Root");
    Transform* root = go->GetTransform();
    GameObject* childObject = NewChild(root, "Child");
    TestReceiver* receiver = Add<TestReceiver>(childObject, kClassIDTestReceiver);
    Transform* child = childObject->GetTransform();
    child->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 40));
    Received().clear();

    // None of these counts as a change: the position differs by a millionth, the negated
    // quaternion stands for the same rotation, and the scale is equal. The pending mask therefore
    // stays 0.
    child->SetLocalPositionDeferred(Vector3f(0, 0, 0.000001F));
    child->SetLocalRotationDeferred(-child->GetLocalRotation());
    child->SetLocalScaleDeferred(Vector3f(1, 1, 1));
    EXPECT_EQ(0, child->GetPendingChangeMask());

    child->SetLocalPositionDeferred(Vector3f(0, 1, 0));
    child->SetLocalScaleDeferred(Vector3f(1, 2, 1));
    EXPECT_EQ(CHANGED_POSITION | CHANGED_SCALE, child->GetPendingChangeMask());
    // The scale kind follows the new scale immediately; only the notification waits for the flush.
    EXPECT_EQ(SCALE_NONUNIFORM, child->GetLocalScaleKind());
    const Quaternionf unnormalised(0, 0, 0, 2);
    child->SetLocalRotationDeferred(unnormalised);
    // Unlike SetLocalRotation, the deferred setter stores the quaternion as given, so a caller has
    // to pass a normalised one if it needs one.
    EXPECT_EQ(unnormalised, child->GetLocalRotation());
    EXPECT_TRUE(Received().empty());

    // The root has nothing pending and passes the flush down.
    root->FlushPendingChanges();
    ASSERT_EQ(1u, Received().size());
    EXPECT_EQ(receiver, Received()[0].receiver);
    // The three deferred changes arrive as a single message with their bits combined.
    EXPECT_EQ(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE, Received()[0].data.GetInt());
    EXPECT_EQ(0, child->GetPendingChangeMask());
    // The first flush cleared the mask, so a second one adds no message and the count stays at 1.
    root->FlushPendingChanges();
    EXPECT_EQ(1u, Received().size());
}

TEST_F(TransformTest, LoadingWakesOnlyObjectsNotJustReadFromAFile)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewChild(nullptr);
    Add<TestReceiver>(go, kClassIDTestReceiver);
    Transform* transform = go->GetTransform();
    // Fills the cache, so that the load from file can be seen to drop it even though it sends no
    // message.
    transform->GetLocalToWorldMatrix();
    Received().clear();

    transform->OnLoaded(kLoadModeFromFile);
    EXPECT_TRUE(Received().empty());
    EXPECT_FALSE(transform->IsWorldMatrixCacheValid());
    transform->OnLoaded(kLoadModeCreatedFromCode);
    ASSERT_EQ(1u, Received().size());
    // An object created from code announces 0x4B, which is the 0x0B of a reset plus the bit 0x40.
    EXPECT_EQ(0x4B, Received()[0].data.GetInt());
    transform->Reset();
    EXPECT_EQ(0x0B, Received().back().data.GetInt());
}

TEST_F(TransformTest, SetterWithoutNotificationStillKeepsTheCacheHonest)
{
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* go = NewChild(nullptr);
    Add<TestReceiver>(go, kClassIDTestReceiver);
    Transform* transform = go->GetTransform();
    Transform* child = NewChild(transform)->GetTransform();
    child->SetLocalPosition(Vector3f(1, 0, 0));
    // Also fills the child's cache. If the silent setter failed to clear it, the next query would
    // return the old (1, 0, 0).
    ExpectNear(Vector3f(1, 0, 0), child->GetLocalToWorldMatrix().GetPosition());
    Received().clear();

    // Skips the message but still normalises: (0, 0, 0, 3) is stored as identity. The child's
    // local (1, 0, 0) then lands at (1, 5, 0).
    transform->SetPositionAndRotationWithoutNotification(Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 3));
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation());
    ExpectNear(Vector3f(1, 5, 0), child->GetLocalToWorldMatrix().GetPosition());
    // The separate silent setters follow the same rule, and the child moves on to (1, 6, 0).
    transform->SetPositionWithoutNotification(Vector3f(0, 6, 0));
    transform->SetRotationWithoutNotification(Quaternionf(0, 0, 0, 1));
    ExpectNear(Vector3f(1, 6, 0), child->GetLocalToWorldMatrix().GetPosition());
    EXPECT_TRUE(Received().empty());
}

TEST_F(TransformTest, BinaryLayoutTypeTreeAndCopies)
{
    FreezeMessages();
    GameObject* go = NewChild(nullptr);
    Transform* transform = go->GetTransform();
    Transform* child = NewChild(transform)->GetTransform();
    transform->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(4, 5, 6));

    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(*transform, buffer);
    // Mirrors the serialized bytes. The members are all four bytes wide, so the struct has no
    // padding and its size is 17 * 4 = 68. A reference takes two words, with the instance id in
    // the first.
    struct Layout
    {
        int32_t gameObject[2];
        float values[10];
        int32_t childCount;
        int32_t child[2];
        int32_t father[2];
    } layout;
    ASSERT_EQ(sizeof(Layout), size_t(buffer.Size()));
    std::memcpy(&layout, buffer.Data(), sizeof(layout));
    EXPECT_EQ(go->GetInstanceID(), layout.gameObject[0]);
    // The stream order is rotation, position, scale. The identity rotation gives 0, 0, 0, 1,
    // followed by 1, 2, 3 and 4, 5, 6.
    const float values[10] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, std::memcmp(values, layout.values, sizeof(values)));
    EXPECT_EQ(1, layout.childCount);
    EXPECT_EQ(child->GetInstanceID(), layout.child[0]);
    // The transform has no parent, so the father reference is written with id 0.
    EXPECT_EQ(0, layout.father[0]);

    // Reading stores references unresolved and reclassifies the scale.
    Transform* copy = Loose(static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform)));
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetLocalScale());
    EXPECT_EQ(SCALE_NONUNIFORM, copy->GetLocalScaleKind());
    ASSERT_EQ(1, copy->GetChildCount());
    EXPECT_TRUE(copy->GetChildrenInternal()[0].IsUnresolved());
    // GetChild resolves the id that was read, so it returns the live child, even though that child
    // still has the first transform as its parent.
    EXPECT_EQ(child, copy->GetChild(0));
    EXPECT_EQ(nullptr, copy->GetParent());
    // The list names a child that belongs to another transform, so it is emptied before the copy
    // is left behind.
    copy->GetChildrenInternal().Clear();

    // A copy in memory carries no hierarchy.
    WriteObjectToBuffer(*transform, buffer, kInMemoryObjectCopy);
    // Only the ten floats remain: four for rotation, three for position and three for scale. The
    // game object, children and father references are left out.
    EXPECT_EQ(10u * 4u, buffer.Size());

    TypeTree tree;
    GenerateTypeTree(*transform, tree);
    EXPECT_EQ("Transform", tree.m_Type);
    struct Expected
    {
        const char* path;
        const char* type;
        // Bits that must be set in the node. A value of -1 means that the flags are not checked
        // for this entry.
        int flags;
    };
    const Expected nodes[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x10041},
        {"m_LocalRotation", "Quaternionf", 0x200800},
        {"m_LocalRotation.w", "float", -1},
        {"m_LocalPosition", "Vector3f", 0x200800},
        {"m_LocalScale", "Vector3f", 0x200800},
        {"m_Children", "vector", 0x10041},
        {"m_Children.Array.data", "PPtr<Transform>", -1},
        {"m_Father", "PPtr<Transform>", 0x10001},
        {"m_Father.m_PathID", "int", -1},
    };
    for (const Expected& node : nodes)
    {
        // Adds the path to a failure message, since the assertions in the loop are shared by every
        // entry.
        SCOPED_TRACE(node.path);
        const TypeTreeNode* found = FindTypeTreeChild(tree, node.path);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(node.type, found->m_Type);
        if (node.flags >= 0)
        {
            // Compares just the expected bits, so a node may carry further flags without failing.
            EXPECT_EQ(node.flags, found->m_MetaFlag & node.flags);
        }
    }
    TypeTree cloneTree;
    GenerateTypeTree(*transform, cloneTree, kInMemoryObjectCopy);
    // The tree for an in-memory copy must match its shorter data: three nodes, for rotation,
    // position and scale.
    EXPECT_EQ(3u, cloneTree.m_Children.size());
}
} // namespace
