/*
 * Checks how DestroyObjectChecked takes apart game objects, components and other objects, when it
 * refuses, and what remains when callbacks add, remove or destroy things on the way. The tests
 * build small trees and hang probes on them whose callbacks act in the middle of a pass. Instance
 * ids are noted beforehand, since pointers dangle afterwards, and survival is then asked by id.
 * Refusals are read from the captured log. The later tests turn to helpers around game objects:
 * broadcasts, searches by tag and class, names for scripts, the exception for an unknown tag and
 * the wake-up of a new component.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <malloc.h>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/TagManager.h"
#include "tests/objects/hierarchy/HierarchyTestSupport.h"

using namespace objects_test;
using namespace hierarchy_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
const char* const kMultipleDestroy = "Destroying object multiple times. Don't use DestroyImmediate on the "
                                     "same object in OnDisable or OnDestroy.";
const char* const kActivatingGameObject =
    "Cannot destroy GameObject while it is being activated or deactivated.";

class DestructionTest : public HierarchyTest
{
protected:
    void SetUp() override
    {
        HierarchyTest::SetUp();
        // Both handlers are registered before the table is frozen. One records changes to a child
        // list, the other turns a broadcast into a destruction in the middle of its delivery.
        GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChildrenChanged, &RecordMessage,
                                            0);
        GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnLevelWasLoaded, &DestroyOnBroadcast, 0);
        FreezeMessages();
    }

    // Ids of a game object and everything on it, to check they all went.
    static std::vector<int> IdsOf(GameObject* gameObject)
    {
        // The game object must still be alive here; its own id comes first, then those of its
        // components in list order.
        std::vector<int> ids{gameObject->GetInstanceID()};
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            ids.push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());
        return ids;
    }

    // Works on ids instead of pointers, so it can be asked after the objects were freed.
    static int CountAlive(const std::vector<int>& ids)
    {
        int alive = 0;
        for (int id : ids)
            alive += Alive(id) ? 1 : 0;
        return alive;
    }

    // The broadcast receiver: records itself, then destroys the game object named in s_Victim.
    static int s_Victim;
    // Receivers in the order the broadcast reached them. It is static because the handler is a
    // static function, so a test has to clear it before use.
    static std::vector<Object*> s_Broadcast;
    static void DestroyOnBroadcast(Object* receiver, int, MessageData*)
    {
        s_Broadcast.push_back(receiver);
        // An id of 0 means that there is nothing to destroy and the receiver is only recorded.
        if (s_Victim != 0)
        {
            // The victim is cleared before the destruction starts, so it is destroyed once,
            // however many receivers are still to come.
            const int victim = s_Victim;
            s_Victim = 0;
            DestroyObjectChecked(Object::IDToPointer(victim));
        }
    }
};

int DestructionTest::s_Victim = 0;
std::vector<Object*> DestructionTest::s_Broadcast;

TEST_F(DestructionTest, HierarchyDestructionRunsItsPassesInOrder)
{
    GameObject* parent = Node(nullptr, "Parent");
    TestReceiver* parentReceiver = Add<TestReceiver>(parent, kClassIDTestReceiver);
    GameObject* g = Node(parent->GetTransform(), "G");
    GameObject* c = Node(g->GetTransform(), "C");
    GameObject* x = Node(c->GetTransform(), "X");
    Probe(g, "g");
    Probe(c, "c");
    Probe(x, "x");
    std::vector<int> ids = IdsOf(g);
    for (GameObject* below : {c, x})
        for (int id : IdsOf(below))
            ids.push_back(id);
    // The receiver was already on the parent when G was attached, so building the tree may have
    // left entries of its own.
    Received().clear();
    Calls().clear();

    DestroyObjectChecked(g);
    // The whole subtree is deactivated first, from the deepest object up, and only then does
    // BeforeDestroy run, from the top down. When g hears BeforeDestroy, x has long been
    // deactivated, while c and x have not yet been told of their destruction.
    EXPECT_EQ((std::vector<std::string>{"x.Deactivate(3)", "c.Deactivate(3)", "g.Deactivate(3)",
                                        "g.BeforeDestroy", "c.BeforeDestroy", "x.BeforeDestroy"}),
              Calls());
    EXPECT_EQ(0, CountAlive(ids));
    EXPECT_EQ(0, parent->GetTransform()->GetChildCount());
    // The parent hears once that its children changed, not once for each object destroyed below
    // it.
    EXPECT_EQ((std::vector<int>{kOnTransformChildrenChanged.messageID}), MessagesOf(parentReceiver));

    // An inactive object is not deactivated again.
    GameObject* idle = Node(nullptr, "Idle", false);
    Probe(idle, "idle");
    Calls().clear();
    DestroyObjectChecked(idle);
    EXPECT_EQ((std::vector<std::string>{"idle.BeforeDestroy"}), Calls());
}

TEST_F(DestructionTest, ComponentsAddedWhilePreparingAreDestroyedToo)
{
    GameObject* g = Node(nullptr, "G");
    GameObject* child = Node(g->GetTransform(), "Child");
    LifecycleProbe* probe = Probe(g, "g");
    std::vector<int> added;
    // Destroy callbacks that add far more components than the game objects had.
    probe->onBeforeDestroy = [&]
    {
        // Twenty components go to each of the two game objects. Both lists grow while the
        // destruction is being prepared, so it must not rely on counts or storage taken before the
        // callback.
        for (int i = 0; i < 40; ++i)
        {
            GameObject* target = i % 2 == 0 ? g : child;
            TestOther* extra = NewComponent<TestOther>(kClassIDTestOther);
            // This call does not go through the check that makes AddComponent refuse below, which
            // is how components can still arrive this late.
            target->AddComponentInternal(extra);
            added.push_back(extra->GetInstanceID());
        }
        // The checked add refuses outright.
        core::string error;
        EXPECT_EQ(nullptr, AddComponent(*g, kClassIDTestOther, nullptr, &error));
        EXPECT_FALSE(error.empty());
    };
    // Taken before the callback runs, so it holds only the original components; the extra ones are
    // tracked in added.
    const std::vector<int> before = IdsOf(g);

    DestroyObjectChecked(g);
    // Exactly 40 also shows that the callback ran once; a second run would have made it 80.
    EXPECT_EQ(40u, added.size());
    EXPECT_EQ(0, CountAlive(added));
    EXPECT_EQ(0, CountAlive(before));
}

TEST_F(DestructionTest, RefusalsLeaveTheObjectAlive)
{
    GameObject* g = Node(nullptr, "G");
    LifecycleProbe* probe = Probe(g, "g");
    LogCapture log;

    SetImmediateDestroyForbidden(1);
    // While the ban is on, a game object and a component are refused alike, each with a message of
    // its own.
    DestroyObjectChecked(g);
    DestroyObjectChecked(probe);
    SetImmediateDestroyForbidden(0);
    EXPECT_EQ(
        1,
        CountLines(log, "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_EQ(1,
              CountLines(log,
                         "Destroying components immediately is not permitted during physics trigger/contact, "
                         "animation event callbacks or OnValidate. You must use Destroy instead."));

    // From inside a deactivation walk, of the object itself and of its component.
    probe->onDeactivate = [&]
    {
        DestroyObjectChecked(g);
        DestroyObjectChecked(probe);
    };
    // The deactivation itself goes through. Only the two destructions asked for during its walk
    // are refused, as the objects being walked must not be freed under it.
    g->Deactivate();
    EXPECT_EQ(1, CountLines(log, kActivatingGameObject));
    EXPECT_EQ(
        1, CountLines(log, "Cannot destroy Component while GameObject is being activated or deactivated."));

    // A second destruction from the object's own destroy callback.
    GameObject* twice = Node(nullptr, "Twice");
    LifecycleProbe* twiceProbe = Probe(twice, "twice");
    twiceProbe->onBeforeDestroy = [&]
    {
        // Twice is already being destroyed at this point, so this request and the one for its
        // probe are both refused, which gives the 2 lines counted below.
        DestroyObjectChecked(twice);
        DestroyObjectChecked(twiceProbe);
    };
    const std::vector<int> ids = IdsOf(twice);
    DestroyObjectChecked(twice);
    EXPECT_EQ(2, CountLines(log, kMultipleDestroy));
    // The refusals do not disturb the outer destruction, which still frees the game object and
    // everything on it.
    EXPECT_EQ(0, CountAlive(ids));

    AssetBundle* bundle =
        static_cast<AssetBundle*>(ProduceObject<AssetBundle>(kMemBaseObject, kCreateObjectDefault));
    // The bundle is given an id here because its survival is checked by id below.
    Object::AssignNewInstanceID(bundle);
    Loose(bundle);
    DestroyObjectChecked(bundle);
    EXPECT_EQ(1,
              CountLines(log,
                         "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                         "destroy an asset bundle."));
    EXPECT_TRUE(Alive(bundle->GetInstanceID()));

    // Anything else that is neither a component nor a game object goes at once.
    TestAsset* asset = static_cast<TestAsset*>(Object::CreateByClassID(kClassIDTestAsset));
    const int assetID = asset->GetInstanceID();
    DestroyObjectChecked(asset);
    EXPECT_FALSE(Alive(assetID));
    // The game object and probe from the start have come through both kinds of refusal.
    EXPECT_TRUE(Alive(g->GetInstanceID()));
    EXPECT_TRUE(Alive(probe->GetInstanceID()));
}

TEST_F(DestructionTest, TransformsAndRectTransformsAreNotRemovedAlone)
{
    GameObject* parent = Node(nullptr, "Parent");
    GameObject* g = Node(parent->GetTransform(), "Box");
    GameObject* child = Node(g->GetTransform(), "Child");
    Transform* transform = g->GetTransform();
    LogCapture log;

    DestroyObjectChecked(transform);
    EXPECT_EQ(
        1,
        CountLines(log, "Can't destroy Transform component of 'Box'. If you want to destroy the game object, "
                        "please call 'Destroy' on the game object instead. Destroying the transform "
                        "component is not allowed."));
    // The transform is still in place, so the refusal came before anything was detached.
    EXPECT_EQ(transform, g->GetTransform());

    // The owner's own removal skips the check; the tree keeps no link to the freed transform.
    const int transformID = transform->GetInstanceID();
    DestroyObjectChecked(transform, true);
    EXPECT_FALSE(Alive(transformID));
    EXPECT_EQ(nullptr, g->GetTransform());
    EXPECT_EQ(0, parent->GetTransform()->GetChildCount());
    // The child becomes a root instead of going down with the transform above it, and it stays
    // active.
    EXPECT_EQ(nullptr, child->GetTransform()->GetParent());
    EXPECT_TRUE(child->IsActiveInHierarchy());

    GameObject* canvas = NewGameObject("Canvas", true);
    RectTransform* rect = NewRectTransform();
    canvas->AddComponentInternal(rect);
    // For a RectTransform the true does not lift the refusal, as it did for the plain Transform
    // above.
    DestroyObjectChecked(rect, true);
    EXPECT_EQ(1,
              CountLines(log,
                         "Can't destroy RectTransform component of 'Canvas'. If you want to destroy the game "
                         "object, please call 'Destroy' on the game object instead. Destroying the "
                         "RectTransform component is not allowed."));
    EXPECT_EQ(rect, canvas->GetTransform());
}

TEST_F(DestructionTest, DependenciesBlockRemovalUnlessAnotherOfTheKindRemains)
{
    GameObject* g = Node(nullptr, "Door");
    Rigidbody* body = AddStandIn<Rigidbody>(g);
    HingeJoint* hinge = AddStandIn<HingeJoint>(g);
    LogCapture log;

    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, error));
    // The message names the component to be removed first and the one that needs it second.
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depends on it", std::string(error.c_str()));
    DestroyObjectChecked(body);
    EXPECT_EQ(1, CountLines(log, "Can't remove Rigidbody because HingeJoint depends on it"));
    EXPECT_TRUE(Alive(body->GetInstanceID()));

    // A second body of the same class satisfies the joint.
    Rigidbody* spare = AddStandIn<Rigidbody>(g);
    EXPECT_TRUE(CanRemoveComponent(*body, error));
    // The string still held the message of the failed call above, so a successful call has to
    // empty it.
    EXPECT_TRUE(error.empty());
    const int bodyID = body->GetInstanceID();
    Calls().clear();
    DestroyObjectChecked(body);
    EXPECT_FALSE(Alive(bodyID));
    EXPECT_EQ(-1, g->GetComponentIndex(body));
    // The spare is now the only body left, so the joint depends on it and the block applies again.
    EXPECT_FALSE(CanRemoveComponent(*spare, error));

    // Nothing needs the joint; a detached component cannot be removed from anything.
    EXPECT_TRUE(CanRemoveComponent(*hinge, error));
    TestOther* loose = Loose(NewComponent<TestOther>(kClassIDTestOther));
    EXPECT_FALSE(CanRemoveComponent(*loose, error));
}

TEST_F(DestructionTest, ComponentDestructionTellsTheComponentAndRemovesItsEntry)
{
    GameObject* g = Node(nullptr, "G");
    LifecycleProbe* first = Probe(g, "first");
    LifecycleProbe* second = Probe(g, "second");
    Calls().clear();

    DestroyObjectChecked(first);
    // Only this component is told, and with reason 2; the destruction of a whole game object logs
    // 3.
    EXPECT_EQ((std::vector<std::string>{"first.Deactivate(2)", "first.BeforeDestroy"}), Calls());
    EXPECT_EQ(2, g->GetComponentCount());
    // The transform stays at index 0, and the second probe moves up from 2 to 1 to close the gap.
    EXPECT_EQ(second, g->GetComponentAtIndex(1));

    // A component that destroys itself from its callback is left to that destruction.
    second->onDeactivate = [&]
    {
        // The entry has to go before the delete, or the game object would keep a pointer to a
        // freed component.
        g->RemoveComponentAtIndex(g->GetComponentIndex(second));
        DeleteObject(second);
    };
    const int secondID = second->GetInstanceID();
    LogCapture log;
    // After the callback the component is already freed. The outer destruction must notice this
    // and stop, without a message and without removing or deleting it a second time.
    DestroyObjectChecked(second);
    EXPECT_FALSE(Alive(secondID));
    EXPECT_TRUE(log.Lines().empty());

    // Detached: told, then deleted.
    LifecycleProbe* detached = NewComponent<LifecycleProbe>(kClassIDLifecycleProbe);
    detached->label = "detached";
    Calls().clear();
    DestroyObjectChecked(detached);
    // There is no Deactivate entry, because without a game object the component was not active
    // anywhere.
    EXPECT_EQ((std::vector<std::string>{"detached.BeforeDestroy"}), Calls());
}

TEST_F(DestructionTest, AnObjectInTheMiddleOfItsActivationSurvivesAsARoot)
{
    GameObject* g = Node(nullptr, "G");
    GameObject* c = Node(g->GetTransform(), "C");
    GameObject* x = Node(c->GetTransform(), "X");
    GameObject* below = Node(x->GetTransform(), "Below");
    LifecycleProbe* probe = Probe(x, "x");
    // X and Below are left out, since they are expected to survive; only G and C should go.
    const std::vector<int> doomed = {g->GetInstanceID(), c->GetInstanceID()};
    LogCapture log;

    // While X deactivates, one of its components destroys the grandparent.
    probe->onDeactivate = [&] { DestroyObjectChecked(g); };
    // X's own deactivation is still running when its grandparent is destroyed. Freeing X then
    // would pull the object away from under its own walk, so it has to be cut out of the doomed
    // tree.
    x->Deactivate();
    EXPECT_EQ(0, CountAlive(doomed));
    ASSERT_TRUE(Alive(x->GetInstanceID()));
    // X is unlinked from C, whose transform is freed, but keeps the subtree below it.
    EXPECT_EQ(nullptr, x->GetTransform()->GetParent());
    EXPECT_EQ(x->GetTransform(), below->GetTransform()->GetParent());
    EXPECT_TRUE(Alive(below->GetInstanceID()));
    // The refusal is logged at least once; how often is left open.
    EXPECT_GE(CountLines(log, kActivatingGameObject), 1);
}

TEST_F(DestructionTest, BroadcastSkipsReceiversDestroyedOnTheWay)
{
    GameObject* first = Node(nullptr, "First");
    Add<TestReceiver>(first, kClassIDTestReceiver);
    GameObject* second = Node(nullptr, "Second");
    TestReceiver* secondReceiver = Add<TestReceiver>(second, kClassIDTestReceiver);
    GameObject* inactive = Node(nullptr, "Inactive", false);
    Add<TestReceiver>(inactive, kClassIDTestReceiver);
    // Ids count down: the second object has the lower id and is reached first; it destroys the
    // first one.
    ASSERT_LT(second->GetInstanceID(), first->GetInstanceID());
    // Noted before the broadcast, since First is gone when its survival is checked.
    const int firstID = first->GetInstanceID();
    s_Broadcast.clear();
    s_Victim = firstID;

    MessageData none;
    BroadcastMessageToAllGameObjects(kOnLevelWasLoaded, none);
    EXPECT_FALSE(Alive(firstID));
    // One entry stands for two rules: First was destroyed before its turn and is skipped, and the
    // receiver on the inactive object is not reached at all.
    EXPECT_EQ((std::vector<Object*>{secondReceiver}), s_Broadcast);
}

TEST_F(DestructionTest, SearchesOverTagsAndComponents)
{
    GameObject* disabledCamera = Node(nullptr, "Off");
    disabledCamera->SetTag(kMainCameraTag);
    AddStandIn<Camera>(disabledCamera)->SetEnabledFlag(false);
    GameObject* mainCamera = Node(nullptr, "Main");
    mainCamera->SetTag(kMainCameraTag);
    Camera* camera = AddStandIn<Camera>(mainCamera);
    GameObject* player = Node(nullptr, "Player");
    player->SetTag(kPlayerTag);

    // The disabled camera is passed over although its object carries the same tag and was created
    // first.
    EXPECT_EQ(camera, FindMainCamera());
    // The search by tag alone does not look at cameras, so here the first tagged object wins.
    EXPECT_EQ(disabledCamera, FindGameObjectWithTag(kMainCameraTag));
    EXPECT_EQ(player, FindGameObjectWithTag(kPlayerTag));
    EXPECT_EQ(nullptr, FindGameObjectWithTag(kFinishTag));
    DynamicArray<GameObject*> cameras;
    FindGameObjectsWithTag(kMainCameraTag, cameras);
    ASSERT_EQ(2u, cameras.Size());
    // Both tagged objects are listed, in the order in which they were created: Off at 0 and Main
    // at 1.
    EXPECT_EQ(mainCamera, cameras[1]);

    // Pre-order over the tree; inactive parts only on request.
    GameObject* root = Node(nullptr, "Root");
    TestReceiver* r0 = Add<TestReceiver>(root, kClassIDTestReceiver);
    GameObject* off = Node(root->GetTransform(), "Off", false);
    TestDerivedReceiver* r1 = Add<TestDerivedReceiver>(off, kClassIDTestDerivedReceiver);
    GameObject* on = Node(root->GetTransform(), "On");
    TestReceiver* r2 = Add<TestReceiver>(on, kClassIDTestReceiver);
    DynamicArray<Component*> found;
    CollectComponentsInChildren(*root, false, kClassIDTestReceiver, found);
    EXPECT_EQ((std::vector<Component*>{r0, r2}), std::vector<Component*>(found.begin(), found.end()));
    // Emptied between the searches so that each comparison sees the result of one call.
    found.Clear();
    CollectComponentsInChildren(*root, true, kClassIDTestReceiver, found);
    // r1 is a TestDerivedReceiver, so this search for TestReceiver accepts derived classes too. It
    // stands between r0 and r2 because Off is the first child of Root.
    EXPECT_EQ((std::vector<Component*>{r0, r1, r2}), std::vector<Component*>(found.begin(), found.end()));
    found.Clear();
    CollectComponentsOfExactClassInChildren(*root, kClassIDTestReceiver, found);
    // r1 is of a derived class and therefore no exact match.
    EXPECT_EQ((std::vector<Component*>{r0, r2}), std::vector<Component*>(found.begin(), found.end()));

    GameObject* leaf = Node(on->GetTransform(), "Leaf");
    // Leaf has no receiver of its own, so the search climbs. It stops at the nearest match, r2 on
    // On, and does not go on to r0 on Root.
    EXPECT_EQ(r2, FindComponentOfExactClassInParents(*leaf, kClassIDTestReceiver));
    // The search starts with the given object itself, so Root finds its own receiver.
    EXPECT_EQ(r0, FindComponentOfExactClassInParents(*root, kClassIDTestReceiver));
    EXPECT_EQ(r1, FindComponentOfExactClassInParents(*off, kClassIDTestDerivedReceiver));
    // Neither On nor Root has a derived receiver. The one on Off does not count, because Off is a
    // sibling of On and not an ancestor.
    EXPECT_EQ(nullptr, FindComponentOfExactClassInParents(*on, kClassIDTestDerivedReceiver));
    // This search accepts a derived class as well: TestReceiver is asked for and the derived r1 is
    // found.
    EXPECT_EQ(r1, FindComponentByClassOrScript(*off, kClassIDTestReceiver, nullptr));
}

TEST_F(DestructionTest, NamesForMessagesAndScripts)
{
    GameObject* main = Node(nullptr, "Main");
    Camera* camera = AddStandIn<Camera>(main);
    GameObject* hero = Node(nullptr, "Hero");
    MonoBehaviour* player = AddStandIn<MonoBehaviour>(hero);
    player->scriptNamespace = "Game";
    player->scriptClass = "Player";
    MonoBehaviour* other = AddStandIn<MonoBehaviour>(hero);
    other->scriptClass = "Enemy";

    EXPECT_EQ("null", std::string(FormatObjectForScript(nullptr).c_str()));
    // A native component is shown with the name of its game object, followed by its class name
    // after the VeltoEngine prefix.
    EXPECT_EQ("Main (VeltoEngine.Camera)", std::string(FormatObjectForScript(camera).c_str()));
    EXPECT_EQ("Hero (VeltoEngine.GameObject)", std::string(FormatObjectForScript(hero).c_str()));
    EXPECT_EQ("Camera", std::string(GetComponentTypeName(camera).c_str()));

    ScriptObjectQueries queries = {};
    queries.getScriptClassName = [](Object& behaviour)
    { return core::string(static_cast<MonoBehaviour&>(behaviour).scriptClass.c_str()); };
    queries.getScriptFullClassName = [](Object& behaviour)
    {
        MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
        // The namespace and its dot are added only if there is a namespace: "Game" and "Player"
        // give "Game.Player", while "Enemy" stays as it is.
        return core::string((script.scriptNamespace.empty()
                                 ? script.scriptClass
                                 : script.scriptNamespace + "." + script.scriptClass)
                                .c_str());
    };
    // A behaviour matches a script when its class equals the script object's name, so the asset
    // named "Enemy" below matches the second behaviour.
    queries.isInstanceOfScript = [](Object& behaviour, Object& script)
    { return static_cast<MonoBehaviour&>(behaviour).scriptClass == script.GetName(); };
    // Static so that the lambda can reach it without a capture. Its content outlives the test
    // body, hence the clear before use.
    static std::string s_Raised;
    queries.raiseScriptException = [](const char* message) { s_Raised = message; };
    SetScriptObjectQueries(&queries);

    EXPECT_EQ("Hero (Game.Player)", std::string(FormatObjectForScript(player).c_str()));
    EXPECT_EQ("Hero (Enemy)", std::string(FormatObjectForScript(other).c_str()));
    // The type name uses the short class name without its namespace and marks it as a script.
    EXPECT_EQ("Player (Script)", std::string(GetComponentTypeName(player).c_str()));

    TestAsset* enemyScript = Loose(static_cast<TestAsset*>(Object::CreateByClassID(kClassIDTestAsset)));
    enemyScript->SetName("Enemy");
    // The player comes first on Hero but its class does not match, so the search goes on to the
    // next behaviour.
    EXPECT_EQ(other, FindComponentByClassOrScript(*hero, kClassIDMonoBehaviour, enemyScript));
    // Without a script to match, asking for MonoBehaviour finds nothing, although Hero has two of
    // them.
    EXPECT_EQ(nullptr, FindComponentByClassOrScript(*hero, kClassIDMonoBehaviour, nullptr));

    RegisterDefaultTagsAndLayers();
    s_Raised.clear();
    EXPECT_EQ(kMainCameraTag, TagFromScriptString("MainCamera"));
    EXPECT_TRUE(s_Raised.empty());
    // This raise only stores the message and returns, so the call comes back normally and the text
    // can be compared.
    TagFromScriptString("Nope");
    EXPECT_EQ("Tag: Nope is not defined!", s_Raised);

    LogCapture log;
    OpenConsoleFile();
    EXPECT_EQ(1, CountLines(log, "Opening Console File is not supported on this platform."));
}

// The scripting runtime's raise unwinds without running destructors; a stand-in raise that does the
// same shows whether anything with a destructor was alive when the raise came.
jmp_buf s_RaiseUnwind;

// Adds the C library's heap bytes in use to the engine's own count, so a lost block shows up
// whichever of the two it came from. Some memory may be counted in both, which does not matter
// when only a difference is looked at.
size_t AllocatedBytes()
{
    return mallinfo2().uordblks + GetMemoryManager().GetTotalAllocatedMemory();
}

TEST_F(DestructionTest, AnUnknownTagRaisesWithNothingLeftToFree)
{
    ScriptObjectQueries queries = {};
    // The jump leaves the function without running destructors. A string still alive at that
    // moment would lose its heap block, and jumping past it is undefined behaviour in C++.
    queries.raiseScriptException = [](const char*) { longjmp(s_RaiseUnwind, 1); };
    SetScriptObjectQueries(&queries);
    RegisterDefaultTagsAndLayers();
    // With 2000 characters the message cannot fit into a string's inline buffer, so a lost one
    // costs a heap block that is large enough to notice.
    const std::string name(2000, 'x');
    int raised = 0;
    auto raise = [&]
    {
        // setjmp returns 0 when called directly, which leads to the lookup. The raise then jumps
        // back to this line with 1 and the other branch counts it. The lambda is still running at
        // that time, as setjmp requires of its caller.
        if (setjmp(s_RaiseUnwind) == 0)
            TagFromScriptString(name.c_str());
        else
            ++raised;
    };
    raise(); // the first one may set up what later ones reuse
    const size_t before = AllocatedBytes();
    for (int i = 0; i < 50; ++i)
        raise();
    const size_t after = AllocatedBytes();
    // One warm-up call and 50 measured ones. If a lookup had returned without raising, the count
    // would be lower. The limit of 10000 bytes below leaves room for small unrelated changes, yet
    // is a tenth of what 50 lost messages would take.
    EXPECT_EQ(51, raised);
    // Fifty messages of 2 KB each would be 100 KB.
    EXPECT_LT(after, before + 10000) << (after - before) << " bytes more after the raises";
}

TEST_F(DestructionTest, ResetAndAwakeRunsTheCreationSteps)
{
    LifecycleProbe* probe = Loose(NewComponent<LifecycleProbe>(kClassIDLifecycleProbe));
    probe->label = "new";
    Calls().clear();
    // The log shows 0 as the load mode, unlike the 8 of an activation. The probe belongs to no
    // game object and is woken all the same.
    ResetAndAwakeNewObject(*probe);
    EXPECT_EQ((std::vector<std::string>{"new.Awake(0)"}), Calls());
}
} // namespace
