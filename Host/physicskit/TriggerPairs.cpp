// The scene's trigger pairs: which trigger and other shape may report, the step's overlap pass
// against the pairs of the previous step, and what a released shape takes out of the pairs (its
// trigger pairs, its ignored pairs, its wheel contacts and cloth attachments).
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
bool IsTrigger(const NxShape& shape)
{
    return (shape.getFlags() & NX_TRIGGER_ENABLE) != 0;
}

// Whether a trigger and another shape may report: different actors, at least one of them
// moving, both colliding, layers that collide and no ignored pair.
bool TriggerPairMayReport(const NxScene& scene, const NxShape& trigger, const NxShape& other)
{
    const NxActor& a = trigger.getActor();
    const NxActor& b = other.getActor();
    if (&a == &b || IsTrigger(other) || (!a.isDynamic() && !b.isDynamic()))
        return false;
    if (a.readActorFlag(NX_AF_DISABLE_COLLISION) || b.readActorFlag(NX_AF_DISABLE_COLLISION))
        return false;
    if (!scene.getGroupCollisionFlag(trigger.getGroup(), other.getGroup()))
        return false;
    return scene.getData().ignoredPairs.count(ShapePair(&trigger, &other)) == 0;
}

void RemovePartner(std::vector<NxShape*>& partners, const NxShape* partner)
{
    const auto found = std::find(partners.begin(), partners.end(), partner);
    if (found == partners.end())
        return;
    *found = partners.back();
    partners.pop_back();
}
} // namespace

void NxScene::setShapePairFlags(NxShape& a, NxShape& b, uint32_t flags)
{
    if (flags & 1)
    {
        if (!m_Data->ignoredPairs.insert(ShapePair(&a, &b)).second)
            return;
        a.m_IgnoredWith.push_back(&b);
        if (&a != &b)
            b.m_IgnoredWith.push_back(&a);
    }
    else if (m_Data->ignoredPairs.erase(ShapePair(&a, &b)) != 0)
    {
        RemovePartner(a.m_IgnoredWith, &b);
        if (&a != &b)
            RemovePartner(b.m_IgnoredWith, &a);
    }
}

uint32_t NxScene::getShapePairFlags(NxShape& a, NxShape& b) const
{
    return m_Data->ignoredPairs.count(ShapePair(&a, &b)) != 0 ? 1u : 0u;
}

void NxScene::ForgetShape(NxShape& shape)
{
    if (shape.getType() == NX_SHAPE_WHEEL)
        RemovePartner(m_Data->wheelShapes, &shape);
    if ((shape.getFlags() & NX_TRIGGER_ENABLE) != 0)
        --m_Data->triggerShapes;
    ForgetWheelContacts(*this, shape);
    ForgetClothAttachments(*this, shape);
    // Its trigger pairs go before the next step's trigger pass reads them; a shape made meanwhile
    // at its address was in none of them.
    if (!m_Data->triggerPairs.empty())
    {
        m_Data->releasedShapes.push_back(&shape);
        if (m_Data->releasedShapes.size() >= m_Data->triggerPairs.size())
            DropReleasedShapePairs(*m_Data);
    }
    for (NxShape* partner : shape.m_IgnoredWith)
    {
        m_Data->ignoredPairs.erase(ShapePair(&shape, partner));
        if (partner != &shape)
            RemovePartner(partner->m_IgnoredWith, &shape);
    }
    shape.m_IgnoredWith.clear();
}

void DropReleasedShapePairs(SceneData& data)
{
    std::vector<const NxShape*>& released = data.releasedShapes;
    if (released.empty())
        return;
    std::sort(released.begin(), released.end());
    const auto gone = [&released](const NxShape* shape)
    { return std::binary_search(released.begin(), released.end(), shape); };
    for (auto it = data.triggerPairs.begin(); it != data.triggerPairs.end();)
    {
        if (gone(it->first) || gone(it->second))
            it = data.triggerPairs.erase(it);
        else
            ++it;
    }
    released.clear();
}

std::vector<TriggerEvent> FindTriggerEvents(NxScene& scene)
{
    SceneData& data = scene.getData();
    NxActor** const actors = scene.getActors();
    NxActor** const actorsEnd = actors + scene.getNbActors();
    std::set<std::pair<const NxShape*, const NxShape*>> overlapping;
    std::vector<TriggerEvent> events;
    for (NxActor** at = actors; at != actorsEnd && data.triggerShapes != 0; ++at)
    {
        NxActor* actor = *at;
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            NxShape& trigger = *actor->getShapes()[i];
            if (!IsTrigger(trigger))
                continue;
            NxBounds3 bounds;
            trigger.getWorldBounds(bounds);
            AabbActorCollector collector;
            data.world.getBroadphase()->aabbTest(ToBt(bounds.min), ToBt(bounds.max), collector);
            // Scene order, so that reports come in a stable order; the list was read above, so
            // each actor's place in it is current.
            std::sort(collector.actors.begin(), collector.actors.end(),
                      [](const NxActor* a, const NxActor* b)
                      { return a->getSceneIndex() < b->getSceneIndex(); });
            collector.actors.erase(std::unique(collector.actors.begin(), collector.actors.end()),
                                   collector.actors.end());
            for (NxActor* otherActor : collector.actors)
            {
                for (uint32_t j = 0; j < otherActor->getNbShapes(); ++j)
                {
                    NxShape& other = *otherActor->getShapes()[j];
                    if (!TriggerPairMayReport(scene, trigger, other) || !ShapesOverlap(trigger, other))
                        continue;
                    const std::pair<const NxShape*, const NxShape*> key(&trigger, &other);
                    overlapping.insert(key);
                    const uint32_t status =
                        data.triggerPairs.count(key) != 0 ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
                    if (trigger.getFlags() & status)
                        events.push_back({&trigger, &other, status});
                }
            }
        }
    }
    for (const auto& key : data.triggerPairs)
        if (overlapping.count(key) == 0 && (key.first->getFlags() & NX_TRIGGER_ON_LEAVE) != 0)
            events.push_back(
                {const_cast<NxShape*>(key.first), const_cast<NxShape*>(key.second), NX_TRIGGER_ON_LEAVE});
    data.triggerPairs.swap(overlapping);
    return events;
}

} // namespace physicskit
