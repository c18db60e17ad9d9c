// Trigger pairs against an oracle of their own: pieces (boxes of side 0.5, some triggers, on
// holders, on one another or on bodies of their own), two trigger zones (one static, one on a body;
// either may get or lose a body) and static spares made and destroyed at once between steps (far
// off, or among the pieces) on the x axis, changed every way a script can between steps (and
// switched off and on by listeners while the messages are sent); trigger pieces meet the zones and
// every other piece, so a piece made a trigger or solid changes whom it meets. Whatever the change,
// a listener hears one enter for each pair it joins, stays while in it and one exit when it leaves
// it; a pair whose collider is disabled, inactive or gone at a step ends without a word, and one
// whose collider is switched off and on again before the step goes on as if nothing happened.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "tests/physics2d/Physics2DTestSupport.h"
#include "tests/support/TriggerOracle.h"

namespace physics2d_test
{
namespace
{
// Solid pieces and holders never touch one another (nothing pushes), trigger pieces meet every
// piece and zone, the zones not each other, the quiet layer nothing.
// Spares (static colliders made and destroyed between steps, far off or among the pieces) meet only
// trigger pieces.
const int kOraclePieceLayer = 8, kOracleTriggerLayer = 9, kOracleZoneLayer = 10, kOracleQuietLayer = 11,
          kOracleSpareLayer = 12;
const int kOracleHolders = 3, kOraclePieces = 6, kOracleZones = 2, kOracleSpares = 4;

struct HeardMessage
{
    std::string message;
    int receiver;
    int other;
};
std::vector<HeardMessage> s_Heard;
// What the oracle heard in all: enters, stays and exits.
std::map<std::string, long> s_HeardTotals;

// Run inside the handler of every message the oracle hears, while the step's messages are sent.
std::function<void(const std::string& message)> s_WhileHeard;

void HearContactMessage(const char* message, int receiver, int other)
{
    s_Heard.push_back({message, receiver, other});
    if (s_WhileHeard)
        s_WhileHeard(s_Heard.back().message);
}

using trigger_oracle::LiveCollider;
using trigger_oracle::ToggleActive;

Collider2D* ColliderOn(Velto::GameObject* object)
{
    return trigger_oracle::ComponentOn<Collider2D>(object, kClassIDCollider2D);
}

Rigidbody2D* BodyOn(Velto::GameObject* object)
{
    return trigger_oracle::ComponentOn<Rigidbody2D>(object, kClassIDRigidbody2D);
}

typedef std::pair<int, int> ListenerKey; // receiving game object, the other collider

class TriggerOracleTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        Settings().IgnoreLayerCollision(kOraclePieceLayer, kOraclePieceLayer, true);
        Settings().IgnoreLayerCollision(kOracleZoneLayer, 0, true);
        for (int layer = 0; layer < Physics2DSettings::kLayerCount; ++layer)
        {
            Settings().IgnoreLayerCollision(kOracleQuietLayer, layer, true);
            Settings().IgnoreLayerCollision(kOracleSpareLayer, layer, layer != kOracleTriggerLayer);
        }
        s_Heard.clear();
        g_OnContactMessage = &HearContactMessage;
    }
    void TearDown() override
    {
        g_OnContactMessage = nullptr;
        s_WhileHeard = nullptr;
        s_Heard.clear();
        Physics2DTest::TearDown();
        Step(1);
    }

    Rigidbody2D* Body(Velto::GameObject* object, bool kinematic = false)
    {
        // Awake throughout: a sleeping body meets nothing new until it wakes.
        Rigidbody2D* body = Add<Rigidbody2D>(object);
        body->SetGravityScale(0.0F);
        body->SetSleepMode(Rigidbody2D::kNeverSleep);
        body->SetIsKinematic(kinematic);
        return body;
    }
    Velto::GameObject* Zone(float x, bool onABody)
    {
        Velto::GameObject* zone = MakeObject(onABody ? "moving zone" : "zone", Vector3f(x, 0.0F, 0.0F));
        zone->SetLayer(onABody ? kOracleZoneLayer : 0);
        BoxCollider2D* box = Add<BoxCollider2D>(zone);
        box->SetSize(Vector2f(7.0F, 7.0F));
        box->SetIsTrigger(true);
        if (onABody)
            Body(zone);
        return zone;
    }
    Velto::GameObject* Piece(float x, bool colliderFirst, bool ownBody, bool trigger,
                             Velto::GameObject* holder)
    {
        Velto::GameObject* piece = MakeObject("piece", Vector3f(x, 0.0F, 0.0F));
        piece->SetLayer(trigger ? kOracleTriggerLayer : kOraclePieceLayer);
        if (holder != nullptr)
            piece->GetTransform()->SetParent(holder->GetTransform());
        if (!colliderFirst && ownBody)
            Body(piece);
        BoxCollider2D* box = Add<BoxCollider2D>(piece);
        box->SetSize(Vector2f(0.5F, 0.5F));
        box->SetIsTrigger(trigger);
        if (colliderFirst && ownBody)
            Body(piece);
        return piece;
    }

    // The game object of the body a collider's fixtures are on: its own, else the nearest one above.
    static Velto::GameObject* BodyObjectOf(Velto::GameObject* object)
    {
        for (Transform* at = object->GetTransform(); at != nullptr; at = at->GetParent())
            if (BodyOn(at->GetGameObject()) != nullptr)
                return at->GetGameObject();
        return nullptr;
    }

    // Who hears the pair of two colliders as things are: on each side the body's game object and
    // the collider's own when that is another (told the other side's collider); none while the two
    // do not overlap or cannot meet.
    std::vector<ListenerKey> Listeners(Velto::GameObject* a, Velto::GameObject* b)
    {
        Collider2D* colliderA = ColliderOn(a);
        Collider2D* colliderB = ColliderOn(b);
        if (!LiveCollider(colliderA) || !LiveCollider(colliderB) ||
            Settings().GetIgnoreLayerCollision(int(a->GetLayer()), int(b->GetLayer())) ||
            GetPhysics2DManager()->GetIgnoreCollision(colliderA, colliderB))
            return {};
        Velto::GameObject* bodyA = BodyObjectOf(a);
        Velto::GameObject* bodyB = BodyObjectOf(b);
        // Box2D pairs nothing without a dynamic body, nor two fixtures of one body.
        if ((bodyA == nullptr || BodyOn(bodyA)->GetIsKinematic()) &&
            (bodyB == nullptr || BodyOn(bodyB)->GetIsKinematic()))
            return {};
        if (bodyA != nullptr && bodyA == bodyB)
            return {};
        const float reach = 0.5F * (static_cast<BoxCollider2D*>(colliderA)->GetSize().x +
                                    static_cast<BoxCollider2D*>(colliderB)->GetSize().x);
        const float apart = a->GetTransform()->GetPosition().x - b->GetTransform()->GetPosition().x;
        if (!(std::abs(apart) < reach))
            return {};
        std::vector<ListenerKey> out = {ListenerKey(a->GetInstanceID(), colliderB->GetInstanceID()),
                                        ListenerKey(b->GetInstanceID(), colliderA->GetInstanceID())};
        if (bodyA != nullptr && bodyA != a)
            out.push_back(ListenerKey(bodyA->GetInstanceID(), colliderB->GetInstanceID()));
        if (bodyB != nullptr && bodyB != b)
            out.push_back(ListenerKey(bodyB->GetInstanceID(), colliderA->GetInstanceID()));
        return out;
    }

    // One seed's scene: its random draws, the zones, holders and pieces, and what the oracle keeps
    // of them.
    struct SeedScene : trigger_oracle::SeedDraws
    {
        explicit SeedScene(unsigned seed)
            : SeedDraws(seed), pieces(kOraclePieces, nullptr), spares(kOracleSpares, nullptr)
        {
        }
        // The pieces with a body that other pieces hang on.
        std::set<int> PiecesHolding() const
        {
            std::set<int> out;
            for (Velto::GameObject* piece : pieces)
                if (piece != nullptr && BodyObjectOf(piece) != nullptr && BodyObjectOf(piece) != piece)
                    out.insert(BodyObjectOf(piece)->GetInstanceID());
            return out;
        }
        // A holder hears a pair once per collider it holds: a holder, or a piece others hang on
        // (before the batch's changes or after them: a pair of its own may begin in the step that
        // one of another collider it held ends).
        bool IsHolder(int id) const
        {
            for (Velto::GameObject* holder : holders)
                if (holder->GetInstanceID() == id)
                    return true;
            return holding.count(id) != 0 || PiecesHolding().count(id) != 0;
        }
        // The piece and the pieces that hang on it.
        void DestroyPiece(int p)
        {
            Transform* gone = pieces[size_t(p)]->GetTransform();
            std::vector<int> held;
            for (int other = 0; other < kOraclePieces; ++other)
                for (Transform* at = pieces[size_t(other)] != nullptr ? pieces[size_t(other)]->GetTransform()
                                                                      : nullptr;
                     at != nullptr; at = at->GetParent())
                    if (at == gone)
                    {
                        held.push_back(other);
                        break;
                    }
            DestroyGameObjectHierarchy(*gone->GetGameObject());
            for (int other : held)
                pieces[size_t(other)] = nullptr;
        }
        std::vector<Velto::GameObject*> zones, holders, pieces, spares;
        // What a script counting enters and exits holds, per listener; and who each pair (piece
        // collider, zone collider) told at the last check.
        std::map<ListenerKey, int> inside;
        std::map<ListenerKey, std::vector<ListenerKey>> told;
        // The batch's changes, named in a fault.
        std::string changes;
        // The pieces others hung on before the batch's changes or a listener's.
        std::set<int> holding;
        // How often the listeners switch objects off and on (0: never), and whether one did in the
        // last step, or in the batch.
        int switching = 0;
        bool switched = false;
        bool switchedInBatch = false;
        // What listeners had open as the batch's steps began, and the listeners (not holders) of
        // those that heard their pair end and then begin again in them.
        std::map<ListenerKey, int> openBefore;
        std::set<ListenerKey> endedAndBegun, ended;
    };

    void MakePiece(SeedScene& scene, int p)
    {
        scene.pieces[size_t(p)] =
            Piece(scene.Place(), scene.Pick(2) == 0, scene.Pick(3) == 0, scene.Pick(3) == 0,
                  scene.Pick(2) == 0 ? scene.holders[size_t(scene.Pick(kOracleHolders))] : nullptr);
    }

    // The two zones, the holders (most on a body) and most of the pieces.
    void BuildScene(SeedScene& scene)
    {
        scene.zones.push_back(Zone(float(scene.Pick(5) - 2), false));
        scene.zones.push_back(Zone(float(scene.Pick(5) - 2), true));
        for (int h = 0; h < kOracleHolders; ++h)
        {
            scene.holders.push_back(MakeObject("holder", Vector3f(scene.Place(), 0.0F, 0.0F)));
            scene.holders[size_t(h)]->SetLayer(kOraclePieceLayer);
            if (scene.Pick(4) != 0)
                Body(scene.holders[size_t(h)], scene.Pick(5) == 0);
        }
        for (int p = 0; p < kOraclePieces; ++p)
            if (scene.Pick(6) != 0)
                MakePiece(scene, p);
    }

    // Listeners that switch a piece, a holder or a zone off and on again (the object or its
    // collider), give it a rigidbody or switch its body's kinematic, or make a static collider
    // elsewhere, as they hear a pair begin or end, while the step's other messages wait.
    void SwitchObjectsWhileHeard(SeedScene& scene)
    {
        scene.switching = scene.Pick(3);
        s_WhileHeard = [this, &scene](const std::string& message)
        {
            if (scene.switching == 0 || message == "OnTriggerStay2D" || scene.Pick(4 * scene.switching) != 0)
                return;
            const int which = scene.Pick(kOraclePieces + kOracleHolders + kOracleZones);
            Velto::GameObject* object = which < kOraclePieces ? scene.pieces[size_t(which)]
                                        : which < kOraclePieces + kOracleHolders
                                            ? scene.holders[size_t(which - kOraclePieces)]
                                            : scene.zones[size_t(which - kOraclePieces - kOracleHolders)];
            Collider2D* collider = ColliderOn(object);
            if (object == nullptr || !object->IsSelfActive())
                return;
            scene.switched = scene.switchedInBatch = true;
            // A piece that held others as the messages began may have heard a pair's enter as a
            // holder before this change.
            const std::set<int> holding = scene.PiecesHolding();
            scene.holding.insert(holding.begin(), holding.end());
            const int change = scene.Pick(4);
            if (change == 0)
            {
                // A rigidbody added (a trigger's too), or a kinematic switch of the one there.
                if (BodyOn(object) == nullptr)
                    Body(object, scene.Pick(3) == 0);
                else
                    trigger_oracle::SwitchKinematic(BodyOn(object));
            }
            else if (change == 1)
            {
                // A static collider made elsewhere (destroying one at once is refused here).
                const int s = scene.Pick(kOracleSpares);
                if (ColliderOn(scene.spares[size_t(s)]) == nullptr)
                    MakeOrDestroySpare(scene, s);
            }
            else if (scene.Pick(2) == 0 || collider == nullptr || !collider->GetEnabled())
            {
                object->SetActive(false);
                object->SetActive(true);
            }
            else
            {
                collider->SetEnabled(false);
                collider->SetEnabled(true);
            }
        };
    }

    // One change of `kind` to piece p (there), holder h or zone z.
    void ApplyChange(SeedScene& scene, int kind, int p, int h, int z)
    {
        Velto::GameObject* piece = scene.pieces[size_t(p)];
        Velto::GameObject* holder = scene.holders[size_t(h)];
        Velto::GameObject* zone = scene.zones[size_t(z)];
        Collider2D* collider = ColliderOn(piece);
        switch (kind)
        {
        case 0: // onto a holder or another piece, or off it, where it stands
            trigger_oracle::HangPiece(scene, piece, holder, scene.pieces);
            break;
        case 1: // its own rigidbody comes or goes
            trigger_oracle::BodyComesOrGoes(BodyOn(piece), [&]() { Body(piece, scene.Pick(4) == 0); });
            break;
        case 2: // a holder's rigidbody comes or goes
            trigger_oracle::BodyComesOrGoes(BodyOn(holder), [&]() { Body(holder, scene.Pick(4) == 0); });
            break;
        case 3: // a kinematic switch: the piece's body, a holder's or a zone's
        {
            trigger_oracle::SwitchKinematic(scene.Pick(3) == 0 ? BodyOn(zone)
                                                               : BodyOn(scene.Pick(2) == 0 ? piece : holder));
            break;
        }
        case 4:
            holder->GetTransform()->SetPosition(Vector3f(scene.Place(), 0.0F, 0.0F));
            break;
        case 5:
            piece->GetTransform()->SetPosition(Vector3f(scene.Place(), 0.0F, 0.0F));
            break;
        case 6: // off and on again in one step, moved or not meanwhile
            trigger_oracle::OffAndOnAround(collider,
                                           [&]()
                                           {
                                               if (scene.Pick(3) == 0)
                                                   piece->GetTransform()->SetPosition(
                                                       Vector3f(scene.Place(), 0.0F, 0.0F));
                                           });
            break;
        case 7:
            if (collider != nullptr)
                collider->SetEnabled(!collider->GetEnabled());
            break;
        case 8: // inactive and active again in one step, or one or the other: the piece or its holder
            ToggleActive(scene.Pick(3) == 0 ? holder : piece, scene.Pick(2) == 0);
            break;
        case 9: // a trigger made solid or a solid one a trigger (and so among the others)
            if (collider != nullptr)
            {
                collider->SetIsTrigger(!collider->GetIsTrigger());
                if (piece->GetLayer() != unsigned(kOracleQuietLayer))
                    piece->SetLayer(collider->GetIsTrigger() ? kOracleTriggerLayer : kOraclePieceLayer);
            }
            break;
        case 10: // quiet and back
            piece->SetLayer(piece->GetLayer() != unsigned(kOracleQuietLayer)  ? kOracleQuietLayer
                            : collider != nullptr && collider->GetIsTrigger() ? kOracleTriggerLayer
                                                                              : kOraclePieceLayer);
            break;
        case 11: // ignored by a zone, or no longer
            if (collider != nullptr && ColliderOn(zone) != nullptr)
                GetPhysics2DManager()->IgnoreCollision(
                    collider, ColliderOn(zone),
                    !GetPhysics2DManager()->GetIgnoreCollision(collider, ColliderOn(zone)));
            break;
        case 12: // gone: the whole piece, or its collider, or the collider back
            if (scene.Pick(3) == 0)
            {
                if (collider != nullptr)
                    DestroyObjectChecked(collider);
                else
                {
                    BoxCollider2D* box = Add<BoxCollider2D>(piece);
                    box->SetSize(Vector2f(0.5F, 0.5F));
                    box->SetIsTrigger(piece->GetLayer() == unsigned(kOracleTriggerLayer));
                }
                break;
            }
            scene.DestroyPiece(p);
            break;
        case 13: // a zone off and on again, or one or the other
            if (Collider2D* zoneCollider = ColliderOn(zone))
                trigger_oracle::ToggleEnabled(zoneCollider, scene.Pick(2) == 0);
            break;
        case 14:
            ToggleActive(zone, scene.Pick(2) == 0);
            break;
        case 15:
            zone->GetTransform()->SetPosition(Vector3f(float(scene.Pick(5) - 2), 0.0F, 0.0F));
            break;
        case 16: // a body made elsewhere
            if (piece == nullptr)
                MakePiece(scene, p);
            break;
        case 18: // a zone's rigidbody comes or goes: a trigger on the ground gets one
            trigger_oracle::BodyComesOrGoes(BodyOn(zone), [&]() { Body(zone, scene.Pick(4) == 0); });
            break;
        case 19:
            MakeOrDestroySpare(scene, scene.Pick(kOracleSpares));
            break;
        default: // grown or shrunk, its fixture made again
            if (collider != nullptr)
                static_cast<BoxCollider2D*>(collider)->SetSize(
                    static_cast<BoxCollider2D*>(collider)->GetSize().x == 0.5F ? Vector2f(0.8F, 0.8F)
                                                                               : Vector2f(0.5F, 0.5F));
            break;
        }
    }

    // A static collider elsewhere made (far off or among the pieces, solid or a trigger), or destroyed
    // at once (its collider or its whole object).
    void MakeOrDestroySpare(SeedScene& scene, int s)
    {
        Velto::GameObject*& spare = scene.spares[size_t(s)];
        Collider2D* collider = ColliderOn(spare);
        if (collider != nullptr)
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
        {
            spare = MakeObject("spare", Vector3f(x, 0.0F, 0.0F));
            spare->SetLayer(kOracleSpareLayer);
        }
        BoxCollider2D* box = Add<BoxCollider2D>(spare);
        box->SetSize(scene.Pick(2) == 0 ? Vector2f(0.5F, 0.5F) : Vector2f(1.0F, 1.0F));
        box->SetIsTrigger(scene.Pick(2) == 0);
    }

    // Up to four changes between two steps; one to a piece that is gone may make it again instead.
    void MakeRandomChanges(SeedScene& scene)
    {
        scene.changes.clear();
        for (int change = scene.Pick(5); change > 0; --change)
        {
            const int p = scene.Pick(kOraclePieces), h = scene.Pick(kOracleHolders),
                      z = scene.Pick(kOracleZones);
            const int kind = scene.Pick(21);
            scene.changes += " " + std::to_string(kind) + "/" + std::to_string(p) + "/" + std::to_string(h) +
                             "/" + std::to_string(z);
            if (scene.pieces[size_t(p)] == nullptr && kind < 13)
            {
                if (scene.Pick(3) == 0)
                    MakePiece(scene, p);
                continue;
            }
            ApplyChange(scene, kind, p, h, z);
        }
    }

    // The steps after the batch's changes, every message counted as a script would count it into the
    // open counts. Returns the first fault, or "".
    std::string StepAndCountMessages(SeedScene& scene, int batch)
    {
        // A pair whose collider is disabled, inactive or gone ends without a word at the step.
        trigger_oracle::EndPairsOfDeadColliders<Collider2D>(scene.told, scene.inside);
        scene.openBefore = scene.inside;
        scene.ended.clear();
        scene.endedAndBegun.clear();
        scene.switchedInBatch = false;
        // What a listener switched takes effect in the next step (a collider made active again
        // no longer ignores another): a step after its last switch is waited for.
        for (int settle = 0; settle < 2 || (scene.switched && settle < 8); ++settle)
        {
            scene.switched = false;
            s_Heard.clear();
            Step(1);
            for (const HeardMessage& heard : s_Heard)
            {
                ++s_HeardTotals[heard.message];
                std::ostringstream what;
                what << heard.message << " at " << heard.receiver << " of " << heard.other << ", batch "
                     << batch << " step " << settle << " after" << scene.changes;
                Velto::GameObject* receiver =
                    DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(heard.receiver));
                // An exit goes to whoever was told the pair began, made inactive since or not.
                if (receiver == nullptr)
                    return "a destroyed receiver: " + what.str();
                if (!receiver->IsActiveInHierarchy() && heard.message != "OnTriggerExit2D")
                    return "an inactive receiver: " + what.str();
                if (Object::IDToPointer(heard.other) == nullptr)
                    return "a destroyed collider passed: " + what.str();
                if (heard.message.find("Trigger") == std::string::npos)
                    return "a collision message: " + what.str();
                const ListenerKey key(heard.receiver, heard.other);
                if (!scene.IsHolder(heard.receiver) && heard.message == "OnTriggerExit2D")
                    scene.ended.insert(key);
                if (heard.message == "OnTriggerEnter2D" && scene.ended.count(key) != 0 &&
                    scene.openBefore[key] > 0)
                    scene.endedAndBegun.insert(key);
                const std::string fault =
                    trigger_oracle::CountMessage(scene.inside[key], heard.message, "OnTriggerEnter2D",
                                                 "OnTriggerExit2D", scene.IsHolder(heard.receiver));
                if (!fault.empty())
                    return fault + what.str();
            }
        }
        return std::string();
    }

    // Each listener's open count against the pairs it overlaps in now; who each pair tells is kept
    // for the next batch. Returns the first fault, or "".
    std::string CheckOpenCountsAgainstOverlaps(SeedScene& scene, int batch)
    {
        // A listener destroyed hears nothing more: what it had open goes with it.
        for (auto it = scene.inside.begin(); it != scene.inside.end();)
            it = Object::IDToPointer(it->first.first) != nullptr ? std::next(it) : scene.inside.erase(it);
        std::map<ListenerKey, int> expected;
        std::vector<Velto::GameObject*> all(scene.zones);
        for (const std::vector<Velto::GameObject*>* list : {&scene.pieces, &scene.spares})
            for (Velto::GameObject* piece : *list)
                if (piece != nullptr && ColliderOn(piece) != nullptr)
                    all.push_back(piece);
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
            {
                if (ColliderOn(all[i]) == nullptr || ColliderOn(all[j]) == nullptr)
                    continue;
                const int first = ColliderOn(all[i])->GetInstanceID(),
                          second = ColliderOn(all[j])->GetInstanceID();
                const ListenerKey pair(std::min(first, second), std::max(first, second));
                const std::vector<ListenerKey> now = Listeners(all[i], all[j]);
                trigger_oracle::KeepListeners(scene.told, expected, pair, now);
            }
        // A pair that goes on over the batch's changes is not heard to end and begin again (unless
        // a listener changed things between its steps).
        for (const ListenerKey& key : scene.endedAndBegun)
            if (!scene.switchedInBatch && expected[key] > 0)
                return "an exit and an enter of a pair that went on: listener " + std::to_string(key.first) +
                       " of " + std::to_string(key.second) + ", batch " + std::to_string(batch) + " after" +
                       scene.changes;
        return trigger_oracle::OpenCountFault(expected, scene.inside,
                                              "batch " + std::to_string(batch) + " after" + scene.changes);
    }

    void DestroyScene(SeedScene& scene)
    {
        s_WhileHeard = nullptr;
        for (int p = 0; p < kOraclePieces; ++p)
            if (scene.pieces[size_t(p)] != nullptr)
                scene.DestroyPiece(p);
        for (Velto::GameObject* holder : scene.holders)
            DestroyGameObjectHierarchy(*holder);
        for (Velto::GameObject* zone : scene.zones)
            DestroyGameObjectHierarchy(*zone);
        for (Velto::GameObject* spare : scene.spares)
            if (spare != nullptr)
                DestroyGameObjectHierarchy(*spare);
        Step(1);
    }

    // One seed: `batches` rounds of up to four changes, each followed by two steps (a teleported
    // body meets what it lands in a step later). Returns the first fault, or "".
    std::string RunSeed(unsigned seed, int batches)
    {
        SeedScene scene(seed);
        BuildScene(scene);
        SwitchObjectsWhileHeard(scene);
        for (int batch = 0; batch < batches; ++batch)
        {
            scene.holding = scene.PiecesHolding();
            MakeRandomChanges(scene);
            std::string fault = StepAndCountMessages(scene, batch);
            if (fault.empty())
                fault = CheckOpenCountsAgainstOverlaps(scene, batch);
            if (!fault.empty())
                return fault;
        }
        // The final sweep: every piece, holder, zone and spare moved apart. A pair a listener still
        // holds open after that batch never heard its exit.
        std::vector<Velto::GameObject*> everything(scene.zones);
        for (const std::vector<Velto::GameObject*>* list : {&scene.holders, &scene.pieces, &scene.spares})
            everything.insert(everything.end(), list->begin(), list->end());
        scene.holding = scene.PiecesHolding();
        scene.changes = " the sweep apart";
        trigger_oracle::MoveAllApart(everything);
        std::string fault = StepAndCountMessages(scene, batches);
        if (fault.empty())
        {
            fault = CheckOpenCountsAgainstOverlaps(scene, batches);
            if (!fault.empty())
                return "a lost exit: " + fault;
        }
        if (!fault.empty())
            return fault;
        DestroyScene(scene);
        return std::string();
    }

    // The pair cases below: where the piece hangs, the scene of one case (a zone, a piece inside it,
    // its holder for kHolderBody, and spare colliders far off that some changes destroy), and a
    // change with what the zone, the piece and the holder hear in each of the two steps after it
    // (their enters, stays and exits).
    enum Carrier
    {
        kGround,
        kOwnBody,
        kHolderBody,
    };
    struct PairScene
    {
        std::vector<Velto::GameObject*> spares;
        Velto::GameObject* zone;
        Velto::GameObject* piece;
        Velto::GameObject* holder;
    };
    struct PairChange
    {
        const char* change;
        Carrier carrier;
        bool movingZone;
        bool elsewhere; // played until the fixtures meet the other way round
        std::function<void(PairScene&, int)> apply;
        const char* heard;
        const char* then;
    };
    static const int kSpares = 48;

    void MakeCollidersElsewhere(int count)
    {
        for (int i = 0; i < count; ++i)
            Add<BoxCollider2D>(MakeObject("made", Vector3f(50.0F + 2.0F * float(i), 0.0F, 0.0F)));
    }

    std::vector<PairChange> PairChanges()
    {
        return {
            {"a piece on the ground inactive and active again", kGround, true, false,
             [](PairScene& s, int)
             {
                 s.piece->SetActive(false);
                 s.piece->SetActive(true);
             },
             "010 010", "010 010"},
            {"a piece on a body of its own inactive and active again", kOwnBody, false, false,
             [](PairScene& s, int)
             {
                 s.piece->SetActive(false);
                 s.piece->SetActive(true);
             },
             "010 010", "010 010"},
            {"its holder inactive and active again", kHolderBody, false, false,
             [](PairScene& s, int)
             {
                 s.holder->SetActive(false);
                 s.holder->SetActive(true);
             },
             "010 010 010", "010 010 010"},
            {"the zone inactive and active again", kOwnBody, true, false,
             [](PairScene& s, int)
             {
                 s.zone->SetActive(false);
                 s.zone->SetActive(true);
             },
             "010 010", "010 010"},
            {"a piece that gets a rigidbody while inactive", kGround, true, false,
             [this](PairScene& s, int)
             {
                 s.piece->SetActive(false);
                 Body(s.piece);
                 s.piece->SetActive(true);
             },
             "010 010", "010 010"},
            {"a piece that loses its rigidbody while inactive", kOwnBody, true, false,
             [](PairScene& s, int)
             {
                 s.piece->SetActive(false);
                 DestroyObjectChecked(BodyOn(s.piece));
                 s.piece->SetActive(true);
             },
             "010 010", "010 010"},
            {"a piece whose body turns kinematic while inactive", kOwnBody, true, false,
             [](PairScene& s, int)
             {
                 s.piece->SetActive(false);
                 BodyOn(s.piece)->SetIsKinematic(true);
                 s.piece->SetActive(true);
             },
             "010 010", "010 010"},
            {"a holder that loses its rigidbody while inactive, the piece now on the ground", kHolderBody,
             true, false,
             [](PairScene& s, int)
             {
                 s.holder->SetActive(false);
                 DestroyObjectChecked(BodyOn(s.holder));
                 s.holder->SetActive(true);
             },
             "010 010 001", "010 010 000"},
            {"a piece off and on with bodies destroyed elsewhere between", kOwnBody, false, true,
             [](PairScene& s, int count)
             {
                 ColliderOn(s.piece)->SetEnabled(false);
                 for (int i = 0; i < count; ++i)
                     DestroyGameObjectHierarchy(*s.spares[size_t(i)]);
                 ColliderOn(s.piece)->SetEnabled(true);
             },
             "010 010", "010 010"},
            {"the zone off and on with bodies made elsewhere between", kOwnBody, false, true,
             [this](PairScene& s, int count)
             {
                 ColliderOn(s.zone)->SetEnabled(false);
                 MakeCollidersElsewhere(count);
                 ColliderOn(s.zone)->SetEnabled(true);
             },
             "010 010", "010 010"},
            {"the zone off and on with bodies destroyed elsewhere between", kOwnBody, false, true,
             [](PairScene& s, int count)
             {
                 ColliderOn(s.zone)->SetEnabled(false);
                 for (int i = 0; i < count; ++i)
                     DestroyGameObjectHierarchy(*s.spares[size_t(i)]);
                 ColliderOn(s.zone)->SetEnabled(true);
             },
             "010 010", "010 010"},
            {"the moving zone made kinematic", kOwnBody, true, false,
             [](PairScene& s, int) { BodyOn(s.zone)->SetIsKinematic(true); }, "010 010", "010 010"},
            {"a piece on a body of its own made kinematic in the moving zone", kOwnBody, true, false,
             [](PairScene& s, int) { BodyOn(s.piece)->SetIsKinematic(true); }, "010 010", "010 010"},
            {"a holder made kinematic and dynamic again in the moving zone", kHolderBody, true, false,
             [](PairScene& s, int)
             {
                 BodyOn(s.holder)->SetIsKinematic(true);
                 BodyOn(s.holder)->SetIsKinematic(false);
             },
             "010 010 010", "010 010 010"},
        };
    }

    // The spares, then the zone and the piece in the order asked.
    PairScene MakePairScene(const PairChange& change, bool pieceFirst)
    {
        PairScene s;
        for (int i = 0; i < kSpares; ++i)
        {
            s.spares.push_back(MakeObject("spare", Vector3f(-50.0F - 2.0F * float(i), 0.0F, 0.0F)));
            Add<BoxCollider2D>(s.spares.back());
        }
        s.holder = change.carrier == kHolderBody ? MakeObject("holder", Vector3f(1.0F, 0.0F, 0.0F)) : nullptr;
        if (s.holder != nullptr)
            Body(s.holder);
        s.zone = pieceFirst ? nullptr : Zone(0.0F, change.movingZone);
        s.piece = Piece(1.0F, true, change.carrier == kOwnBody, false, s.holder);
        if (s.zone == nullptr)
            s.zone = Zone(0.0F, change.movingZone);
        return s;
    }

    // One step: the enters, stays and exits of the pair that the zone, the piece and the holder hear
    // ("100 100 100": one enter each).
    std::string StepAndCountPairMessages(const PairScene& s)
    {
        s_Heard.clear();
        Step(1);
        std::string out;
        std::vector<std::pair<Velto::GameObject*, Collider2D*>> listeners = {{s.zone, ColliderOn(s.piece)},
                                                                             {s.piece, ColliderOn(s.zone)}};
        if (s.holder != nullptr)
            listeners.push_back({s.holder, ColliderOn(s.zone)});
        for (const auto& listener : listeners)
        {
            out += out.empty() ? "" : " ";
            for (const char* message : {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"})
            {
                int count = 0;
                for (const HeardMessage& entry : s_Heard)
                    count += entry.message == message && entry.receiver == listener.first->GetInstanceID() &&
                             entry.other == listener.second->GetInstanceID();
                out += std::to_string(count);
            }
        }
        return out;
    }

    // Once apart, the pair ends with one exit to each who heard it last, and its record goes.
    void ExpectPairEndsOnceApart(const PairChange& change, const PairScene& s)
    {
        (s.holder != nullptr ? s.holder : s.piece)->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
        const std::string ended = std::string(change.then) == "010 010 000" ? "001 001 000"
                                  : s.holder != nullptr                     ? "001 001 001"
                                                                            : "001 001";
        EXPECT_EQ(ended, StepAndCountPairMessages(s));
        EXPECT_EQ(nullptr, GetCollisionListener2D().FindRecord(ColliderOn(s.zone), ColliderOn(s.piece)));
    }

    // One play of a change with `count` bodies made or destroyed between: the pair begins, goes on
    // over the change and ends once apart. `turned` tells whether its fixtures met the other way
    // round after the change. False when the pair left no record to look at.
    bool PlayPairChange(const PairChange& change, int count, bool pieceFirst, bool& turned)
    {
        PairScene s = MakePairScene(change, pieceFirst);
        EXPECT_EQ(s.holder != nullptr ? "100 100 100" : "100 100", StepAndCountPairMessages(s));
        const CollisionRecord2D* record =
            GetCollisionListener2D().FindRecord(ColliderOn(s.zone), ColliderOn(s.piece));
        if (record == nullptr)
        {
            ADD_FAILURE() << "no record of the pair";
            return false;
        }
        const bool zoneFirst = record->colliderA == ColliderOn(s.zone);
        change.apply(s, count);
        EXPECT_EQ(change.heard, StepAndCountPairMessages(s));
        record = GetCollisionListener2D().FindRecord(ColliderOn(s.zone), ColliderOn(s.piece));
        turned = record != nullptr && zoneFirst != (record->colliderA == ColliderOn(s.zone));
        EXPECT_NE(nullptr, record);
        EXPECT_EQ(change.then, StepAndCountPairMessages(s));
        ExpectPairEndsOnceApart(change, s);
        return true;
    }
};
} // namespace

TEST_F(TriggerOracleTest, RandomChangesGiveEveryListenerOneEnterAndOneExitPerPair)
{
    // The scene of a failed seed is left to the teardown; the next seed starts clean.
    trigger_oracle::PlaySeeds(
        "150 rounds of changes and 300 steps", [this](unsigned seed) { return RunSeed(seed, 150); },
        [this]()
        {
            TearDown();
            SetUp();
        },
        s_HeardTotals);
}

// The cases of the random oracle's faults, each alone. A piece (a box of side 0.5) sits inside a
// trigger zone; a change is made between two steps, and the zone, the piece and the piece's holder
// must go on hearing the pair as one (enters, stays, exits of the zone, the piece and the holder in
// each of the two steps after the change), then one exit each once the piece leaves. The pair's
// two fixtures may meet again the other way round (which comes first in Box2D follows their
// proxies, which bodies made and destroyed elsewhere hand out): who was told stays who was told.
// Those cases are played with either collider made first and 1, 2, ... bodies made or destroyed
// between until the order turns.
TEST_F(TriggerOracleTest, ACollidersPairGoesOnOverEveryChangeOfOneStep)
{
    const auto failures = []
    { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
    for (const PairChange& change : PairChanges())
    {
        SCOPED_TRACE(change.change);
        bool turned = false;
        const int parts = failures();
        // Either of the pair made first, and 1, 2, ... bodies made or destroyed between.
        for (int attempt = 0; attempt < (change.elsewhere ? 2 * kSpares : 1) && !turned; ++attempt)
        {
            const bool pieceFirst = attempt % 2 == 1;
            const int count = attempt / 2 + 1;
            SCOPED_TRACE(std::to_string(count) + " between, the " + (pieceFirst ? "piece" : "zone") +
                         " made first");
            const bool played = PlayPairChange(change, count, pieceFirst, turned);
            TearDown();
            SetUp();
            // A case that failed is not played again.
            if (!played || failures() != parts)
                break;
        }
        if (change.elsewhere && failures() == parts)
        {
            EXPECT_TRUE(turned) << "the fixtures never met the other way round";
        }
    }
}

// Two triggers overlap; one (on the ground) gets a rigidbody, and a later step destroys a static
// collider elsewhere at once (far off or touching one of the two, solid or a trigger, made before
// the pair or after it). Every listener of the pair hears one enter, stays, and one exit once the
// other trigger leaves; there is one record of the pair throughout. Two colliders with no dynamic
// body between them make no pair.
TEST_F(TriggerOracleTest, ATriggerGivenABodyThenAStaticColliderDestroyedElsewhereHoldsOnePair)
{
    enum Other
    {
        kOnGround,
        kOnDynamicBody,
        kOnKinematicBody,
        kOnAHoldersBody,
    };
    const char* others[] = {"on the ground", "on a dynamic body", "on a kinematic body",
                            "on a holder's body"};
    const char* spares[] = {"a far solid", "a far trigger", "a solid touching the first",
                            "a trigger touching the other"};
    for (int other = kOnGround; other <= kOnAHoldersBody; ++other)
        for (int kinematic = 0; kinematic < 2; ++kinematic)
            for (int spare = 0; spare < 4; ++spare)
                for (int spareFirst = 0; spareFirst < 2; ++spareFirst)
                {
                    SCOPED_TRACE(std::string("the other ") + others[other] + ", the first given a " +
                                 (kinematic ? "kinematic" : "dynamic") + " body, " + spares[spare] +
                                 (spareFirst ? " made first" : " made last"));
                    const auto makeSpare = [&]()
                    {
                        Velto::GameObject* made = MakeObject("spare", Vector3f(spare < 2    ? 40.0F
                                                                               : spare == 2 ? -0.5F
                                                                                            : 0.8F,
                                                                               0.0F, 0.0F));
                        made->SetLayer(spare % 2 == 0 ? kOraclePieceLayer : kOracleTriggerLayer);
                        BoxCollider2D* box = Add<BoxCollider2D>(made);
                        box->SetSize(Vector2f(0.5F, 0.5F));
                        box->SetIsTrigger(spare % 2 == 1);
                        return made;
                    };
                    Velto::GameObject* spareObject = spareFirst ? makeSpare() : nullptr;
                    Velto::GameObject* holder =
                        other == kOnAHoldersBody ? MakeObject("holder", Vector3f(0.3F, 0.0F, 0.0F)) : nullptr;
                    if (holder != nullptr)
                        Body(holder);
                    Velto::GameObject* first = Piece(0.0F, true, false, true, nullptr);
                    Velto::GameObject* second =
                        Piece(0.3F, true, other == kOnDynamicBody || other == kOnKinematicBody, true, holder);
                    if (other == kOnKinematicBody)
                        BodyOn(second)->SetIsKinematic(true);
                    if (spareObject == nullptr)
                        spareObject = makeSpare();
                    const bool pairs = other == kOnDynamicBody || other == kOnAHoldersBody || !kinematic;
                    // Per listener (the first, the other, the holder): enters, stays and exits of the pair.
                    std::map<int, std::string> heard;
                    const auto step = [&]()
                    {
                        s_Heard.clear();
                        Step(1);
                        for (const HeardMessage& entry : s_Heard)
                        {
                            const bool ofThePair =
                                (entry.receiver == first->GetInstanceID() &&
                                 entry.other == ColliderOn(second)->GetInstanceID()) ||
                                ((entry.receiver == second->GetInstanceID() ||
                                  (holder != nullptr && entry.receiver == holder->GetInstanceID())) &&
                                 entry.other == ColliderOn(first)->GetInstanceID());
                            if (ofThePair)
                                heard[entry.receiver] += entry.message == "OnTriggerEnter2D"  ? "E"
                                                         : entry.message == "OnTriggerStay2D" ? "S"
                                                                                              : "X";
                        }
                    };
                    for (int at = 0; at < 4; ++at)
                        step();
                    Body(first, kinematic != 0);
                    step();
                    step();
                    Collider2D* pairA = ColliderOn(first);
                    Collider2D* pairB = ColliderOn(second);
                    EXPECT_EQ(pairs, GetCollisionListener2D().FindRecord(pairA, pairB) != nullptr);
                    DestroyObjectChecked(ColliderOn(spareObject));
                    step();
                    EXPECT_EQ(pairs, GetCollisionListener2D().FindRecord(pairA, pairB) != nullptr);
                    step();
                    (holder != nullptr ? holder : second)
                        ->GetTransform()
                        ->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
                    step();
                    step();
                    EXPECT_EQ(nullptr, GetCollisionListener2D().FindRecord(pairA, pairB));
                    // Before the body the pair is there only for another body that moves; after, it
                    // goes on.
                    const std::string expected =
                        pairs ? (other == kOnDynamicBody || other == kOnAHoldersBody ? "ESSSSSSSX" : "ESSSX")
                              : "";
                    std::vector<Velto::GameObject*> listeners = {first, second};
                    if (holder != nullptr)
                        listeners.push_back(holder);
                    for (Velto::GameObject* listener : listeners)
                        EXPECT_EQ(expected, heard[listener->GetInstanceID()]) << listener->GetName();
                    TearDown();
                    SetUp();
                }
}

// A body fallen asleep inside a static zone stays in it when the zone is made inactive and active
// again, switched off and on, or moved a little (its fixtures made again), and when the body's own
// object is made inactive and active again: Box2D looks at no contact of two resting bodies, so the
// bodies of the pairs a collider goes on in are woken as its fixtures come back.
TEST_F(TriggerOracleTest, ABodyAsleepInsideAZoneStaysInItOverTheZonesChanges)
{
    const struct
    {
        const char* change;
        std::function<void(Velto::GameObject*, Velto::GameObject*)> apply;
    } cases[] = {
        {"the zone inactive and active again",
         [](Velto::GameObject* zone, Velto::GameObject*)
         {
             zone->SetActive(false);
             zone->SetActive(true);
         }},
        {"the zone off and on",
         [](Velto::GameObject* zone, Velto::GameObject*)
         {
             ColliderOn(zone)->SetEnabled(false);
             ColliderOn(zone)->SetEnabled(true);
         }},
        {"the zone moved a little", [](Velto::GameObject* zone, Velto::GameObject*)
         { zone->GetTransform()->SetPosition(Vector3f(0.5F, 0.0F, 0.0F)); }},
        {"the body inactive and active again",
         [](Velto::GameObject*, Velto::GameObject* piece)
         {
             piece->SetActive(false);
             piece->SetActive(true);
         }},
    };
    for (const auto& change : cases)
    {
        SCOPED_TRACE(change.change);
        Velto::GameObject* zone = Zone(0.0F, false);
        Velto::GameObject* piece = Piece(1.0F, true, true, false, nullptr);
        BodyOn(piece)->SetSleepMode(Rigidbody2D::kStartAwake);
        // Enters, stays and exits of the zone and the piece in a step.
        const auto heard = [&]()
        {
            s_Heard.clear();
            Step(1);
            int counts[6] = {};
            for (const HeardMessage& entry : s_Heard)
            {
                const int at = entry.receiver == zone->GetInstanceID() ? 0 : 3;
                counts[at + (entry.message == "OnTriggerEnter2D"  ? 0
                             : entry.message == "OnTriggerStay2D" ? 1
                                                                  : 2)]++;
            }
            std::string out;
            for (int i = 0; i < 6; ++i)
                out += (i == 3 ? " " : "") + std::to_string(counts[i]);
            return out;
        };
        EXPECT_EQ("100 100", heard());
        for (int step = 0; step < 80 && !BodyOn(piece)->IsSleeping(); ++step)
            heard();
        ASSERT_TRUE(BodyOn(piece)->IsSleeping());
        change.apply(zone, piece);
        for (int step = 0; step < 3; ++step)
            EXPECT_EQ("010 010", heard()) << "step " << step;
        piece->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
        EXPECT_EQ("001 001", heard());
        TearDown();
        SetUp();
    }
}

// A pair whose collider is made a trigger or solid while the two still touch (either side, both,
// back again): its listeners hear it end in the kind they heard it begin and begin in the new one,
// never a stay of one kind after an enter of the other. A pair that parts in the step of the change
// ends in the old kind only.
TEST_F(TriggerOracleTest, APairMadeATriggerOrSolidWhileTouchingEndsInOneKindAndBeginsInTheOther)
{
    // The zone's layer meets solid pieces; a piece on a body of its own beside the zone's edge.
    const struct
    {
        const char* change;
        bool zoneTrigger, pieceTrigger;
        std::function<void(Velto::GameObject*, Velto::GameObject*)> apply;
        const char* heard; // the step of the change and the one after
    } cases[] = {
        {"the zone made solid", true, false,
         [](Velto::GameObject* zone, Velto::GameObject*) { ColliderOn(zone)->SetIsTrigger(false); },
         "TX TX CE CE | CS CS"},
        {"the zone made a trigger", false, false,
         [](Velto::GameObject* zone, Velto::GameObject*) { ColliderOn(zone)->SetIsTrigger(true); },
         "CX CX TE TE | TS TS"},
        {"the piece made a trigger", false, false,
         [](Velto::GameObject*, Velto::GameObject* piece) { ColliderOn(piece)->SetIsTrigger(true); },
         "CX CX TE TE | TS TS"},
        {"both made solid", true, true,
         [](Velto::GameObject* zone, Velto::GameObject* piece)
         {
             ColliderOn(zone)->SetIsTrigger(false);
             ColliderOn(piece)->SetIsTrigger(false);
         },
         "TX TX CE CE | CS CS"},
        {"the zone made solid and a trigger again", true, false,
         [](Velto::GameObject* zone, Velto::GameObject*)
         {
             ColliderOn(zone)->SetIsTrigger(false);
             ColliderOn(zone)->SetIsTrigger(true);
         },
         "TS TS | TS TS"},
        {"the zone made a trigger as the piece leaves it", false, false,
         [](Velto::GameObject* zone, Velto::GameObject* piece)
         {
             ColliderOn(zone)->SetIsTrigger(true);
             piece->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
         },
         "CX CX | "},
        {"the zone made solid and the piece off and on", true, false,
         [](Velto::GameObject* zone, Velto::GameObject* piece)
         {
             ColliderOn(zone)->SetIsTrigger(false);
             piece->SetActive(false);
             piece->SetActive(true);
         },
         "TX TX CE CE | CS CS"},
    };
    const auto letters = [](const std::string& message)
    {
        const char kind = message.find("Trigger") != std::string::npos ? 'T' : 'C';
        const char what = message.find("Enter") != std::string::npos  ? 'E'
                          : message.find("Stay") != std::string::npos ? 'S'
                                                                      : 'X';
        return std::string{kind, what};
    };
    for (const auto& change : cases)
    {
        SCOPED_TRACE(change.change);
        Velto::GameObject* zone = Zone(0.0F, false);
        ColliderOn(zone)->SetIsTrigger(change.zoneTrigger);
        // At the zone's edge: a solid piece is pushed out along x slowly and goes on touching.
        Velto::GameObject* piece = Piece(3.6F, true, true, change.pieceTrigger, nullptr);
        BodyOn(piece)->SetFixedAngle(true);
        std::string out;
        const auto heard = [&](int steps)
        {
            out.clear();
            for (int step = 0; step < steps; ++step)
            {
                s_Heard.clear();
                Step(1);
                out += step == 0 ? "" : " | ";
                std::string inStep;
                for (const HeardMessage& entry : s_Heard)
                    inStep += (inStep.empty() ? "" : " ") + letters(entry.message);
                out += inStep;
            }
            return out;
        };
        const std::string kind = change.zoneTrigger || change.pieceTrigger ? "T" : "C";
        EXPECT_EQ(kind + "E " + kind + "E | " + kind + "S " + kind + "S", heard(2));
        change.apply(zone, piece);
        EXPECT_EQ(change.heard, heard(2));
        TearDown();
        SetUp();
    }
}

// With the setting that stops a pair's messages once a handler changes its objects, a handler that
// switches the other collider off and on (or makes its object inactive and active again) in its
// enter leaves the pair's other listeners unsent: they hear it begin in the next step, then stay
// and end with the others.
TEST_F(TriggerOracleTest, ListenersAPairsEnterStoppedBeforeReachedHearItBeginInTheNextStep)
{
    static std::function<void(const char*, int)> s_OnHeard;
    const auto hook = [](const char* message, int receiver, int other)
    {
        HearContactMessage(message, receiver, other);
        if (s_OnHeard)
            s_OnHeard(message, receiver);
    };
    for (int change = 0; change < 4; ++change)
    {
        SCOPED_TRACE(change);
        g_OnContactMessage = hook;
        Settings().SetChangeStopsCallbacks(true);
        Velto::GameObject* zone = Zone(0.0F, false);
        Velto::GameObject* holder = MakeObject("holder", Vector3f(1.0F, 0.0F, 0.0F));
        Body(holder);
        Velto::GameObject* piece = Piece(1.0F, true, false, false, holder);
        // The first listener told switches the one it heard of, or the zone, off and on.
        bool done = false;
        s_OnHeard = [&](const char* message, int)
        {
            if (done || std::string(message) != "OnTriggerEnter2D")
                return;
            done = true;
            Velto::GameObject* object = change / 2 == 0 ? piece : zone;
            if (change % 2 == 0)
            {
                object->SetActive(false);
                object->SetActive(true);
            }
            else
            {
                ColliderOn(object)->SetEnabled(false);
                ColliderOn(object)->SetEnabled(true);
            }
        };
        // Per listener (zone, piece, holder): enters, stays and exits in a step.
        const auto heard = [&]()
        {
            s_Heard.clear();
            Step(1);
            std::string out;
            for (Velto::GameObject* listener : {zone, piece, holder})
            {
                int counts[3] = {};
                for (const HeardMessage& entry : s_Heard)
                    if (entry.receiver == listener->GetInstanceID())
                        counts[entry.message == "OnTriggerEnter2D"  ? 0
                               : entry.message == "OnTriggerStay2D" ? 1
                                                                    : 2]++;
                out += (out.empty() ? "" : " ") + std::to_string(counts[0]) + std::to_string(counts[1]) +
                       std::to_string(counts[2]);
            }
            return out;
        };
        const std::string first = heard();
        ASSERT_TRUE(done);
        // Who was reached in the first step stays; who was not begins now.
        std::string second;
        for (size_t at = 0; at < first.size(); at += 4)
            second += std::string(at == 0 ? "" : " ") + (first[at] == '1' ? "010" : "100");
        EXPECT_NE("100 100 100", first);
        EXPECT_EQ(second, heard());
        EXPECT_EQ("010 010 010", heard());
        holder->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
        EXPECT_EQ("001 001 001", heard());
        s_OnHeard = nullptr;
        Settings().SetChangeStopsCallbacks(false);
        TearDown();
        SetUp();
    }
}

// The same setting, a pair whose collider moves onto another body (its holder's listener leaves
// it) and a handler of the message that tells the holder it left switches a collider of the pair
// off and on: every listener hears the pair begin once and end once, whichever sends were stopped.
TEST_F(TriggerOracleTest, ListenersOfAPairWhoseSendsAreStoppedAsItsColliderMovesHearOneEnterAndOneExit)
{
    static std::function<void(const char*, int)> s_OnHeard;
    const auto hook = [](const char* message, int receiver, int other)
    {
        HearContactMessage(message, receiver, other);
        if (s_OnHeard)
            s_OnHeard(message, receiver);
    };
    for (int change = 0; change < 6; ++change)
    {
        SCOPED_TRACE(change);
        g_OnContactMessage = hook;
        Settings().SetChangeStopsCallbacks(true);
        // The zone on a body: a piece on a kinematic body of its own goes on meeting it.
        Velto::GameObject* zone = Zone(0.0F, true);
        Velto::GameObject* holder = MakeObject("holder", Vector3f(1.0F, 0.0F, 0.0F));
        Body(holder);
        Velto::GameObject* piece = Piece(1.0F, true, false, false, holder);
        // Counts of the enters and exits each listener heard, and a fault as soon as one is wrong.
        std::map<int, int> in;
        std::string fault;
        const int switchedOne = change % 2;
        bool switched = false;
        s_OnHeard = [&](const char* message, int receiver)
        {
            const std::string heard = message;
            int& open = in[receiver];
            if (heard == "OnTriggerEnter2D" && open++ != 0 && fault.empty())
                fault = "a second enter at " + std::to_string(receiver);
            if (heard == "OnTriggerExit2D" && open-- != 1 && fault.empty())
                fault = "an exit with no enter at " + std::to_string(receiver);
            if (heard != "OnTriggerExit2D" || receiver != holder->GetInstanceID() || switched)
                return;
            switched = true;
            Velto::GameObject* object = switchedOne == 0 ? piece : zone;
            ColliderOn(object)->SetEnabled(false);
            ColliderOn(object)->SetEnabled(true);
        };
        Step(2);
        // The piece leaves its holder's body: for a body of its own (kinematic or not), or the ground.
        if (change < 4)
            Body(piece, change < 2);
        else
            DestroyObjectChecked(BodyOn(holder));
        Step(3);
        EXPECT_TRUE(switched);
        piece->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 0.0F));
        Step(2);
        EXPECT_EQ("", fault);
        for (const auto& listener : in)
            EXPECT_EQ(0, listener.second) << "open at " << listener.first;
        s_OnHeard = nullptr;
        Settings().SetChangeStopsCallbacks(false);
        TearDown();
        SetUp();
    }
}
} // namespace physics2d_test
