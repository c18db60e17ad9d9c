// 3D trigger pairs against an oracle of their own: spheres on the x axis. Solid pieces meet two
// trigger zones (one static, one on a child of a body), trigger pieces meet two solid posts (the
// same) and the solid pieces, and trigger pieces meet the zones and one another, which must stay
// silent (two triggers never pair). A piece made a trigger or solid changes sides in its pairs. The
// pieces hang on holders or on bodies of their own and are changed every way a script can between
// steps. Whatever the change, each listener hears one enter for each pair it joins, stays while in
// it and one exit when it leaves it; a pair whose collider is disabled, inactive or gone at a step
// ends without a word, and one whose collider is switched off and on again before the step goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/TriggerOracle.h"

using physics_test::RecordedMessages;

namespace
{
double OracleZero()
{
    return 0.0;
}
float OracleFixedDelta()
{
    return 0.02F;
}
const PhysicsHost kOracleHost = {nullptr, nullptr, &OracleFixedDelta, &OracleZero, &OracleZero,
                                 nullptr, nullptr};

// Solid pieces and the zones; trigger pieces and the posts; nothing else meets.
const int kSolidLayer = 8, kTriggerLayer = 9, kPostLayer = 12, kSilentLayer = 13;
const int kOracleHolders = 3, kOraclePieces = 6;
// On integer places a piece overlaps a zone or post (radius 3) up to 3 away and another piece
// only at its own place, each with a margin.
const float kPieceRadius = 0.4F;

using trigger_oracle::LiveCollider;
using trigger_oracle::ToggleActive;

Collider* ColliderOn(Velto::GameObject* object)
{
    return trigger_oracle::ComponentOn<Collider>(object, kClassIDCollider);
}

Rigidbody* BodyOn(Velto::GameObject* object)
{
    return trigger_oracle::ComponentOn<Rigidbody>(object, kClassIDRigidbody);
}

// The game object of the body a collider hangs on: its own, else the nearest one above.
Velto::GameObject* BodyObjectOf(Velto::GameObject* object)
{
    for (Transform* at = object->GetTransform(); at != nullptr; at = at->GetParent())
        if (BodyOn(at->GetGameObject()) != nullptr)
            return at->GetGameObject();
    return nullptr;
}

typedef std::pair<std::string, std::string> ListenerKey; // receiver, argument (game object names)

class TriggerOracle3DTest : public physics_test::KitTest
{
protected:
    TriggerOracle3DTest() : KitTest(&kOracleHost) {}
    void SetUp() override
    {
        KitTest::SetUp();
        if (IsSkipped())
            return;
        for (int layer = 0; layer < 32; ++layer)
            for (int other = layer; other < 32; ++other)
                Manager().IgnoreLayerCollision(layer, other, !Meets(layer, other));
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        DeliverPhysicsReports();
        RecordedMessages().clear();
        if (GetPhysicsSDK() != nullptr)
            for (int layer = 0; layer < 32; ++layer)
                for (int other = layer; other < 32; ++other)
                    Manager().IgnoreLayerCollision(layer, other, false);
        KitTest::TearDown();
    }
    static bool Meets(int a, int b)
    {
        const auto is = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
        return is(0, kSolidLayer) || is(0, kTriggerLayer) || is(kPostLayer, kTriggerLayer) ||
               is(kSolidLayer, kTriggerLayer) || is(kTriggerLayer, kTriggerLayer) ||
               (a != kSolidLayer && a != kTriggerLayer && a != kPostLayer && a != kSilentLayer &&
                b != kSolidLayer && b != kTriggerLayer && b != kPostLayer && b != kSilentLayer);
    }

    Velto::GameObject* Named(const std::string& name, float x, int layer)
    {
        Velto::GameObject* object =
            MakeObject(name.c_str(), Vector3f(x, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1), layer);
        AddByClass(object, physics_test::kRecorderClassID);
        return object;
    }
    Rigidbody* Body(Velto::GameObject* object, bool kinematic = false)
    {
        Rigidbody* body = Add<Rigidbody>(object);
        body->SetUseGravity(false);
        body->SetIsKinematic(kinematic);
        return body;
    }
    // A zone (trigger, radius 3) or a post (solid, radius 3): at the root, or on a child of a body.
    Velto::GameObject* Fixture(const std::string& name, float x, bool trigger, bool onABody)
    {
        const int layer = trigger ? 0 : kPostLayer;
        Velto::GameObject* holder = onABody ? Named(name + "Body", x, layer) : nullptr;
        if (holder != nullptr)
            Body(holder);
        Velto::GameObject* object = Named(name, x, layer);
        if (holder != nullptr)
            object->GetTransform()->SetParent(holder->GetTransform());
        SphereCollider* sphere = Add<SphereCollider>(object);
        sphere->SetRadius(3.0F);
        sphere->SetIsTrigger(trigger);
        return object;
    }
    Velto::GameObject* Piece(float x, bool trigger, bool ownBody, bool colliderFirst,
                             Velto::GameObject* holder)
    {
        Velto::GameObject* piece =
            Named("P" + std::to_string(++m_PieceNames), x, trigger ? kTriggerLayer : kSolidLayer);
        if (holder != nullptr)
            piece->GetTransform()->SetParent(holder->GetTransform());
        if (ownBody && !colliderFirst)
            Body(piece);
        SphereCollider* sphere = Add<SphereCollider>(piece);
        sphere->SetRadius(kPieceRadius);
        sphere->SetIsTrigger(trigger);
        if (ownBody && colliderFirst)
            Body(piece);
        return piece;
    }

    // Who hears the pair of a trigger and another collider as things are: the trigger's object
    // (told the other), the other's body or its own object (told the trigger), the trigger's body
    // when on another object (told the other). None while they do not overlap or cannot meet.
    std::vector<ListenerKey> Listeners(Velto::GameObject* trigger, Velto::GameObject* other)
    {
        Collider* t = ColliderOn(trigger);
        Collider* o = ColliderOn(other);
        if (!LiveCollider(t) || !LiveCollider(o) || !t->GetIsTrigger() || o->GetIsTrigger() ||
            Manager().GetIgnoreLayerCollision(int(trigger->GetLayer()), int(other->GetLayer())))
            return {};
        Velto::GameObject* triggerBody = BodyObjectOf(trigger);
        Velto::GameObject* otherBody = BodyObjectOf(other);
        // The kit pairs shapes of two actors, one of them moving.
        if ((triggerBody == nullptr && otherBody == nullptr) || triggerBody == otherBody)
            return {};
        const float apart = trigger->GetTransform()->GetPosition().x - other->GetTransform()->GetPosition().x;
        if (!(std::abs(apart) <
              static_cast<SphereCollider*>(t)->GetRadius() + static_cast<SphereCollider*>(o)->GetRadius()))
            return {};
        std::vector<ListenerKey> out = {
            ListenerKey(trigger->GetName(), other->GetName()),
            ListenerKey((otherBody != nullptr ? otherBody : other)->GetName(), trigger->GetName())};
        if (triggerBody != nullptr && triggerBody != trigger)
            out.push_back(ListenerKey(triggerBody->GetName(), other->GetName()));
        return out;
    }

    std::string RunSeed(unsigned seed, int steps);

    int m_PieceNames = 0;
    std::map<std::string, long> m_Totals;
};

std::string TriggerOracle3DTest::RunSeed(unsigned seed, int steps)
{
    std::mt19937 random(seed);
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    const auto place = [&]() { return float(pick(15) - 7); };
    // The zones and posts: their objects with the collider, and the bodies they hang on.
    std::vector<Velto::GameObject*> fixtures = {
        Fixture("Z0", float(pick(5) - 2), true, false), Fixture("Z1", float(pick(5) - 2), true, true),
        Fixture("S0", float(pick(5) - 2), false, false), Fixture("S1", float(pick(5) - 2), false, true)};
    const auto moved = [&](Velto::GameObject* fixture)
    {
        Transform* parent = fixture->GetTransform()->GetParent();
        return parent != nullptr ? parent->GetGameObject() : fixture;
    };
    std::vector<Velto::GameObject*> holders, pieces(kOraclePieces, nullptr);
    for (int h = 0; h < kOracleHolders; ++h)
    {
        holders.push_back(Named("H" + std::to_string(h), place(), kSilentLayer));
        if (pick(4) != 0)
            Body(holders[h], pick(5) == 0);
    }
    const auto make = [&](int p)
    {
        pieces[p] = Piece(place(), pick(3) == 0, pick(3) == 0, pick(2) == 0,
                          pick(2) == 0 ? holders[pick(kOracleHolders)] : nullptr);
    };
    for (int p = 0; p < kOraclePieces; ++p)
        if (pick(6) != 0)
            make(p);

    std::map<ListenerKey, int> inside;
    // Who each pair (trigger collider id, other collider id) told at the last step.
    std::map<std::pair<int, int>, std::vector<ListenerKey>> told;
    std::string changes;
    const auto isHolder = [&](const std::string& name)
    { return name[0] == 'H' || name == "Z1Body" || name == "S1Body"; };
    for (int step = 0; step < steps; ++step)
    {
        changes.clear();
        for (int change = pick(5); change > 0; --change)
        {
            const int p = pick(kOraclePieces), h = pick(kOracleHolders), f = pick(4);
            Velto::GameObject* piece = pieces[p];
            Collider* collider = ColliderOn(piece);
            const int kind = pick(18);
            changes += " " + std::to_string(kind) + "/" + std::to_string(p) + "/" + std::to_string(h) + "/" +
                       std::to_string(f);
            if (piece == nullptr && kind < 14)
            {
                if (pick(3) == 0)
                    make(p);
                continue;
            }
            switch (kind)
            {
            case 0: // onto a holder, or off it, where it stands
                piece->GetTransform()->SetParent(pick(4) == 0 ? nullptr : holders[h]->GetTransform());
                break;
            case 1:
                trigger_oracle::BodyComesOrGoes(BodyOn(piece), [&]() { Body(piece, pick(4) == 0); });
                break;
            case 2:
                trigger_oracle::BodyComesOrGoes(BodyOn(holders[h]),
                                                [&]() { Body(holders[h], pick(4) == 0); });
                break;
            case 3: // a kinematic switch: the piece's body, a holder's, a zone's or a post's
            {
                trigger_oracle::SwitchKinematic(pick(3) == 0 ? BodyOn(moved(fixtures[f]))
                                                             : BodyOn(pick(2) == 0 ? piece : holders[h]));
                break;
            }
            case 4:
                if (Rigidbody* body = BodyOn(pick(2) == 0 ? piece : holders[h]))
                    body->SetCollisionDetectionMode(body->GetCollisionDetectionMode() == 0 ? 1 : 0);
                break;
            case 5:
                holders[h]->GetTransform()->SetPosition(Vector3f(place(), 0, 0));
                break;
            case 6:
                piece->GetTransform()->SetPosition(Vector3f(place(), 0, 0));
                break;
            case 7: // off and on again in one step, moved or not meanwhile
                trigger_oracle::OffAndOnAround(collider,
                                               [&]()
                                               {
                                                   if (pick(3) == 0)
                                                       piece->GetTransform()->SetPosition(
                                                           Vector3f(place(), 0, 0));
                                               });
                break;
            case 8:
                if (collider != nullptr)
                    collider->SetEnabled(!collider->GetEnabled());
                break;
            case 9: // the piece or its holder inactive and active again in one step, or one of the two
                ToggleActive(pick(3) == 0 ? holders[h] : piece, pick(2) == 0);
                break;
            case 10: // a trigger made solid or a solid one a trigger (and so among the others)
                if (collider != nullptr)
                {
                    const bool trigger = !collider->GetIsTrigger();
                    collider->SetIsTrigger(trigger);
                    if (piece->GetLayer() != unsigned(kSilentLayer))
                        piece->SetLayer(trigger ? kTriggerLayer : kSolidLayer);
                }
                break;
            case 11: // silent and back
                if (collider != nullptr)
                    piece->SetLayer(piece->GetLayer() != unsigned(kSilentLayer) ? kSilentLayer
                                    : collider->GetIsTrigger()                  ? kTriggerLayer
                                                                                : kSolidLayer);
                break;
            case 12: // gone: the whole piece, or its collider, or the collider back
                if (pick(3) == 0)
                {
                    if (collider != nullptr)
                        DestroyObjectChecked(collider);
                    else
                    {
                        SphereCollider* sphere = Add<SphereCollider>(piece);
                        sphere->SetRadius(kPieceRadius);
                        sphere->SetIsTrigger(piece->GetLayer() == unsigned(kTriggerLayer));
                    }
                    break;
                }
                DestroyGameObjectHierarchy(*piece);
                pieces[p] = nullptr;
                break;
            case 13: // the piece's body or its holder's switched off and on with the piece
                ToggleActive(BodyObjectOf(piece) != nullptr ? BodyObjectOf(piece) : piece, true);
                break;
            case 14: // a zone's or post's collider off and on again, or one or the other
                if (Collider* fixed = ColliderOn(fixtures[f]))
                    trigger_oracle::ToggleEnabled(fixed, pick(2) == 0);
                break;
            case 15:
                ToggleActive(pick(2) == 0 ? fixtures[f] : moved(fixtures[f]), pick(2) == 0);
                break;
            case 16:
                moved(fixtures[f])->GetTransform()->SetPosition(Vector3f(float(pick(5) - 2), 0, 0));
                break;
            default: // a body made elsewhere
                if (piece == nullptr)
                    make(p);
                break;
            }
        }
        // A pair whose collider is disabled, inactive or gone ends without a word at the step.
        trigger_oracle::EndPairsOfDeadColliders<Collider>(told, inside);
        RecordedMessages().clear();
        PhysicsFixedStep();
        for (const std::string& line : RecordedMessages())
        {
            const size_t first = line.find(':'), second = line.find(':', first + 1);
            const std::string receiver = line.substr(0, first);
            const std::string message = line.substr(first + 1, second - first - 1);
            const std::string argument = line.substr(second + 1);
            ++m_Totals[message];
            const std::string what = line + ", step " + std::to_string(step) + " after" + changes;
            if (message.find("Trigger") == std::string::npos)
                return "a collision message: " + what;
            const std::string fault =
                trigger_oracle::CountMessage(inside[ListenerKey(receiver, argument)], message,
                                             "OnTriggerEnter", "OnTriggerExit", isHolder(receiver));
            if (!fault.empty())
                return fault + what;
        }
        std::map<ListenerKey, int> expected;
        std::vector<Velto::GameObject*> all(fixtures);
        for (Velto::GameObject* piece : pieces)
            if (piece != nullptr)
                all.push_back(piece);
        for (Velto::GameObject* a : all)
            for (Velto::GameObject* b : all)
            {
                if (a == b || ColliderOn(a) == nullptr || ColliderOn(b) == nullptr)
                    continue;
                const std::pair<int, int> pair(ColliderOn(a)->GetInstanceID(),
                                               ColliderOn(b)->GetInstanceID());
                const std::vector<ListenerKey> now = Listeners(a, b);
                for (const ListenerKey& key : now)
                    ++expected[key];
                if (now.empty())
                    told.erase(pair);
                else
                    told[pair] = now;
            }
        const std::string fault = trigger_oracle::OpenCountFault(
            expected, inside, "step " + std::to_string(step) + " after" + changes);
        if (!fault.empty())
            return fault;
    }
    for (Velto::GameObject* piece : pieces)
        if (piece != nullptr)
            DestroyGameObjectHierarchy(*piece);
    for (Velto::GameObject* holder : holders)
        DestroyGameObjectHierarchy(*holder);
    for (Velto::GameObject* fixture : fixtures)
        DestroyGameObjectHierarchy(*moved(fixture));
    PhysicsFixedStep();
    RecordedMessages().clear();
    return std::string();
}

TEST_F(TriggerOracle3DTest, RandomChangesGiveEveryListenerOneEnterAndOneExitPerPair)
{
    trigger_oracle::PlaySeeds(
        "300 steps", [this](unsigned seed) { return RunSeed(seed, 300); },
        [this]()
        {
            TearDown();
            SetUp();
        },
        m_Totals);
}

// A trigger and a solid collider on a holder's body overlap; in one step the trigger is made solid
// and the other a trigger. The two colliders' pair goes on: who heard it stays in it, the new
// trigger's own object joins it, and nobody hears an exit while they overlap. Made solid again it
// leaves the new trigger's object; two triggers never pair, and their pair ends with an exit.
TEST_F(TriggerOracle3DTest, ATriggerAndItsOtherSwappingRolesStayInOnePair)
{
    Velto::GameObject* a = Named("A", 0.0F, kTriggerLayer);
    SphereCollider* aSphere = Add<SphereCollider>(a);
    aSphere->SetRadius(kPieceRadius);
    aSphere->SetIsTrigger(true);
    Velto::GameObject* holder = Named("H", 0.0F, kSilentLayer);
    Body(holder);
    Velto::GameObject* b = Piece(0.0F, false, false, true, holder);
    const std::string bName = b->GetName();
    const auto make = [&](bool aTrigger, bool bTrigger)
    {
        ColliderOn(a)->SetIsTrigger(aTrigger);
        a->SetLayer(aTrigger ? kTriggerLayer : kSolidLayer);
        ColliderOn(b)->SetIsTrigger(bTrigger);
        b->SetLayer(bTrigger ? kTriggerLayer : kSolidLayer);
    };
    const auto heard = [&]()
    {
        RecordedMessages().clear();
        PhysicsFixedStep();
        std::vector<std::string> out = RecordedMessages();
        std::sort(out.begin(), out.end());
        std::string joined;
        for (const std::string& line : out)
            joined += (joined.empty() ? "" : " ") + line;
        return joined;
    };
    EXPECT_EQ("A:OnTriggerEnter:" + bName + " H:OnTriggerEnter:A", heard());
    make(false, true);
    EXPECT_EQ("A:OnTriggerStay:" + bName + " H:OnTriggerStay:A " + bName + ":OnTriggerEnter:A", heard());
    EXPECT_EQ("A:OnTriggerStay:" + bName + " H:OnTriggerStay:A " + bName + ":OnTriggerStay:A", heard());
    make(true, false);
    EXPECT_EQ("A:OnTriggerStay:" + bName + " H:OnTriggerStay:A " + bName + ":OnTriggerExit:A", heard());
    make(true, true);
    EXPECT_EQ("A:OnTriggerExit:" + bName + " H:OnTriggerExit:A", heard());
    EXPECT_EQ("", heard());
    make(false, true);
    EXPECT_EQ("A:OnTriggerEnter:" + bName + " H:OnTriggerEnter:A " + bName + ":OnTriggerEnter:A", heard());
    holder->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
    EXPECT_EQ("A:OnTriggerExit:" + bName + " H:OnTriggerExit:A " + bName + ":OnTriggerExit:A", heard());
    EXPECT_EQ("", heard());
}
} // namespace
