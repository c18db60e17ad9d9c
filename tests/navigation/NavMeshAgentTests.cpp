// The scene components: NavMeshAgent entering the crowd or saying why not, the parameters it
// pushes, the operations that need the crowd and the per-frame write-back into its Transform;
// OffMeshLink adding, dropping and rebuilding its connection.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/navigation/NavMeshAgent.h"
#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshObstacle.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/OffMeshLink.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/navigation/NavTestSupport.h"
#include "tests/support/EngineClasses.h"

using namespace navtest;

namespace
{
// Fixture that builds a small scene by hand. The New… helpers and LoadPlane record what they
// create in m_GameObjects and m_Objects, and TearDown gives it all back, so a test creating
// objects directly must push them there too. Agents, links and obstacles reach the mesh through
// the one global NavMeshManager, which is why tests must leave it unloaded for the next.
class NavAgentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Class registration is process-wide, while gtest may run this function again when the
        // suite is repeated, so the flag lets it happen once.
        static bool s_Ready = false;
        if (!s_Ready)
            test_support::InitializePlayerClasses();
        s_Ready = true;
    }
    void TearDown() override
    {
        // Order matters: the game objects go first, while the manager and its mesh still exist for
        // their components to leave; then the mesh is unloaded; the asset and settings it came
        // from are deleted last.
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnloadNavMesh();
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    // A 20 x 20 plane of 4 x 4 squares handed to the manager; one square may be of another area.
    void LoadPlane(int square = -1, uint8_t area = 0)
    {
        // Four squares along each side of 20 make each square 5 x 5. They are numbered along x
        // first: square 2 covers x 10..15, z 0..5.
        const dtMeshParams params = Params(4, 64, 20.0F);
        NavTileSource tile = GridTile(params, 0, 0, 4, 4);
        // The default of -1 leaves all sixteen squares in area 0.
        if (square >= 0)
            tile.polys[size_t(square)].area = area;
        const std::vector<unsigned char> set =
            WriteNavTileSet(params, {{NavTileSetRef(params, 0), WriteNavTile(tile)}});
        NavMesh* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassIDNavMesh));
        asset->SetMeshData(set.data(), set.size());
        m_Objects.push_back(asset);
        NavMeshSettings* settings =
            static_cast<NavMeshSettings*>(Object::CreateByClassID(kClassIDNavMeshSettings));
        m_Objects.push_back(settings);
        // The settings must sit in their manager slot and hold the asset before OnLoaded runs,
        // because that call is what brings the mesh and the crowd to life; the assertion below
        // checks the result.
        SetGameManagerByIndex(kNavMeshSettingsSlot, settings);
        settings->SetNavMesh(asset);
        settings->OnLoaded(0);
        // ASSERT_NE needs a function returning void, and on failure it leaves this helper, not the
        // test that called it.
        ASSERT_NE(nullptr, GetNavMeshManager()->GetCrowd());
    }
    NavMeshAgent* NewAgent(const Vector3f& position, const Vector3f& scale = Vector3f(1.0F, 1.0F, 1.0F))
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponentsEx("Walker", 0, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        // Position and scale are set before the agent goes live, since it tries to enter the crowd
        // at the Transform's place at that moment. Placed later, it would be tried at the wrong
        // spot.
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalScale(scale);
        core::string error;
        AddComponent(*gameObject, kClassIDNavMeshAgent, nullptr, &error);
        // The component was added while the object was inactive, so activation and SetEnabled both
        // come afterwards. The first test expects exactly one error from this whole sequence.
        gameObject->Activate();
        NavMeshAgent* agent =
            static_cast<NavMeshAgent*>(gameObject->FindComponentOfExactClass(kClassIDNavMeshAgent));
        agent->SetEnabled(true);
        return agent;
    }
    Transform* NewPoint(const Vector3f& position)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Point", "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        return gameObject->GetTransform();
    }
    OffMeshLink* NewLink(Transform* start, Transform* end, unsigned layer = 0, bool autoUpdate = false)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx("Link", 0, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        core::string error;
        AddComponent(*gameObject, kClassIDOffMeshLink, nullptr, &error);
        OffMeshLink* link =
            static_cast<OffMeshLink*>(gameObject->FindComponentOfExactClass(kClassIDOffMeshLink));
        // Ends, layer and auto-update are all set before the link goes live, so its first
        // connection is built from the final values and tests can read GetConnectionRef straight
        // after NewLink.
        link->SetStartTransform(start);
        link->SetEndTransform(end);
        link->SetAutoUpdatePositions(autoUpdate);
        link->SetNavMeshLayer(layer);
        gameObject->Activate();
        link->SetEnabled(true);
        return link;
    }
    // Gives the crowd's own record, not a copy, so tests see what a setter pushed without running
    // a frame. The result of agentAt is dereferenced unchecked: the agent must be in the crowd.
    const dtSimAgent& Slot(const NavMeshAgent& agent) const
    {
        return *GetNavMeshManager()->GetCrowd()->agentAt(agent.GetCrowdHandle());
    }
    std::vector<Velto::GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// Tail of the error; the name of the refused operation, in double quotes, goes in front of it.
const char* const kNotPlaced = " can only be called on an active agent that has been placed on a NavMesh.";
} // namespace

TEST_F(NavAgentTest, WithoutAMeshOrOffItTheAgentStaysOutAndSaysWhy)
{
    {
        // Each capture lives in its own block, so the messages of one stage do not mix with those
        // of the next.
        LogListenerCapture log;
        NavMeshAgent* agent = NewAgent(Vector3f(5.0F, 0.0F, 5.0F));
        EXPECT_FALSE(agent->InCrowd());
        EXPECT_EQ((std::vector<std::string>{"Failed to create agent because there is no valid NavMesh"}),
                  log.messages());
    }
    LoadPlane();
    NavMeshAgent* far = nullptr;
    {
        LogListenerCapture log;
        // The plane ends at x = 20, so this agent stands 30 beyond its edge.
        far = NewAgent(Vector3f(50.0F, 0.0F, 5.0F));
        EXPECT_FALSE(far->InCrowd());
        EXPECT_EQ((std::vector<std::string>{
                      "Failed to create agent because it is not close enough to the NavMesh"}),
                  log.messages());
    }

    // Every operation that needs the crowd names itself and returns its neutral value.
    LogListenerCapture calls;
    // The four calls below run in the order of the expected messages, since the vectors are
    // compared element by element.
    EXPECT_EQ(INFINITY, far->GetRemainingDistance());
    EXPECT_FALSE(far->SetDestination(Vector3f(5.0F, 0.0F, 5.0F)));
    EXPECT_EQ(0.0F, far->GetLayerCost(3));
    far->Stop(true);
    EXPECT_EQ((std::vector<std::string>{std::string("\"GetRemainingDistance\"") + kNotPlaced,
                                        std::string("\"SetDestination\"") + kNotPlaced,
                                        std::string("\"GetLayerCost\"") + kNotPlaced,
                                        std::string("\"Stop\"") + kNotPlaced}),
              calls.messages());
    EXPECT_EQ(kPathInvalid, far->GetPathStatus());
    NavMeshPath path;
    // Filled with plausible values first, so the checks show that CopyPathTo resets the path
    // rather than leaving it untouched.
    path.polygonCount = 3;
    path.status = kPathComplete;
    far->CopyPathTo(path);
    EXPECT_EQ(0, path.polygonCount);
    EXPECT_EQ(kPathInvalid, path.status);
    EXPECT_FALSE(far->HasPath());
    EXPECT_EQ(INFINITY, far->GetPathEndPosition().x); // the destination, never a crowd slot
    // The refused SetDestination above must not leave a request behind.
    EXPECT_EQ(0U, (far->GetFlags() & NavMeshAgent::kDestinationRequested));

    // Warped onto the mesh it enters the crowd.
    EXPECT_TRUE(far->Warp(Vector3f(5.0F, 0.0F, 5.0F)));
    // No enabling or activation is needed in between: the agent was already live and lacked just a
    // place on the mesh.
    EXPECT_TRUE(far->InCrowd());
}

// Added to an active object, an agent or a link is enabled at once: the agent joins the crowd and
// the link connects without being switched on.
TEST_F(NavAgentTest, ComponentsAddedToAnActiveObjectStartEnabled)
{
    LoadPlane();
    Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx("Added", 0, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    // Activation comes before AddComponent, the reverse of NewAgent and NewLink, and SetEnabled is
    // never called; that difference is what this test is about.
    gameObject->Activate();
    gameObject->GetTransform()->SetPosition(Vector3f(5.0F, 0.0F, 5.0F));
    core::string error;
    NavMeshAgent* agent =
        static_cast<NavMeshAgent*>(AddComponent(*gameObject, kClassIDNavMeshAgent, nullptr, &error));
    ASSERT_NE(nullptr, agent) << error.c_str();
    EXPECT_TRUE(agent->GetEnabled());
    EXPECT_TRUE(agent->InCrowd());

    Transform* a = NewPoint(Vector3f(2.0F, 0.0F, 2.0F));
    Transform* b = NewPoint(Vector3f(8.0F, 0.0F, 8.0F));
    Velto::GameObject* holder = CreateGameObjectWithComponentsEx("Link", 0, 0, "Transform", nullptr);
    m_GameObjects.push_back(holder);
    holder->Activate();
    OffMeshLink* link =
        static_cast<OffMeshLink*>(AddComponent(*holder, kClassIDOffMeshLink, nullptr, &error));
    ASSERT_NE(nullptr, link) << error.c_str();
    EXPECT_TRUE(link->GetEnabled());
    link->SetStartTransform(a);
    link->SetEndTransform(b);
    // The ends are given after the link is already live, so UpdatePositions is called to connect
    // them. NewLink needs no such call because it sets the ends first.
    link->UpdatePositions();
    EXPECT_NE(0u, link->GetConnectionRef());
}

TEST_F(NavAgentTest, SettingsBecomeCrowdParameters)
{
    LoadPlane();
    struct Case
    {
        const char* name;
        Vector3f scale;
        // Priorities are kept within 0..99 and reach the crowd reversed, as 99 minus the stored
        // value: 150 is stored as 99 and pushed as 0, -5 is stored as 0 and pushed as 99.
        int priority;
        int avoidance;
        float radius;
        float height;
        int storedPriority;
        int crowdPriority;
        // Avoidance type 0 clears the lowest bit, turning 7 into 6. The other two bits belong to
        // auto braking and auto traversal, as the last agent of this test shows.
        uint8_t flags;
    };
    // The radius grows with the larger of the x and z scales: 0.5 x 3 = 1.5. The height takes the
    // y scale: 2 x 1 = 2. A zero scale would give an agent without size, so both stop at 0.00001.
    const Case cases[] = {
        {"scaled", Vector3f(2.0F, 1.0F, 3.0F), 150, 4, 1.5F, 2.0F, 99, 0, 7},
        {"zero scale", Vector3f(0.0F, 0.0F, 0.0F), -5, 0, 0.00001F, 0.00001F, 0, 99, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshAgent* agent = NewAgent(Vector3f(5.0F, 0.0F, 5.0F), c.scale);
        ASSERT_TRUE(agent->InCrowd());
        agent->SetAvoidancePriority(c.priority);
        agent->SetObstacleAvoidanceType(c.avoidance);
        EXPECT_EQ(c.storedPriority, agent->GetAvoidancePriority());
        // Read with no Update in between: the setters write to the crowd record at once.
        const dtSimAgentParams& params = Slot(*agent).params;
        EXPECT_FLOAT_EQ(c.radius, params.radius);
        EXPECT_FLOAT_EQ(c.height, params.height);
        EXPECT_EQ(c.crowdPriority, params.priority);
        EXPECT_EQ(c.flags, params.updateFlags);
    }
    NavMeshAgent* agent = NewAgent(Vector3f(6.0F, 0.0F, 5.0F));
    agent->SetAutoBraking(false);
    agent->SetAutoTraverseOffMeshLink(false);
    // With braking and link traversal off, the avoidance bit is the one left, so the default
    // avoidance type is not 0.
    EXPECT_EQ(UpdateAvoidance, Slot(*agent).params.updateFlags);
    agent->SetWalkableMask(0x5);
    // The mask ends up in the filter the crowd keeps for this agent, not in its parameters.
    EXPECT_EQ(0x5u, GetNavMeshManager()->GetCrowd()->filterOf(agent->GetCrowdHandle())->includeMask);
}

TEST_F(NavAgentTest, ADestinationIsWalkedToAndTheTransformFollows)
{
    LoadPlane();
    NavMeshAgent* agent = NewAgent(Vector3f(2.0F, 0.0F, 2.0F));
    agent->SetBaseOffset(1.0F); // the pivot stands 1 above the feet
    Transform* transform = agent->GetGameObject()->GetTransform();
    EXPECT_EQ(1.0F, transform->GetPosition().y);
    ASSERT_TRUE(agent->SetDestination(Vector3f(17.0F, 0.0F, 14.0F)));
    // SetDestination just files the request; the path is found in the next manager update, so
    // pending turns false and HasPath true after one frame.
    EXPECT_TRUE(agent->PathPending());
    NavMeshManager* manager = GetNavMeshManager();
    manager->Update(0.05F);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(kPathComplete, agent->GetPathStatus());
    NavMeshPath path;
    agent->CopyPathTo(path);
    // Start (2, 2) and target (17, 14) lie in different squares, so a complete path has to cross
    // several polygons.
    EXPECT_GT(path.polygonCount, 1);

    // At most 300 frames of 0.05, or 15 seconds of walking. The bound keeps an agent that never
    // arrives from hanging the test; the position check then fails instead.
    for (int i = 0; i < 300 && agent->GetRemainingDistance() > 0.0F; ++i)
        manager->Update(0.05F);
    const Vector3f end = transform->GetPosition();
    // Compared exactly: the agent must land on its target, not near it. The y of 1 is the base
    // offset above a mesh at height 0.
    EXPECT_EQ((std::vector<float>{17.0F, 1.0F, 14.0F}), (std::vector<float>{end.x, end.y, end.z}));
    EXPECT_FALSE(agent->HasPath());
    // Heading along the last leg: from (2, 2) towards (17, 14).
    const float yaw = 2.0F * std::atan2(transform->GetRotation().y, transform->GetRotation().w);
    // For a turn about y the quaternion holds the sine and cosine of half the angle in y and w,
    // hence the doubled atan2. Yaw is measured from +z, so the expected heading is atan2(15, 12),
    // about 0.9 rad; the tolerance allows for steering on the way.
    EXPECT_NEAR(std::atan2(15.0F, 12.0F), yaw, 0.2F);

    // A script moving the Transform moves the crowd agent; the agent's own writes do not.
    transform->SetPosition(Vector3f(8.0F, 1.0F, 8.0F));
    // No Update runs before this check. The base offset is taken off again on the way in: a pivot
    // at y = 1 gives feet at y = 0.
    EXPECT_EQ(
        (std::vector<float>{8.0F, 0.0F, 8.0F}),
        (std::vector<float>{Slot(*agent).position[0], Slot(*agent).position[1], Slot(*agent).position[2]}));
}

TEST_F(NavAgentTest, StopAndResumeAndManagerIndexes)
{
    LoadPlane();
    NavMeshAgent* first = NewAgent(Vector3f(2.0F, 0.0F, 2.0F));
    NavMeshAgent* second = NewAgent(Vector3f(4.0F, 0.0F, 2.0F));
    NavMeshAgent* third = NewAgent(Vector3f(6.0F, 0.0F, 2.0F));
    // Indexes follow the order of registration here, so the three agents hold 0, 1 and 2.
    EXPECT_EQ(0, first->ManagerIndex());
    EXPECT_EQ(2, third->ManagerIndex());

    // Stop with frozen updates, then Resume: updatePosition is on again even though it was off.
    second->SetUpdatePosition(false);
    // The flag passed to Stop is what sets kStoppedFrozen; updatePosition was already off and
    // stays so until Resume.
    second->Stop(true);
    EXPECT_FALSE(second->GetUpdatePosition());
    EXPECT_NE(0, second->GetFlags() & NavMeshAgent::kStoppedFrozen);
    second->Resume();
    EXPECT_TRUE(second->GetUpdatePosition());
    EXPECT_EQ(0, second->GetFlags() & NavMeshAgent::kStopped);

    // Leaving the manager moves the last agent into the hole.
    second->GetGameObject()->Deactivate();
    EXPECT_FALSE(second->InCrowd());
    EXPECT_EQ(-1, second->ManagerIndex());
    EXPECT_EQ(1, third->ManagerIndex());
    // The moved agent's own index and the manager's array must agree; an index left at 2 would
    // point past the end of an array of two.
    EXPECT_EQ(third, GetNavMeshManager()->GetAgents()[1]);
    EXPECT_EQ(2U, GetNavMeshManager()->GetAgents().size());

    // Unloading the mesh takes every agent out of the crowd; loading again puts them back.
    GetNavMeshManager()->UnloadNavMesh();
    EXPECT_FALSE(first->InCrowd());
    LoadPlane();
    EXPECT_TRUE(first->InCrowd());
    EXPECT_TRUE(third->InCrowd());
    // Its object is still inactive, so loading a mesh passes it over.
    EXPECT_FALSE(second->InCrowd());
}

TEST_F(NavAgentTest, OffMeshLinksConnectTheirEndsAndFollowThem)
{
    LoadPlane();
    dtNavMesh* mesh = GetNavMeshSettings()->GetTiledMesh();
    Transform* a = NewPoint(Vector3f(2.0F, 0.0F, 2.0F));
    Transform* b = NewPoint(Vector3f(8.0F, 0.0F, 8.0F));

    // On the "Not Walkable" layer a link never connects, activated or not.
    OffMeshLink* blocked = NewLink(a, b, NavMeshLayers::kNotWalkable);
    EXPECT_EQ(0u, blocked->GetConnectionRef());
    blocked->UpdatePositions();
    EXPECT_EQ(0u, blocked->GetConnectionRef());

    // Built between the same two points as the blocked link, so the layer alone explains why one
    // connects and the other does not. Auto-update is on, letting manager updates notice moved
    // ends.
    OffMeshLink* link = NewLink(a, b, 0, true);
    const dtPolygonRef first = link->GetConnectionRef();
    ASSERT_NE(0u, first);
    // The connection carries the component's instance ID as its user ID, which leads from a mesh
    // reference back to the link.
    EXPECT_EQ(uint32_t(link->GetInstanceID()), getDynamicOffMeshLink(mesh, first)->userId);
    EXPECT_FALSE(link->GetOccupied());

    // Moved by less than the connection's radius (0.5): kept. By the radius: rebuilt, even in a
    // paused frame, where no agent moves.
    NavMeshManager* manager = GetNavMeshManager();
    b->SetPosition(Vector3f(8.3F, 0.0F, 8.0F));
    manager->Update(0.0F);
    EXPECT_EQ(first, link->GetConnectionRef());
    EXPECT_EQ(8.0F, getDynamicOffMeshLink(mesh, first)->endPos[0]);
    // The distance is measured from the end the connection was built with, not from the last
    // position seen: 8.5 - 8.0 = 0.5 reaches the radius, while 8.5 - 8.3 = 0.2 would not. Small
    // moves therefore add up.
    b->SetPosition(Vector3f(8.5F, 0.0F, 8.0F));
    manager->Update(0.0F);
    ASSERT_NE(0u, link->GetConnectionRef());
    // The reference is asked for again, since a rebuilt connection need not keep the old one.
    EXPECT_EQ(8.5F, getDynamicOffMeshLink(mesh, link->GetConnectionRef())->endPos[0]);

    // Switched off it drops its connection and leaves the manager; on again it is back.
    link->SetActivated(false);
    // Both switches act at once, with no manager update.
    EXPECT_EQ(0u, link->GetConnectionRef());
    EXPECT_EQ(-1, link->ManagerIndex());
    link->SetActivated(true);
    EXPECT_NE(0u, link->GetConnectionRef());
    EXPECT_NE(-1, link->ManagerIndex());
}

TEST_F(NavAgentTest, AnAgentOnALinkKeepsCrossingItWhenTheLinkIsRebuilt)
{
    LoadPlane();
    Transform* a = NewPoint(Vector3f(3.0F, 0.0F, 7.0F));
    Transform* b = NewPoint(Vector3f(17.0F, 0.0F, 7.0F));
    OffMeshLink* link = NewLink(a, b, 0, true);
    const dtPolygonRef first = link->GetConnectionRef();
    ASSERT_NE(0u, first);
    // Half a unit short of the link's start at x = 3, so the first frame takes the agent onto it.
    NavMeshAgent* agent = NewAgent(Vector3f(2.5F, 0.0F, 7.0F));
    ASSERT_TRUE(agent->InCrowd());

    dtCrowdSimulation* crowd = GetNavMeshManager()->GetCrowd();
    dtNavMeshQuery* query = crowd->query();
    // Looks polygons up with the crowd's own extents and this agent's filter, so the references
    // suit a path given to that agent. The result stays 0 when nothing is found.
    auto polyAt = [&](float x, float z)
    {
        const float p[3] = {x, 0.0F, z};
        dtPolygonRef ref = 0;
        float nearest[3];
        query->findNearestPoly(p, crowd->queryExtents(), crowd->filterOf(agent->GetCrowdHandle()), &ref,
                               nearest);
        return ref;
    };
    // The path is set by hand as ground, link, ground. The crossing then does not depend on a
    // search preferring the link to the open plane.
    const dtPolygonRef path[3] = {polyAt(3.0F, 7.0F), first, polyAt(17.0F, 7.0F)};
    const float start[3] = {2.5F, 0.0F, 7.0F};
    const float target[3] = {18.0F, 0.0F, 7.0F};
    crowd->setAgentPath(agent->GetCrowdHandle(), start, target, path, 3, false);
    NavMeshManager* manager = GetNavMeshManager();
    manager->Update(0.02F);
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    EXPECT_EQ(first, agent->GetCurrentOffMeshLinkRef());
    EXPECT_TRUE(link->GetOccupied());
    const OffMeshLinkData data = agent->GetCurrentOffMeshLinkData();
    EXPECT_EQ(1, data.valid);
    EXPECT_EQ(link->GetInstanceID(), data.instanceID);
    EXPECT_EQ(17.0F, data.end.x);

    // The end moves: the link is rebuilt (its record taken again), and the agent goes on crossing
    // it towards the new end.
    b->SetPosition(Vector3f(17.0F, 0.0F, 9.0F));
    manager->Update(0.0F);
    const dtPolygonRef rebuilt = link->GetConnectionRef();
    ASSERT_NE(0u, rebuilt);
    EXPECT_EQ(9.0F, getDynamicOffMeshLink(GetNavMeshSettings()->GetTiledMesh(), rebuilt)->endPos[2]);
    // The agent's reference must be switched to the new connection too; the old one would leave it
    // on a link that is gone.
    EXPECT_EQ(rebuilt, agent->GetCurrentOffMeshLinkRef());
    EXPECT_TRUE(link->GetOccupied());
    // A frame with real time shows that the agent is still crossing, not merely untouched by the
    // paused one.
    manager->Update(0.02F);
    EXPECT_TRUE(agent->IsOnOffMeshLink());
}

namespace
{
// Runs the object's own transfer function into a type tree and lists the root's children, so the
// result holds the stored names in stored order. The optional version is that of the root node.
std::vector<std::string> FieldNames(Object& object, int* version = nullptr)
{
    TypeTreeNode root;
    TypeTreeTransfer tree(root, 0);
    object.TransferEntry(tree);
    if (version != nullptr)
        *version = root.m_Version;
    std::vector<std::string> names;
    for (const TypeTreeNode& child : root.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}
} // namespace

TEST_F(NavAgentTest, StoredFieldsAndTheirRepairs)
{
    // No plane is loaded: the agent stays out of the crowd, which is enough for its fields and
    // setters.
    NavMeshAgent* agent = NewAgent(Vector3f(0.0F, 0.0F, 0.0F));
    // A renamed, moved or added field fails this comparison, and each would change the stored
    // layout.
    EXPECT_EQ((std::vector<std::string>{
                  "m_GameObject", "m_Enabled", "m_Radius", "m_Speed", "m_Acceleration", "avoidancePriority",
                  "m_AngularSpeed", "m_StoppingDistance", "m_AutoTraverseOffMeshLink", "m_AutoBraking",
                  "m_AutoRepath", "m_Height", "m_BaseOffset", "m_WalkableMask", "m_ObstacleAvoidanceType"}),
              FieldNames(*agent));
    Transform* a = NewPoint(Vector3f(1.0F, 0.0F, 1.0F));
    // Both ends may be the same point, as the field list does not depend on a connection.
    OffMeshLink* link = NewLink(a, a);
    int version = 0;
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_NavMeshLayer", "m_Start", "m_End",
                                        "m_DtPolyRef", "m_CostOverride", "m_BiDirectional", "m_Activated",
                                        "m_AutoUpdatePositions"}),
              FieldNames(*link, &version));
    EXPECT_EQ(2, version);

    // Setters repair what they are given: out-of-range numbers are brought back into range.
    struct Case
    {
        const char* name;
        float radius;
        float speed;
        float acceleration;
        int priority;
        float wantRadius;
        float wantSpeed;
        float wantAcceleration;
        int wantPriority;
    };
    // NaN has to be caught as well as plain out-of-range numbers: as an acceleration it becomes 0.
    // Speed is capped at 1e15 and radius has a floor of 0.00001, while a radius of 2 passes
    // unchanged.
    const Case cases[] = {
        {"too small", -1.0F, -3.0F, std::nanf(""), -5, 0.00001F, 0.0F, 0.0F, 0},
        {"too large", 2.0F, 1e20F, 4.0F, 150, 2.0F, 1e15F, 4.0F, 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        agent->SetRadius(c.radius);
        agent->SetSpeed(c.speed);
        agent->SetAcceleration(c.acceleration);
        agent->SetAvoidancePriority(c.priority);
        EXPECT_EQ(c.wantRadius, agent->GetRadius());
        EXPECT_EQ(c.wantSpeed, agent->GetSpeed());
        EXPECT_EQ(c.wantAcceleration, agent->GetAcceleration());
        EXPECT_EQ(c.wantPriority, agent->GetAvoidancePriority());
    }
}

TEST_F(NavAgentTest, SamplingAlongThePathStopsWhereTheMaskEnds)
{
    LoadPlane(2, 3); // the square over x 10..15, z 0..5 is of area 3
    NavMeshAgent* agent = NewAgent(Vector3f(2.0F, 0.0F, 2.5F));
    // The agent's own filter lets it walk through area 3, so the path runs straight along z = 2.5
    // across that square. The mask in the cases below applies to the sampling alone.
    ASSERT_TRUE(agent->SetDestination(Vector3f(18.0F, 0.0F, 2.5F)));
    GetNavMeshManager()->Update(0.02F);
    ASSERT_TRUE(agent->HasPath());
    struct Case
    {
        const char* name;
        uint32_t mask;
        float maxDistance;
        // True when the mask ended the walk, false when the distance ran out first.
        bool found;
        float x;
        float distance;
    };
    // From x = 2, leaving out area 3 stops at the edge x = 10 after 8 units; a limit of 5 stops at
    // x = 7 with nothing hit. Leaving out area 0, where the agent stands, stops at once: a hit at
    // distance 0, unlike the zero limit, which is no hit.
    const Case cases[] = {
        {"area 3 left out", ~(1u << 3), 20.0F, true, 10.0F, 8.0F},
        {"all areas, not far enough", 0xffffffffu, 5.0F, false, 7.0F, 5.0F},
        {"no distance", 0xffffffffu, 0.0F, false, 2.0F, 0.0F},
        {"the agent's own area left out", ~1u, 20.0F, true, 2.0F, 0.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshHit hit = NavMeshHit::None();
        EXPECT_EQ(c.found, agent->SamplePathPosition(c.mask, c.maxDistance, hit));
        EXPECT_NEAR(c.x, hit.position.x, 1e-4F);
        EXPECT_NEAR(c.distance, hit.distance, 1e-4F);
        EXPECT_EQ(c.found ? 1 : 0, hit.hit);
    }
    EXPECT_EQ(0, agent->GetNextOffMeshLinkData().valid); // no link ahead
    EXPECT_EQ(0, agent->GetCurrentOffMeshLinkData().valid);
}

namespace
{
// The callers activate the object first, so the new obstacle is live on return. They also check
// the result for null.
NavMeshObstacle* AddObstacle(Velto::GameObject& gameObject)
{
    core::string error;
    return static_cast<NavMeshObstacle*>(AddComponent(gameObject, kClassIDNavMeshObstacle, nullptr, &error));
}
} // namespace

// Without carving the obstacle is a crowd cylinder of its scaled size that follows its Transform;
// a carver leaves the crowd, and off again it is back.
TEST_F(NavAgentTest, ObstaclesFollowTheirTransformInTheCrowdUnlessTheyCarve)
{
    LoadPlane();
    Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx("Box", 0, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    gameObject->Activate();
    Transform* transform = gameObject->GetTransform();
    transform->SetPosition(Vector3f(5.0F, 0.0F, 5.0F));
    transform->SetLocalScale(Vector3f(2.0F, 1.0F, 3.0F));
    NavMeshObstacle* obstacle = AddObstacle(*gameObject);
    ASSERT_NE(nullptr, obstacle);
    ASSERT_NE(-1, obstacle->GetCrowdHandle());
    const dtCrowdSimulation& crowd = *GetNavMeshManager()->GetCrowd();
    // The pointer is kept across the calls below, so the checks show the same record being updated
    // in place, without a frame. It is not read again once carving takes the obstacle out of the
    // crowd.
    const dtCrowdObstacle* record = crowd.obstacleAt(obstacle->GetCrowdHandle());
    EXPECT_EQ(1.5F, record->radius); // 0.5 x the larger of |x| and |z| scale
    EXPECT_EQ(2.0F, record->height);
    transform->SetPosition(Vector3f(7.0F, 0.0F, 6.0F));
    EXPECT_EQ(7.0F, record->position[0]);
    obstacle->SetVelocity(Vector3f(1.0F, 0.0F, 0.0F));
    EXPECT_EQ(1.0F, record->velocity[0]);

    for (float radius : {0.0F, -1.0F})
    {
        obstacle->SetRadius(radius);
        EXPECT_EQ(0.00001F, obstacle->GetRadius()) << radius;
    }

    obstacle->SetCarving(true);
    EXPECT_EQ(-1, obstacle->GetCrowdHandle());
    EXPECT_EQ(0, crowd.obstacleCount());
    obstacle->SetCarving(false);
    // Asked for anew, because returning to the crowd need not give the earlier handle.
    EXPECT_NE(-1, obstacle->GetCrowdHandle());
    GetNavMeshManager()->UnloadNavMesh();
    EXPECT_EQ(-1, obstacle->GetCrowdHandle());
}

// Re-carving waits for a move, turn or scale beyond the threshold; a capture clears the changes.
TEST_F(NavAgentTest, ObstaclesAskForARecarveOnlyBeyondTheirThreshold)
{
    // No mesh is loaded: tracking of changes works without one.
    Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx("Box", 0, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    gameObject->Activate();
    Transform* transform = gameObject->GetTransform();
    NavMeshObstacle* obstacle = AddObstacle(*gameObject);
    ASSERT_NE(nullptr, obstacle);
    obstacle->SetCarvingMoveThreshold(1.0F);
    // Half extents (radius, height, radius) = (sqrt 2, 1e-5, sqrt 2): squared length 4.
    obstacle->SetRadius(std::sqrt(2.0F));
    obstacle->SetHeight(0.0F);
    EXPECT_TRUE(obstacle->NeedsRecarve()); // a new obstacle is always carved once
    NavMeshCarveShape shape;
    obstacle->CaptureCarveShape(shape);
    EXPECT_EQ(0, obstacle->GetChangeFlags());
    EXPECT_FALSE(obstacle->NeedsRecarve());

    const struct
    {
        float move;
        bool recarve;
    } moves[] = {{0.9F, false}, {1.1F, true}};
    // Both moves count from the captured position at 0, because asking does not capture: 1.1
    // exceeds the threshold of 1, although it is just 0.2 away from the row before.
    for (const auto& row : moves)
    {
        transform->SetPosition(Vector3f(row.move, 0.0F, 0.0F));
        EXPECT_EQ(row.recarve, obstacle->NeedsRecarve()) << row.move;
    }
    // Back to the captured spot and captured again, so that the turn is the one change left for
    // the next part.
    transform->SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
    obstacle->CaptureCarveShape(shape);

    // Turned by 0.3 rad at unit scale: 0.09 x 4 = 0.36 against the squared threshold.
    const struct
    {
        float threshold;
        bool recarve;
    } turns[] = {{0.5F, true}, {0.7F, false}};
    // A quaternion takes half the angle, hence 0.15 for a turn of 0.3.
    transform->SetRotation(Quaternionf(0.0F, std::sin(0.15F), 0.0F, std::cos(0.15F)));
    // 0.36 is above 0.5 squared (0.25) and below 0.7 squared (0.49). The threshold is changed
    // after the turn, so the comparison has to be made afresh on each call.
    for (const auto& row : turns)
    {
        obstacle->SetCarvingMoveThreshold(row.threshold);
        EXPECT_EQ(row.recarve, obstacle->NeedsRecarve()) << row.threshold;
    }
}

// Values from scripts that are not finite are refused with an error and change nothing: the agent
// keeps its place, its destination and its velocity, and keeps walking after them.
TEST_F(NavAgentTest, NonFiniteVelocityDestinationAndWarpAreRefused)
{
    LoadPlane();
    NavMeshAgent* agent = NewAgent(Vector3f(2.0F, 0.0F, 2.0F));
    Transform* transform = agent->GetGameObject()->GetTransform();
    ASSERT_TRUE(agent->SetDestination(Vector3f(17.0F, 0.0F, 14.0F)));
    NavMeshManager* manager = GetNavMeshManager();
    manager->Update(0.05F);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each value spoils a different component with a different kind of number, so a check of x
    // alone, or for NaN alone, would not pass.
    const Vector3f bad[] = {Vector3f(inf, 0.0F, 0.0F), Vector3f(0.0F, nan, 0.0F), Vector3f(0.0F, 0.0F, -inf)};
    for (const Vector3f& value : bad)
    {
        // No frame runs between here and the comparisons, so any difference would come from the
        // three refused calls themselves.
        const Vector3f before = transform->GetPosition();
        const Vector3f velocity = agent->GetVelocity();
        LogListenerCapture log;
        agent->SetVelocity(value);
        EXPECT_FALSE(agent->SetDestination(value));
        EXPECT_FALSE(agent->Warp(value));
        EXPECT_TRUE(log.Contains("\"velocity\" was given a value that is not finite."));
        EXPECT_TRUE(log.Contains("\"SetDestination\" was given a value that is not finite."));
        EXPECT_TRUE(log.Contains("\"Warp\" was given a value that is not finite."));
        EXPECT_TRUE(agent->InCrowd());
        EXPECT_EQ(before, transform->GetPosition());
        EXPECT_EQ(velocity, agent->GetVelocity());
        EXPECT_EQ(Vector3f(17.0F, 0.0F, 14.0F), agent->GetDestination());
    }
    // A bad number that had slipped into the crowd's state would surface while walking, so the
    // agent is taken all the way to its first destination.
    for (int i = 0; i < 300 && agent->GetRemainingDistance() > 0.0F; ++i)
        manager->Update(0.05F);
    const Vector3f end = transform->GetPosition();
    EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z));
    EXPECT_NEAR(17.0F, end.x, 1e-3F);
    EXPECT_NEAR(14.0F, end.z, 1e-3F);
}
