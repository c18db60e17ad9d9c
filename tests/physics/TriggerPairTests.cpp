// A collider that changes actor while it sits in a trigger (re-parented onto another rigidbody, a
// rigidbody added or removed, disabled and enabled again, a body's kinematic or continuous switch)
// gets its kit shape made anew; the scripts still see one pair: one enter, stays, one exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

using physics_test::RecordedMessages;

namespace
{
double Zero()
{
    return 0.0;
}
float FixedDelta()
{
    return 0.02F;
}
const PhysicsHost kTestHost = {nullptr, nullptr, &FixedDelta, &Zero, &Zero, nullptr, nullptr};

// Colliders on this layer never touch one another (so nothing pushes), only the zone's layer.
const int kPieceLayer = 8;

class TriggerPairTest : public physics_test::KitTest
{
protected:
    TriggerPairTest() : KitTest(&kTestHost) {}
    void SetUp() override
    {
        KitTest::SetUp();
        if (IsSkipped())
            return;
        Manager().IgnoreLayerCollision(kPieceLayer, kPieceLayer, true);
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        DeliverPhysicsReports();
        RecordedMessages().clear();
        if (GetPhysicsSDK() != nullptr)
            Manager().IgnoreLayerCollision(kPieceLayer, kPieceLayer, false);
        KitTest::TearDown();
    }
    // A static trigger sphere of radius 3 at the origin that records what reaches it.
    Velto::GameObject* Zone()
    {
        Velto::GameObject* zone = MakeObject("Zone");
        AddByClass(zone, physics_test::kRecorderClassID);
        SphereCollider* sphere = Add<SphereCollider>(zone);
        sphere->SetRadius(3.0F);
        sphere->SetIsTrigger(true);
        return zone;
    }
    Rigidbody* Body(Velto::GameObject* object)
    {
        Rigidbody* body = Add<Rigidbody>(object);
        body->SetUseGravity(false);
        return body;
    }
    // "Enter", "Stay" and "Exit" the zone (or another receiver) heard for the named collider in the
    // last step.
    static std::string Heard(const std::string& name, const std::string& receiver = "Zone")
    {
        std::string out;
        for (const std::string& line : RecordedMessages())
        {
            const std::string prefix = receiver + ":OnTrigger";
            if (line.rfind(prefix, 0) != 0 || line.size() < name.size() + 1 ||
                line.compare(line.size() - name.size() - 1, name.size() + 1, ":" + name) != 0)
                continue;
            const std::string what =
                line.substr(prefix.size(), line.find(':', prefix.size()) - prefix.size());
            out += out.empty() ? what : " " + what;
        }
        return out;
    }
    std::string Step(const std::string& name)
    {
        RecordedMessages().clear();
        PhysicsFixedStep();
        return Heard(name);
    }
};

// A fixed scene: a ball on one body inside the zone moves onto another body that is
// also inside, then leaves. The body it left hears the pair end, the one it joined hears it begin.
TEST_F(TriggerPairTest, AColliderReparentedOntoAnotherBodyInsideATriggerStaysAndLeavesOnce)
{
    Velto::GameObject* zone = Zone();
    Velto::GameObject* first = MakeObject("First", Vector3f(1, 0, 0));
    Velto::GameObject* second = MakeObject("Second", Vector3f(-1, 0, 0));
    Body(first);
    Body(second);
    AddByClass(first, physics_test::kRecorderClassID);
    AddByClass(second, physics_test::kRecorderClassID);
    Velto::GameObject* ball =
        MakeObject("Ball", Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1), kPieceLayer);
    Add<SphereCollider>(ball)->SetRadius(0.5F);
    first->SetLayer(kPieceLayer);
    second->SetLayer(kPieceLayer);
    ball->GetTransform()->SetParent(first->GetTransform());
    EXPECT_EQ("Enter", Step("Ball"));
    EXPECT_EQ("Stay", Step("Ball"));
    EXPECT_EQ("Stay", Heard("Zone", "First"));
    ball->GetTransform()->SetParent(second->GetTransform());
    EXPECT_EQ("Stay", Step("Ball"));
    EXPECT_EQ("Exit", Heard("Zone", "First"));
    EXPECT_EQ("Enter", Heard("Zone", "Second"));
    second->GetTransform()->SetPosition(Vector3f(-20, 0, 0));
    EXPECT_EQ("Exit", Step("Ball"));
    EXPECT_EQ("", Heard("Zone", "First"));
    EXPECT_EQ("Exit", Heard("Zone", "Second"));
    EXPECT_EQ("", Step("Ball"));
    // A trigger made solid ends its pairs with an exit, and made a trigger again starts them anew.
    second->GetTransform()->SetPosition(Vector3f(-1, 0, 0));
    EXPECT_EQ("Enter", Step("Ball"));
    Collider* sensor = static_cast<Collider*>(zone->FindComponentOfClass(kClassIDCollider));
    sensor->SetIsTrigger(false);
    EXPECT_EQ("Exit", Step("Ball"));
    EXPECT_EQ("", Step("Ball"));
    sensor->SetIsTrigger(true);
    EXPECT_EQ("Enter", Step("Ball"));
}

// Random scenes: pieces (spheres of radius 0.5, on holders or on their own) move on the x axis,
// change actor every way there is, change layer and are destroyed; after each step the zone and
// every body must have heard exactly what the pieces' places say: the zone enter on a piece coming
// in, stay while it is in, exit on its going out, nothing while it is out or once it is gone; the
// body a piece hangs on the same of the zone, and a piece moved onto another body an exit on the
// body it left and an enter on the one it joined.
TEST_F(TriggerPairTest, RandomActorChangesMatchAnOverlapOracleOverAHundredAndTenSeeds)
{
    const int kHolders = 4, kPieces = 6, kSteps = 40;
    const int kQuietLayer = 9; // collides with nothing
    for (int layer = 0; layer < 32; ++layer)
        Manager().IgnoreLayerCollision(kQuietLayer, layer, true);
    for (unsigned seed = 1; seed <= 110; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
        // Integer places on the x axis: a piece is inside when |x| < 3.5, never near the edge.
        const auto place = [&]() { return Vector3f(float(pick(15) - 7), 0, 0); };
        Velto::GameObject* zone = Zone();
        std::vector<Velto::GameObject*> holders, pieces;
        std::vector<Rigidbody*> holderBodies(kHolders, nullptr), pieceBodies(kPieces, nullptr);
        for (int h = 0; h < kHolders; ++h)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "H%u_%d", seed, h);
            holders.push_back(
                MakeObject(name, place(), Quaternionf::identity(), Vector3f(1, 1, 1), kPieceLayer));
            AddByClass(holders[h], physics_test::kRecorderClassID);
            if (pick(4) != 0)
                holderBodies[h] = Body(holders[h]);
        }
        for (int p = 0; p < kPieces; ++p)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "P%u_%d", seed, p);
            pieces.push_back(
                MakeObject(name, place(), Quaternionf::identity(), Vector3f(1, 1, 1), kPieceLayer));
            AddByClass(pieces[p], physics_test::kRecorderClassID);
            Add<SphereCollider>(pieces[p])->SetRadius(0.5F);
            if (pick(3) == 0)
                pieces[p]->GetTransform()->SetParent(holders[pick(kHolders)]->GetTransform());
        }
        // The body that hears a piece's pair with the zone (static): the piece's own, else its
        // holder's; none when it has no body or does not overlap, is quiet or gone.
        const auto listener = [&](int p) -> Velto::GameObject*
        {
            if (pieces[p] == nullptr || pieces[p]->GetLayer() != kPieceLayer)
                return nullptr;
            const Vector3f at = pieces[p]->GetTransform()->GetPosition();
            if (!(std::abs(at.x) < 3.5F))
                return nullptr;
            if (pieceBodies[p] != nullptr)
                return pieces[p];
            Transform* parent = pieces[p]->GetTransform()->GetParent();
            for (int h = 0; h < kHolders; ++h)
                if (parent == holders[h]->GetTransform())
                    return holderBodies[h] != nullptr ? holders[h] : nullptr;
            return nullptr;
        };
        std::vector<Velto::GameObject*> was(kPieces, nullptr);
        for (int step = 0; step < kSteps; ++step)
        {
            for (int change = pick(4); change > 0; --change)
            {
                const int p = pick(kPieces), h = pick(kHolders);
                if (pieces[p] == nullptr)
                    continue;
                switch (pick(11))
                {
                case 0: // onto a holder, or off it, where it stands
                    pieces[p]->GetTransform()->SetParent(pick(4) == 0 ? nullptr : holders[h]->GetTransform());
                    break;
                case 1: // a piece's own rigidbody comes or goes
                    if (pieceBodies[p] == nullptr)
                        pieceBodies[p] = Body(pieces[p]);
                    else
                    {
                        DestroyObjectChecked(pieceBodies[p]);
                        pieceBodies[p] = nullptr;
                    }
                    break;
                case 2: // a holder's rigidbody comes or goes
                    if (holderBodies[h] == nullptr)
                        holderBodies[h] = Body(holders[h]);
                    else
                    {
                        DestroyObjectChecked(holderBodies[h]);
                        holderBodies[h] = nullptr;
                    }
                    break;
                case 3: // off and on again before the step
                {
                    Collider* collider =
                        static_cast<Collider*>(pieces[p]->FindComponentOfClass(kClassIDCollider));
                    collider->SetEnabled(false);
                    collider->SetEnabled(true);
                    break;
                }
                case 4:
                    if (Rigidbody* body = holderBodies[h] != nullptr ? holderBodies[h] : pieceBodies[p])
                        body->SetIsKinematic(!body->GetIsKinematic());
                    break;
                case 5:
                    if (Rigidbody* body = holderBodies[h] != nullptr ? holderBodies[h] : pieceBodies[p])
                        body->SetCollisionDetectionMode(body->GetCollisionDetectionMode() == 0 ? 1 : 0);
                    break;
                case 6:
                    holders[h]->GetTransform()->SetPosition(place());
                    break;
                case 7: // quiet and back
                    pieces[p]->SetLayer(pieces[p]->GetLayer() == kPieceLayer ? kQuietLayer : kPieceLayer);
                    break;
                case 8: // gone: a pair ends without a word
                    if (pick(3) == 0)
                    {
                        DestroyGameObjectHierarchy(*pieces[p]);
                        pieces[p] = nullptr;
                        pieceBodies[p] = nullptr;
                        was[p] = nullptr;
                        break;
                    }
                    pieces[p]->GetTransform()->SetPosition(place());
                    break;
                default:
                    pieces[p]->GetTransform()->SetPosition(place());
                    break;
                }
            }
            RecordedMessages().clear();
            PhysicsFixedStep();
            std::vector<std::string> expected;
            for (int p = 0; p < kPieces; ++p)
            {
                if (pieces[p] == nullptr)
                    continue;
                Velto::GameObject* now = listener(p);
                const char* zoneHeard =
                    was[p] != nullptr ? (now != nullptr ? "Stay" : "Exit") : (now != nullptr ? "Enter" : "");
                ASSERT_EQ(zoneHeard, Heard(pieces[p]->GetName()))
                    << "step " << step << ", piece " << p << " at "
                    << pieces[p]->GetTransform()->GetPosition().x;
                if (was[p] != nullptr && was[p] == now)
                    expected.push_back(now->GetName() + std::string(":OnTriggerStay:Zone"));
                else
                {
                    if (was[p] != nullptr)
                        expected.push_back(was[p]->GetName() + std::string(":OnTriggerExit:Zone"));
                    if (now != nullptr)
                        expected.push_back(now->GetName() + std::string(":OnTriggerEnter:Zone"));
                }
                was[p] = now;
            }
            std::vector<std::string> bodiesHeard;
            for (const std::string& line : RecordedMessages())
                if (line.rfind("Zone:", 0) != 0)
                    bodiesHeard.push_back(line);
            std::sort(expected.begin(), expected.end());
            std::sort(bodiesHeard.begin(), bodiesHeard.end());
            ASSERT_EQ(expected, bodiesHeard) << "step " << step;
        }
        for (Velto::GameObject* piece : pieces)
            if (piece != nullptr)
                DestroyGameObjectHierarchy(*piece);
        for (Velto::GameObject* holder : holders)
            DestroyGameObjectHierarchy(*holder);
        DestroyGameObjectHierarchy(*zone);
        PhysicsFixedStep();
        RecordedMessages().clear();
    }
    for (int layer = 0; layer < 32; ++layer)
        Manager().IgnoreLayerCollision(kQuietLayer, layer, false);
}
} // namespace
