// The scene's reports: trigger overlaps (TriggerPairs.cpp), touching actor pairs and broken
// joints, found at the end of each simulate by comparing with the previous step. The report objects are
// called once all state is updated, from copies, so a report may change the scene.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
// The kit shape of a child index, or null when the index no longer names a child.
NxShape* ChildShape(const NxActor& actor, int index)
{
    if (index < 0 || uint32_t(index) >= actor.getNbShapes())
        return nullptr;
    return actor.getShapes()[index];
}

std::pair<const NxActor*, const NxActor*> ActorKey(const NxActor* a, const NxActor* b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// A report of the step: its pair's slot in the step's pair list and the events.
struct ContactEvent
{
    size_t pair;
    uint32_t events;
};
} // namespace

void ActorPairIndex::Clear()
{
    if (m_Count == 0)
        return;
    for (Slot& slot : m_Slots)
        slot.key.first = nullptr;
    m_Count = 0;
}

void ActorPairIndex::Grow()
{
    std::vector<Slot> old;
    old.swap(m_Slots);
    m_Slots.assign(old.empty() ? 64 : old.size() * 2, Slot{Key(nullptr, nullptr), 0});
    m_Count = 0;
    bool added = false;
    for (const Slot& slot : old)
        if (slot.key.first != nullptr)
            FindOrAdd(slot.key, slot.index, added);
}

size_t ActorPairIndex::FindOrAdd(const Key& key, size_t index, bool& added)
{
    if (2 * (m_Count + 1) > m_Slots.size())
        Grow();
    const size_t mask = m_Slots.size() - 1;
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key.first)) * 0x9E3779B97F4A7C15ULL ^
                 uint64_t(reinterpret_cast<uintptr_t>(key.second));
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask)
    {
        Slot& slot = m_Slots[i];
        if (slot.key.first == nullptr)
        {
            slot.key = key;
            slot.index = index;
            ++m_Count;
            added = true;
            return index;
        }
        if (slot.key == key)
        {
            added = false;
            return slot.index;
        }
    }
}

void NxScene::ForgetActorReports(const NxActor& actor)
{
    if (m_Data->touchingPairs.empty())
        return;
    m_Data->releasedActors.push_back(&actor);
    if (m_Data->releasedActors.size() >= m_Data->touchingPairs.size())
        DropReleasedActorPairs(*m_Data);
}

void DropReleasedActorPairs(SceneData& data)
{
    std::vector<const NxActor*>& released = data.releasedActors;
    if (released.empty())
        return;
    std::sort(released.begin(), released.end());
    const auto gone = [&released](const NxActor* actor)
    { return std::binary_search(released.begin(), released.end(), actor); };
    auto& touching = data.touchingPairs;
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [&gone](const std::pair<const NxActor*, const NxActor*>& key)
                                  { return gone(key.first) || gone(key.second); }),
                   touching.end());
    released.clear();
}

namespace
{
typedef std::pair<const NxActor*, const NxActor*> ActorPair;

// The touching actor pairs of one step, gathered from the manifolds, and their events against
// the pairs that touched in the previous step.
class StepContacts
{
public:
    // The pairs of the step live in slots kept from earlier steps, with their point lists'
    // capacity; the list is taken from the scene while the reports run, so that a report that
    // steps the scene again gets a list of its own.
    explicit StepContacts(NxScene& scene) : m_Scene(scene), m_Data(scene.getData())
    {
        m_Pairs.swap(m_Data.contactPairs);
        m_Data.pairIndex.Clear();
        m_Touching.reserve(m_Data.touchingPairs.size());
        m_WantedOfPair.reserve(m_Data.touchingPairs.size());
    }
    // Gives the pair slots back to the scene.
    ~StepContacts() { m_Data.contactPairs.swap(m_Pairs); }
    StepContacts(const StepContacts&) = delete;
    StepContacts& operator=(const StepContacts&) = delete;

    // Touching actor pairs, in manifold order; a point counts within the skin width.
    void Gather(float dt);
    // Start, touch and end events of the pairs, as their groups ask; the scene keeps the step's
    // touching pairs for the next.
    std::vector<ContactEvent> FindEvents();
    NxContactPair& Pair(size_t index) { return m_Pairs[index]; }

private:
    size_t NewPair(NxActor* a0, NxActor* a1);
    void AddPoint(NxContactPair& pair, bool swapped, NxActor& a0, NxActor& a1, const btManifoldPoint& point,
                  float dt);
    // Both lists sorted by key and walked together: which pairs touched before (marked), and which
    // earlier pairs touch no more (returned, in key order).
    std::vector<ActorPair> MatchWithTouchedBefore(std::vector<uint8_t>& wasTouching);

    NxScene& m_Scene;
    SceneData& m_Data;
    std::vector<NxContactPair> m_Pairs;
    size_t m_PairCount = 0;
    // Each touching pair's key with its index in `m_Pairs`.
    std::vector<std::pair<ActorPair, size_t>> m_Touching;
    // What each pair's groups ask to hear of; a pair that asks for nothing is only known to touch.
    std::vector<uint32_t> m_WantedOfPair;
};

size_t StepContacts::NewPair(NxActor* a0, NxActor* a1)
{
    if (m_PairCount == m_Pairs.size())
        m_Pairs.emplace_back();
    NxContactPair& pair = m_Pairs[m_PairCount];
    pair.actors[0] = a0;
    pair.actors[1] = a1;
    pair.sumNormalForce = NxVec3();
    pair.sumFrictionForce = NxVec3();
    pair.points.clear();
    return m_PairCount++;
}

void StepContacts::AddPoint(NxContactPair& pair, bool swapped, NxActor& a0, NxActor& a1,
                            const btManifoldPoint& point, float dt)
{
    NxContactPoint entry;
    NxShape* s0 = ChildShape(a0, point.m_index0);
    NxShape* s1 = ChildShape(a1, point.m_index1);
    // Bullet's normal points from body 1 to body 0.
    btVector3 normal = point.m_normalWorldOnB;
    if (swapped)
    {
        std::swap(s0, s1);
        normal = -normal;
    }
    entry.shapes[0] = s0;
    entry.shapes[1] = s1;
    entry.point = FromBt(point.getPositionWorldOnB());
    entry.normal = FromBt(normal);
    entry.separation = point.getDistance();
    pair.points.push_back(entry);
    if (dt > 0.0F)
    {
        pair.sumNormalForce = FromBt(ToBt(pair.sumNormalForce) + normal * (point.getAppliedImpulse() / dt));
        const btVector3 friction = (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                    point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) /
                                   dt;
        pair.sumFrictionForce = FromBt(ToBt(pair.sumFrictionForce) + (swapped ? -friction : friction));
    }
}

void StepContacts::Gather(float dt)
{
    const float touchDistance = m_Scene.getSkinWidth() + 1e-4F;
    NxUserContactReport* const report = m_Scene.getUserContactReport();
    btDispatcher& dispatcher = m_Data.dispatcher;
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        NxActor* a0 = static_cast<NxActor*>(manifold->getBody0()->getUserPointer());
        NxActor* a1 = static_cast<NxActor*>(manifold->getBody1()->getUserPointer());
        if (a0 == nullptr || a1 == nullptr || a0 == a1)
            continue;
        const ActorPair key = ActorKey(a0, a1);
        NxContactPair* pair = nullptr;
        bool swapped = false;
        // Two bodies that collide through their only shape meet in this manifold alone: their
        // pair needs no look-up.
        const bool onlyManifold = !manifold->getBody0()->getCollisionShape()->isCompound() &&
                                  !manifold->getBody1()->getCollisionShape()->isCompound();
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > touchDistance)
                continue;
            if (pair == nullptr)
            {
                bool added = true;
                const size_t index =
                    onlyManifold ? m_PairCount : m_Data.pairIndex.FindOrAdd(key, m_PairCount, added);
                if (added)
                {
                    NewPair(a0, a1);
                    m_Touching.emplace_back(key, index);
                    m_WantedOfPair.push_back(
                        report != nullptr ? m_Scene.getActorGroupPairFlags(a0->getGroup(), a1->getGroup())
                                          : 0U);
                }
                // With no report object the pair is only known to touch.
                if (m_WantedOfPair[index] == 0 || report == nullptr)
                    break;
                pair = &m_Pairs[index];
                swapped = pair->actors[0] != a0;
            }
            AddPoint(*pair, swapped, *a0, *a1, point, dt);
        }
    }
}

std::vector<ActorPair> StepContacts::MatchWithTouchedBefore(std::vector<uint8_t>& wasTouching)
{
    // A list kept by a step that reported nothing is sorted first.
    if (!m_Data.touchingPairsSorted)
        std::sort(m_Data.touchingPairs.begin(), m_Data.touchingPairs.end());
    const std::vector<ActorPair>& touchedBefore = m_Data.touchingPairs;
    std::sort(m_Touching.begin(), m_Touching.end(),
              [](const std::pair<ActorPair, size_t>& a, const std::pair<ActorPair, size_t>& b)
              { return a.first < b.first; });
    std::vector<ActorPair> ended;
    std::vector<ActorPair> touchingKeys;
    touchingKeys.reserve(m_Touching.size());
    size_t now = 0;
    for (const ActorPair& key : touchedBefore)
    {
        while (now < m_Touching.size() && m_Touching[now].first < key)
            touchingKeys.push_back(m_Touching[now++].first);
        if (now < m_Touching.size() && m_Touching[now].first == key)
        {
            wasTouching[m_Touching[now].second] = 1;
            touchingKeys.push_back(m_Touching[now++].first);
        }
        else
        {
            ended.push_back(key);
        }
    }
    while (now < m_Touching.size())
        touchingKeys.push_back(m_Touching[now++].first);
    m_Data.touchingPairs.swap(touchingKeys);
    m_Data.touchingPairsSorted = true;
    return ended;
}

std::vector<ContactEvent> StepContacts::FindEvents()
{
    std::vector<ContactEvent> events;
    if (m_Scene.getUserContactReport() == nullptr)
    {
        // No one hears this step's touches: only which pairs touch is kept, in manifold order,
        // for the next step that reports to sort.
        std::vector<ActorPair>& keys = m_Data.touchingPairs;
        keys.clear();
        for (const auto& entry : m_Touching)
            keys.push_back(entry.first);
        m_Data.touchingPairsSorted = false;
        return events;
    }
    std::vector<uint8_t> wasTouching(m_PairCount, 0);
    const std::vector<ActorPair> ended = MatchWithTouchedBefore(wasTouching);
    events.reserve(m_PairCount + ended.size());
    for (size_t i = 0; i < m_PairCount; ++i)
    {
        const uint32_t wanted = m_WantedOfPair[i];
        const uint32_t touched = wasTouching[i] != 0
                                     ? uint32_t(NX_NOTIFY_ON_TOUCH)
                                     : uint32_t(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
        if ((touched & wanted) != 0)
            events.push_back({i, touched & wanted});
    }
    for (const ActorPair& key : ended)
    {
        NxActor* a0 = const_cast<NxActor*>(key.first);
        NxActor* a1 = const_cast<NxActor*>(key.second);
        if ((m_Scene.getActorGroupPairFlags(a0->getGroup(), a1->getGroup()) & NX_NOTIFY_ON_END_TOUCH) == 0)
            continue;
        events.push_back({NewPair(a0, a1), uint32_t(NX_NOTIFY_ON_END_TOUCH)});
    }
    return events;
}
} // namespace

std::vector<std::pair<NxJoint*, float>> NxScene::TakeBrokenJoints()
{
    std::vector<std::pair<NxJoint*, float>> broken;
    for (NxJoint* joint : m_Joints)
    {
        if (joint->m_BreakingForce >= 0.0F)
        {
            broken.emplace_back(joint, joint->m_BreakingForce);
            joint->m_BreakingForce = -1.0F;
        }
    }
    return broken;
}

void NxScene::GenerateReports(float dt)
{
    DropReleasedActorPairs(*m_Data);
    DropReleasedShapePairs(*m_Data);
    const std::vector<TriggerEvent> triggerEvents = FindTriggerEvents(*this);
    StepContacts contacts(*this);
    contacts.Gather(dt);
    const std::vector<ContactEvent> contactEvents = contacts.FindEvents();
    const std::vector<std::pair<NxJoint*, float>> broken = TakeBrokenJoints();

    if (m_TriggerReport != nullptr)
        for (const TriggerEvent& event : triggerEvents)
            m_TriggerReport->onTrigger(*event.trigger, *event.other, event.status);
    if (m_ContactReport != nullptr)
        for (const ContactEvent& event : contactEvents)
            m_ContactReport->onContactNotify(contacts.Pair(event.pair), event.events);
    if (m_Notify != nullptr)
        for (const auto& entry : broken)
            if (hasJoint(entry.first) && m_Notify->onJointBreak(entry.second, *entry.first))
                releaseJoint(*entry.first);
}
} // namespace physicskit
