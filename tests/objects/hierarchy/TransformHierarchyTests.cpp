/*
 * Builds small object trees in code, changes or searches them through Transform, and compares the
 * resulting links, world poses, messages and log lines with exact expectations. Each test begins
 * with FreezeMessages or with RecordHierarchyMessages, which registers the recording callbacks and
 * then freezes. Recorded messages land in the shared list behind Received(), so a test clears it
 * just before the step it checks; otherwise messages from building the scene or from an earlier
 * step would be counted too. The helpers Sequence and ChangeMasks read that list back as values
 * that one EXPECT_EQ can compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/objects/hierarchy/HierarchyTestSupport.h"

using namespace objects_test;
using namespace hierarchy_test;
using Velto::GameObject;

namespace
{
// Absolute tolerance, applied to each vector component and to the quaternion dot product.
const float kTolerance = 1e-4F;

// Normalizes the axis first, so its length does not matter, but it must not be zero. 90 degrees
// about (0, 0, 1) gives about (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    // A unit quaternion holds the sine and cosine of half the angle, hence the 0.5 beside the
    // conversion to radians.
    const float half = degrees * 0.5F * 3.14159265F / 180.0F;
    const Vector3f unit = Normalize(axis);
    return Quaternionf(unit.x * std::sin(half), unit.y * std::sin(half), unit.z * std::sin(half),
                       std::cos(half));
}

// Compares by component, so a failure names the axis that is off. A NaN in either vector fails as
// well, because no difference with NaN is within the tolerance.
void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual)
{
    // For unit quaternions the absolute dot product is the cosine of half the angle between them:
    // 1 for equal rotations, about 0.7071 for rotations 90 degrees apart. With kTolerance this
    // lets through a difference of roughly 1.6 degrees, so a test that needs an exact component
    // has to check it separately.
    const float dot =
        expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    EXPECT_NEAR(1.0F, std::fabs(dot), kTolerance);
}

// Copies the child list in sibling order, so one comparison covers the count, the members and
// their order.
std::vector<Transform*> ChildrenOf(Transform* transform)
{
    std::vector<Transform*> children;
    for (int i = 0; i < transform->GetChildCount(); ++i)
        children.push_back(transform->GetChild(i));
    return children;
}

// Adds message recording to the scene building of HierarchyTest. An object shows up in the
// recorded list only if the test gave it a receiver component.
class TransformHierarchyTest : public HierarchyTest
{
protected:
    // Every hierarchy message goes to the test receivers.
    void RecordHierarchyMessages()
    {
        // The four messages share one callback, so they end up in a single list and their order
        // relative to each other can be checked.
        const EngineMessageId* messages[] = {&kOnBeforeTransformParentChanged, &kOnTransformChanged,
                                             &kOnTransformParentChanged, &kOnTransformChildrenChanged};
        for (const EngineMessageId* message : messages)
            GameObject::RegisterMessageCallback(kClassIDTestReceiver, *message, &RecordMessage, 0);
        // Registration is finished before the freeze. A test that calls this helper therefore does
        // not call FreezeMessages itself.
        FreezeMessages();
    }

    // The callbacks are registered for this component's class, so adding it is what makes an
    // object's messages visible to the test.
    TestReceiver* Receiver(GameObject* gameObject)
    {
        return Add<TestReceiver>(gameObject, kClassIDTestReceiver);
    }

    // Drops the message data and keeps who received what, in order of arrival across objects.
    static std::vector<std::pair<Object*, int>> Sequence()
    {
        std::vector<std::pair<Object*, int>> sequence;
        for (const ReceivedMessage& message : Received())
            sequence.emplace_back(message.receiver, message.messageID);
        return sequence;
    }

    // Returns one entry per change message and does not merge them: two messages with one bit each
    // differ from one message with both bits.
    static std::vector<int> ChangeMasks(const Object* receiver)
    {
        std::vector<int> masks;
        for (const ReceivedMessage& message : Received())
            if (message.receiver == receiver && message.messageID == kOnTransformChanged.messageID)
                masks.push_back(message.data.GetInt());
        return masks;
    }
};

// Starts from A > T > D with B apart, and moves T so that the old parent, the new parent, the
// moved object and a descendant each have a receiver.
TEST_F(TransformHierarchyTest, ReparentSendsItsMessagesInOrderAndRefusesCycles)
{
    RecordHierarchyMessages();
    GameObject* a = Node(nullptr, "A");
    GameObject* b = Node(nullptr, "B");
    GameObject* t = Node(a->GetTransform(), "T");
    GameObject* d = Node(t->GetTransform(), "D");
    TestReceiver* ra = Receiver(a);
    TestReceiver* rb = Receiver(b);
    TestReceiver* rt = Receiver(t);
    TestReceiver* rd = Receiver(d);
    Received().clear();

    ASSERT_TRUE(t->GetTransform()->SetParent(b->GetTransform(), kSetParentKeepWorldPose));

    const int before = kOnBeforeTransformParentChanged.messageID;
    const int changed = kOnTransformChanged.messageID;
    const int parentChanged = kOnTransformParentChanged.messageID;
    const int childrenChanged = kOnTransformChildrenChanged.messageID;
    // The "before" message goes through the whole moved subtree, T and then D, ahead of the first
    // change message. Then each object gets its change and parent messages as a pair, parent
    // before child. The old parent hears about its children before the new one does.
    const std::vector<std::pair<Object*, int>> expected = {
        {rt, before},  {rd, before},        {rt, changed},         {rt, parentChanged},
        {rd, changed}, {rd, parentChanged}, {ra, childrenChanged}, {rb, childrenChanged},
    };
    EXPECT_EQ(expected, Sequence());
    // The masks differ by depth: T, which was moved, reports just the parent bit, while D below it
    // reports the position bit too, even though the world pose is kept.
    EXPECT_EQ((std::vector<int>{CHANGED_PARENT}), ChangeMasks(rt));
    EXPECT_EQ((std::vector<int>{CHANGED_PARENT | CHANGED_POSITION}), ChangeMasks(rd));
    EXPECT_EQ(0, a->GetTransform()->GetChildCount());
    EXPECT_EQ((std::vector<Transform*>{t->GetTransform()}), ChildrenOf(b->GetTransform()));
    EXPECT_EQ(b->GetTransform(), t->GetTransform()->GetParent());

    // Under itself or under a descendant: refused, nothing sent, nothing changed.
    Received().clear();
    // D is below T, which is now below B, so this link would close the loop B > T > D > B.
    EXPECT_FALSE(b->GetTransform()->SetParent(d->GetTransform()));
    EXPECT_FALSE(t->GetTransform()->SetParent(t->GetTransform()));
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(nullptr, b->GetTransform()->GetParent());
    EXPECT_EQ(t->GetTransform(), d->GetTransform()->GetParent());

    // To no parent: only the old parent hears of its children.
    Received().clear();
    // B is the old parent here. A lost T in the first move, so it must stay silent.
    ASSERT_TRUE(t->GetTransform()->SetParent(nullptr, kSetParentKeepLocalValues));
    EXPECT_EQ((std::vector<int>{childrenChanged}), MessagesOf(rb));
    EXPECT_TRUE(MessagesOf(ra).empty());
    EXPECT_EQ(nullptr, t->GetTransform()->GetParent());
}

// Each pass builds its own parent and two children, one per SetParent mode, so the second scale
// starts with fresh objects.
TEST_F(TransformHierarchyTest, KeepingTheWorldPoseUnderARotatedScaledParent)
{
    RecordHierarchyMessages();
    // One even and one uneven scale. The quarter turn below keeps the axes lined up, so even the
    // uneven scale can be undone by a plain local scale, without skew.
    const Vector3f parentScales[] = {Vector3f(2, 2, 2), Vector3f(2, 1, 1)};
    for (const Vector3f& parentScale : parentScales)
    {
        GameObject* parent = Node(nullptr, "Parent");
        parent->GetTransform()->SetLocalTRS(Vector3f(1, 0, 0), AxisAngle(Vector3f(0, 0, 1), 90), parentScale);

        GameObject* kept = Node(nullptr, "Kept");
        TestReceiver* keptReceiver = Receiver(kept);
        Transform* transform = kept->GetTransform();
        transform->SetLocalTRS(Vector3f(3, 4, 5), Quaternionf::identity(), Vector3f(1, 1, 1));
        Received().clear();

        ASSERT_TRUE(transform->SetParent(parent->GetTransform(), kSetParentKeepWorldPose));
        // The local values have to change for the world pose to stay. With scale (2, 2, 2) the
        // local position becomes (3-1, 4, 5) turned back by 90 degrees and halved, which is (2,
        // -1, 2.5). With (2, 1, 1) the doubled axis points along world y, so the local scale must
        // be (1, 0.5, 1).
        ExpectNear(Vector3f(3, 4, 5), transform->GetPosition());
        ExpectSameRotation(Quaternionf::identity(), transform->GetRotation());
        ExpectNear(Vector3f(1, 1, 1), transform->GetLossyScale());
        EXPECT_EQ((std::vector<int>{CHANGED_PARENT}), ChangeMasks(keptReceiver));

        // Keeping the local values moves the object with its new parent.
        GameObject* local = Node(nullptr, "Local");
        TestReceiver* localReceiver = Receiver(local);
        local->GetTransform()->SetLocalPosition(Vector3f(3, 4, 5));
        // Drops the message log again, so that setting the local position is not counted with the
        // reparenting.
        Received().clear();
        ASSERT_TRUE(local->GetTransform()->SetParent(parent->GetTransform(), kSetParentKeepLocalValues));
        ExpectNear(Vector3f(3, 4, 5), local->GetTransform()->GetLocalPosition());
        // The unchanged local point is scaled, turned and then shifted by the parent: with scale
        // (2, 2, 2), (3, 4, 5) becomes (6, 8, 10), then (-8, 6, 10), then (-7, 6, 10). With (2, 1,
        // 1) it ends at (-3, 6, 5).
        ExpectNear(parent->GetTransform()->TransformPoint(Vector3f(3, 4, 5)),
                   local->GetTransform()->GetPosition());
        EXPECT_EQ((std::vector<int>{0x2B}), ChangeMasks(localReceiver));
    }
}

TEST_F(TransformHierarchyTest, RefusedWhileDestroyingOrWhileAParentIsActivating)
{
    FreezeMessages();
    GameObject* parent = Node(nullptr, "Parent");
    GameObject* other = Node(nullptr, "Other");
    GameObject* child = Node(parent->GetTransform(), "Child");

    LogCapture log;
    GameObject* doomed = Node(nullptr, "Doomed");
    // From here on the object is refused both as the one to move and as the new parent, and
    // neither refusal writes to the log.
    doomed->WillDestroyGameObject();
    EXPECT_FALSE(doomed->GetTransform()->SetParent(other->GetTransform()));
    EXPECT_FALSE(other->GetTransform()->SetParent(doomed->GetTransform()));
    EXPECT_TRUE(log.Lines().empty());

    // A component told of the deactivation tries to move its own object away.
    bool moved = true;
    // Starts as true so that the check below also fails if the hook never runs: only a refused
    // SetParent sets it to false.
    LifecycleProbe* probe = Probe(child, "child");
    probe->onDeactivate = [&] { moved = child->GetTransform()->SetParent(other->GetTransform()); };
    // The hook runs inside this call, while the parent is still deactivating. Unlike the refusals
    // above, this one is logged, and the probe runs its hook once, so exactly one line is
    // expected.
    parent->Deactivate();
    EXPECT_FALSE(moved);
    EXPECT_EQ(1, CountLines(
                     log, "Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(parent->GetTransform(), child->GetTransform()->GetParent());
}

TEST_F(TransformHierarchyTest, SiblingOrderChangesNotifyOnlyTheMovedSubtree)
{
    RecordHierarchyMessages();
    GameObject* parent = Node(nullptr, "P");
    TestReceiver* parentReceiver = Receiver(parent);
    Transform* p = parent->GetTransform();
    Transform* a = Node(p, "a")->GetTransform();
    Transform* b = Node(p, "b")->GetTransform();
    Transform* c = Node(p, "c")->GetTransform();
    Transform* d = Node(p, "d")->GetTransform();
    TestReceiver* cReceiver = Receiver(c->GetGameObject());
    TestReceiver* aReceiver = Receiver(a->GetGameObject());

    // The steps build on each other: each starts from the order the previous one left, so
    // inserting or moving a step changes what the later ones must expect.
    struct Step
    {
        std::function<void()> change;
        std::vector<Transform*> order;
        bool notifiesA;
        bool notifiesC;
    };
    // Indices out of range are clamped: 9 puts c last of four and -3 means the front. Moving to
    // the first or last place sends nothing when the child is already there, and so does -3 on the
    // first child, unlike index 1 on a child already at 1. Siblings that merely shift, such as a
    // when c moves to the front, are not told.
    const Step steps[] = {
        {[&] { c->SetAsFirstSibling(); }, {c, a, b, d}, false, true},
        {[&] { d->SetAsLastSibling(); }, {c, a, b, d}, false, false},
        {[&] { c->SetAsFirstSibling(); }, {c, a, b, d}, false, false},
        // The current index still notifies.
        {[&] { a->SetSiblingIndex(1); }, {c, a, b, d}, true, false},
        {[&] { c->SetSiblingIndex(9); }, {a, b, d, c}, false, true},
        {[&] { c->SetSiblingIndex(1); }, {a, c, b, d}, false, true},
        {[&] { a->SetSiblingIndex(-3); }, {a, c, b, d}, false, false},
    };
    for (const Step& step : steps)
    {
        Received().clear();
        step.change();
        EXPECT_EQ(step.order, ChildrenOf(p));
        EXPECT_EQ(step.notifiesA ? std::vector<int>{CHANGED_SIBLING_ORDER} : std::vector<int>{},
                  ChangeMasks(aReceiver));
        EXPECT_EQ(step.notifiesC ? std::vector<int>{CHANGED_SIBLING_ORDER} : std::vector<int>{},
                  ChangeMasks(cReceiver));
        // The parent has a receiver as well, but reordering is not reported as a change of its
        // children.
        EXPECT_TRUE(MessagesOf(parentReceiver).empty());
    }
    EXPECT_EQ(1, c->GetSiblingIndex());
    EXPECT_EQ(3, d->GetSiblingIndex());

    // A root has no siblings.
    Received().clear();
    // For a root these calls do nothing, and its index reads as 0.
    p->SetSiblingIndex(2);
    p->SetAsFirstSibling();
    EXPECT_EQ(0, p->GetSiblingIndex());
    EXPECT_TRUE(Received().empty());
}

TEST_F(TransformHierarchyTest, RemoveFromParentLeavesTheParentLinkForTheDestroyPath)
{
    RecordHierarchyMessages();
    GameObject* parent = Node(nullptr, "P");
    TestReceiver* parentReceiver = Receiver(parent);
    Transform* first = Node(parent->GetTransform(), "first")->GetTransform();
    Transform* middle = Node(parent->GetTransform(), "middle")->GetTransform();
    Transform* last = Node(parent->GetTransform(), "last")->GetTransform();
    GameObject* below = Node(middle, "below");
    TestReceiver* middleReceiver = Receiver(middle->GetGameObject());
    TestReceiver* belowReceiver = Receiver(below);
    Received().clear();

    // Takes the transform out of the parent's child list but leaves its own parent pointer, so the
    // two sides of the link disagree until the pointer is cleared.
    middle->RemoveFromParent(kRemoveFromParentDestroying);
    EXPECT_EQ((std::vector<Transform*>{first, last}), ChildrenOf(parent->GetTransform()));
    EXPECT_EQ(parent->GetTransform(), middle->GetParent());
    // Same order as for a reparenting, with one difference at the end: there is no new parent, so
    // a single children message closes the sequence.
    const std::vector<std::pair<Object*, int>> expected = {
        {middleReceiver, kOnBeforeTransformParentChanged.messageID},
        {belowReceiver, kOnBeforeTransformParentChanged.messageID},
        {middleReceiver, kOnTransformChanged.messageID},
        {middleReceiver, kOnTransformParentChanged.messageID},
        {belowReceiver, kOnTransformChanged.messageID},
        {belowReceiver, kOnTransformParentChanged.messageID},
        {parentReceiver, kOnTransformChildrenChanged.messageID},
    };
    EXPECT_EQ(expected, Sequence());

    last->RemoveFromParent(kRemoveFromParentDestroying);
    EXPECT_EQ((std::vector<Transform*>{first}), ChildrenOf(parent->GetTransform()));
    // Put back for the fixture's clean-up, which deletes objects one by one.
    middle->SetFatherInternal(nullptr);
    // The parent's list no longer holds these two, so clearing the child's side is enough to make
    // the links agree again.
    last->SetFatherInternal(nullptr);
}

// The tree is R with children a (holding b), a second a (holding c), "..x", and d > e > f.
TEST_F(TransformHierarchyTest, FindByPathWalksNamesParentsAndDeadEnds)
{
    FreezeMessages();
    GameObject* root = Node(nullptr, "R");
    Transform* r = root->GetTransform();
    Transform* a1 = Node(r, "a")->GetTransform();
    Transform* b = Node(a1, "b")->GetTransform();
    Transform* a2 = Node(r, "a")->GetTransform();
    Transform* c = Node(a2, "c")->GetTransform();
    Transform* dotted = Node(r, "..x")->GetTransform();
    Transform* d = Node(r, "d")->GetTransform();
    Transform* e = Node(d, "e")->GetTransform();
    Transform* f = Node(e, "f")->GetTransform();

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // An empty path gives the start itself and a trailing slash is ignored. A segment means
    // "parent" only if it is exactly "..", so "..x" is an ordinary name, and going above the root
    // finds nothing. A leading slash starts at the root and must name it: from b, "/R/d" works but
    // "/d" does not. Names are case-sensitive.
    const Case cases[] = {
        {r, "", r},
        {r, "a/b", b},
        {r, "a/b/", b},
        // The first "a" has no "c": the search moves on to the next "a".
        {r, "a/c", c},
        {r, "..x", dotted},
        {r, "../x", nullptr},
        {r, "..", nullptr},
        {r, "d/e/f", f},
        {r, "d/e/g", nullptr},
        {r, "A", nullptr},
        {f, "..", e},
        {f, "../../e", e},
        {f, "../../../a/b", b},
        {b, "/R/d", d},
        {b, "/d", nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, test.from->FindByPath(test.path)) << test.path;
}

TEST_F(TransformHierarchyTest, FindByPathGivesUpBeyondTheNestingLimit)
{
    FreezeMessages();
    Transform* root = Node(nullptr, "R")->GetTransform();
    Transform* deepest = root;
    // Makes a chain one longer than the limit, so the last path below fails because of the limit
    // and not because the object is absent.
    for (int i = 0; i < kFindByPathRecursionLimit + 1; ++i)
        deepest = NewChild(deepest, "n")->GetTransform();

    // Builds a path of exactly as many segments as the limit. If the limit were 3, the chain would
    // have four objects and "n/n/n" would reach the third, the parent of the deepest.
    std::string path = "n";
    for (int i = 1; i < kFindByPathRecursionLimit; ++i)
        path += "/n";
    Transform* atLimit = root->FindByPath(path.c_str());
    ASSERT_NE(nullptr, atLimit);
    EXPECT_EQ(deepest->GetParent(), atLimit);
    path += "/n";
    EXPECT_EQ(nullptr, root->FindByPath(path.c_str()));
    // The counter is back to zero afterwards.
    EXPECT_EQ(root, root->FindByPath(""));
}

TEST_F(TransformHierarchyTest, RootPathMatchesWholeNamesOfActiveObjects)
{
    FreezeMessages();
    Transform* cube = Node(nullptr, "Cube")->GetTransform();
    Transform* cubeTwo = Node(cube, "2")->GetTransform();
    // A decoy: "Cube/2/x" spells the same as "Cube2/x" once the separators are dropped, so a
    // search that compares loosely could end here.
    Node(cubeTwo, "x");
    Transform* cube2 = Node(nullptr, "Cube2")->GetTransform();
    Transform* cube2x = Node(cube2, "x")->GetTransform();
    Transform* parent = Node(nullptr, "Parent")->GetTransform();
    Transform* child = Node(parent, "Child")->GetTransform();
    Node(nullptr, "Hidden", false);
    // Two active roots share this name and differ in their tag, which decides the "Same" case
    // below.
    Transform* plain = Node(nullptr, "Same")->GetTransform();
    GameObject* taggedObject = Node(nullptr, "Same");
    taggedObject->SetTag(7);
    (void)plain;

    struct Case
    {
        const char* path;
        Transform* expected;
    };
    // Without a leading slash the first name may belong to an active object at any depth, so
    // "Child" is found below Parent. With the slash it must be a root, so "/Child" is not. A
    // trailing slash is ignored, and a path without any name finds nothing.
    const Case cases[] = {
        // "Cube" is not a prefix match of "Cube2".
        {"Cube2/x", cube2x},
        {"Cube2", cube2},
        {"/Cube2", cube2},
        {"Cube/2", cubeTwo},
        {"Cube/", cube},
        {"/Child", nullptr},
        {"Child", child},
        {"Hidden", nullptr},
        {"", nullptr},
        {"/", nullptr},
        // The tagged list is searched first.
        {"Same", taggedObject->GetTransform()},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, FindTransformByRootPath(test.path)) << test.path;

    // A result below an inactive object does not count.
    child->GetGameObject()->Deactivate();
    // Parent is still active, so the search has a place to start; the path fails because the
    // object it leads to is inactive.
    EXPECT_EQ(nullptr, FindTransformByRootPath("Parent/Child"));
    EXPECT_EQ(nullptr, FindTransformByRootPath("Child"));
}

TEST_F(TransformHierarchyTest, ConsistencyRepairsValuesAndTheChildList)
{
    FreezeMessages();
    Transform* p = Node(nullptr, "P")->GetTransform();
    Transform* q = Node(nullptr, "Q")->GetTransform();
    Transform* a = NewChild(p, "A")->GetTransform();
    Transform* b = NewChild(nullptr, "B")->GetTransform();
    // The internal setter writes just the child's side of the link, so the list entry is added by
    // hand. B is now properly linked to Q.
    b->SetFatherInternal(q);
    q->GetChildrenInternal().PushBack(Transform::TransformRef(b));
    Transform::TransformRef missing;
    // An instance ID with no object behind it, standing for a child that cannot be loaded.
    missing.SetUnresolvedInstanceID(987650);
    Transform::TransformList& children = p->GetChildrenInternal();
    children.PushBack(Transform::TransformRef(b));
    children.PushBack(Transform::TransformRef(a));
    children.PushBack(missing);
    // P now lists A, B, A and the missing child: one good entry and one of each kind of fault, so
    // each message below is expected once.
    ASSERT_EQ(4u, children.Size());

    LogCapture log;
    p->CheckConsistency();
    EXPECT_EQ((std::vector<Transform*>{a}), ChildrenOf(p));
    EXPECT_EQ(1, CountLines(log, "CheckConsistency: Transform child can't be loaded"));
    EXPECT_EQ(1, CountLines(log, "CheckConsistency: Transform child has another parent"));
    EXPECT_EQ(1,
              CountLines(log, "CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links from parent"));

    // Non-finite values read back as 0; a rotation of zeros becomes the identity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Written through the internal setter so that the bad values are in place when the check runs.
    // The NaN in the rotation becomes 0, which leaves four zeros, and that is the case that turns
    // into the identity.
    a->SetLocalValuesInternal(Vector3f(nan, 2, -inf), Quaternionf(0, 0, nan, 0), Vector3f(inf, 1, 1));
    a->CheckConsistency();
    ExpectNear(Vector3f(0, 2, 0), a->GetLocalPosition());
    ExpectSameRotation(Quaternionf::identity(), a->GetLocalRotation());
    // Checked exactly, because the rotation comparison above would accept a small leftover in x.
    EXPECT_EQ(0.0F, a->GetLocalRotation().x);
    ExpectNear(Vector3f(0, 1, 1), a->GetLocalScale());
    // The scale kind has to match the repaired scale (0, 1, 1), whose axes are not equal.
    EXPECT_EQ(SCALE_NONUNIFORM, a->GetLocalScaleKind());

    // A parent that does not list the transform gets it back, without a message.
    Transform* stray = NewChild(nullptr, "Stray")->GetTransform();
    // Q still lists just B, so the repair appends the stray at the end, behind it.
    stray->SetFatherInternal(q);
    stray->CheckConsistency();
    EXPECT_EQ((std::vector<Transform*>{b, stray}), ChildrenOf(q));

    // A loop of parents is cut where it is found, so walks to the root end.
    Transform* x = NewChild(nullptr, "X")->GetTransform();
    Transform* y = NewChild(x, "Y")->GetTransform();
    // X is already the parent of Y, so this closes the loop X > Y > X, on both sides once Y lists
    // X.
    x->SetFatherInternal(y);
    y->GetChildrenInternal().PushBack(Transform::TransformRef(x));
    x->CheckConsistency();
    // X loses its parent, while Y keeps X as its own. That makes X the root of the pair.
    EXPECT_EQ(nullptr, x->GetParent());
    EXPECT_EQ(x, y->GetRoot());
    // Y still lists X, whose parent is no longer Y. Checking X did not settle that, so Y needs its
    // own check to drop the entry.
    y->CheckConsistency();
    EXPECT_EQ(0, y->GetChildCount());
}

TEST_F(TransformHierarchyTest, AncestryQueriesAndRelativePaths)
{
    FreezeMessages();
    Transform* root = Node(nullptr, "Root")->GetTransform();
    Transform* arm = Node(root, "Arm")->GetTransform();
    Transform* hand = Node(arm, "Hand")->GetTransform();
    // A second "Hand", directly below the root, so that the name alone is ambiguous and the search
    // order matters.
    Transform* other = Node(root, "Hand")->GetTransform();

    EXPECT_EQ(root, hand->GetRoot());
    EXPECT_EQ(root, root->GetRoot());
    // A transform counts as a child of itself, so a caller that needs a strict descendant must
    // rule out equality first.
    EXPECT_TRUE(hand->IsChildOf(hand));
    EXPECT_TRUE(hand->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(hand));
    EXPECT_FALSE(other->IsChildOf(arm));
    // Depth counts the parents above: Arm and Root for the hand, none for the root.
    EXPECT_EQ(2, hand->GetDepth());
    EXPECT_EQ(0, root->GetDepth());

    // Depth first, children in order: the hand below the arm comes before the later sibling.
    EXPECT_EQ(hand, root->FindDescendantByName("Hand"));
    // The search includes the transform it starts from, and it is case-sensitive.
    EXPECT_EQ(root, root->FindDescendantByName("Root"));
    EXPECT_EQ(nullptr, root->FindDescendantByName("hand"));

    // With no ancestor given the path begins with the root's name. A given ancestor is left out of
    // the path, so the path from a transform to itself is empty.
    EXPECT_EQ("Root/Arm/Hand", std::string(hand->BuildRelativePath(nullptr).c_str()));
    EXPECT_EQ("Arm/Hand", std::string(hand->BuildRelativePath(root).c_str()));
    EXPECT_EQ("", std::string(hand->BuildRelativePath(hand).c_str()));
    core::string path;
    // The first segment goes in without a slash, because a separator is added only when the path
    // already has text.
    AppendPathSegment(path, "a");
    AppendPathSegment(path, "b");
    EXPECT_EQ("a/b", std::string(path.c_str()));
}
} // namespace
