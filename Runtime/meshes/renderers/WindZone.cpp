/*
 * Computes a wind vector and a turbulence value for a box, from one zone or summed over all linked
 * zones. Zones are nodes of an intrusive doubly linked list whose head is in a single shared
 * manager, so linking allocates nothing, and a zone unlinks itself on destruction. The manager
 * reads the clock once per query and hands that time to each zone, so all of them pulse at the
 * same moment.
 */
#include "Runtime/meshes/renderers/WindZone.h"

#include <cmath>

#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
const float kPi = 3.1415927F;

Transform* TransformOf(const Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr
               ? static_cast<Transform*>(gameObject->FindComponentOfClass(kClassIDTransform))
               : nullptr;
}

// A zero vector stays zero: no direction instead of a division by 0.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
}
} // namespace

WindManager& GetWindManager()
{
    static WindManager s_Manager;
    return s_Manager;
}

void WindManager::Link(WindZone& zone)
{
    // Makes a second Link harmless: a zone already in the list is taken out first and moves to the
    // front.
    Unlink(zone);
    zone.m_Previous = nullptr;
    zone.m_Next = m_Head;
    if (m_Head != nullptr)
        m_Head->m_Previous = &zone;
    m_Head = &zone;
    zone.m_Linked = true;
}

void WindManager::Unlink(WindZone& zone)
{
    // The flag is needed because a lone zone has two null links, just like an unlinked one.
    // Without it, unlinking a zone that is not in the list would overwrite m_Head.
    if (!zone.m_Linked)
        return;
    if (zone.m_Previous != nullptr)
        zone.m_Previous->m_Next = zone.m_Next;
    else
        m_Head = zone.m_Next;
    if (zone.m_Next != nullptr)
        zone.m_Next->m_Previous = zone.m_Previous;
    zone.m_Previous = zone.m_Next = nullptr;
    zone.m_Linked = false;
}

Vector4f WindManager::WindForBounds(const AABB& bounds) const
{
    const float time = GetRendererTimeSinceLevelLoad();
    // Finds the tail, then adds while walking back. Float sums depend on order, so changing the
    // direction can change the last digits. An empty list gives zero.
    WindZone* last = m_Head;
    while (last != nullptr && last->m_Next != nullptr)
        last = last->m_Next;
    Vector4f sum(0.0F, 0.0F, 0.0F, 0.0F);
    for (WindZone* zone = last; zone != nullptr; zone = zone->m_Previous)
    {
        const Vector4f wind = zone->WindForBounds(bounds, time);
        sum = Vector4f(sum.x + wind.x, sum.y + wind.y, sum.z + wind.z, sum.w + wind.w);
    }
    return sum;
}

WindZone::WindZone(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Previous(nullptr), m_Next(nullptr), m_Linked(false),
      m_Mode(kWindZoneDirectional), m_Radius(20.0F), m_WindMain(1.0F), m_WindTurbulence(1.0F),
      m_WindPulseMagnitude(0.5F), m_WindPulseFrequency(0.01F)
{
    m_Enabled = 1;
}

WindZone::~WindZone()
{
    GetWindManager().Unlink(*this);
}

void WindZone::AddToManager()
{
    GetWindManager().Link(*this);
}

void WindZone::RemoveFromManager()
{
    GetWindManager().Unlink(*this);
}

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
IMPLEMENT_OBJECT_SERIALIZE(WindZone)

Vector4f WindZone::WindForBounds(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.m_Center;
    // The box centre shifts the phase, so boxes at different places pulse out of step. At a
    // frequency of 0.01 the first cosine repeats after 200 seconds.
    const float phase = 0.1F * c.z + (0.1F * c.x + kPi * time * m_WindPulseFrequency);
    // The three cosines sum to at most 3, so a magnitude of 0.5 keeps the pulse between about 0.5
    // and 1.5.
    const float pulse = 1.0F + m_WindPulseMagnitude * 0.333F *
                                   (std::cos(phase) + std::cos(0.375F * phase) + std::cos(0.05F * phase));
    Transform* transform = TransformOf(*this);
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f forward = transform != nullptr
                                     ? transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F))
                                     : Vector3f(0.0F, 0.0F, 1.0F);
        const Vector3f d = NormalizeOrZero(forward);
        const float strength = pulse * m_WindMain;
        return Vector4f(strength * d.x, strength * d.y, strength * d.z, pulse * m_WindTurbulence);
    }
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    // Falls off with the squared distance: at radius 20 and distance 10 it is 1 - 100/400 = 0.75.
    // Each mode other than directional ends up here.
    const float attenuation = 1.0F - SqrDistancePointAABB(p, bounds) / (m_Radius * m_Radius);
    // Written as a negation so that NaN, from 0/0 with a zero radius, also gives no wind.
    if (!(attenuation > 0.0F))
        return Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    // Aims above the centre by a quarter of the full height: an extent of 4 is a height of 8, so 2
    // units up.
    const Vector3f sample(c.x, c.y + 0.25F * (2.0F * bounds.m_Extent.y), c.z);
    const Vector3f d = NormalizeOrZero(sample - p);
    const float strength = pulse * attenuation * m_WindMain;
    return Vector4f(strength * d.x, strength * d.y, strength * d.z, pulse * attenuation * m_WindTurbulence);
}
