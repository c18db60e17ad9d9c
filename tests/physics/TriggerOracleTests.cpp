// 3D trigger pairs against an oracle of their own: spheres on the x axis. Solid pieces meet two
// trigger zones (one static, one on a child of a body), trigger pieces meet two solid posts (the
// same) and the solid pieces, and trigger pieces meet the zones and one another, which must stay
// silent (two triggers never pair). A piece made a trigger or solid changes sides in its pairs. The
// pieces hang on holders, on one another or on bodies of their own, the static zone and post may
// get and lose bodies, static spares are made and destroyed at once between steps (far off, or
// among the pieces, which they meet as the posts do), and all are changed every way a script can
// between steps (and by listeners as they hear a pair begin). Whatever the change, each listener
// hears one enter for each pair it joins, stays while in it and one exit when it leaves it; a pair
// whose collider is disabled, inactive or gone at a step ends without a word, and one whose
// collider is switched off and on again before the step goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// Solid pieces and the zones; trigger pieces and the posts; trigger pieces and the spares (static
// colliders made and destroyed between steps, far off or among the pieces); nothing else meets.
const int kSolidLayer = 8, kTriggerLayer = 9, kPostLayer = 12, kSilentLayer = 13, kSpareLayer = 14;
const int kOracleHolders = 3, kOraclePieces = 6, kOracleSpares = 4;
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

// Where a collider is on the x axis: with its body where the body is (a sleeping body teleported
// through the Rigidbody keeps its transform where it was), else where its transform is.
float PlaceOf(Velto::GameObject* object)
{
    const float own = object->GetTransform()->GetPosition().x;
    Velto::GameObject* bodyObject = BodyObjectOf(object);
    if (bodyObject == nullptr)
        return own;
    return BodyOn(bodyObject)->GetPosition().x + (own - bodyObject->GetTransform()->GetPosition().x);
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
        physics_test::g_OnTriggerEnterHook = nullptr;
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
        const auto oracles = [](int layer)
        {
            return layer == kSolidLayer || layer == kTriggerLayer || layer == kPostLayer ||
                   layer == kSilentLayer || layer == kSpareLayer;
        };
        return is(0, kSolidLayer) || is(0, kTriggerLayer) || is(kPostLayer, kTriggerLayer) ||
               is(kSolidLayer, kTriggerLayer) || is(kTriggerLayer, kTriggerLayer) ||
               is(kSpareLayer, kTriggerLayer) || (!oracles(a) && !oracles(b));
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
        // The kit pairs shapes of two actors, one of them moving, neither with its collisions off.
        if ((triggerBody == nullptr && otherBody == nullptr) || triggerBody == otherBody)
            return {};
        for (Velto::GameObject* body : {triggerBody, otherBody})
            if (body != nullptr && !BodyOn(body)->GetDetectCollisions())
                return {};
        const float apart = PlaceOf(trigger) - PlaceOf(other);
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

    // One seed's scene: its random draws, the zones and posts with the bodies they hang on, the
    // holders and pieces, and what the oracle keeps of them.
    struct SeedScene : trigger_oracle::SeedDraws
    {
        explicit SeedScene(unsigned seed)
            : SeedDraws(seed), pieces(kOraclePieces, nullptr), spares(kOracleSpares, nullptr)
        {
        }
        std::vector<Velto::GameObject*> fixtures, holders, pieces, spares;
        // What a script counting enters and exits holds, per listener; and who each pair (trigger
        // collider id, other collider id) told at the last step.
        std::map<ListenerKey, int> inside;
        std::map<std::pair<int, int>, std::vector<ListenerKey>> told;
        // The step's changes, named in a fault.
        std::string changes;
        // The pieces others hung on before the step's changes.
        std::set<std::string> holding;
        // The listeners (not holders) heard to end a pair they were in as the step began and to
        // begin it again in the step.
        std::set<ListenerKey> endedAndBegun;
        // How often listeners change things as they hear a pair begin (0: never), and whether one
        // did in the last step, or since the step's changes.
        int switching = 0;
        bool switched = false;
        bool switchedInStep = false;
        // A body was teleported among the step's changes: a second step is waited for.
        bool teleported = false;
    };
    // What moves a zone or post: the body it hangs on, else its own object.
    static Velto::GameObject* MovedWith(Velto::GameObject* fixture);
    static bool IsHolder(const SeedScene& scene, const std::string& name);
    static std::set<std::string> PiecesHolding(const SeedScene& scene);
    void MakePiece(SeedScene& scene, int p);
    // Listeners that give a piece a rigidbody or switch its body kinematic, make a spare, or switch a
    // piece's collider off and on, as they hear a pair begin, while the step's other messages wait.
    void ChangeWhileHeard(SeedScene& scene);
    // The piece and the pieces that hang on it.
    static void DestroyPiece(SeedScene& scene, int p);
    void MakeOrDestroySpare(SeedScene& scene, int s);
    void BuildScene(SeedScene& scene);
    void ApplyChange(SeedScene& scene, int kind, int p, int h, int f);
    void MakeRandomChanges(SeedScene& scene);
    std::string StepAndCountMessages(SeedScene& scene, int step);
    std::string CheckOpenCountsAgainstOverlaps(SeedScene& scene, int step);
    void DestroyScene(SeedScene& scene);
    std::string RunSeed(unsigned seed, int steps);

    int m_PieceNames = 0;
    std::map<std::string, long> m_Totals;
};

Velto::GameObject* TriggerOracle3DTest::MovedWith(Velto::GameObject* fixture)
{
    Transform* parent = fixture->GetTransform()->GetParent();
    return parent != nullptr ? parent->GetGameObject() : fixture;
}

// The pieces with a body that other pieces hang on.
std::set<std::string> TriggerOracle3DTest::PiecesHolding(const SeedScene& scene)
{
    std::set<std::string> out;
    for (Velto::GameObject* piece : scene.pieces)
        if (piece != nullptr && BodyObjectOf(piece) != nullptr && BodyObjectOf(piece) != piece)
            out.insert(BodyObjectOf(piece)->GetName());
    return out;
}

// A holder hears a pair once per collider it holds: a holder, a zone's or post's body, or a piece
// that others hang on (before the step's changes or after them: a pair of its own may begin in the
// step that one of another collider it held ends).
bool TriggerOracle3DTest::IsHolder(const SeedScene& scene, const std::string& name)
{
    return name[0] == 'H' || name == "Z1Body" || name == "S1Body" || scene.holding.count(name) != 0 ||
           PiecesHolding(scene).count(name) != 0;
}

void TriggerOracle3DTest::MakePiece(SeedScene& scene, int p)
{
    scene.pieces[size_t(p)] =
        Piece(scene.Place(), scene.Pick(3) == 0, scene.Pick(3) == 0, scene.Pick(2) == 0,
              scene.Pick(2) == 0 ? scene.holders[size_t(scene.Pick(kOracleHolders))] : nullptr);
}

namespace
{
TriggerOracle3DTest* s_Hearing = nullptr;
void* s_HearingScene = nullptr;
} // namespace

void TriggerOracle3DTest::ChangeWhileHeard(SeedScene& scene)
{
    if (scene.switching == 0 || scene.Pick(4 * scene.switching) != 0)
        return;
    const std::set<std::string> holding = PiecesHolding(scene);
    scene.holding.insert(holding.begin(), holding.end());
    scene.switched = scene.switchedInStep = true;
    Velto::GameObject* piece = scene.pieces[size_t(scene.Pick(kOraclePieces))];
    const int change = scene.Pick(4);
    if (change == 3 && piece != nullptr)
    {
        if (Rigidbody* body = BodyOn(BodyObjectOf(piece) != nullptr ? BodyObjectOf(piece) : piece))
            body->SetDetectCollisions(!body->GetDetectCollisions());
    }
    else if (change == 1 || piece == nullptr)
    {
        const int s = scene.Pick(kOracleSpares);
        if (ColliderOn(scene.spares[size_t(s)]) == nullptr)
            MakeOrDestroySpare(scene, s);
    }
    else if (change == 0)
    {
        if (BodyOn(piece) == nullptr)
            Body(piece, scene.Pick(3) == 0);
        else
            trigger_oracle::SwitchKinematic(BodyOn(piece));
    }
    else if (Collider* collider = ColliderOn(piece))
        trigger_oracle::OffAndOnAround(collider, []() {});
}

void TriggerOracle3DTest::DestroyPiece(SeedScene& scene, int p)
{
    Transform* gone = scene.pieces[size_t(p)]->GetTransform();
    std::vector<int> held;
    for (int other = 0; other < kOraclePieces; ++other)
        for (Transform* at = scene.pieces[size_t(other)] != nullptr
                                 ? scene.pieces[size_t(other)]->GetTransform()
                                 : nullptr;
             at != nullptr; at = at->GetParent())
            if (at == gone)
            {
                held.push_back(other);
                break;
            }
    DestroyGameObjectHierarchy(*gone->GetGameObject());
    for (int other : held)
        scene.pieces[size_t(other)] = nullptr;
}

// A static collider elsewhere made (far off or among the pieces, solid or a trigger), or destroyed
// at once (its collider or its whole object).
void TriggerOracle3DTest::MakeOrDestroySpare(SeedScene& scene, int s)
{
    Velto::GameObject*& spare = scene.spares[size_t(s)];
    if (Collider* collider = ColliderOn(spare))
    {
        if (scene.Pick(2) == 0)
            DestroyObjectChecked(collider);
        else
        {
            DestroyGameObjectHierarchy(*spare);
            spare = nullptr;
        }
        return;
    }
    const float x = scene.Pick(2) == 0 ? 40.0F + 3.0F * float(s) : scene.Place();
    if (spare == nullptr)
        spare = Named("X" + std::to_string(s), x, kSpareLayer);
    SphereCollider* sphere = Add<SphereCollider>(spare);
    sphere->SetRadius(kPieceRadius);
    sphere->SetIsTrigger(scene.Pick(2) == 0);
}

// The zones and posts (one of each on a body), the holders (most on a body) and most of the pieces.
void TriggerOracle3DTest::BuildScene(SeedScene& scene)
{
    scene.fixtures = {Fixture("Z0", float(scene.Pick(5) - 2), true, false),
                      Fixture("Z1", float(scene.Pick(5) - 2), true, true),
                      Fixture("S0", float(scene.Pick(5) - 2), false, false),
                      Fixture("S1", float(scene.Pick(5) - 2), false, true)};
    for (int h = 0; h < kOracleHolders; ++h)
    {
        scene.holders.push_back(Named("H" + std::to_string(h), scene.Place(), kSilentLayer));
        if (scene.Pick(4) != 0)
            Body(scene.holders[size_t(h)], scene.Pick(5) == 0);
    }
    for (int p = 0; p < kOraclePieces; ++p)
        if (scene.Pick(6) != 0)
            MakePiece(scene, p);
}

// One change of `kind` to piece p (there), holder h or zone or post f.
void TriggerOracle3DTest::ApplyChange(SeedScene& scene, int kind, int p, int h, int f)
{
    Velto::GameObject* piece = scene.pieces[size_t(p)];
    Velto::GameObject* holder = scene.holders[size_t(h)];
    Velto::GameObject* fixture = scene.fixtures[size_t(f)];
    Collider* collider = ColliderOn(piece);
    switch (kind)
    {
    case 0: // onto a holder or another piece, or off it, where it stands
        trigger_oracle::HangPiece(scene, piece, holder, scene.pieces);
        break;
    case 1:
        trigger_oracle::BodyComesOrGoes(BodyOn(piece), [&]() { Body(piece, scene.Pick(4) == 0); });
        break;
    case 2:
        trigger_oracle::BodyComesOrGoes(BodyOn(holder), [&]() { Body(holder, scene.Pick(4) == 0); });
        break;
    case 3: // a kinematic switch: the piece's body, a holder's, a zone's or a post's
    {
        trigger_oracle::SwitchKinematic(scene.Pick(3) == 0 ? BodyOn(MovedWith(fixture))
                                                           : BodyOn(scene.Pick(2) == 0 ? piece : holder));
        break;
    }
    case 4:
        if (Rigidbody* body = BodyOn(scene.Pick(2) == 0 ? piece : holder))
            body->SetCollisionDetectionMode(body->GetCollisionDetectionMode() == 0 ? 1 : 0);
        break;
    case 5:
        holder->GetTransform()->SetPosition(Vector3f(scene.Place(), 0, 0));
        break;
    case 6:
        piece->GetTransform()->SetPosition(Vector3f(scene.Place(), 0, 0));
        break;
    case 7: // off and on again in one step, moved or not meanwhile
        trigger_oracle::OffAndOnAround(collider,
                                       [&]()
                                       {
                                           if (scene.Pick(3) == 0)
                                               piece->GetTransform()->SetPosition(
                                                   Vector3f(scene.Place(), 0, 0));
                                       });
        break;
    case 8:
        if (collider != nullptr)
            collider->SetEnabled(!collider->GetEnabled());
        break;
    case 9: // the piece or its holder inactive and active again in one step, or one of the two
        ToggleActive(scene.Pick(3) == 0 ? holder : piece, scene.Pick(2) == 0);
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
        if (scene.Pick(3) == 0)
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
        DestroyPiece(scene, p);
        break;
    case 13: // the piece's body or its holder's switched off and on with the piece
        ToggleActive(BodyObjectOf(piece) != nullptr ? BodyObjectOf(piece) : piece, true);
        break;
    case 14: // a zone's or post's collider off and on again, or one or the other
        if (Collider* fixed = ColliderOn(fixture))
            trigger_oracle::ToggleEnabled(fixed, scene.Pick(2) == 0);
        break;
    case 15:
        ToggleActive(scene.Pick(2) == 0 ? fixture : MovedWith(fixture), scene.Pick(2) == 0);
        break;
    case 16:
        MovedWith(fixture)->GetTransform()->SetPosition(Vector3f(float(scene.Pick(5) - 2), 0, 0));
        break;
    case 18: // a static zone or post gets a rigidbody of its own, or loses it
        if (MovedWith(fixture) == fixture)
            trigger_oracle::BodyComesOrGoes(BodyOn(fixture), [&]() { Body(fixture, scene.Pick(4) == 0); });
        break;
    case 19:
        MakeOrDestroySpare(scene, scene.Pick(kOracleSpares));
        break;
    case 20: // collisions of the piece's body, a holder's, a zone's or a post's switched off or on
    {
        Velto::GameObject* moved = scene.Pick(3) == 0   ? MovedWith(fixture)
                                   : scene.Pick(2) == 0 ? piece
                                                        : holder;
        if (Rigidbody* body = moved != nullptr ? BodyOn(BodyObjectOf(moved)) : nullptr)
            body->SetDetectCollisions(!body->GetDetectCollisions());
        break;
    }
    case 21: // a body teleported and woken, one that no other body hangs on: written back to its transform
             // after the step (carrying its colliders along), which the next step's pairs see. (A body
             // below it would follow it a step later, or later still as it falls asleep.)
        if (Rigidbody* body = BodyOn(scene.Pick(2) == 0 ? piece : holder))
        {
            for (Velto::GameObject* other : scene.pieces)
                for (Transform* at =
                         other != nullptr && other != body->GetGameObject() && BodyOn(other) != nullptr
                             ? other->GetTransform()->GetParent()
                             : nullptr;
                     at != nullptr; at = at->GetParent())
                    if (at == body->GetGameObject()->GetTransform())
                        return;
            body->SetPosition(Vector3f(scene.Place(), 0, 0));
            body->WakeUp();
            scene.teleported = true;
        }
        break;
    default: // a body made elsewhere
        if (piece == nullptr)
            MakePiece(scene, p);
        break;
    }
}

// Up to four changes before a step; one to a piece that is gone may make it again instead.
void TriggerOracle3DTest::MakeRandomChanges(SeedScene& scene)
{
    scene.changes.clear();
    for (int change = scene.Pick(5); change > 0; --change)
    {
        const int p = scene.Pick(kOraclePieces), h = scene.Pick(kOracleHolders), f = scene.Pick(4);
        const int kind = scene.Pick(22);
        scene.changes += " " + std::to_string(kind) + "/" + std::to_string(p) + "/" + std::to_string(h) +
                         "/" + std::to_string(f);
        if (scene.pieces[size_t(p)] == nullptr && kind < 14)
        {
            if (scene.Pick(3) == 0)
                MakePiece(scene, p);
            continue;
        }
        ApplyChange(scene, kind, p, h, f);
    }
}

// The step after the changes, every message counted as a script would count it into the open
// counts. Returns the first fault, or "".
std::string TriggerOracle3DTest::StepAndCountMessages(SeedScene& scene, int step)
{
    // A pair whose collider is disabled, inactive or gone ends without a word at the step.
    trigger_oracle::EndPairsOfDeadColliders<Collider>(scene.told, scene.inside);
    const std::map<ListenerKey, int> openBefore = scene.inside;
    std::set<ListenerKey> ended;
    scene.endedAndBegun.clear();
    // What a listener changed takes effect in the next step: a step after its last change is
    // waited for. So is one after a body's teleport, which is written back to its transform after the
    // step, carrying the kinematic bodies that hang on it along; over those two steps a pair may end
    // and begin again, as over a listener's change.
    const int least = scene.teleported ? 2 : 1;
    scene.switchedInStep = scene.teleported;
    scene.teleported = false;
    for (int settle = 0; settle < least || (scene.switched && settle < 8); ++settle)
    {
        scene.switched = false;
        RecordedMessages().clear();
        PhysicsFixedStep();
        for (const std::string& line : RecordedMessages())
        {
            const size_t first = line.find(':'), second = line.find(':', first + 1);
            const std::string receiver = line.substr(0, first);
            const std::string message = line.substr(first + 1, second - first - 1);
            const std::string argument = line.substr(second + 1);
            ++m_Totals[message];
            const std::string what = line + ", step " + std::to_string(step) + " after" + scene.changes;
            if (message.find("Trigger") == std::string::npos)
                return "a collision message: " + what;
            const ListenerKey key(receiver, argument);
            if (message == "OnTriggerExit" && !IsHolder(scene, receiver))
                ended.insert(key);
            const auto before = openBefore.find(key);
            if (message == "OnTriggerEnter" && ended.count(key) != 0 && before != openBefore.end() &&
                before->second > 0)
                scene.endedAndBegun.insert(key);
            const std::string fault = trigger_oracle::CountMessage(
                scene.inside[key], message, "OnTriggerEnter", "OnTriggerExit", IsHolder(scene, receiver));
            if (!fault.empty())
                return fault + what;
        }
    }
    return std::string();
}

// Each listener's open count against the pairs it overlaps in now; who each pair tells is kept for
// the next step. Returns the first fault, or "".
std::string TriggerOracle3DTest::CheckOpenCountsAgainstOverlaps(SeedScene& scene, int step)
{
    std::map<ListenerKey, int> expected;
    std::vector<Velto::GameObject*> all(scene.fixtures);
    for (const std::vector<Velto::GameObject*>* list : {&scene.pieces, &scene.spares})
        for (Velto::GameObject* piece : *list)
            if (piece != nullptr)
                all.push_back(piece);
    // A listener destroyed hears nothing more: what it had open goes with it.
    std::set<std::string> there;
    for (Velto::GameObject* object : all)
        there.insert(object->GetName());
    for (Velto::GameObject* object : scene.holders)
        there.insert(object->GetName());
    for (Velto::GameObject* fixture : scene.fixtures)
        there.insert(MovedWith(fixture)->GetName());
    for (auto it = scene.inside.begin(); it != scene.inside.end();)
        it = there.count(it->first.first) != 0 ? std::next(it) : scene.inside.erase(it);
    for (Velto::GameObject* a : all)
        for (Velto::GameObject* b : all)
        {
            if (a == b || ColliderOn(a) == nullptr || ColliderOn(b) == nullptr)
                continue;
            const std::pair<int, int> pair(ColliderOn(a)->GetInstanceID(), ColliderOn(b)->GetInstanceID());
            const std::vector<ListenerKey> now = Listeners(a, b);
            trigger_oracle::KeepListeners(scene.told, expected, pair, now);
        }
    // A pair that goes on over the step's changes is not heard to end and begin again (unless a
    // listener changed things between its steps).
    for (const ListenerKey& key : scene.endedAndBegun)
        if (!scene.switchedInStep && expected[key] > 0)
            return "an exit and an enter of a pair that went on: listener " + key.first + " of " +
                   key.second + ", step " + std::to_string(step) + " after" + scene.changes;
    return trigger_oracle::OpenCountFault(expected, scene.inside,
                                          "step " + std::to_string(step) + " after" + scene.changes);
}

void TriggerOracle3DTest::DestroyScene(SeedScene& scene)
{
    physics_test::g_OnTriggerEnterHook = nullptr;
    for (int p = 0; p < kOraclePieces; ++p)
        if (scene.pieces[size_t(p)] != nullptr)
            DestroyPiece(scene, p);
    for (Velto::GameObject* holder : scene.holders)
        DestroyGameObjectHierarchy(*holder);
    for (Velto::GameObject* fixture : scene.fixtures)
        DestroyGameObjectHierarchy(*MovedWith(fixture));
    for (Velto::GameObject* spare : scene.spares)
        if (spare != nullptr)
            DestroyGameObjectHierarchy(*spare);
    PhysicsFixedStep();
    RecordedMessages().clear();
}

// One seed: `steps` steps, each after up to four changes. Returns the first fault, or "".
std::string TriggerOracle3DTest::RunSeed(unsigned seed, int steps)
{
    SeedScene scene(seed);
    BuildScene(scene);
    scene.switching = scene.Pick(3);
    s_Hearing = this;
    s_HearingScene = &scene;
    physics_test::g_OnTriggerEnterHook = [](Velto::GameObject&, Object*)
    { s_Hearing->ChangeWhileHeard(*static_cast<SeedScene*>(s_HearingScene)); };
    for (int step = 0; step < steps; ++step)
    {
        scene.holding = PiecesHolding(scene);
        MakeRandomChanges(scene);
        std::string fault = StepAndCountMessages(scene, step);
        if (fault.empty())
            fault = CheckOpenCountsAgainstOverlaps(scene, step);
        if (!fault.empty())
            return fault;
    }
    // The final sweep: every piece, holder, zone, post and spare moved apart. A pair a listener
    // still holds open after that step never heard its exit.
    std::vector<Velto::GameObject*> everything(scene.holders);
    for (const std::vector<Velto::GameObject*>* list : {&scene.fixtures, &scene.pieces, &scene.spares})
        everything.insert(everything.end(), list->begin(), list->end());
    for (Velto::GameObject* fixture : scene.fixtures)
        everything.push_back(MovedWith(fixture));
    scene.holding = PiecesHolding(scene);
    scene.changes = " the sweep apart";
    trigger_oracle::MoveAllApart(everything);
    std::string fault = StepAndCountMessages(scene, steps);
    if (fault.empty())
    {
        fault = CheckOpenCountsAgainstOverlaps(scene, steps);
        if (!fault.empty())
            return "a lost exit: " + fault;
    }
    if (!fault.empty())
        return fault;
    DestroyScene(scene);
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

// A static trigger overlaps a solid collider; the trigger gets a rigidbody, and a later step destroys
// a static collider elsewhere at once (far off or touching the trigger, solid or a trigger, made
// before the pair or after it). Each side's listener hears one enter, stays, and one exit once the
// solid one leaves, nobody twice; a static solid one pairs only once the trigger has its body.
TEST_F(TriggerOracle3DTest, ATriggerGivenABodyThenAStaticColliderDestroyedElsewhereHoldsOnePair)
{
    const char* others[] = {"on the ground", "on a dynamic body", "on a kinematic body",
                            "on a holder's body"};
    const char* spares[] = {"a far solid", "a far trigger", "a solid touching the trigger",
                            "a trigger touching the trigger"};
    for (int other = 0; other < 4; ++other)
        for (int kinematic = 0; kinematic < 2; ++kinematic)
            for (int spare = 0; spare < 4; ++spare)
                for (int spareFirst = 0; spareFirst < 2; ++spareFirst)
                {
                    SCOPED_TRACE(std::string("the solid one ") + others[other] + ", the trigger given a " +
                                 (kinematic ? "kinematic" : "dynamic") + " body, " + spares[spare] +
                                 (spareFirst ? " made first" : " made last"));
                    const auto makeSpare = [&]()
                    {
                        Velto::GameObject* made = Named("X", spare < 2 ? 40.0F : -0.5F, kSpareLayer);
                        SphereCollider* sphere = Add<SphereCollider>(made);
                        sphere->SetRadius(kPieceRadius);
                        sphere->SetIsTrigger(spare % 2 == 1);
                        return made;
                    };
                    Velto::GameObject* spareObject = spareFirst ? makeSpare() : nullptr;
                    Velto::GameObject* holder = other == 3 ? Named("H", 0.3F, kSilentLayer) : nullptr;
                    if (holder != nullptr)
                        Body(holder);
                    Velto::GameObject* trigger = Piece(0.0F, true, false, true, nullptr);
                    Velto::GameObject* solid = Piece(0.3F, false, other == 1 || other == 2, true, holder);
                    if (other == 2)
                        BodyOn(solid)->SetIsKinematic(true);
                    if (spareObject == nullptr)
                        spareObject = makeSpare();
                    // Per listener: enters, stays and exits of the pair, in the order heard.
                    const std::string triggerName = trigger->GetName(), solidName = solid->GetName();
                    const std::string solidSide = holder != nullptr ? "H" : solidName;
                    std::map<std::string, std::string> heard;
                    const auto step = [&]()
                    {
                        RecordedMessages().clear();
                        PhysicsFixedStep();
                        for (const std::string& line : RecordedMessages())
                        {
                            const size_t first = line.find(':'), second = line.find(':', first + 1);
                            const std::string receiver = line.substr(0, first);
                            const std::string message = line.substr(first + 1, second - first - 1);
                            const std::string argument = line.substr(second + 1);
                            if ((receiver == triggerName && argument == solidName) ||
                                (receiver != triggerName && argument == triggerName && receiver != "X"))
                                heard[receiver] += message == "OnTriggerEnter"  ? "E"
                                                   : message == "OnTriggerStay" ? "S"
                                                                                : "X";
                        }
                    };
                    for (int at = 0; at < 4; ++at)
                        step();
                    Body(trigger, kinematic != 0);
                    step();
                    step();
                    DestroyObjectChecked(ColliderOn(spareObject));
                    step();
                    step();
                    (holder != nullptr ? holder : solid)
                        ->GetTransform()
                        ->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
                    step();
                    step();
                    // Before its body the trigger pairs only with a solid one on a body; after, the
                    // pair goes on.
                    const std::string expected = other != 0 ? "ESSSSSSSX" : "ESSSX";
                    EXPECT_EQ(expected, heard[triggerName]);
                    EXPECT_EQ(expected, heard[solidSide]);
                    EXPECT_EQ(2u, heard.size());
                    TearDown();
                    SetUp();
                }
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
